#pragma once

#include <GLES3/gl3.h>

#include <glm/mat4x4.hpp>
#include <vector>

#include "platform/core/Result.h"
#include "platform/gles/ShaderProgram.h"
#include "platform/render/PortraitList.h"

namespace platform::render {

class SkinnedPass;

/// Draws figures' portraits into textures of their own: idle at a fixed moment, seen three
/// quarters from the front, framed from the head down, toon-lit with a rim and a dark outline
/// over a transparent background. Each texture is a GL_TEXTURE_2D, RGBA8 with straight alpha,
/// row 0 at the bottom, kept (and deleted) by the pass.
class PortraitPass {
 public:
  static constexpr int kSize = 256;

  PortraitPass();
  ~PortraitPass();
  PortraitPass(const PortraitPass&) = delete;
  PortraitPass& operator=(const PortraitPass&) = delete;

  /// Serve builds it when first needed.
  core::Status Build();

  /// A new texture of `look`, drawn with `skinned`'s figure program; 0 when the look has nothing
  /// to draw. Leaves the default framebuffer bound, the viewport and the frame block to the caller.
  GLuint Draw(const PortraitLook& look, SkinnedPass& skinned);
  /// Draws every portrait `list` waits for, in the order asked, hands it their textures and
  /// tells its listeners.
  void Serve(PortraitList& list, SkinnedPass& skinned);

  /// Textures drawn so far and kept.
  int texture_count() const { return static_cast<int>(textures_.size()); }

 private:
  ShaderProgram resolve_;
  GLuint frame_block_ = 0;
  GLuint scene_buffer_ = 0;  // the supersampled picture's framebuffer, colour and depth
  GLuint scene_color_ = 0;
  GLuint scene_depth_ = 0;
  GLuint target_buffer_ = 0;
  GLuint empty_vertex_array_ = 0;
  std::vector<GLuint> textures_;
  bool build_tried_ = false;
};

}  // namespace platform::render
