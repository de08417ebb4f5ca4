/*
 * Keeps one frame clock per thread behind the static getters. BeginFrame advances it, and
 * EnterFixedStep switches delta_time between the frame's delta and the fixed step.
 */
#include "platform/core/Time.h"

#include <algorithm>

namespace platform::core {
namespace {

struct Clock {
  float delta = 0.0f;
  float unscaled_delta = 0.0f;
  float fixed_delta = 1.0f / 60.0f;
  float scale = 1.0f;
  double time = 0.0;
  double unscaled_time = 0.0;
  std::int64_t frame = 0;
  bool in_fixed_step = false;
};

Clock& clock() {
  thread_local Clock instance;
  return instance;
}

}  // namespace

float Time::delta_time() {
  const Clock& c = clock();
  return c.in_fixed_step ? c.fixed_delta : c.delta;
}
float Time::unscaled_delta_time() { return clock().unscaled_delta; }
float Time::fixed_delta_time() { return clock().fixed_delta; }
float Time::fixed_unscaled_delta_time() {
  const Clock& c = clock();
  // At scale 0.5, a step of 1/60 s stands for 1/30 s of real time; the check avoids dividing by
  // zero.
  return c.scale > 0.0f ? c.fixed_delta / c.scale : c.fixed_delta;
}
void Time::SetFixedDeltaTime(float seconds) { clock().fixed_delta = std::max(seconds, 1e-4f); }
float Time::time_scale() { return clock().scale; }
void Time::SetTimeScale(float scale) { clock().scale = std::max(scale, 0.0f); }
double Time::time() { return clock().time; }
double Time::unscaled_time() { return clock().unscaled_time; }
std::int64_t Time::frame_count() { return clock().frame; }

// Also puts the time scale and fixed step back to their defaults.
void Time::Reset() { clock() = Clock{}; }

void Time::BeginFrame(float unscaled_delta) {
  Clock& c = clock();
  c.unscaled_delta = std::max(unscaled_delta, 0.0f);
  // The scale is read here, so a SetTimeScale during a frame changes delta only from the next
  // BeginFrame.
  c.delta = c.unscaled_delta * c.scale;
  c.time += c.delta;
  c.unscaled_time += c.unscaled_delta;
  ++c.frame;
}

void Time::EnterFixedStep(bool inside) { clock().in_fixed_step = inside; }

}  // namespace platform::core
