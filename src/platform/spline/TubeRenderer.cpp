/*
 * Turns a spline into a triangle tube: rings of vertices are placed along the curve, neighbouring
 * rings are joined by quads, and a cone closes the tip. Enabling and disabling keep the scene's
 * TubeList in step, while BuildMesh works from the current fields and spline on every call.
 */
#include "platform/spline/TubeRenderer.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/DrawList.h"
#include "platform/spline/Spline.h"
#include "platform/spline/TubeList.h"

namespace platform::spline {
namespace {

constexpr int kMaxSides = 32;
constexpr int kMaxRings = 256;

glm::vec3 Normalized(glm::vec3 v, glm::vec3 fallback) {
  const float length = glm::length(v);
  // A vector too short or not finite has no usable direction, and dividing by its length would
  // spread bad values into the frame.
  return length > 1e-6f && std::isfinite(length) ? v / length : fallback;
}

// Any unit vector square to `axis`.
glm::vec3 SquareTo(glm::vec3 axis) {
  // Crossing with a nearly parallel vector gives almost zero length, so an axis close to vertical
  // uses x instead of y.
  const glm::vec3 other = std::abs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  return glm::normalize(glm::cross(axis, other));
}

}  // namespace

Spline* TubeRenderer::spline() const { return game_object().GetComponent<Spline>(); }

// Only a drawn scene lists its tubes: elsewhere enabling one is one lookup.
void TubeRenderer::OnEnable() {
  if (scene().FindService<render::DrawList>()) scene().Service<TubeList>().Add(*this);
}

void TubeRenderer::OnDisable() {
  // Looks the list up without creating one, since a scene without a list has nothing to remove.
  if (auto* list = scene().FindService<TubeList>()) list->Remove(*this);
}

void TubeRenderer::BuildMesh(TubeMesh& mesh) const {
  mesh.vertices.clear();
  mesh.indices.clear();
  const Spline* curve = spline();
  if (!curve || curve->point_count() < 2) return;
  // At least two rings keep the divisions by ring_count - 1 valid. The upper limits give at most
  // 256 * 32 + 1 = 8193 vertices, which fits the 16-bit indices.
  const int ring_count = std::clamp(rings, 2, kMaxRings);
  const int side_count = std::clamp(sides, 3, kMaxSides);
  glm::vec3 previous = curve->Evaluate(0.0f);
  glm::vec3 tangent = Normalized(curve->Evaluate(1.0f / (ring_count - 1)) - previous, {0, 1, 0});
  glm::vec3 side = SquareTo(tangent);
  for (int ring = 0; ring < ring_count; ++ring) {
    const float t = static_cast<float>(ring) / static_cast<float>(ring_count - 1);
    const glm::vec3 center = curve->Evaluate(t);
    // Rings that fall on the same spot keep the last tangent.
    if (ring > 0) tangent = Normalized(center - previous, tangent);
    // Carry the last frame along: project the old side onto the new ring's plane.
    side = Normalized(side - glm::dot(side, tangent) * tangent, SquareTo(tangent));
    const glm::vec3 up = glm::cross(tangent, side);
    // Linear from root to tip: with tip_scale 0.35, the middle ring has 0.675 of radius.
    const float ring_radius = radius * (1.0f + (tip_scale - 1.0f) * t);
    for (int corner = 0; corner < side_count; ++corner) {
      const float angle =
          glm::two_pi<float>() * static_cast<float>(corner) / static_cast<float>(side_count);
      const glm::vec3 normal = side * std::cos(angle) + up * std::sin(angle);
      mesh.vertices.push_back({center + normal * ring_radius, normal, t});
    }
    previous = center;
  }
  // The remainder wraps the seam: with 8 sides, corner 8 is corner 0 again, so no ring stores a
  // duplicate vertex.
  const auto at = [&](int ring, int corner) {
    return static_cast<std::uint16_t>(ring * side_count + corner % side_count);
  };
  for (int ring = 0; ring + 1 < ring_count; ++ring) {
    for (int corner = 0; corner < side_count; ++corner) {
      const std::uint16_t a = at(ring, corner), b = at(ring, corner + 1);
      const std::uint16_t c = at(ring + 1, corner), d = at(ring + 1, corner + 1);
      mesh.indices.insert(mesh.indices.end(), {a, b, c, b, d, c});
    }
  }
  // The tip's cap: a short cone, so the strand ends in a point rather than a cut.
  const auto tip = static_cast<std::uint16_t>(mesh.vertices.size());
  // previous now holds the last ring's center, so the cone rises from there by the tip's radius.
  mesh.vertices.push_back({previous + tangent * (radius * tip_scale), tangent, 1.0f});
  for (int corner = 0; corner < side_count; ++corner) {
    mesh.indices.insert(mesh.indices.end(),
                        {at(ring_count - 1, corner), at(ring_count - 1, corner + 1), tip});
  }
}

}  // namespace platform::spline
