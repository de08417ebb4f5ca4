/*
 * Poses a skeleton from a clip and deforms a mesh with it on the CPU. SamplePose turns keyframes
 * into one local pose per joint, JointWorld chains those down the hierarchy, JointMatrices adds
 * the inverse binds, and Skin applies the resulting palette to the vertices. Nothing is kept
 * between calls; the variants with an output vector overwrite it. Poses, matrices and joint
 * indices all follow the order of skeleton.joints.
 */
#include "platform/figure/FigureSkinning.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace platform::figure {

namespace {

// Needs at least one key and a value for each time. Outside the keys the nearest end value holds.
glm::vec4 Sample(const Channel& c, float time) {
  if (time <= c.times.front()) return c.values.front();
  if (time >= c.times.back()) return c.values.back();
  // The first key strictly later than time, so the divisor below is above zero even where keys
  // share a time. With keys at 0, 0.5 and 1, time 0.6 gives a = 1, b = 2 and t = 0.2.
  const auto next = std::upper_bound(c.times.begin(), c.times.end(), time);
  const std::size_t b = static_cast<std::size_t>(next - c.times.begin());
  const std::size_t a = b - 1;
  if (c.step) return c.values[a];
  const float t = (time - c.times[a]) / (c.times[b] - c.times[a]);
  if (c.path != Channel::Path::kRotation) return glm::mix(c.values[a], c.values[b], t);
  const glm::vec4 qa = c.values[a], qb = c.values[b];
  // Keys are stored as xyzw, but the glm constructor takes w first.
  const glm::quat q =
      glm::slerp(glm::quat(qa.w, qa.x, qa.y, qa.z), glm::quat(qb.w, qb.x, qb.y, qb.z), t);
  return {q.x, q.y, q.z, q.w};
}

}  // namespace

glm::mat4 PoseMatrix(const JointPose& p) {
  return glm::translate(glm::mat4(1), p.translation) * glm::mat4_cast(p.rotation) *
         glm::scale(glm::mat4(1), p.scale);
}

std::vector<JointPose> RestPose(const Skeleton& skeleton) {
  std::vector<JointPose> pose;
  for (const Joint& j : skeleton.joints) pose.push_back(j.rest);
  return pose;
}

std::vector<JointPose> SamplePose(const Skeleton& skeleton, const FigureClip& clip, float time) {
  std::vector<JointPose> pose;
  SamplePose(skeleton, clip, time, pose);
  return pose;
}

void SamplePose(const Skeleton& skeleton, const FigureClip& clip, float time,
                std::vector<JointPose>& pose) {
  pose.resize(skeleton.joints.size());
  // Every joint is reset, so nothing from the buffer's previous use survives where the clip has no
  // channel.
  for (std::size_t j = 0; j < pose.size(); ++j) pose[j] = skeleton.joints[j].rest;
  time = std::clamp(time, 0.0f, clip.length);
  for (const Channel& c : clip.channels) {
    const glm::vec4 v = Sample(c, time);
    JointPose& p = pose[c.joint];
    switch (c.path) {
      case Channel::Path::kTranslation:
        p.translation = glm::vec3(v);
        break;
      case Channel::Path::kRotation:
        // End and stepped keys come back from Sample as stored, and PoseMatrix needs a unit
        // quaternion to give a pure rotation.
        p.rotation = glm::normalize(glm::quat(v.w, v.x, v.y, v.z));
        break;
      case Channel::Path::kScale:
        p.scale = glm::vec3(v);
        break;
    }
  }
}

std::vector<glm::mat4> JointWorld(const Skeleton& skeleton, const std::vector<JointPose>& pose) {
  std::vector<glm::mat4> world;
  JointWorld(skeleton, pose, world);
  return world;
}

void JointWorld(const Skeleton& skeleton, const std::vector<JointPose>& pose,
                std::vector<glm::mat4>& world) {
  world.assign(skeleton.joints.size(), glm::mat4(1));
  // Parents come first in order, so world[joint.parent] is already final when a child reads it.
  for (int j : skeleton.order) {
    const Joint& joint = skeleton.joints[j];
    const glm::mat4 parent = joint.parent >= 0 ? world[joint.parent] : joint.root_from_parent;
    world[j] = parent * PoseMatrix(pose[j]);
  }
}

std::vector<glm::mat4> JointMatrices(const Skeleton& skeleton, const std::vector<JointPose>& pose) {
  std::vector<glm::mat4> palette = JointWorld(skeleton, pose);
  // The inverse bind acts first, taking a mesh vertex into the joint's own space.
  for (std::size_t j = 0; j < palette.size(); ++j) palette[j] *= skeleton.joints[j].inverse_bind;
  return palette;
}

SkinnedVertices Skin(const FigureMesh& mesh, const std::vector<glm::mat4>& joint_matrices,
                     const std::vector<float>& morph_weights) {
  SkinnedVertices out;
  out.positions.resize(mesh.positions.size());
  out.normals.resize(mesh.positions.size());
  // Missing weights act as 0, and weights beyond the mesh's targets are ignored.
  const std::size_t targets = std::min(morph_weights.size(), mesh.target_deltas.size());
  for (std::size_t v = 0; v < mesh.positions.size(); ++v) {
    glm::vec3 p = mesh.positions[v];
    for (std::size_t t = 0; t < targets; ++t) p += morph_weights[t] * mesh.target_deltas[t][v];
    glm::mat4 m(0);
    // With weights 0.75 and 0.25 on joints shifted by 4 and 0, the vertex shifts by 3. Weights
    // summing to 1 keep w at 1, so it can be dropped below.
    for (int k = 0; k < 4; ++k) m += mesh.weights[v][k] * joint_matrices[mesh.joints[v][k]];
    out.positions[v] = glm::vec3(m * glm::vec4(p, 1));
    const glm::vec3 n = glm::mat3(m) * mesh.normals[v];
    const float length = glm::length(n);
    // A zero normal stays zero instead of becoming NaN.
    out.normals[v] = length > 0 ? n / length : n;
  }
  return out;
}

}  // namespace platform::figure
