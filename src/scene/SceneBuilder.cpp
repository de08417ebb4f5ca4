#include "scene/SceneBuilder.h"

#include <string>

#include "game/field/KRU_Field.h"
#include "game/flow/KRU_Game_State.h"
#include "game/flow/KRU_Main.h"
#include "game/flow/Names.h"
#include "game/progress/KRU_Storage.h"
#include "game/sdk/QuorvaneAdvertisingManager.h"
#include "game/sdk/QuorvaneAnalyticsManager.h"
#include "game/sdk/QuorvanePrivacyManager.h"
#include "game/ui/KRU_GUI.h"
#include "game/ui/KRU_Stat.h"
#include "game/ui/KRU_Tutor.h"
#include "game/units/KRU_Anim.h"
#include "game/units/KRU_Bullet.h"
#include "game/units/KRU_Fire.h"
#include "game/units/KRU_Health.h"
#include "game/units/KRU_Ragdoll.h"
#include "game/units/KRU_Text_Particle.h"
#include "game/units/KRU_Unit.h"
#include "game/units/KRU_View.h"
#include "game/visuals/KRU_Hair.h"
#include "game/visuals/KRU_Man_View.h"
#include "game/visuals/KRU_Segment.h"
#include "game/visuals/KRU_Woman_View.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/core/Application.h"
#include "platform/core/Scene.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/render/Outline.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/services/SdkSecret.h"
#include "platform/spline/Spline.h"
#include "platform/spline/TubeRenderer.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/LayoutGeometry.h"
#include "platform/widgets/LayoutRect.h"
#include "platform/widgets/TextLabel.h"
#include "platform/widgets/UiInput.h"
#include "scene/Content.h"
#include "scene/FigurePortrait.h"
#include "scene/FigurePose.h"
#include "scene/GameAssets.h"
#include "scene/HudBuilder.h"
#include "scene/PrivacyScreen.h"
#include "scene/SceneLooks.h"
#include "scene/TextLooks.h"

namespace scene {

using platform::core::GameObject;
using platform::core::Scene;
using platform::render::ParticleBurst;
using platform::render::ParticleEffect;
using platform::render::ParticleShape;
using platform::render::SkinnedMeshRenderer;

namespace {

// Figure proportions in board units: a fighter stands about 9 high on a 9-wide cell.
constexpr float kFigureHeight = 9;
// Shared by the touch capsule and the character controller, so a fighter is touched where it
// stands and moves.
constexpr float kFigureRadius = 2.2f;
// Added on both sides of the board's width but once to each half's depth, as the halves meet at
// the middle with no gap.
constexpr float kBoardMargin = 4;
constexpr float kStarSpacing = 1.4f;

GameObject& Child(GameObject& parent, const char* name, glm::vec3 local = glm::vec3(0)) {
  GameObject& child = parent.scene().CreateObject(name, &parent);
  child.transform().SetLocalPosition(local);
  return child;
}

// The slots start as null materials, so the mesh has its full slot count before any look is chosen
// for it.
SkinnedMeshRenderer& Mesh(GameObject& parent, const char* name, int blend_shapes, int slots) {
  auto& mesh = Child(parent, name).AddComponent<SkinnedMeshRenderer>();
  mesh.SetBlendShapeCount(blend_shapes);
  mesh.SetSharedMaterials(std::vector<const platform::render::Material*>(slots, nullptr));
  return mesh;
}

void AddBoardHalf(GameObject& board, const char* name, float width, float depth, float z_sign) {
  // The box is 1 thick and centred at -0.5, which puts its top at height 0, where the fighters
  // stand. Shifting it half its depth along z makes the two halves meet at z = 0: with a depth of
  // 33 their centres are at -16.5 and 16.5.
  GameObject& half = Child(board, name, {0, -0.5f, z_sign * depth * 0.5f});
  half.set_tag(names::kPlatformTag);
  half.AddComponent<platform::physics::BoxCollider>().size = {width, 1, depth};
}

// Keys come from the environment, never from source or content.
void AddAdvertisingManager(Scene& scene, const AdsData& data) {
  auto& ads = scene.CreateObject("Ads").AddComponent<QuorvaneSDK::QuorvaneAdvertisingManager>();
  ads.InterstitialAdUnitAndroid = data.interstitial;
  ads.RewardedVideoAdUnitAndroid = data.rewarded;
  ads.BannerAdUnitAndroid = data.banner;
  ads.ShouldShowBannerAds = data.show_banner;
  ads.ShouldShowDebugger = data.show_debugger;
  ads.SdkKey = platform::sdk::SdkSecret::FromEnvironment(platform::sdk::kAdSdkKeyVariable);
  ads.devKey = platform::sdk::SdkSecret::FromEnvironment(platform::sdk::kAttributionDevKeyVariable);
  ads.appID = std::string(platform::core::Application::identifier());
  ads.isDebug = data.attribution_debug;
  ads.getConversionData = data.conversion_data;
}

// Bursts a player reads at a glance: mint sparkles rising round a new fighter, a shower of gold
// stars at a merge, hot sparks where a blow lands, dust kicked up where a fighter falls and a
// white puff as its body goes.
// Fields in declaration order, as designated initialisers need.
constexpr ParticleBurst kBornBurst{.count = 22,
                                   .lifetime = 0.8f,
                                   .speed_min = 8,
                                   .speed_max = 16,
                                   .spread_degrees = 35,
                                   .gravity = -6,
                                   .size_start = 3.5f,
                                   .size_end = 0.8f,
                                   .color_start = {0.55f, 1.0f, 0.8f, 1.0f},
                                   .color_end = {1.0f, 1.0f, 1.0f, 0.0f},
                                   .shape = ParticleShape::kSparkle};
constexpr ParticleBurst kMergeBurst{.count = 30,
                                    .lifetime = 0.9f,
                                    .speed_min = 14,
                                    .speed_max = 26,
                                    .spread_degrees = 80,
                                    .gravity = -45,
                                    .size_start = 5.0f,
                                    .size_end = 1.5f,
                                    .color_start = {1.0f, 0.86f, 0.25f, 1.0f},
                                    .color_end = {1.0f, 0.55f, 0.1f, 0.0f},
                                    .spin = 8,
                                    .shape = ParticleShape::kStar};
// No spread is given, so this burst and the last one keep ParticleBurst's own default.
constexpr ParticleBurst kHitBurst{.count = 12,
                                  .lifetime = 0.35f,
                                  .speed_min = 18,
                                  .speed_max = 32,
                                  .gravity = -25,
                                  .drag = 4,
                                  .size_start = 3.0f,
                                  .size_end = 0.5f,
                                  .color_start = {1.0f, 0.95f, 0.6f, 1.0f},
                                  .color_end = {1.0f, 0.3f, 0.1f, 0.0f},
                                  .shape = ParticleShape::kSpark};
// Grows while it fades, as does the next one, so both read as spreading clouds; the three bursts
// above shrink instead.
constexpr ParticleBurst kDieBurst{.count = 18,
                                  .lifetime = 0.9f,
                                  .speed_min = 6,
                                  .speed_max = 14,
                                  .spread_degrees = 80,
                                  .gravity = 2,
                                  .drag = 3,
                                  .size_start = 2.5f,
                                  .size_end = 6.0f,
                                  .color_start = {0.96f, 0.88f, 0.72f, 0.9f},
                                  .color_end = {0.9f, 0.8f, 0.65f, 0.0f}};
constexpr ParticleBurst kGoneBurst{.count = 24,
                                   .lifetime = 0.6f,
                                   .speed_min = 5,
                                   .speed_max = 12,
                                   .gravity = 6,
                                   .drag = 3,
                                   .size_start = 3.5f,
                                   .size_end = 8.0f,
                                   .color_start = {1.0f, 1.0f, 1.0f, 0.95f},
                                   .color_end = {0.85f, 0.9f, 1.0f, 0.0f}};

// Templates the fighters copy from at run time.
struct SharedTemplates {
  // All three must be set before the fighter templates are built, because the pointers are copied
  // into the fighters' parts there and a later change would not reach them.
  GameObject* star = nullptr;
  GameObject* money_text = nullptr;
  GameObject* bullet = nullptr;
};

// The figure's clips for every body type of its side, so one figure can play any of them.
KRU_Anim& AddAnimation(GameObject& figure, const TemplateData& data, bool enemy,
                       const GameAssets& assets) {
  auto& player = figure.AddComponent<platform::anim::AnimationPlayer>();
  auto& anim = figure.AddComponent<KRU_Anim>();
  anim._ANIM_PLAYER = &player;
  const std::size_t count = data.bodies.size();
  // At least four entries, so the indices 0 to 3 are valid even when the content lists fewer
  // bodies. With two bodies, entries 2 and 3 stay null; with six, there are six entries.
  anim._IDLE.resize(std::max<std::size_t>(count, 4), nullptr);
  anim._RUN.resize(anim._IDLE.size(), nullptr);
  anim._FIRE.resize(anim._IDLE.size());
  // Index i is the body type's place in the content's list, in the clip names as well as in the
  // three arrays. Reordering the bodies therefore changes which clips they play.
  for (std::size_t i = 0; i < count; ++i) {
    anim._IDLE[i] = assets.clips().Find(GameAssets::ClipName(enemy, i, "idle"));
    anim._RUN[i] = assets.clips().Find(GameAssets::ClipName(enemy, i, "run"));
    const auto* attack = assets.clips().Find(GameAssets::ClipName(enemy, i, "attack"));
    // The events are copied out of the clip. A body without an attack clip gets a null clip and an
    // empty event list.
    anim._FIRE[i] = {attack, 1, attack ? attack->events : std::vector<platform::anim::ClipEvent>{}};
  }
  return anim;
}

// A small rag doll: hips, chest and head, joined at the waist and the neck. Kinematic while the
// fighter lives.
void AddRagdoll(GameObject& figure, float die_force) {
  figure.AddComponent<KRU_Ragdoll>()._DIE_FORCE = die_force;
  struct Part {
    const char* name;
    glm::vec3 position, size;
    float mass;
  };
  // Listed from the bottom up, because each part is joined to the one before it. BonesOf finds the
  // parts by these names directly under the figure, so the names and the flat parenting must stay.
  const Part parts[] = {{"Hips", {0, 3, 0}, {3, 2, 2}, 3},
                        {"Chest", {0, 5.5f, 0}, {3.4f, 3, 2}, 4},
                        {"Head", {0, 8, 0}, {1.8f, 1.8f, 1.8f}, 1}};
  platform::physics::RigidBody* previous = nullptr;
  for (const Part& part : parts) {
    GameObject& bone = Child(figure, part.name, part.position);
    bone.AddComponent<platform::physics::BoxCollider>().size = part.size;
    auto& body = bone.AddComponent<platform::physics::RigidBody>();
    body.mass = part.mass;
    // The fallen pass through each other: each doll then comes to rest by itself.
    body.hits_bodies = false;
    // The hips come first and have nothing to join to, so three parts make two joints.
    if (previous) {
      auto& joint = bone.AddComponent<platform::physics::Joint>();
      joint.connected_body = previous;
      // The joint sits at the part's lower face. For the chest that is 5.5 - 1.5 = 4, exactly the
      // top of the hips at 3 + 1; for the head it is 8 - 0.9 = 7.1, just above the chest's top at
      // 7.
      joint.anchor = {0, -part.size.y * 0.5f, 0};
    }
    previous = &body;
  }
}

// The lashing strand of hair: a spline through a chain of five segments from the head to the
// target, bent by a control point above and ahead of the head. Hidden until it lashes.
void AddHairStrand(GameObject& figure) {
  constexpr int kSegments = 5;
  GameObject& head = Child(figure, "HairStrand", {0, kFigureHeight * 0.9f, 0});
  auto& hair = head.AddComponent<KRU_Hair>();
  // A child of the head object, so the control point keeps its offset when the head moves.
  hair._FIRST_STEP = &Child(head, "Bend", {0, 6, 6}).transform();
  hair._DY = 4;
  GameObject& strand = Child(figure, "Strand");
  auto& spline = strand.AddComponent<platform::spline::Spline>();
  // Two more points than segments. kSegments drives both this count and the loop below, so the two
  // stay in step.
  spline.SetPointCount(kSegments + 2);
  strand.AddComponent<platform::spline::TubeRenderer>().radius = 0.35f;
  // Hides the tube only; the head object and the segments hang on the figure itself and stay
  // active.
  strand.SetActive(false);
  hair._SPLINE = &spline;
  for (int i = 0; i < kSegments; ++i) {
    GameObject& segment = Child(figure, ("Segment_" + std::to_string(i)).c_str());
    auto& link = segment.AddComponent<KRU_Segment>();
    link._ROT = &Child(segment, "Rot").transform();
    link._CUBE = &Child(segment, "Cube").transform();
    // Kept in creation order, so the list runs along the chain in the same order as the object
    // names.
    hair._SEGMENTS.emplace_back(link);
  }
}

// Only a scene that is drawn gets the shapes: a headless game builds none and pays nothing.
bool IsDrawn(const Scene& scene) {
  // The draw list must already be registered with the scene when building starts. If it comes
  // later, the templates have been made without shapes.
  return scene.FindService<platform::render::DrawList>() != nullptr;
}

// The loaded figure of the body (or of the fighter's body type, -1), when there are figures.
bool AddFigurePose(GameObject& figure, const GameAssets& assets, bool enemy, int body) {
  if (!assets.figures()) return false;
  auto& pose = figure.AddComponent<FigurePose>();
  pose.figures = assets.figures();
  pose.enemy = enemy;
  pose.body = body;
  return true;
}

GameObject* BarOf(GameObject& root, const std::string& part = "") {
  // The part is a path below the bar: "/Fill" looks up "Health/Fill". The result is dereferenced
  // at once, so AddCommonParts must have run on this root.
  return &root.transform().Find("Health" + part)->game_object();
}

FigureBones BonesOf(GameObject& figure) {
  // Needs the parts that AddRagdoll makes, so it comes after it. Only the three bones are filled
  // in here; the caller adds the meshes it has.
  auto bone = [&](const char* name) { return &figure.transform().Find(name)->game_object(); };
  return {bone("Hips"), bone("Chest"), bone("Head")};
}

// Parts every fighter shares: mover, collider, health bar, money-text anchor and effects.
void AddCommonParts(GameObject& root, KRU_Unit& unit, const TemplateData& data,
                    const SharedTemplates& shared) {
  unit._DIE_DESTROY = data.die_destroy;
  unit._LEVEL_SCALE = data.level_scale;
  auto& capsule = root.AddComponent<platform::physics::CapsuleCollider>();
  capsule.radius = kFigureRadius;
  capsule.height = kFigureHeight;
  // Half the height up, so the capsule reaches from the feet at 0 to 9 and the root's position is
  // the fighter's footing.
  capsule.center = {0, kFigureHeight * 0.5f, 0};
  capsule.set_solid(false);  // for touches; rag dolls fall through the living
  auto& mover = root.AddComponent<platform::physics::CharacterController>();
  mover.radius = kFigureRadius;
  mover.height = kFigureHeight;
  mover.center = capsule.center;
  unit._TEXT_PARTICLE = shared.money_text;

  // Above the head: the bar is at 10.5, and the money text's anchor at 12 clears it.
  GameObject& bar = Child(root, "Health", {0, kFigureHeight + 1.5f, 0});
  auto& health = bar.AddComponent<KRU_Health>();
  health._PROGRESS = &Child(bar, "Fill").transform();
  health._STARS_PLACE = &Child(bar, "Stars", {0, 1, 0}).transform();
  health._STAR_PROTO = shared.star;
  health._DELTA_STAR = kStarSpacing;
  unit._PROGRESS = &health;

  unit._START_PARTICLE_POSITION =
      &Child(root, "MoneyAnchor", {0, kFigureHeight + 3, 0}).transform();
  unit._MERGE_PARTS = &Child(root, "MergeParts").AddComponent<ParticleEffect>();
  unit._MERGE_PARTS->burst = kMergeBurst;
  unit._HIT_PARTS =
      &Child(root, "HitParts", {0, kFigureHeight * 0.6f, 0}).AddComponent<ParticleEffect>();
  unit._HIT_PARTS->burst = kHitBurst;
  unit._BORN_PARTS = &Child(root, "BornParts").AddComponent<ParticleEffect>();
  unit._BORN_PARTS->burst = kBornBurst;
  // On objects the fighter has anyway: the dust at its feet, the puff at its middle.
  unit._DIE_PARTS = &root.AddComponent<ParticleEffect>();
  unit._DIE_PARTS->burst = kDieBurst;
  // The second effect on the same object, which is why the unit keeps a pointer to each: a lookup
  // by type could not tell them apart. _HIT_PARTS must be set before this line.
  unit._GONE_PARTS = &unit._HIT_PARTS->game_object().AddComponent<ParticleEffect>();
  unit._GONE_PARTS->burst = kGoneBurst;
}

KRU_Unit& BuildWomanTemplate(Scene& scene, const Content& content, const GameAssets& assets,
                             const SharedTemplates& shared) {
  GameObject& root = scene.CreateTemplate("Woman");
  auto& unit = root.AddComponent<KRU_Unit>();
  // The unit has its own list of bodies; the one figure below serves them all, where the man gets
  // a figure for each.
  unit._BODYES = content.player.bodies;
  // Gold reads against both halves of the board.
  root.AddComponent<platform::render::Outline>().color = {1.0f, 0.82f, 0.15f, 1};
  AddCommonParts(root, unit, content.player, shared);

  GameObject& figure = Child(root, "Figure");
  auto& view = figure.AddComponent<KRU_Woman_View>();
  AddAnimation(figure, content.player, false, assets);
  AddRagdoll(figure, content.player.die_force);
  figure.AddComponent<KRU_Fire>();
  view.skinnedMeshRenderer = &Mesh(figure, "Body", 4, 8);
  view.skinnedMeshRendererHair = &Mesh(figure, "Hair", 1, 1);
  // The same renderer as skinnedMeshRendererHair, reached through the list as well.
  view.hair.emplace_back(view.skinnedMeshRendererHair);
  view.eyes.emplace_back(&Mesh(figure, "Eyes", 0, 1));
  view.shoes.emplace_back(&Mesh(figure, "Shoes", 0, 1));
  Child(figure, "BarPoint", {0, kFigureHeight, 0}).AddComponent<KRU_View>();
  AddHairStrand(figure);
  if (IsDrawn(scene)) {
    // The figure follows the fighter's body type, hence -1 instead of a fixed index.
    if (!AddFigurePose(figure, assets, false, -1)) {
      FigureBones bones = BonesOf(figure);
      bones.body = view.skinnedMeshRenderer.get();
      bones.hair = view.skinnedMeshRendererHair.get();
      bones.eyes = view.eyes[0].get();
      AddStandInFigure(bones, false);
    }
    AddFighterBase(root, false);
    AddHealthBarLook(*BarOf(root), *BarOf(root, "/Fill"), false);
  }
  unit._WOMAN_BODY = &view;
  unit._BODY_TRANSFORM = &figure.transform();
  return unit;
}

KRU_Unit& BuildManTemplate(Scene& scene, const Content& content, const GameAssets& assets,
                           const SharedTemplates& shared) {
  GameObject& root = scene.CreateTemplate("Man");
  auto& unit = root.AddComponent<KRU_Unit>();
  // On the root, not on a figure, because this one view holds the meshes of all the figures.
  auto& view = root.AddComponent<KRU_Man_View>();
  unit._MAN_BODY = &view;
  unit._BODYES = content.enemy.bodies;
  AddCommonParts(root, unit, content.enemy, shared);

  GameObject& pivot = Child(root, "Figures");
  unit._BODY_TRANSFORM = &pivot.transform();
  // Pointers to the view's separately named fields, so that the loop can fill them by index. Both
  // arrays must follow the order of the content's bodies.
  KRU_Man_View::MeshRef* bodies[4] = {&view.skinnedMeshRenderer_0, &view.skinnedMeshRenderer_1,
                                      &view.skinnedMeshRenderer_2, &view.skinnedMeshRenderer_3};
  KRU_Man_View::MeshRef* seconds[4] = {
      &view.skinnedMeshRenderer_0_eye, &view.skinnedMeshRenderer_1_eye,
      &view.skinnedMeshRenderer_2_addite, &view.skinnedMeshRenderer_3_eye};
  // The view has fields for four figures, so a fifth body would get no figure here, and with fewer
  // bodies the remaining fields are left unset.
  for (std::size_t k = 0; k < unit._BODYES.size() && k < 4; ++k) {
    const std::string name = "Figure_" + std::to_string(k);
    GameObject& figure = Child(pivot, name.c_str());
    AddAnimation(figure, content.enemy, true, assets);
    AddRagdoll(figure, content.enemy.die_force);
    // Only bodies marked as shooters get a KRU_Fire with a muzzle and the shared bullet; the
    // woman's is added without either.
    if (unit._BODYES[k].fire) {
      auto& fire = figure.AddComponent<KRU_Fire>();
      fire._FIRE_SRC = &Child(figure, "Hand", {1.8f, 6, 1});
      fire._BULLET_PROT = shared.bullet;
    }
    *bodies[k] = &Mesh(figure, "Body", 1, 10);
    *seconds[k] = &Mesh(figure, k == 2 ? "Addite" : "Eyes", 0, 2);
    Child(figure, "BarPoint", {0, kFigureHeight, 0}).AddComponent<KRU_View>();
    // Ties the body entry to its figure, in the unit's own list and not in the content.
    unit._BODYES[k].body = &figure;
    // The order of the test matters: AddFigurePose adds a component, so it must not run in a scene
    // that isn't drawn.
    if (IsDrawn(scene) && !AddFigurePose(figure, assets, true, static_cast<int>(k))) {
      FigureBones bones = BonesOf(figure);
      bones.body = bodies[k]->get();
      if (k != 2) bones.eyes = seconds[k]->get();
      AddStandInFigure(bones, true);
    }
  }
  if (IsDrawn(scene)) {
    AddFighterBase(root, true);
    AddHealthBarLook(*BarOf(root), *BarOf(root, "/Fill"), true);
  }
  return unit;
}

platform::render::Camera& BuildCameraRig(Scene& scene, const CameraRigData& rig, KRU_Main& main) {
  // Three nested objects: the pivot turns, the carrier is offset along the pivot's turned axes,
  // and the eye adds its own tilt. Turning the pivot thus swings the camera around the pivot's
  // position, while moving the carrier shifts it without changing where it looks.
  GameObject& pivot = scene.CreateObject("_CAM_0");
  pivot.transform().SetLocalEulerAngles(rig.pivot_rotation);
  GameObject& carrier = Child(pivot, "_CAM_1", rig.carrier_position);
  GameObject& eye = Child(carrier, "Main Camera");
  eye.set_tag("MainCamera");
  eye.transform().SetLocalEulerAngles(rig.camera_rotation);
  auto& camera = eye.AddComponent<platform::render::Camera>();
  camera.field_of_view = rig.field_of_view;
  // The rig frames the board for the 9:16 reference layout; taller phones keep its width.
  camera.framed_aspect = platform::ui::kLayoutWidth / platform::ui::kLayoutHeight;
  camera.near_clip_plane = rig.near_clip;
  camera.far_clip_plane = rig.far_clip;
  // The game gets the outer two to move; the camera itself goes back to the caller.
  main._CAM_0 = &pivot.transform();
  main._CAM_1 = &carrier.transform();
  return camera;
}

KRU_Field& BuildField(Scene& scene, const FieldData& data) {
  GameObject& object = scene.CreateObject("Field");
  auto& field = object.AddComponent<KRU_Field>();
  field._FIELD_WIDTH = data.width;
  field._FIELD_HEIGHT = data.height;
  field._CELL_WIDTH = data.cell_width;
  field._CELL_HEIGHT = data.cell_height;
  field._CELL_DX = data.cell_dx;
  field._CELL_DY = data.cell_dy;
  // The template has to exist before AddCellMarkerLook gives it a look further down.
  field._CELL_PROTO = &scene.CreateTemplate("Cell");

  // The surfaces the finger's ray lands on, a little larger than the grids.
  const float width = data.cell_dx * static_cast<float>(data.width - 1) +
                      data.cell_width * static_cast<float>(data.width) + 2 * kBoardMargin;
  // A row of n cells has n - 1 gaps. For 3 rows of cells 9 deep with gaps of 1, the depth is 2 +
  // 27 + 4 = 33; 5 columns of the same cells give a width of 4 + 45 + 8 = 57. The depth is that of
  // one half, not of the whole board.
  const float depth = data.cell_dy * static_cast<float>(data.height - 1) +
                      data.cell_height * static_cast<float>(data.height) + kBoardMargin;
  GameObject& board = scene.CreateObject("Board");
  AddBoardHalf(board, "PlayerHalf", width, depth, -1);
  AddBoardHalf(board, "EnemyHalf", width, depth, 1);
  if (IsDrawn(scene)) {
    AddBoardLook(board, data, width, depth);
    AddCellMarkerLook(*field._CELL_PROTO, data.cell_width, data.cell_height);
    AddArena(scene.CreateObject("Arena"), width, depth);
  }
  return field;
}

}  // namespace

GameRefs BuildGameScene(Scene& scene, const Content& content, const GameAssets& assets) {
  GameRefs refs;
  // Touches reach the buttons before the game's own frame sees them.
  scene.Service<platform::ui::UiInput>();
  // Lives only during this call; the templates it points to belong to the scene.
  SharedTemplates shared;
  shared.star = &scene.CreateTemplate("Star");
  shared.money_text = &scene.CreateTemplate("MoneyText");
  shared.money_text->AddComponent<KRU_Text_Particle>();
  StyleMoneyText(shared.money_text->AddComponent<platform::ui::TextLabel>());
  shared.bullet = &scene.CreateTemplate("Bullet");
  shared.bullet->AddComponent<KRU_Bullet>();
  if (IsDrawn(scene)) {
    AddStarLook(*shared.star);
    AddProjectileLook(*shared.bullet);
  }

  GameObject& storage_object = scene.CreateObject("Storage");
  auto& storage = storage_object.AddComponent<KRU_Storage>();
  // Keeps the addresses of the content's levels, not copies. The content must outlive the scene,
  // and its level list must not grow or move meanwhile.
  for (const KRU_Level& level : content.levels) storage.levels.push_back(&level);
  storage._CARD_PAUSE = content.scene.card_pause;
  storage._WOMAN = &BuildWomanTemplate(scene, content, assets, shared);
  storage._ENEMY = &BuildManTemplate(scene, content, assets, shared);

  scene.CreateObject("Analytics").AddComponent<QuorvaneSDK::QuorvaneAnalyticsManager>();
  // Before the game's objects, so the player's stored choices hold before any of them starts.
  scene.CreateObject("Privacy").AddComponent<QuorvaneSDK::QuorvanePrivacyManager>();
  BuildPrivacyScreenTemplate(scene);
  // Without an ads section there is no ad manager at all, so code that looks for one must cope
  // with finding none.
  if (content.scene.ads) AddAdvertisingManager(scene, *content.scene.ads);

  // The field is made before several objects it refers to; its finger, stat and tutor pointers are
  // filled in below as each one is created.
  KRU_Field& field = BuildField(scene, content.scene.field);
  field._STORAGE = &storage;
  GameObject& finger = scene.CreateObject("Finger");
  // It goes where a fighter's screen point, read by ScreenToLayout, says.
  finger.AddComponent<platform::ui::LayoutRect>().SetAnchor(platform::ui::kAnchorBottomLeft,
                                                            platform::ui::LayoutScale::kHeight);
  finger.AddComponent<platform::ui::Image>();
  // Hidden from the start; the field holds the pointer through which it can be shown.
  finger.SetActive(false);
  field._FINGER = &finger;

  auto& stat = scene.CreateObject("Stat").AddComponent<KRU_Stat>();
  field._STAT = &stat;

  GameObject& game = scene.CreateObject("Game");
  // Main, state and GUI share one object, so each can be found from the others by component type.
  auto& main = game.AddComponent<KRU_Main>();
  auto& state = game.AddComponent<KRU_Game_State>();
  auto& gui = game.AddComponent<KRU_GUI>();
  main._FINGER_UNIT_UP = content.scene.finger_unit_up;
  main._STORAGE = &storage;
  main._FIELD = &field;
  main._GUI = &gui;
  gui._STORAGE = &storage;
  gui._FIELD = &field;
  // Needs main, because the rig stores its pivot and carrier there.
  refs.camera = &BuildCameraRig(scene, content.scene.camera, main);

  auto& tutor = scene.CreateObject("Tutor").AddComponent<KRU_Tutor>();
  tutor._MAIN = &main;
  tutor._FIELD = &field;
  tutor._STORAGE = &storage;
  // The field and the tutor point to each other, so this link has to wait until the tutor exists.
  field._TUTOR = &tutor;

  // Every reference is set before BuildHud, which receives them all; the camera's was set with its
  // rig. They point to objects the scene owns, so they are of use only while it lasts.
  refs.main = &main;
  refs.state = &state;
  refs.gui = &gui;
  refs.storage = &storage;
  refs.field = &field;
  refs.tutor = &tutor;
  refs.stat = &stat;
  BuildHud(scene, content, refs);
  // Portraits are made from the loaded figures, so without them, or in a scene that isn't drawn,
  // the HUD goes without.
  if (IsDrawn(scene) && assets.figures()) AddFigurePortraits(scene, content, *assets.figures());
  return refs;
}

}  // namespace scene
