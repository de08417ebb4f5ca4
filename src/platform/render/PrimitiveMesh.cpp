/*
 * Builds the unit shapes as indexed triangles with a normal per vertex. BuildPrimitive picks the
 * builder: the box and the quad are made of AddQuad faces, the sphere and the capsule share
 * Rounded, and the disc is a fan round its centre. Indices are 16-bit, which the small ring and
 * segment counts stay well within.
 */
#include "platform/render/PrimitiveMesh.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <numbers>

namespace platform::render {
namespace {

// Must be even: Rounded takes ring kRings / 2 as the equator.
constexpr int kRings = 10;
constexpr int kSegments = 14;

// u and v are half edges and cross(u, v) is the outward side, so swapping them turns the face
// over. Each quad has its own four vertices, which keeps the box's edges sharp.
void AddQuad(MeshData& mesh, glm::vec3 center, glm::vec3 u, glm::vec3 v) {
  const auto base = static_cast<std::uint16_t>(mesh.vertices.size());
  const glm::vec3 normal = glm::normalize(glm::cross(u, v));
  for (const glm::vec2 corner :
       {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
    mesh.vertices.push_back({center + u * corner.x + v * corner.y, normal});
  }
  for (const int i : {0, 1, 2, 0, 2, 3}) mesh.indices.push_back(base + i);
}

MeshData Box() {
  MeshData mesh;
  const glm::vec3 x(0.5f, 0, 0), y(0, 0.5f, 0), z(0, 0, 0.5f);
  AddQuad(mesh, x, -z, y);
  AddQuad(mesh, -x, z, y);
  AddQuad(mesh, y, z, x);
  AddQuad(mesh, -y, x, z);
  AddQuad(mesh, z, x, y);
  AddQuad(mesh, -z, -x, y);
  return mesh;
}

// A sphere of radius 0.5 whose upper half is lifted by `stretch` and lower half lowered by it:
// with 0 a sphere, with more a capsule.
MeshData Rounded(float stretch) {
  MeshData mesh;
  const float pi = std::numbers::pi_v<float>;
  // Two rows at the equator, one per half, so the straight part has sharp normals.
  for (int ring = 0; ring <= kRings + 1; ++ring) {
    // Rings 5 and 6 both map to latitude 5, the equator; one is lifted and the other lowered, and
    // the band between them is the capsule's straight side, without area in a sphere.
    const int latitude = ring <= kRings / 2 ? ring : ring - 1;
    const float polar = pi * static_cast<float>(latitude) / kRings;
    const float lift = ring <= kRings / 2 ? stretch : -stretch;
    // The last column repeats the first after a full turn, so the index loop needs no wrap-around.
    for (int segment = 0; segment <= kSegments; ++segment) {
      const float azimuth = 2 * pi * static_cast<float>(segment) / kSegments;
      const glm::vec3 normal(std::sin(polar) * std::cos(azimuth), std::cos(polar),
                             std::sin(polar) * std::sin(azimuth));
      mesh.vertices.push_back({normal * 0.5f + glm::vec3(0, lift, 0), normal});
    }
  }
  const int row = kSegments + 1;
  for (int ring = 0; ring <= kRings; ++ring) {
    for (int segment = 0; segment < kSegments; ++segment) {
      const auto a = static_cast<std::uint16_t>(ring * row + segment);
      for (const int i : {0, 1, row, row, 1, row + 1})
        mesh.indices.push_back(static_cast<std::uint16_t>(a + i));
    }
  }
  return mesh;
}

MeshData Disc() {
  MeshData mesh;
  const float pi = std::numbers::pi_v<float>;
  mesh.vertices.push_back({glm::vec3(0), glm::vec3(0, 1, 0)});
  // 28 steps of pi / 14 make the full turn, with the last rim vertex on the first. The minus
  // before the sine makes the fan counter-clockwise from above.
  for (int segment = 0; segment <= kSegments * 2; ++segment) {
    const float azimuth = pi * static_cast<float>(segment) / kSegments;
    mesh.vertices.push_back(
        {glm::vec3(std::cos(azimuth), 0, -std::sin(azimuth)) * 0.5f, glm::vec3(0, 1, 0)});
  }
  for (int segment = 1; segment <= kSegments * 2; ++segment) {
    for (const int i : {0, segment, segment + 1})
      mesh.indices.push_back(static_cast<std::uint16_t>(i));
  }
  return mesh;
}

MeshData Quad() {
  MeshData mesh;
  AddQuad(mesh, glm::vec3(0), glm::vec3(0.5f, 0, 0), glm::vec3(0, 0, -0.5f));
  return mesh;
}

}  // namespace

MeshData BuildPrimitive(Primitive primitive) {
  switch (primitive) {
    case Primitive::kBox:
      return Box();
    case Primitive::kSphere:
      return Rounded(0);
    case Primitive::kCapsule:
      return Rounded(0.5f);
    case Primitive::kDisc:
      return Disc();
    case Primitive::kQuad:
      return Quad();
  }
  // Reached only by a value outside the enum.
  return Box();
}

}  // namespace platform::render
