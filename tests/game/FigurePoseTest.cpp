// A drawn game's figures: each fighter's skinned meshes get its body's figure, posed from its
// animation, and carried by the rag doll once it falls. No GL: the draw data alone.

#include <gtest/gtest.h>

#include <glm/gtc/matrix_access.hpp>
#include <glm/matrix.hpp>

#include "GameFixture.h"
#include "game/units/KRU_Ragdoll.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/figure/FigureSkinning.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "scene/Content.h"
#include "scene/FigureSet.h"

namespace {

using platform::render::SkinnedMeshRenderer;

class FigurePoseTest : public GameFixture {
 protected:
  void SetUp() override {
    auto content = scene::LoadContent(AssetsDir());
    ASSERT_TRUE(content) << content.error().Text();
    auto figures = scene::LoadFigures(MB_FIGURES_DIR, *content.value());
    ASSERT_TRUE(figures) << figures.error().Text();
    figures_ = std::move(figures).value();
    SetPref(Saved::tutor, 7);
    SaveLayout({{1, 0, 0, 0}, {3, 1, 2, 0}});
    scene::SessionOptions options;
    options.drawn = true;
    options.figures = figures_.get();
    Start(AssetsDir(), options);
    Frames(90);  // past the first cross-fades
  }

  static SkinnedMeshRenderer* Body(KRU_Unit& unit) {
    for (auto* mesh : unit.game_object().GetComponentsInChildren<SkinnedMeshRenderer>()) {
      if (mesh->game_object().name() == "Body") return mesh;
    }
    return nullptr;
  }

  std::unique_ptr<scene::FigureSet> figures_;
};

// The talon's palette is its idle sampled at the state's time; the other body has its own mesh.
TEST_F(FigurePoseTest, EachFighterShowsItsBodysFigureInItsAnimationsPose) {
  const auto units = Units(false);
  ASSERT_EQ(units.size(), 2u);
  for (KRU_Unit* unit : units) {
    SCOPED_TRACE(unit->type());
    const auto* figure = figures_->Find(false, static_cast<std::size_t>(unit->type()));
    SkinnedMeshRenderer* body = Body(*unit);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->mesh(), figure->FindMesh("Body"));
    const auto* player =
        body->game_object().parent()->GetComponent<platform::anim::AnimationPlayer>();
    ASSERT_EQ(player->state_count(), 1);
    const auto& state = *player->states().front();
    ASSERT_NE(state.clip().name.find("/idle"), std::string::npos);
    const auto expected = platform::figure::JointMatrices(
        figure->skeleton,
        platform::figure::SamplePose(figure->skeleton, *figure->FindClip("idle"), state.time()));
    ASSERT_EQ(body->joint_matrices().size(), expected.size());
    for (std::size_t j = 0; j < expected.size(); ++j) {
      for (int c = 0; c < 4; ++c) {
        EXPECT_LT(glm::length(body->joint_matrices()[j][c] - expected[j][c]), 1e-4f) << j;
      }
    }
  }
}

// Once released, the rag doll's parts carry their joints: each joint keeps its place relative
// to its part while the part falls.
TEST_F(FigurePoseTest, AReleasedRagDollCarriesHipsAndHead) {
  KRU_Unit* unit = Units(false).front();
  SkinnedMeshRenderer* body = Body(*unit);
  platform::core::GameObject& figure = *body->game_object().parent();
  const auto* asset = figures_->Find(false, static_cast<std::size_t>(unit->type()));
  figure.GetComponent<KRU_Ragdoll>()->Kill();
  Frames(1);
  struct Part {
    const char* name;
    glm::vec3 start_bone;
    glm::mat4 start_relative;
  };
  Part parts[] = {{"Hips", {}, {}}, {"Head", {}, {}}};
  const auto relative = [&](const char* name) {
    const int j = asset->skeleton.Find(name);
    const glm::mat4 joint =
        body->joint_matrices()[j] * glm::inverse(asset->skeleton.joints[j].inverse_bind);
    const glm::mat4 bone = glm::inverse(figure.transform().local_to_world_matrix()) *
                           figure.transform().Find(name)->local_to_world_matrix();
    return std::pair{glm::vec3(bone[3]), glm::inverse(bone) * joint};
  };
  for (Part& part : parts) std::tie(part.start_bone, part.start_relative) = relative(part.name);
  Frames(40);
  for (const Part& part : parts) {
    SCOPED_TRACE(part.name);
    const auto [bone, rel] = relative(part.name);
    EXPECT_GT(glm::length(bone - part.start_bone), 0.5f) << "the part fell";
    for (int c = 0; c < 4; ++c) EXPECT_LT(glm::length(rel[c] - part.start_relative[c]), 1e-3f);
  }
}

}  // namespace
