/*
 * Stores control points and blends the four around t into a smooth position. Evaluate picks the
 * span, and ExtendedPoint supplies the neighbours that the end spans lack.
 */
#include "platform/spline/Spline.h"

#include <algorithm>
#include <cmath>

namespace platform::spline {

void Spline::SetPointCount(int count) {
  points_.resize(static_cast<std::size_t>(std::max(count, 0)), glm::vec3(0.0f));
}

glm::vec3 Spline::GetPoint(int index) const {
  return HasPoint(index) ? points_[static_cast<std::size_t>(index)] : glm::vec3(0.0f);
}

void Spline::SetPoint(int index, glm::vec3 world) {
  if (HasPoint(index)) points_[static_cast<std::size_t>(index)] = world;
}

glm::vec3 Spline::ExtendedPoint(int index) const {
  const int last = point_count() - 1;
  // Mirrors the neighbour through the end point: ends 1, 3 give -1 before the first. Needs two
  // points, which Evaluate ensures.
  if (index < 0) return 2.0f * GetPoint(0) - GetPoint(1);
  if (index > last) return 2.0f * GetPoint(last) - GetPoint(last - 1);
  return GetPoint(index);
}

glm::vec3 Spline::Evaluate(float t) const {
  if (points_.empty()) return glm::vec3(0.0f);
  // Written so that NaN fails the first test: converting NaN to int would be undefined.
  if (!(t > 0.0f)) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  const int spans = point_count() - 1;
  if (spans == 0) return points_.front();
  const float x = t * static_cast<float>(spans);
  // At t = 1 the floor would name a span past the last. With four points x is 3, so span stays 2
  // and u becomes 1.
  const int span = std::min(static_cast<int>(std::floor(x)), spans - 1);
  const float u = x - static_cast<float>(span);
  const glm::vec3 p0 = ExtendedPoint(span - 1);
  const glm::vec3 p1 = ExtendedPoint(span);
  const glm::vec3 p2 = ExtendedPoint(span + 1);
  const glm::vec3 p3 = ExtendedPoint(span + 2);
  const float u2 = u * u;
  const float u3 = u2 * u;
  // Gives exactly p1 at u = 0 and p2 at u = 1, so neighbouring spans meet.
  return 0.5f * (2.0f * p1 + (p2 - p0) * u + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * u2 +
                 (3.0f * p1 - p0 - 3.0f * p2 + p3) * u3);
}

}  // namespace platform::spline
