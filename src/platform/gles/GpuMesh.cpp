/*
 * Puts an indexed mesh into GL buffers and draws runs of instances of it. The constructor uploads
 * the vertices and 16-bit indices once and records the mesh attributes in a vertex array; each
 * draw then points the per-instance attributes into a separate instance buffer. That buffer is
 * only referenced, while the vertex array and the two mesh buffers are deleted with the object.
 * Construction, drawing and destruction all need the GL context current.
 */
#include "platform/gles/GpuMesh.h"

#include <cstddef>
#include <cstdint>

#include "platform/gles/VertexAttribute.h"

namespace platform::render {
namespace {

// Attribute locations shared with the shaders.
constexpr GLuint kPosition = 0;
constexpr GLuint kNormal = 1;
constexpr GLuint kModel = 2;  // four columns: 2 to 5
constexpr GLuint kColor = 6;
constexpr GLuint kParams = 7;

}  // namespace

GpuMesh::GpuMesh(const MeshData& data, GLuint instances)
    : instances_(instances), index_count_(static_cast<GLsizei>(data.indices.size())) {
  glGenVertexArrays(1, &vertex_array_);
  glGenBuffers(2, buffers_);
  glBindVertexArray(vertex_array_);
  glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  PointAttribute(kPosition, 3, sizeof(MeshVertex), offsetof(MeshVertex, position));
  PointAttribute(kNormal, 3, sizeof(MeshVertex), offsetof(MeshVertex, normal));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
               data.indices.data(), GL_STATIC_DRAW);
  // The vertex array is unbound while the index buffer is still bound: binding 0 to
  // GL_ELEMENT_ARRAY_BUFFER first would detach the indices from it.
  glBindVertexArray(0);
}

GpuMesh::~GpuMesh() {
  glDeleteVertexArrays(1, &vertex_array_);
  glDeleteBuffers(2, buffers_);
}

void GpuMesh::DrawInstances(int first, int count) const {
  if (count <= 0) return;
  glBindVertexArray(vertex_array_);
  // ES 3.0 has no base-instance draw: the instance attributes are pointed at the first one.
  glBindBuffer(GL_ARRAY_BUFFER, instances_);
  // An instance is 24 floats, 96 bytes, so first = 10 starts at byte 960 and its model column 2 at
  // 960 + 32 = 992.
  const std::size_t base = static_cast<std::size_t>(first) * sizeof(ShapeInstance);
  const auto per_instance = [](GLuint location, std::size_t offset) {
    PointAttribute(location, 4, sizeof(ShapeInstance), offset, AttributeKind::kFloats, 1);
  };
  for (GLuint column = 0; column < 4; ++column)
    per_instance(kModel + column, base + offsetof(ShapeInstance, model) + column * 16);
  per_instance(kColor, base + offsetof(ShapeInstance, color));
  per_instance(kParams, base + offsetof(ShapeInstance, params));
  glDrawElementsInstanced(GL_TRIANGLES, index_count_, GL_UNSIGNED_SHORT, nullptr, count);
}

}  // namespace platform::render
