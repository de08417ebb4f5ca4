#pragma once

#include <GLES3/gl3.h>

#include <cstddef>

namespace platform::render {

/// How a vertex attribute's values are stored and how its shader input reads them.
enum class AttributeKind {
  kFloats,           // floats, read as floats
  kNormalizedBytes,  // unsigned bytes, read as floats 0..1
  kIntegerBytes,     // unsigned bytes, read as unsigned integers
};

/// Points attribute `location` at `components` values `offset` bytes into each `stride`-byte
/// vertex of the bound array buffer, and enables it. `divisor` 1 makes it one per instance.
void PointAttribute(GLuint location, GLint components, GLsizei stride, std::size_t offset,
                    AttributeKind kind = AttributeKind::kFloats, GLuint divisor = 0);

}  // namespace platform::render
