/*
 * Checks the CPU skinning of the figure library against vertices worked out by hand on a tiny
 * model. Each test loads a figure from GLB bytes built in memory, takes a rest or sampled pose,
 * turns it into joint matrices and hands those with the morph weights to Skin. The vertex numbers
 * follow the model's layout: 0 on Root, 1 shared, 2 on Arm.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TinyFigure.h"
#include "platform/figure/FigureSkinning.h"

using namespace platform::figure;

namespace {

FigureAsset Tiny() {
  auto loaded = LoadFigureFromMemory(tiny_figure::Bytes(tiny_figure::Model()), "tiny.glb",
                                     tiny_figure::Layout());
  EXPECT_TRUE(loaded) << loaded.error().Text();
  return std::move(loaded).value();
}

// Compares with an absolute tolerance of 1e-5 on each axis, so expected values should stay near
// unit size.
void ExpectNear(glm::vec3 actual, glm::vec3 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// Arm turned 90 degrees about z at its origin (0, 1, 0), the target at half weight (+0.5 x):
// worked by hand, so the GPU's skinning can be held against the same numbers.
TEST(FigureSkinning, KnownPoseAndWeightGiveKnownVertices) {
  const FigureAsset f = Tiny();
  const FigureMesh& body = f.meshes[0];
  const auto pose = SamplePose(f.skeleton, f.clips[0], 2);
  const SkinnedVertices s = Skin(body, JointMatrices(f.skeleton, pose), {0.5f});
  ExpectNear(s.positions[0], {1.5f, 0, 0}, "on the root");
  // Vertex 1 is morphed first, to (1.5, 1, 0). Root leaves it there; Arm takes it to (1.5, 0, 0)
  // in its own space, turns it to (0, 1.5, 0) and lifts it to (0, 2.5, 0). The mean of both is
  // (0.75, 1.75, 0).
  ExpectNear(s.positions[1], {0.75f, 1.75f, 0}, "half and half");
  ExpectNear(s.positions[2], {-1, 2.5f, 0}, "on the arm");
  ExpectNear(s.normals[0], {1, 0, 0}, "root normal");
  ExpectNear(s.normals[2], {0, 1, 0}, "arm normal turned");
}

TEST(FigureSkinning, SamplesBetweenKeysAndClampsToTheClip) {
  const FigureAsset f = Tiny();
  const FigureMesh& body = f.meshes[0];
  // Vertex 2 hangs wholly on Arm, so the clip's turn shows undiluted; the empty weight list leaves
  // the morph target out.
  const auto skin_at = [&](float t) {
    return Skin(body, JointMatrices(f.skeleton, SamplePose(f.skeleton, f.clips[0], t)), {})
        .positions[2];
  };
  const float r = std::sqrt(2.0f);
  ExpectNear(skin_at(1), {0, 1 + r, 0}, "halfway: 45 degrees");
  ExpectNear(skin_at(-1), {1, 2, 0}, "before the clip: its first key (rest)");
  ExpectNear(skin_at(5), skin_at(2), "after the clip: its last key");
  // No clip: the bind pose gives the mesh as stored.
  const auto rest = Skin(body, JointMatrices(f.skeleton, RestPose(f.skeleton)), {});
  for (std::size_t v = 0; v < body.positions.size(); ++v) {
    ExpectNear(rest.positions[v], body.positions[v], "bind pose");
  }
}

TEST(FigureSkinning, ViewWeightsScaleToFullTargetAtHundred) {
  const FigureAsset f = Tiny();
  const auto palette = JointMatrices(f.skeleton, RestPose(f.skeleton));
  const auto full = Skin(f.meshes[0], palette, {100 * kViewWeightScale});
  const auto over = Skin(f.meshes[0], palette, {150 * kViewWeightScale});  // waves overshoot
  ExpectNear(full.positions[0], {2, 0, 0}, "weight 100");
  ExpectNear(over.positions[0], {2.5f, 0, 0}, "weight 150 is not clamped");
}

// Files from other tools often hang the skeleton under an armature node: its transform moves
// the whole figure.
TEST(FigureSkinning, AnArmatureAboveTheJointsCarriesThem) {
  tinygltf::Model model = tiny_figure::Model();
  tinygltf::Node armature;
  armature.name = "Armature";
  armature.translation = {0, 0, 5};
  armature.children = {0};
  model.nodes.push_back(armature);
  // The armature becomes node 3 and takes Root's place in the scene, while the mesh node 2 stays a
  // scene root. The inverse bind matrices are left as they were, so nothing cancels the 5 units of
  // z.
  model.scenes[0].nodes = {static_cast<int>(model.nodes.size() - 1), 2};
  auto loaded =
      LoadFigureFromMemory(tiny_figure::Bytes(model), "armature.glb", tiny_figure::Layout());
  ASSERT_TRUE(loaded) << loaded.error().Text();
  const FigureAsset& f = loaded.value();
  const auto s = Skin(f.meshes[0], JointMatrices(f.skeleton, RestPose(f.skeleton)), {});
  ExpectNear(s.positions[0], {1, 0, 5}, "root vertex");
  ExpectNear(s.positions[2], {1, 2, 5}, "arm vertex");
}

}  // namespace
