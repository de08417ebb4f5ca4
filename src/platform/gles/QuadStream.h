#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::render {

/// The buffers of a batch of quads rebuilt every frame, four vertices a quad: the index buffer
/// starts with room for a few thousand quads and only grows, so a frame like the last one
/// uploads its vertices and nothing else.
class QuadStream {
 public:
  /// With the pass's vertex array bound (its element buffer attached): the indices cover `quads`
  /// and `bytes` of vertices are in `vertex_buffer`, left bound to GL_ARRAY_BUFFER.
  void Upload(GLuint vertex_buffer, const void* vertices, GLsizeiptr bytes, std::size_t quads);

 private:
  std::vector<std::uint32_t> indices_;
  std::size_t index_quads_ = 0;  // quads the index buffer covers
  GLsizeiptr vertex_capacity_ = 0;
};

}  // namespace platform::render
