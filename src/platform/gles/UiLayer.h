#pragma once

#include <GLES3/gl3.h>

#include <glm/vec2.hpp>
#include <vector>

#include "platform/core/Result.h"
#include "platform/gles/ShaderProgram.h"

namespace platform::render {

/// The interface drawn once into a screen-sized texture (premultiplied colours over clear) and laid
/// over every frame until it changes: the interface rarely changes, while its shapes cost a pass
/// of distance fields per pixel. The layer is laid only over the tiles its shapes touched.
class UiLayer {
 public:
  UiLayer() = default;
  ~UiLayer();
  UiLayer(const UiLayer&) = delete;
  UiLayer& operator=(const UiLayer&) = delete;

  core::Status Build();

  /// Whether the layer holds a drawing made at this size.
  bool Holds(glm::ivec2 size) const { return drawn_ && size == size_; }
  /// Forgets the drawing: the next frame redraws it.
  void Forget() { drawn_ = false; }

  /// Draws into the layer from here on, cleared, at `size` (made or remade to fit).
  void BeginDrawing(glm::ivec2 size);
  /// Marks the tiles a shape covers, in pixels from the bottom-left corner.
  void Cover(glm::vec2 min, glm::vec2 max);
  /// Back to the framebuffer bound before BeginDrawing; the layer holds its drawing.
  void EndDrawing();

  /// Lays the layer over the current framebuffer, with the blend state the interface uses.
  /// Returns the draw calls made.
  int Lay();

 private:
  static constexpr int kTile = 32;  // pixels

  void Resize(glm::ivec2 size);
  void BuildRuns();

  ShaderProgram program_;
  GLint transform_uniform_ = -1;
  GLuint texture_ = 0;
  GLuint frame_buffer_ = 0;
  GLuint vertex_array_ = 0;
  GLuint vertex_buffer_ = 0;
  GLint previous_frame_buffer_ = 0;
  glm::ivec2 size_{0};
  glm::ivec2 tiles_{0};
  bool drawn_ = false;
  std::vector<unsigned char> covered_;  // per tile, rows from the bottom
  std::vector<float> runs_;             // two triangles per run of covered tiles, in pixels
};

}  // namespace platform::render
