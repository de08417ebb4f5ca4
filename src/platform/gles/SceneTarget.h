#pragma once

#include <GLES3/gl3.h>

#include <glm/vec2.hpp>

namespace platform::render {

/// Where the 3D scene is drawn on a dense screen: at half the screen's size, then stretched onto
/// it, so the world costs a dense phone's software or fill-bound GPU what it costs a plain one,
/// while the interface, drawn after it at the screen's own size, stays sharp. On other screens it
/// binds nothing and the scene goes straight to the screen.
class SceneTarget {
 public:
  /// Screens whose shorter side has at least this many pixels draw the scene at half size.
  static constexpr int kDenseShortSide = 1000;

  SceneTarget() = default;
  ~SceneTarget();
  SceneTarget(const SceneTarget&) = delete;
  SceneTarget& operator=(const SceneTarget&) = delete;

  /// The size the scene is drawn at on a screen of `screen` pixels.
  static glm::ivec2 SceneSize(glm::ivec2 screen);

  /// Binds where the scene of a frame on `screen` is drawn and sets the viewport to it.
  void Begin(glm::ivec2 screen);
  /// Stretches what was drawn onto the framebuffer bound before Begin (its depth is left
  /// behind) and sets the viewport back to the whole screen.
  void End();

 private:
  void Resize(glm::ivec2 size);

  GLuint frame_buffer_ = 0;
  GLuint color_ = 0;
  GLuint depth_ = 0;
  glm::ivec2 size_{0};
  glm::ivec2 screen_{0};
  GLint previous_frame_buffer_ = 0;
  bool bound_ = false;
};

}  // namespace platform::render
