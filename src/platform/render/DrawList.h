#pragma once

#include <vector>

#include "platform/core/SceneSystem.h"

namespace platform::core {
class Scene;
}

namespace platform::render {

class MeshRenderer;
class SkinnedMeshRenderer;
class BlobShadow;
class Outline;

/// Every enabled shape, skinned mesh, shadow and outline of a drawn scene, for the renderer. It
/// must exist before the scene begins (scene.Service<DrawList>()); a scene without one is never
/// drawn and its shapes register nowhere. Order is not kept: removal swaps the last entry in.
class DrawList : public core::SceneSystem {
 public:
  explicit DrawList(core::Scene&) {}

  const std::vector<MeshRenderer*>& meshes() const { return meshes_; }
  const std::vector<BlobShadow*>& shadows() const { return shadows_; }
  const std::vector<Outline*>& outlines() const { return outlines_; }
  const std::vector<SkinnedMeshRenderer*>& skinned() const { return skinned_; }

  void Add(MeshRenderer& mesh);
  void Remove(MeshRenderer& mesh);
  void Add(BlobShadow& shadow);
  void Remove(BlobShadow& shadow);
  void Add(Outline& outline);
  void Remove(Outline& outline);
  void Add(SkinnedMeshRenderer& mesh);
  void Remove(SkinnedMeshRenderer& mesh);

  void Run(core::FramePhase) override {}

 private:
  std::vector<MeshRenderer*> meshes_;
  std::vector<BlobShadow*> shadows_;
  std::vector<Outline*> outlines_;
  std::vector<SkinnedMeshRenderer*> skinned_;
};

}  // namespace platform::render
