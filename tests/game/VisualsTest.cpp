/*
 * Checks four visual components on bare scenes, without the game around them: the health bar, the
 * female figure, the male figures and the button feedback. Each group builds the objects, fills in
 * the references the component needs and calls it directly. Where something moves over time, the
 * scene is stepped by intervals chosen to land on known points of the curve. Results are read back
 * from transforms, blend shape weights, material lists and the count of running tweens.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/flow/KRU_Btn.h"
#include "game/units/KRU_Health.h"
#include "game/visuals/KRU_Man_View.h"
#include "game/visuals/KRU_Woman_View.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/render/Material.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/tween/Tweening.h"
#include "platform/tween/Tweens.h"

namespace {

using platform::core::GameObject;
using platform::core::Scene;
using platform::render::Material;
using platform::render::SkinnedMeshRenderer;
using Materials = std::vector<const Material*>;

// Makes a child of the parent with the given shapes and material slots. The scene holds the mesh,
// so the returned reference is good only while the scene lives.
SkinnedMeshRenderer& Mesh(Scene& scene, GameObject& parent, int blend_shapes, Materials slots) {
  auto& mesh = scene.CreateObject("Mesh", &parent).AddComponent<SkinnedMeshRenderer>();
  mesh.SetBlendShapeCount(blend_shapes);
  mesh.SetSharedMaterials(std::move(slots));
  return mesh;
}

// ---------------------------------------------------------------------------------------------
// Health bar

class HealthBar : public testing::Test {
 protected:
  HealthBar() {
    bar._PROGRESS = &scene.CreateObject("Fill", &object).transform();
    bar._STARS_PLACE = &stars.transform();
    bar._STAR_PROTO = &scene.CreateTemplate("Star");
    // The expected positions rest on this spacing: three stars sit at 0, 4 and 8.
    bar._DELTA_STAR = 4;
  }

  // The scene is declared first because the initializers below create their objects in it, and
  // members are built in order of declaration.
  Scene scene;
  GameObject& object = scene.CreateObject("Bar");
  KRU_Health& bar = object.AddComponent<KRU_Health>();
  GameObject& stars = scene.CreateObject("Stars", &object);
};

TEST_F(HealthBar, StarsAreRebuiltInARowThatFitsTheBar) {
  bar.SetLevel(2);
  bar.SetLevel(3);
  // The old stars are gone only after a step, so the children are counted after it.
  scene.Step(1 / 60.f);
  ASSERT_EQ(stars.children().size(), 3u) << "the previous level's stars are gone";
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(stars.children()[i]->transform().local_position().x, 4.0f * i);
  }
  // Three stars at spacing 4 need 12 units where 10 fit, so the row shrinks to 10 / 12. Its first
  // and last stars are 8 apart, so moving it left by half of the scaled 8, about 3.33, centres it.
  const float s = 10.0f / 12.0f;
  EXPECT_FLOAT_EQ(stars.transform().local_scale().x, s);
  EXPECT_FLOAT_EQ(stars.transform().local_position().x, -s * 4 * 2 * 0.5f);

  // The same level again keeps the very same stars.
  const GameObject* first = stars.children()[0].get();
  bar.SetLevel(3);
  scene.Step(1 / 60.f);
  ASSERT_EQ(stars.children().size(), 3u);
  EXPECT_EQ(stars.children()[0].get(), first);

  // A row narrower than the bar is not blown up, and sits centred.
  bar.SetLevel(1);
  scene.Step(1 / 60.f);
  ASSERT_EQ(stars.children().size(), 1u);
  // One star needs 4 of the 10 units. The plain ratio would be 2.5, so the scale is capped at 1,
  // and with no gap between stars there is nothing to shift.
  EXPECT_FLOAT_EQ(stars.transform().local_scale().x, 1);
  EXPECT_FLOAT_EQ(stars.transform().local_position().x, 0);
}

// Facing the camera is for the eye: a game nothing draws (headless, the simulator) spends nothing
// on it.
TEST(HealthBarFacing, TurnsToTheCameraOnlyInAGameThatIsDrawn) {
  for (const bool drawn : {false, true}) {
    Scene scene;
    // Asking for the service creates it, and its presence is the only difference between the two
    // passes.
    if (drawn) scene.Service<platform::render::DrawList>();
    GameObject& eye = scene.CreateObject("Eye");
    eye.AddComponent<platform::render::Camera>();
    // The tilt keeps the directions clearly apart if the bar does not turn: 40 degrees puts the
    // two forward vectors about 0.68 from each other, far above the 1e-4 limit.
    eye.transform().SetLocalRotation(glm::angleAxis(glm::radians(40.0f), glm::vec3(1, 0, 0)));
    GameObject& object = scene.CreateObject("Bar");
    GameObject& stars = scene.CreateObject("Stars", &object);
    KRU_Health& bar = object.AddComponent<KRU_Health>();
    bar._PROGRESS = &scene.CreateObject("Fill", &object).transform();
    bar._STARS_PLACE = &stars.transform();
    bar._STAR_PROTO = &scene.CreateTemplate("Star");
    scene.Step(1 / 60.f);
    const float apart = glm::distance(object.transform().forward(), eye.transform().forward());
    EXPECT_EQ(apart < 1e-4f, drawn) << (drawn ? "drawn" : "not drawn") << ", apart " << apart;
  }
}

TEST_F(HealthBar, FillShrinksTowardsItsLeftEnd) {
  struct Case {
    float progress, scale, x;
  };
  const Case cases[] = {
      {1.2f, 1, 0},  {1, 1, 0},         {0.5f, 0.5f, -1.35f},
      {0, 0, -2.7f}, {-0.3f, 0, -2.7f}, {std::numeric_limits<float>::quiet_NaN(), 0, -2.7f},
  };
  for (const Case& c : cases) {
    // Progress is held to 0 to 1, and a value that is not a number counts as 0. The fill moves
    // left by 2.7 times the missing part, so at 0.5 it sits at -1.35 and its left end stays in
    // place.
    bar.SetProgress(c.progress);
    const auto& fill = *bar._PROGRESS;
    EXPECT_FLOAT_EQ(fill.local_scale().x, c.scale) << c.progress;
    EXPECT_FLOAT_EQ(fill.local_scale().y, 1) << c.progress;
    EXPECT_FLOAT_EQ(fill.local_position().x, c.x) << c.progress;
    // The bar reports the limited value, not the one passed in: 1.2 reads back as 1.
    EXPECT_FLOAT_EQ(bar.progress(), c.scale) << c.progress;
  }
}

// ---------------------------------------------------------------------------------------------
// Female figure

class WomanView : public testing::Test {
 protected:
  WomanView() {
    view.skinnedMeshRenderer = &body;
    view.skinnedMeshRendererHair = &hair;
    view.hair.emplace_back(&hair);
    view.eyes.emplace_back(&eye);
    view.shoes.emplace_back(&shoe);
  }
  // Buttocks and legs are the same in every preset made here, so a wave between two of them must
  // leave body shapes 1 and 2 still.
  static KRU_Woman_Presets Preset(float boobs, float hands = 0, float hair_blend = 0) {
    KRU_Woman_Presets p;
    p.boobs = boobs;
    p.buttocks = 11;
    p.legs = 7;
    p.hands = hands;
    p.hair_blend = hair_blend;
    return p;
  }
  // Hair shape, then the body's four.
  std::vector<float> Weights() const {
    // The body's shapes are, from index 0: boobs, buttocks, legs, hands.
    return {hair.GetBlendShapeWeight(0), body.GetBlendShapeWeight(0), body.GetBlendShapeWeight(1),
            body.GetBlendShapeWeight(2), body.GetBlendShapeWeight(3)};
  }
  float Hands() const { return body.GetBlendShapeWeight(3); }

  // The materials are declared before the scene and so destroyed after it; the meshes hold plain
  // pointers to them.
  Material old_eye{"old eye"}, old_shoe{"old shoe"}, new_shoe{"new shoe"}, skin{"skin"};
  Scene scene;
  GameObject& figure = scene.CreateObject("Figure");
  KRU_Woman_View& view = figure.AddComponent<KRU_Woman_View>();
  SkinnedMeshRenderer& body = Mesh(scene, figure, 4, Materials(8, nullptr));
  SkinnedMeshRenderer& hair = Mesh(scene, figure, 1, {nullptr});
  SkinnedMeshRenderer& eye = Mesh(scene, figure, 0, {&old_eye});
  SkinnedMeshRenderer& shoe = Mesh(scene, figure, 0, {&old_shoe});
};

TEST_F(WomanView, SetViewAppliesWeightsAndOnlyTheMaterialsGiven) {
  KRU_Woman_Presets p = Preset(20, 30, 5);
  p.materials = Materials(8, &skin);
  p.shoes = &new_shoe;
  // The view keeps the pointer and does not copy the preset, so the preset has to outlive its use
  // by the view.
  view.SetView(&p);
  EXPECT_EQ(Weights(), (std::vector<float>{5, 20, 11, 7, 30}));
  EXPECT_EQ(body.shared_materials(), p.materials);
  EXPECT_EQ(eye.material(), &old_eye) << "no eye material in the preset";
  EXPECT_EQ(shoe.material(), &new_shoe);
  EXPECT_EQ(view.current_view, &p);
}

TEST_F(WomanView, WaveOvershootsAndSettlesOnTheNewLook) {
  // Frames of 1/6 s land on the samples: K = sin^2(3 pi x) sin(pi x) at x = 1/6 .. 1.
  struct Case {
    float from, to;
    float at[4];  // x = 1/6, 1/3, 1/2, 2/3
  };
  const Case cases[] = {
      {20, 40, {90, 40, 140, 40}},
      {60, 40, {-10, 40, -60, 40}},
  };
  constexpr float kDt = 1.0f / 6;
  for (const Case& c : cases) {
    // Hair grows by 10 alongside; legs and buttocks are equal in both looks.
    const KRU_Woman_Presets before = Preset(c.from, 0, 0);
    const KRU_Woman_Presets after = Preset(c.to, 0, 10);
    // The swing is five times the change between the looks, times K, which is 0.5, 0, 1 and 0 at
    // the four samples. Hair grows by 10, giving 10 + 25 = 35 and then 10 + 50 = 60. For the
    // body's 20 to 40 the change is 20, giving 40 + 50 = 90 and 40 + 100 = 140.
    const float hair_at[4] = {10 + 0.5f * 5 * 10, 10, 10 + 5 * 10, 10};
    scene.Step(kDt);  // the wave's first step counts the frame before it
    // The new look is set first because the wave settles on the current view; the old look passed
    // to StartWave supplies the difference.
    view.SetView(&after);
    view.StartWave(&before, 1);
    for (int i = 0; i < 4; ++i) {
      // No step before the first sample: StartWave applies one at once, at x = 1/6.
      if (i > 0) scene.Step(kDt);
      EXPECT_NEAR(body.GetBlendShapeWeight(0), c.at[i], 1e-3) << c.from << " step " << i;
      EXPECT_NEAR(hair.GetBlendShapeWeight(0), hair_at[i], 1e-3) << c.from << " step " << i;
      EXPECT_FLOAT_EQ(body.GetBlendShapeWeight(1), 11);
      EXPECT_FLOAT_EQ(body.GetBlendShapeWeight(2), 7);
    }
    // The samples reached x = 4/6, and four more steps pass 1, so the wave is over and the exact
    // weights of the new look must stand.
    for (int i = 0; i < 4; ++i) scene.Step(kDt);
    EXPECT_EQ(Weights(), (std::vector<float>{10, c.to, 11, 7, 0})) << c.from;
  }
}

class Nails : public WomanView {
 protected:
  // 1.65 s spans two full rises: frames of an eighth land on the peak and the trough.
  static constexpr float kTime = 1.65f;
  // This is 0.20625 s. Counted from the start, odd multiples fall on peaks and even ones on
  // troughs.
  static constexpr float kDt = kTime / 8;
  Nails() {
    view.SetView(&look);
    // StartNails counts the length of the frame before it, so this step makes its first sample
    // land on the first peak.
    scene.Step(kDt);
  }
  // The hands weight of 10 is the trough of the curve and the value to come back to.
  KRU_Woman_Presets look = Preset(0, 10);
};

TEST_F(Nails, RiseToTheMagnitudeAndComeBack) {
  view.StartNails(kTime, 30);
  // The peak is already there without a step, because StartNails applies its first sample itself.
  EXPECT_NEAR(Hands(), 30, 1e-3) << "0.206 s";
  scene.Step(kDt);
  EXPECT_NEAR(Hands(), 10, 1e-3) << "0.4125 s";

  // Starting again while running changes nothing: same curve, same weight to come back to.
  scene.Step(kDt);
  ASSERT_NEAR(Hands(), 30, 1e-3);
  view.StartNails(kTime, 50);
  scene.Step(kDt);
  EXPECT_NEAR(Hands(), 10, 1e-3);
  scene.Step(kDt);
  EXPECT_NEAR(Hands(), 30, 1e-3) << "not the second call's 50";
  // Five samples have passed by now and the motion lasts eight, so six more steps run past its
  // end.
  for (int i = 0; i < 6; ++i) scene.Step(kDt);
  EXPECT_FALSE(view.nail_fire());
  EXPECT_FLOAT_EQ(Hands(), 10);
}

TEST_F(Nails, StopRestoresTheHandsOnTheNextFrame) {
  view.StartNails(kTime, 30);
  ASSERT_NEAR(Hands(), 30, 1e-3);
  // Stopping does not touch the weight yet; the next step puts the hands back and clears
  // nail_fire.
  view.StopNails();
  EXPECT_NEAR(Hands(), 30, 1e-3);
  scene.Step(kDt);
  EXPECT_FLOAT_EQ(Hands(), 10);
  EXPECT_FALSE(view.nail_fire());
  // A further step shows that nothing moves the hands once they are restored.
  scene.Step(kDt);
  EXPECT_FLOAT_EQ(Hands(), 10);
}

// ---------------------------------------------------------------------------------------------
// Male figures

class ManView : public testing::Test {
 protected:
  // The look p has ten different materials, so a test can tell which slot went where, while q uses
  // one material throughout and is easy to spot if it leaks in. Figures are reached by index; the
  // second mesh of figure 2 is its addite one, that of the others the eye.
  ManView() {
    for (int i = 0; i < 10; ++i) {
      slot[i].name = "slot " + std::to_string(i);
      p.materials[i] = &slot[i];
      q.materials[i] = &other;
    }
    p.val = 33;
    q.val = 66;
    KRU_Man_View::MeshRef* bodies[4] = {&view.skinnedMeshRenderer_0, &view.skinnedMeshRenderer_1,
                                        &view.skinnedMeshRenderer_2, &view.skinnedMeshRenderer_3};
    KRU_Man_View::MeshRef* seconds[4] = {
        &view.skinnedMeshRenderer_0_eye, &view.skinnedMeshRenderer_1_eye,
        &view.skinnedMeshRenderer_2_addite, &view.skinnedMeshRenderer_3_eye};
    for (int k = 0; k < 4; ++k) {
      *bodies[k] = body[k] = &Mesh(scene, root, 1, Materials(10, &plain));
      *seconds[k] = second[k] = &Mesh(scene, root, 0, {&a, &b});
    }
  }
  struct Snapshot {
    std::vector<float> weights;
    std::vector<Materials> materials;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot Take() const {
    Snapshot s;
    for (int k = 0; k < 4; ++k) {
      s.weights.push_back(body[k]->GetBlendShapeWeight(0));
      // The body goes in before the second mesh, so figure k has its lists at 2k and 2k + 1.
      s.materials.push_back(body[k]->shared_materials());
      s.materials.push_back(second[k]->shared_materials());
    }
    return s;
  }

  Material slot[10], other{"other"}, plain{"plain"}, a{"A"}, b{"B"};
  KRU_Man_Presets p, q;
  Scene scene;
  GameObject& root = scene.CreateObject("Figures");
  KRU_Man_View& view = root.AddComponent<KRU_Man_View>();
  SkinnedMeshRenderer* body[4] = {};
  SkinnedMeshRenderer* second[4] = {};
};

TEST_F(ManView, LookGoesToItsFigureOnly) {
  const Snapshot untouched = Take();
  view.SetView(2, &p);
  // Figure 2 keeps only the first of its own two second-mesh materials and gets slots 8, 9 and 7
  // after it, in that order.
  EXPECT_EQ(second[2]->shared_materials(), (Materials{&a, &slot[8], &slot[9], &slot[7]}));
  EXPECT_FLOAT_EQ(body[2]->GetBlendShapeWeight(0), 33);
  EXPECT_EQ(body[2]->shared_materials(), p.materials);
  Snapshot now = Take();
  for (int k : {0, 1, 3}) {
    EXPECT_EQ(now.weights[k], untouched.weights[k]) << k;
    EXPECT_EQ(now.materials[2 * k], untouched.materials[2 * k]) << k;
    EXPECT_EQ(now.materials[2 * k + 1], untouched.materials[2 * k + 1]) << k;
  }

  // No figure 5: nothing stored, the stored look is applied again as it was.
  const Snapshot before = Take();
  // An index without a figure still runs a pass over the stored looks. The snapshot would differ
  // if that pass added materials a second time.
  view.SetView(5, &q);
  EXPECT_EQ(Take(), before);
  EXPECT_EQ(view.current_view_2, &p);

  view.SetView(3, &p);
  // Figure 3 keeps both of its own materials and gets slot 9 behind them.
  EXPECT_EQ(second[3]->shared_materials(), (Materials{&a, &b, &slot[9]}));
  EXPECT_EQ(body[3]->shared_materials(), p.materials);
}

TEST_F(ManView, FrontFiguresKeepTheirOwnSecondMaterialAcrossPasses) {
  for (int k : {0, 1}) {
    view.SetView(k, &p);
    // On figures 0 and 1 slot 9 goes between the two original materials, which moves B to the end.
    EXPECT_EQ(second[k]->shared_materials(), (Materials{&a, &slot[9], &b})) << k;
    // This pass applies the stored look again. If it took the second material from the current
    // list instead of the original one, slot 9 would take the place of B.
    view.SetView(5, &q);
    EXPECT_EQ(second[k]->shared_materials(), (Materials{&a, &slot[9], &b})) << k;
    // A new look replaces the middle material and leaves A and B where they were.
    view.SetView(k, &q);
    EXPECT_EQ(second[k]->shared_materials(), (Materials{&a, &other, &b})) << k;
  }
}

// ---------------------------------------------------------------------------------------------
// Button feedback

class ButtonPress : public testing::Test {
 protected:
  float Scale() const { return button.transform().local_scale().x; }
  // Counts the tweens running on the button's transform, which covers moves as well as scaling.
  int Tweens() { return scene.Service<platform::tween::Tweens>().CountFor(&button.transform()); }

  Scene scene;
  GameObject& button = scene.CreateObject("Button");
  KRU_Btn& feedback = button.AddComponent<KRU_Btn>();
};

TEST_F(ButtonPress, DownShrinksAndUpRestores) {
  // A flag rather than a member pointer: g++ 12's vptr check misreads calls through one.
  struct Case {
    const char* what;
    bool down;
    float from, to;
  };
  const Case cases[] = {
      {"down", true, 1, 0.92f},
      {"up", false, 0.92f, 1},
  };
  for (const Case& c : cases) {
    // A scale that belongs to neither end shows that press and release first jump to their own
    // starting scale, 1 or 0.92, whatever was there.
    button.transform().SetLocalScale(glm::vec3(0.5f));
    if (c.down) {
      feedback.OnDown(button);
    } else {
      feedback.OnUp(button);
    }
    EXPECT_FLOAT_EQ(Scale(), c.from) << c.what;
    EXPECT_EQ(Tweens(), 1) << c.what;
    // After 0.05 s the scale must lie strictly between the ends; after 0.11 s in all it must have
    // arrived and the tween must be gone.
    scene.Step(0.05f);
    EXPECT_GT(Scale(), std::min(c.from, c.to)) << c.what;
    EXPECT_LT(Scale(), std::max(c.from, c.to)) << c.what;
    scene.Step(0.06f);
    EXPECT_FLOAT_EQ(Scale(), c.to) << c.what;
    EXPECT_FLOAT_EQ(button.transform().local_scale().z, c.to) << c.what;
    EXPECT_EQ(Tweens(), 0) << c.what;
  }
}

TEST_F(ButtonPress, PressStopsRunningTweensWhereTheyStand) {
  bool completed = false;
  // This move runs on the same transform as the press and would end at x = 10 after a second.
  platform::tween::LocalMove(button.transform(), {10, 0, 0}, 1).OnComplete([&] {
    completed = true;
  });
  scene.Step(0.5f);
  const float x = button.transform().local_position().x;
  ASSERT_GT(x, 0);
  feedback.OnDown(button);
  EXPECT_EQ(Tweens(), 1) << "only the press";
  // A full second would have finished the move. The x stays where the press caught it, and the
  // completion callback does not run for a stopped tween.
  scene.Step(1);
  EXPECT_FLOAT_EQ(button.transform().local_position().x, x);
  EXPECT_FALSE(completed);

  // Let go half way: the release starts from its own scale, alone.
  feedback.OnDown(button);
  // After 0.05 s the press has not reached its end, so the release has a running tween to replace.
  scene.Step(0.05f);
  feedback.OnUp(button);
  EXPECT_FLOAT_EQ(Scale(), 0.92f);
  EXPECT_EQ(Tweens(), 1);
}

TEST_F(ButtonPress, DisabledButtonDoesNotReact) {
  feedback.interactable = false;
  button.transform().SetLocalScale(glm::vec3(0.5f));
  feedback.OnDown(button);
  feedback.OnUp(button);
  // Not even the starting scale is set while the button is disabled: a press would have put it at
  // 1 and a release at 0.92.
  EXPECT_FLOAT_EQ(Scale(), 0.5f);
  EXPECT_EQ(Tweens(), 0);
}

}  // namespace
