#include "game/visuals/KRU_Hair.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/spline/TubeRenderer.h"

using platform::core::NextFrame;
using platform::core::Routine;
using platform::core::Time;
using platform::core::Transform;
using platform::render::Material;

namespace {

constexpr int kStrandShape = 2;
constexpr float kStrandWeight = 50;
// Fixed rather than the segment count: five segments then fill the strand up to its tip.
constexpr float kSegmentDivisor = 6;
// How far along the curve a segment looks.
constexpr float kLookAhead = 0.01f;

}  // namespace

void KRU_Hair::StartHair(const Material* mat, Transform* trg, float time) {
  // On an inactive object the routine could not run and the strand would stay out.
  if (_hair_fire || !game_object().active_in_hierarchy()) return;
  if (!_MESH) {
    if (auto* spline = _SPLINE.get()) {
      if (auto* tube = spline->game_object().GetComponent<platform::spline::TubeRenderer>()) {
        tube->SetMaterial(mat);
      }
      spline->game_object().SetActive(true);
    }
  }
  _target = trg;
  _hair_fire = true;
  StartCoroutine(CR_Hair(time));
}

Routine KRU_Hair::CR_Hair(float time) {
  const float total = time;
  while (true) {
    // Without a target the strand has nowhere to go; the blend shape does not need one.
    if (time <= 0 || !_hair_fire || (!_MESH && !_target)) {
      _hair_fire = false;
      HideSpline();
      co_return;
    }
    time = std::max(0.0f, time - Time::delta_time());
    const float reach = std::sin(std::numbers::pi_v<float> * (total - time) / total);
    if (auto* mesh = _MESH.get()) {
      mesh->SetBlendShapeWeight(kStrandShape, reach * kStrandWeight);
    } else {
      PlaceStrand(reach);
    }
    co_await NextFrame{};
  }
}

void KRU_Hair::PlaceStrand(float reach) {
  auto* spline = _SPLINE.get();
  for (std::size_t i = 0; i < _SEGMENTS.size(); ++i) {
    auto* segment = _SEGMENTS[i].get();
    if (!segment) continue;
    const float p = reach * static_cast<float>(i + 1) / kSegmentDivisor;
    segment->SetPosition(CurrentCurve(p), CurrentCurve(p + kLookAhead), reach);
    if (spline) spline->SetPoint(static_cast<int>(i) + 1, segment->GetPosition());
  }
  if (!spline) return;
  spline->SetPoint(0, transform().position());
  spline->SetPoint(spline->point_count() - 1, CurrentCurve(reach));
}

glm::vec3 KRU_Hair::CurrentCurve(float progress) const {
  const glm::vec3 start = transform().position();
  const glm::vec3 fin = _target ? _target->position() : start;
  // Without a bend point the curve is the straight line to the end point.
  const glm::vec3 mid =
      _FIRST_STEP ? _FIRST_STEP->position() : (start + fin + glm::vec3(0, _DY, 0)) * 0.5f;
  return GetSplinePosition(start, mid, fin, progress);
}

glm::vec3 KRU_Hair::GetSplinePosition(glm::vec3 start, glm::vec3 mid, glm::vec3 fin,
                                      float progress) const {
  const float p = progress;
  const float q = 1 - p;
  const glm::vec3 end = fin + glm::vec3(0, _DY, 0);
  return q * q * start + 2 * p * q * mid + p * p * end;
}

void KRU_Hair::HideSpline() {
  if (auto* spline = _SPLINE.get()) spline->game_object().SetActive(false);
}

void KRU_Hair::OnDisable() {
  if (!_hair_fire) return;
  _hair_fire = false;
  HideSpline();
}
