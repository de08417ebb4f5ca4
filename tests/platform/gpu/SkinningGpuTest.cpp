// The GPU's skinning and blend shapes against the CPU reference, vertex by vertex, read back
// through transform feedback from the very vertex stage the figures are drawn with.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "platform/figure/FigureSkinning.h"
#include "platform/gles/SkinnedPass.h"
#include "scene/FigureLayouts.h"
#include "support/OffscreenContext.h"
#include "support/ShippedFigure.h"

namespace {

using platform::figure::FigureAsset;
using platform::figure::FigureMesh;
using platform::figure::JointPose;
using platform::figure::Skeleton;

// A bent three-joint chain under a strip of quads: every vertex mixes up to four joints (some
// with a zero weight), and five targets push it each its own way.
struct Tiny {
  Skeleton skeleton;
  FigureMesh mesh;
};

Tiny MakeTiny() {
  Tiny t;
  for (int j = 0; j < 3; ++j) {
    platform::figure::Joint joint;
    // The braces pick the initializer-list constructor, giving "J0", "J1", "J2"; parentheses would
    // read the pair as a count and a fill character.
    joint.name = std::string{'J', static_cast<char>('0' + j)};
    joint.parent = j - 1;
    // Joint 0 stands at x 0.5 and the others one unit above their parent, so at rest the chain's
    // joints lie at y 0, 1 and 2.
    joint.rest.translation = j == 0 ? glm::vec3(0.5f, 0, 0) : glm::vec3(0, 1, 0);
    t.skeleton.joints.push_back(joint);
    // Pushed root first, so a walk in this order meets each parent before its child.
    t.skeleton.order.push_back(j);
  }
  const auto rest =
      platform::figure::JointWorld(t.skeleton, platform::figure::RestPose(t.skeleton));
  // Taken from the finished rest chain, so a joint's rest world matrix times this is the identity:
  // bending starts from the undeformed strip.
  for (int j = 0; j < 3; ++j) t.skeleton.joints[j].inverse_bind = glm::inverse(rest[j]);

  constexpr int kRows = 4;
  for (int row = 0; row < kRows; ++row) {
    for (const float x : {0.0f, 1.0f}) {
      const float y = static_cast<float>(row) * 0.8f;
      t.mesh.positions.emplace_back(x, y, 0.1f * x);
      t.mesh.normals.push_back(glm::normalize(glm::vec3(x - 0.5f, 0.2f, 1)));
      const float a = static_cast<float>(row) / (kRows - 1);
      // The fourth slot repeats a joint already named in the first three (row 1 gives 0, 1, 2, 1),
      // so both shares of that joint must add up.
      t.mesh.joints.emplace_back(0, 1, 2, row % 3);
      // The four weights sum to 1 in every row: 0.5, 0.2, 0.1, 0.2 at the bottom, and 0, 0.2, 0.6,
      // 0.2 at the top, where the first slot counts for nothing.
      t.mesh.weights.emplace_back(0.5f * (1 - a), 0.2f, 0.1f + 0.5f * a, 0.2f);
    }
  }
  // Stops one row short because each quad joins a row to the next: row 0 gives triangles 0 1 2 and
  // 1 3 2, and the three quads make 18 indices.
  for (int row = 0; row + 1 < kRows; ++row) {
    const auto v = static_cast<std::uint32_t>(row * 2);
    t.mesh.indices.insert(t.mesh.indices.end(), {v, v + 1, v + 2, v + 1, v + 3, v + 2});
  }
  t.mesh.primitives.push_back({0, static_cast<std::uint32_t>(t.mesh.indices.size()), "m", {}});
  for (int target = 0; target < 5; ++target) {
    std::vector<glm::vec3> deltas;
    for (std::size_t v = 0; v < t.mesh.positions.size(); ++v) {
      // Grows from 0.05 at vertex 0 to 0.4 at vertex 7 and is never zero, so a delta read for the
      // wrong vertex shows up as a distance.
      const float f = static_cast<float>(v + 1) * 0.05f;
      deltas.emplace_back(target == 0 ? f : 0, target == 1 ? -f : 0.02f * target,
                          target >= 2 ? f * static_cast<float>(target) : 0);
    }
    t.mesh.target_deltas.push_back(deltas);
    t.mesh.target_names.push_back(std::string{'t', static_cast<char>('0' + target)});
  }
  return t;
}

std::vector<JointPose> Bent(const Skeleton& skeleton) {
  std::vector<JointPose> pose = platform::figure::RestPose(skeleton);
  pose[0].rotation = glm::angleAxis(0.4f, glm::normalize(glm::vec3(0, 1, 1)));
  pose[1].rotation = glm::angleAxis(-0.9f, glm::vec3(0, 0, 1));
  // Uneven scale makes a normal's direction depend on how it is transformed, and joint 2 inherits
  // it through its parent.
  pose[1].scale = {1.2f, 0.9f, 1.1f};
  pose[2].translation = {0.2f, 1.1f, -0.3f};
  pose[2].rotation = glm::angleAxis(1.3f, glm::vec3(1, 0, 0));
  return pose;
}

class SkinningGpu : public testing::Test {
 protected:
  void SetUp() override {
    window_ = test_support::OpenOffscreenContext();
    ASSERT_TRUE(window_);
    pass_ = std::make_unique<platform::render::SkinnedPass>();
    const auto built = pass_->Build();
    ASSERT_TRUE(built) << built.error().Text();
  }
  // The pass goes first, while the window and its context still exist; window_ is released later,
  // with the fixture.
  void TearDown() override { pass_.reset(); }

  // Largest distance between the GPU's and the CPU's positions, and between their normals.
  void ExpectMatches(const FigureMesh& mesh, const std::vector<glm::mat4>& palette,
                     const std::vector<float>& weights, float tolerance) {
    const auto gpu = pass_->Capture(mesh, palette, weights);
    ASSERT_TRUE(gpu) << gpu.error().Text();
    const auto cpu = platform::figure::Skin(mesh, palette, weights);
    // The loop below indexes both results by the CPU's count, so a mismatch has to end the check
    // here.
    ASSERT_EQ(gpu.value().positions.size(), cpu.positions.size());
    float worst_position = 0;
    float worst_normal = 0;
    for (std::size_t v = 0; v < cpu.positions.size(); ++v) {
      // The worst vertex is kept rather than a mean, so one stray vertex among thousands still
      // fails.
      worst_position =
          std::max(worst_position, glm::length(gpu.value().positions[v] - cpu.positions[v]));
      worst_normal = std::max(worst_normal, glm::length(gpu.value().normals[v] - cpu.normals[v]));
    }
    EXPECT_LT(worst_position, tolerance) << mesh.name;
    EXPECT_LT(worst_normal, 1e-3f) << mesh.name;
  }

  std::unique_ptr<platform::render::Window> window_;
  std::unique_ptr<platform::render::SkinnedPass> pass_;
};

TEST_F(SkinningGpu, TinyMeshMatchesTheReferenceInEveryPoseAndWeighting) {
  const Tiny tiny = MakeTiny();
  struct Case {
    const char* name;
    bool bent;
    std::vector<float> weights;
  };
  const Case cases[] = {
      {"rest, no shapes", false, {}},
      {"rest, every shape", false, {1, 1, 1, 1, 1}},
      {"bent, weights past the authored range and below 0", true, {0.5f, 2.0f, -0.3f, 1.5f, 0.25f}},
      {"bent, fewer weights than shapes", true, {0.7f, 0.4f}},
      {"bent, zero weights between", true, {0, 1.0f, 0, 0, 0.6f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pose = c.bent ? Bent(tiny.skeleton) : platform::figure::RestPose(tiny.skeleton);
    // The weights go to both sides as listed, so an empty or short list tests that they treat the
    // missing shapes alike.
    ExpectMatches(tiny.mesh, platform::figure::JointMatrices(tiny.skeleton, pose), c.weights,
                  1e-4f);
  }
}

// The shipped figures, mid-attack with full shapes: the talon's claws out, a male second mesh.
TEST_F(SkinningGpu, ShippedFiguresMatchTheReferenceMidAttack) {
  for (const auto& [enemy, body] : {std::pair{false, 1}, std::pair{true, 2}}) {
    const FigureAsset figure = test_support::ShippedFigure(enemy, body);
    const auto* attack = figure.FindClip(scene::kAttackClip);
    ASSERT_NE(attack, nullptr);
    const auto pose = platform::figure::SamplePose(figure.skeleton, *attack, attack->length * 0.6f);
    const auto palette = platform::figure::JointMatrices(figure.skeleton, pose);
    for (const FigureMesh& mesh : figure.meshes) {
      // One weight per target of this mesh; a mesh without targets gets an empty list.
      const std::vector<float> weights(mesh.target_deltas.size(), 0.8f);
      // Positions get twenty times the tiny mesh's tolerance, while the limit on normals stays the
      // same.
      ExpectMatches(mesh, palette, weights, 2e-3f);
    }
  }
}

}  // namespace
