/*
 * Turns the game's animation state into joint matrices for the skinned meshes. Each LateUpdate
 * picks the figure, binds meshes and doll parts by name if the figure changed, blends the playing
 * clips into local joint poses, and chains these into matrices in the figure's own space. After a
 * kill, the rag doll's bodies override their joints. The buffers are members that each step fills
 * for the next, so the order in LateUpdate matters.
 */
#include "scene/FigurePose.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/matrix.hpp>
#include <string_view>

#include "game/units/KRU_Ragdoll.h"
#include "game/units/KRU_Unit.h"
#include "platform/anim/AnimationPlayer.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/figure/FigureSkinning.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "scene/FigureSet.h"

namespace scene {

using platform::figure::FigureAsset;
using platform::figure::JointPose;

namespace {

// Each name has to match both a skeleton joint and a rag doll body's object. Bind reads one entry
// per element of `doll_`, so the two lengths must agree.
constexpr const char* kDollJoints[] = {"Hips", "Chest", "Head"};

// "player/1/run" plays the figure's "run".
std::string_view ClipKind(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

const platform::figure::FigureClip* FindKind(const FigureAsset& asset, std::string_view kind) {
  for (const auto& clip : asset.clips) {
    if (clip.name == kind) return &clip;
  }
  return nullptr;
}

}  // namespace

void FigurePose::Awake() {
  player_ = game_object().GetComponent<platform::anim::AnimationPlayer>();
  ragdoll_ = game_object().GetComponent<KRU_Ragdoll>();
  unit_ = game_object().GetComponentInParent<KRU_Unit>();
  // A copy of a template starts from nothing of the template's.
  renderers_.clear();
  asset_ = nullptr;
  doll_caught_ = false;
  for (auto* child :
       game_object().GetComponentsInChildren<platform::render::SkinnedMeshRenderer>(true)) {
    renderers_.push_back(child);
  }
  // Runs parallel to `renderers_`, with null entries until Bind matches them by name.
  meshes_.assign(renderers_.size(), nullptr);
}

void FigurePose::Bind(const FigureAsset& asset) {
  asset_ = &asset;
  for (std::size_t i = 0; i < renderers_.size(); ++i) {
    meshes_[i] = asset.FindMesh(renderers_[i]->game_object().name());
  }
  for (std::size_t k = 0; k < doll_.size(); ++k) {
    doll_[k].joint = asset.skeleton.Find(kDollJoints[k]);
    doll_[k].bone = nullptr;
    if (ragdoll_) {
      for (const auto& part : ragdoll_->bodies()) {
        if (part && part->game_object().name() == kDollJoints[k]) {
          doll_[k].bone = &part->transform();
        }
      }
    }
  }
  // The caught offsets belong to the former figure's joints, so a doll already released is caught
  // anew.
  doll_caught_ = false;
}

// A running weighted average: each state pulls the pose toward its own by its share so far.
void FigurePose::BlendStates(const FigureAsset& asset) {
  // With weights 1 and 3, the first state has share 1 and replaces the rest pose, the second has
  // share 3/4, which leaves 1/4 of the first. The weights need not add up to 1. If no state
  // counts, the rest pose stands.
  const auto& skeleton = asset.skeleton;
  pose_.resize(skeleton.joints.size());
  for (std::size_t j = 0; j < pose_.size(); ++j) pose_[j] = skeleton.joints[j].rest;
  if (!player_) return;
  float total = 0;
  for (const auto& state : player_->states()) {
    const float weight = state->weight();
    if (weight <= 0) continue;
    const auto* clip = FindKind(asset, ClipKind(state->clip().name));
    // Skipped before its weight is added to the total, so the states that do have a clip still
    // share the whole pose.
    if (!clip) continue;
    platform::figure::SamplePose(skeleton, *clip, state->time(), sample_);
    total += weight;
    const float share = weight / total;
    for (std::size_t j = 0; j < pose_.size(); ++j) {
      JointPose& p = pose_[j];
      const JointPose& s = sample_[j];
      p.translation = glm::mix(p.translation, s.translation, share);
      p.scale = glm::mix(p.scale, s.scale, share);
      p.rotation = glm::normalize(glm::slerp(p.rotation, s.rotation, share));
    }
  }
}

void FigurePose::PlaceJoints(const FigureAsset& asset) {
  const auto& skeleton = asset.skeleton;
  platform::figure::JointWorld(skeleton, pose_, world_);
  const bool released = ragdoll_ && ragdoll_->killed();
  if (!released) {
    // Ready for the next release, which must catch its own pose.
    doll_caught_ = false;
    return;
  }
  // Despite its name, `world_` is in the figure's space, so the bodies' world matrices are brought
  // there, with the transform as it is this frame.
  const glm::mat4 figure_from_world = glm::inverse(transform().local_to_world_matrix());
  const auto bone_in_figure = [&](const DollPart& part) {
    return figure_from_world * part.bone->local_to_world_matrix();
  };
  if (!doll_caught_) {
    // The pose at the moment of death stays each part's own: from here the part carries it.
    for (DollPart& part : doll_) {
      if (part.bone && part.joint >= 0) {
        // Chosen so that bone times offset gives back the animated joint, and nothing jumps at
        // release. Without rotation, a joint at height 1.2 on a bone at 1.0 keeps 0.2, and stands
        // at 0.5 once the bone has dropped to 0.3.
        part.joint_from_bone = glm::inverse(bone_in_figure(part)) * world_[part.joint];
      }
    }
    doll_caught_ = true;
  }
  // Relies on parents coming before their children: a joint replaced by its doll part is then
  // already in place when the joints below it are chained on.
  for (const int j : skeleton.order) {
    const auto& joint = skeleton.joints[j];
    const glm::mat4 parent = joint.parent >= 0 ? world_[joint.parent] : joint.root_from_parent;
    world_[j] = parent * platform::figure::PoseMatrix(pose_[j]);
    for (const DollPart& part : doll_) {
      if (part.joint == j && part.bone) world_[j] = bone_in_figure(part) * part.joint_from_bone;
    }
  }
}

void FigurePose::LateUpdate() {
  const int wanted = body >= 0 ? body : (unit_ ? unit_->type() : 0);
  const FigureAsset* asset =
      figures && wanted >= 0 ? figures->Find(enemy, static_cast<std::size_t>(wanted)) : nullptr;
  if (!asset) {
    for (auto* renderer : renderers_) renderer->SetPose(nullptr, palette_);
    return;
  }
  if (asset != asset_) Bind(*asset);
  BlendStates(*asset);
  PlaceJoints(*asset);
  palette_.resize(world_.size());
  for (std::size_t j = 0; j < world_.size(); ++j) {
    // The inverse bind matrix takes a vertex from the bind pose into the joint's space, and the
    // joint's matrix carries it to the current pose.
    palette_[j] = world_[j] * asset->skeleton.joints[j].inverse_bind;
  }
  for (std::size_t i = 0; i < renderers_.size(); ++i) renderers_[i]->SetPose(meshes_[i], palette_);
}

}  // namespace scene
