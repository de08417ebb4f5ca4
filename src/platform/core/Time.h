#pragma once

#include <cstdint>

namespace platform::core {

/// Frame time of the running scene on this thread. Scene::Step advances it once per frame.
class Time {
 public:
  /// Scaled time of this frame; inside FixedUpdate, the fixed step.
  static float delta_time();
  static float unscaled_delta_time();
  /// Length of one fixed step in scaled time. The value does not follow the scale: a slower
  /// scale just runs fewer steps per frame.
  static float fixed_delta_time();
  /// The real time one fixed step stands for, fixed_delta_time / time_scale, so summing it over
  /// the steps follows the unscaled clock whatever the scale. At scale 0 no step runs; it then
  /// reads fixed_delta_time.
  static float fixed_unscaled_delta_time();
  static void SetFixedDeltaTime(float seconds);
  static float time_scale();
  /// Clamped to be at least 0.
  static void SetTimeScale(float scale);
  /// Scaled seconds since the scene began.
  static double time();
  static double unscaled_time();
  /// Frames stepped since the scene began; 0 until the first frame.
  static std::int64_t frame_count();

 private:
  friend class Scene;
  static void Reset();
  static void BeginFrame(float unscaled_delta);
  static void EnterFixedStep(bool inside);
};

}  // namespace platform::core
