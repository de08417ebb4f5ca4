/*
 * Describes one vertex attribute to GL, picking the pointer call by how the values are stored and
 * how the shader reads them.
 */
#include "platform/gles/VertexAttribute.h"

namespace platform::render {

// The settings go into the vertex array bound at the time and remember the buffer then bound to
// GL_ARRAY_BUFFER, so both must be bound before the call. Later binding another array buffer does
// not redirect the attribute.
void PointAttribute(GLuint location, GLint components, GLsizei stride, std::size_t offset,
                    AttributeKind kind, GLuint divisor) {
  // GL takes the byte offset into the buffer as a pointer.
  const void* start = reinterpret_cast<const void*>(offset);
  glEnableVertexAttribArray(location);
  switch (kind) {
    case AttributeKind::kFloats:
      glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, stride, start);
      break;
    // GL_TRUE divides each byte by 255, so 255 reads as 1.0 and 51 as 0.2.
    case AttributeKind::kNormalizedBytes:
      glVertexAttribPointer(location, components, GL_UNSIGNED_BYTE, GL_TRUE, stride, start);
      break;
    case AttributeKind::kIntegerBytes:
      glVertexAttribIPointer(location, components, GL_UNSIGNED_BYTE, stride, start);
      break;
  }
  // Zero is GL's default, a step per vertex, so a fresh vertex array needs no call. A divisor set
  // earlier on this location stays in force.
  if (divisor != 0) glVertexAttribDivisor(location, divisor);
}

}  // namespace platform::render
