#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

#include "platform/render/MeshRenderer.h"

namespace platform::render {

struct MeshVertex {
  glm::vec3 position;
  glm::vec3 normal;
};

/// Triangles, counter-clockwise seen from outside.
struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint16_t> indices;
};

/// The unit shape of a primitive (see Primitive), built once per renderer.
MeshData BuildPrimitive(Primitive primitive);

}  // namespace platform::render
