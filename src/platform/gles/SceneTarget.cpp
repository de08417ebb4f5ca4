/*
 * Redirects a frame's 3D drawing into a half-size framebuffer when the screen is dense, and
 * stretches the result back afterwards. Begin and End form a pair around the scene: Begin records
 * the screen size, the framebuffer to return to and whether redirection is on, and End relies on
 * all three.
 */
#include "platform/gles/SceneTarget.h"

#include <algorithm>
#include <glm/common.hpp>

namespace platform::render {

// GL ignores the name 0 when deleting, so a target that was never resized needs no check.
SceneTarget::~SceneTarget() {
  glDeleteFramebuffers(1, &frame_buffer_);
  glDeleteRenderbuffers(1, &color_);
  glDeleteRenderbuffers(1, &depth_);
}

glm::ivec2 SceneTarget::SceneSize(glm::ivec2 screen) {
  // A 1080 by 2400 screen gets a 540 by 1200 scene; one of 800 by 1280 keeps its size.
  if (std::min(screen.x, screen.y) < kDenseShortSide) return screen;
  return glm::max(screen / 2, glm::ivec2(1));
}

void SceneTarget::Resize(glm::ivec2 size) {
  size_ = size;
  if (frame_buffer_ == 0) {
    glGenFramebuffers(1, &frame_buffer_);
    glGenRenderbuffers(1, &color_);
    glGenRenderbuffers(1, &depth_);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, frame_buffer_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
}

void SceneTarget::Begin(glm::ivec2 screen) {
  screen_ = screen;
  const glm::ivec2 size = SceneSize(screen);
  bound_ = size != screen;
  if (bound_) {
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous_frame_buffer_);
    // Storage is reallocated only when the scene size changes, so steady frames reuse it.
    if (size != size_) Resize(size);
    glBindFramebuffer(GL_FRAMEBUFFER, frame_buffer_);
  }
  glViewport(0, 0, size.x, size.y);
}

void SceneTarget::End() {
  if (bound_) {
    const auto previous = static_cast<GLuint>(previous_frame_buffer_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_buffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, previous);
    // The source is single-sampled, which lets the blit scale; GL_LINEAR is valid because only
    // colour is copied.
    glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, screen_.x, screen_.y, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, previous);
    bound_ = false;
  }
  glViewport(0, 0, screen_.x, screen_.y);
}

}  // namespace platform::render
