#pragma once

namespace platform::core {

class Scene;

/// Where a system's work sits in the frame. Components' Update, routines and delayed calls run
/// between kFixedStep and kTween; deferred destruction runs just before kEndOfFrame.
enum class FramePhase { kInput, kFixedStep, kTween, kAnimation, kLate, kRender, kEndOfFrame };

/// A per-scene service with its own place in the frame loop (tweens, physics, rendering, the
/// preference store's commit). Created once per scene through Scene::Service<T>().
class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  virtual void Run(FramePhase phase) = 0;
  /// Scene::Reload tore the old objects down; drop what is left of them that they did not
  /// take away themselves (loose particles, say). The system itself lives on.
  virtual void OnUnload() {}
};

}  // namespace platform::core
