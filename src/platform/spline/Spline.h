#pragma once

#include <glm/vec3.hpp>
#include <vector>

#include "platform/core/Component.h"

namespace platform::spline {

/// A curve through control points given in world space (the object's own transform does not
/// move them). Evaluated as a uniform Catmull-Rom curve, so it passes through every point.
class Spline : public core::Behaviour<Spline> {
 public:
  int point_count() const { return static_cast<int>(points_.size()); }
  /// Keeps the points that remain; new points start at the origin. Negative means 0.
  void SetPointCount(int count);
  /// The origin for an index outside the count.
  glm::vec3 GetPoint(int index) const;
  /// Ignored for an index outside the count.
  void SetPoint(int index, glm::vec3 world);

  /// The point at `t` along the curve: 0 is the first control point, 1 the last, and the
  /// control points in between sit at equal steps of t. `t` is clamped to [0, 1] (NaN reads
  /// as 0). The origin when there are no points.
  glm::vec3 Evaluate(float t) const;

 private:
  bool HasPoint(int index) const { return index >= 0 && index < point_count(); }
  // Beyond the ends the points continue in the direction of the end spans, so the first and
  // last spans need no special case and keep their speed up to the ends.
  glm::vec3 ExtendedPoint(int index) const;

  std::vector<glm::vec3> points_;
};

}  // namespace platform::spline
