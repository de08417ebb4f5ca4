#pragma once

#include <glm/mat4x4.hpp>
#include <vector>

#include "platform/figure/FigureAsset.h"

namespace platform::figure {

/// A view's blend-shape weight (0 to 100 is the authoring range) to a glTF morph weight: a
/// target's deltas are its full change at view weight 100.
inline constexpr float kViewWeightScale = 0.01f;

/// The rest pose of every joint, sampled at `time` of `clip` (clamped to the clip): linear keys
/// between, rotations by shortest-path slerp; joints the clip does not move keep their rest.
std::vector<JointPose> SamplePose(const Skeleton& skeleton, const FigureClip& clip, float time);
std::vector<JointPose> RestPose(const Skeleton& skeleton);
/// The same into `out`, reusing its storage (for sampling every frame).
void SamplePose(const Skeleton& skeleton, const FigureClip& clip, float time,
                std::vector<JointPose>& out);

/// A joint's local matrix: translation, then rotation, then scale.
glm::mat4 PoseMatrix(const JointPose& pose);

/// Each joint's model-space matrix times its inverse bind matrix: the skinning palette.
std::vector<glm::mat4> JointMatrices(const Skeleton& skeleton, const std::vector<JointPose>& pose);
/// Each joint's model-space transform (for attaching things to joints and for rag dolls).
std::vector<glm::mat4> JointWorld(const Skeleton& skeleton, const std::vector<JointPose>& pose);
void JointWorld(const Skeleton& skeleton, const std::vector<JointPose>& pose,
                std::vector<glm::mat4>& out);

struct SkinnedVertices {
  std::vector<glm::vec3> positions, normals;
};

/// The CPU reference of what the renderer draws: morph targets blended with `morph_weights`
/// (glTF weights: a view's weight times kViewWeightScale; missing ones are 0), then linear-blend
/// skinning with the four joint weights of each vertex.
SkinnedVertices Skin(const FigureMesh& mesh, const std::vector<glm::mat4>& joint_matrices,
                     const std::vector<float>& morph_weights);

}  // namespace platform::figure
