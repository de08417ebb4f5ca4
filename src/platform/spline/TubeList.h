#pragma once

#include <vector>

#include "platform/core/SceneSystem.h"

namespace platform::core {
class Scene;
}

namespace platform::spline {

class TubeRenderer;

/// Every enabled tube of a drawn scene, for the renderer (made by the first tube enabled in a
/// scene with a render::DrawList; a scene that is not drawn has none). Order is not kept.
class TubeList : public core::SceneSystem {
 public:
  explicit TubeList(core::Scene&) {}

  const std::vector<TubeRenderer*>& tubes() const { return tubes_; }
  void Add(TubeRenderer& tube);
  void Remove(TubeRenderer& tube);

  void Run(core::FramePhase) override {}

 private:
  std::vector<TubeRenderer*> tubes_;
};

}  // namespace platform::spline
