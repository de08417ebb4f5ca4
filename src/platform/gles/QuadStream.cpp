#include "platform/gles/QuadStream.h"

#include <algorithm>

namespace platform::render {
namespace {

// The indices cover this many quads from the first upload: a screen of texts or panels stays
// within it, so a busy frame in play does not grow the buffer.
constexpr std::size_t kFirstQuads = 2048;

}  // namespace

void QuadStream::Upload(GLuint vertex_buffer, const void* vertices, GLsizeiptr bytes,
                        std::size_t quads) {
  if (quads > index_quads_) {
    index_quads_ = std::max(quads * 2, kFirstQuads);
    indices_.clear();
    indices_.reserve(index_quads_ * 6);
    for (std::uint32_t q = 0; q < index_quads_; ++q) {
      for (const std::uint32_t corner : {0u, 1u, 2u, 0u, 2u, 3u})
        indices_.push_back(4 * q + corner);
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices_.size() * sizeof(std::uint32_t)), indices_.data(),
                 GL_STATIC_DRAW);
  }
  glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer);
  if (bytes > vertex_capacity_) {
    vertex_capacity_ = bytes * 2;
    glBufferData(GL_ARRAY_BUFFER, vertex_capacity_, nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices);
}

}  // namespace platform::render
