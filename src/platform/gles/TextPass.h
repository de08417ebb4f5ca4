#pragma once

#include <GLES3/gl3.h>

#include <array>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "platform/core/Result.h"
#include "platform/gles/QuadStream.h"
#include "platform/gles/ShaderProgram.h"
#include "platform/render/FontSet.h"
#include "platform/render/TextLayout.h"

namespace platform::ui {
class TextLabel;
class TextList;
}  // namespace platform::ui

namespace platform::render {

class Screen;

/// Signed-distance text from the TextList's labels. Every font's atlas is uploaded once as an R8
/// texture; each label's passes (shadow, outline, fill) are laid one after the other into one
/// vertex buffer reused every frame, labels back to front, so a frame's texts of one face cost
/// one draw. World and screen text share the shader; only the transform differs. Needs the
/// current context, like the renderer that owns it.
class TextPass {
 public:
  TextPass() = default;
  ~TextPass();
  TextPass(const TextPass&) = delete;
  TextPass& operator=(const TextPass&) = delete;

  core::Status Build();

  /// The world labels, facing wherever their objects face, blended over everything drawn and
  /// above it. Returns the draw calls made.
  int DrawWorld(const ui::TextList& list, const glm::mat4& view_projection,
                glm::vec3 camera_position);
  /// The screen labels centred on their LayoutRects, in the reference layout seen through
  /// `screen`. Returns the draw calls made.
  int DrawScreen(const ui::TextList& list, const Screen& screen);

  /// Uploads the atlases of `fonts` unless they are up already; then atlas() names them.
  void UploadAtlases(const FontSet& fonts);
  GLuint atlas(FontFace face) const { return atlases_[static_cast<int>(face)]; }

 private:
  struct Vertex {
    float position[3];
    float uv[2];
    std::uint8_t color[4];
    float edge[3];  // where the shape ends in the field, its softness, where its inside ends
  };

  // Lays the label out and appends its passes, placed by `placement` (its units to the world's or
  // the layout's).
  void Append(const ui::TextLabel& label, const Font& font, const glm::mat4& placement);
  int Flush(const glm::mat4& transform, FontFace face);
  int DrawSorted(const FontSet& fonts, const glm::mat4& transform);

  ShaderProgram program_;
  GLint transform_uniform_ = -1;
  GLuint vertex_array_ = 0;
  GLuint vertex_buffer_ = 0;
  GLuint index_buffer_ = 0;
  QuadStream stream_;
  std::array<GLuint, kFontFaceCount> atlases_{};
  const FontSet* uploaded_ = nullptr;
  struct Entry {
    float order;  // drawn from the highest down
    const ui::TextLabel* label;
    glm::mat4 placement;
  };

  // This frame's labels and quads; kept for the next frame.
  std::vector<Entry> entries_;
  std::vector<TextQuad> quads_;
  std::vector<Vertex> vertices_;
};

}  // namespace platform::render
