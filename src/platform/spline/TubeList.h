#pragma once

#include <vector>

#include "platform/core/PointerList.h"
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

  const std::vector<TubeRenderer*>& tubes() const { return tubes_.items(); }
  void Add(TubeRenderer& tube) { tubes_.Add(tube); }
  void Remove(TubeRenderer& tube) { tubes_.Remove(tube); }

  void Run(core::FramePhase) override {}

 private:
  core::PointerList<TubeRenderer> tubes_;
};

}  // namespace platform::spline
