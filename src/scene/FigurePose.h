#pragma once

#include <array>
#include <glm/mat4x4.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/figure/FigureAsset.h"

namespace platform::anim {
class AnimationPlayer;
}
namespace platform::render {
class SkinnedMeshRenderer;
}
class KRU_Ragdoll;
class KRU_Unit;

namespace scene {

struct FigureSet;

// Poses a drawn fighter's figure every frame and hands its skinned meshes (the children named
// like the figure's meshes) their mesh and joint palette: the animation player's states sampled
// from the figure's clips of the same kind and blended by their weights; once the rag doll is
// released, its Hips, Chest and Head carry those joints and the joints below them. Reads the
// game and changes nothing in it.
class FigurePose : public platform::core::Behaviour<FigurePose> {
 public:
  const FigureSet* figures = nullptr;
  bool enemy = false;
  int body = -1;  // the figure of this body; -1 follows the fighter's body type

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  void Bind(const platform::figure::FigureAsset& asset);
  void BlendStates(const platform::figure::FigureAsset& asset);
  void PlaceJoints(const platform::figure::FigureAsset& asset);

  // The fighter, its siblings and children, found again by every copy's Awake: plain pointers,
  // by the exemption in ObjRef.h.
  platform::anim::AnimationPlayer* player_ = nullptr;
  KRU_Ragdoll* ragdoll_ = nullptr;
  KRU_Unit* unit_ = nullptr;
  std::vector<platform::render::SkinnedMeshRenderer*> renderers_;
  std::vector<const platform::figure::FigureMesh*> meshes_;  // per renderer
  const platform::figure::FigureAsset* asset_ = nullptr;
  // The rag doll's parts, their joints, and each joint's place relative to its part at death.
  struct DollPart {
    platform::core::Transform* bone = nullptr;
    int joint = -1;
    glm::mat4 joint_from_bone{1};
  };
  std::array<DollPart, 3> doll_{};
  bool doll_caught_ = false;
  // Kept from frame to frame.
  std::vector<platform::figure::JointPose> pose_, sample_;
  std::vector<glm::mat4> world_, palette_;
};

}  // namespace scene
