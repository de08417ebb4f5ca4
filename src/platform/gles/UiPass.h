#pragma once

#include <GLES3/gl3.h>

#include <array>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "platform/core/Result.h"
#include "platform/gles/QuadStream.h"
#include "platform/gles/ShaderProgram.h"
#include "platform/gles/UiLayer.h"
#include "platform/render/FontSet.h"
#include "platform/render/TextLayout.h"

namespace platform::core {
class GameObject;
class Scene;
}  // namespace platform::core
namespace platform::ui {
class Image;
class TextLabel;
}  // namespace platform::ui

namespace platform::render {

class Screen;
class TextPass;

/// The interface over the drawn world: every active object with a LayoutRect, depth first in
/// scene order (children over their parent, later roots over earlier ones), its Image then its
/// screen TextLabel. Panels, icons, pictures and glyphs share one shader: shapes are distance
/// fields worked out per pixel from the rect's size, so they stay crisp at any scale, and the
/// font atlases and up to kPictureSlots pictures are bound side by side, so the whole interface
/// is one draw unless it shows more pictures than that. A button draws at its transform's scale
/// (its press feedback), darker while held and grey while not interactable. What it draws goes
/// into a UiLayer, drawn anew only in a frame whose interface differs from the last one drawn.
class UiPass {
 public:
  static constexpr int kPictureSlots = 5;

  UiPass() = default;
  ~UiPass();
  UiPass(const UiPass&) = delete;
  UiPass& operator=(const UiPass&) = delete;

  core::Status Build();

  /// Returns the draw calls made (one while the interface stands still). Texts are drawn only with
  /// `fonts`, with the atlases `text` uploads.
  int Draw(const core::Scene& scene, const Screen& screen, const FontSet* fonts, TextPass& text);

 private:
  struct Vertex {
    float position[2];  // layout units
    float local[2];     // from the rect's centre, or the glyph's atlas coordinates
    float rect[4];      // half size, corner radius, outline width; a glyph's edge, softness, cut
    float extra[4];     // softness, fill amount, gloss, -
    std::uint8_t fill[4];
    std::uint8_t line[4];
    std::uint8_t kind[4];  // shape, texture slot, flags, -
  };
  // What a subtree inherits: where its rects are measured from and how it is tinted.
  struct Frame {
    glm::vec2 origin{0.0f};  // screen pixels
    float unit = 1.0f;       // pixels per layout unit where the rect is placed
    float zoom = 1.0f;       // the transforms' scale (a held button shrinks)
    float scale = 1.0f;      // unit * zoom
    bool placed = false;     // whether an ancestor rect set origin and unit
    float shade = 1.0f;      // multiplies the colours
    float grey = 0.0f;       // share of the colours turned to their grey
  };
  // A run of quads drawn with the same pictures bound.
  struct Batch {
    std::size_t first_quad = 0;
    std::size_t quads = 0;
    std::array<GLuint, kPictureSlots> pictures{};
    int picture_count = 0;
    bool operator==(const Batch&) const = default;
  };
  struct Quad {
    glm::vec2 centre, half;
    float radius = 0, outline = 0, softness = 0, fill_amount = 1, gloss = 0;
    glm::vec4 fill{1.0f}, line{0.0f};
    std::uint8_t shape = 0, slot = kNoSlot, flags = 0;
  };
  static constexpr std::uint8_t kNoSlot = 255;

  void Walk(const core::GameObject& object, Frame frame);
  void AddImage(const ui::Image& image, glm::vec2 centre, glm::vec2 size, const Frame& frame);
  void AddLabel(const ui::TextLabel& label, glm::vec2 centre, const Frame& frame);
  void AddQuad(const Quad& quad);
  // The slot a picture is bound to in this batch, ending the batch first when they are full.
  std::uint8_t PictureSlot(GLuint texture);
  void EndBatch();
  bool SameAsDrawn() const;
  // This frame's batches drawn into the layer, which then holds them.
  void DrawLayer(glm::ivec2 size);
  static glm::vec4 Tint(glm::vec4 color, const Frame& frame);

  ShaderProgram program_;
  GLint transform_uniform_ = -1;
  GLuint vertex_array_ = 0;
  GLuint vertex_buffer_ = 0;
  GLuint index_buffer_ = 0;
  QuadStream stream_;
  const FontSet* fonts_ = nullptr;
  const TextPass* text_ = nullptr;
  std::array<GLuint, kPictureSlots> pictures_{};
  int picture_count_ = 0;
  int calls_ = 0;
  glm::vec2 screen_size_{0.0f};  // pixels
  const Screen* screen_ = nullptr;
  UiLayer layer_;
  // Reused every frame.
  std::vector<Vertex> vertices_;
  std::vector<Batch> batches_;
  std::size_t batch_start_ = 0;  // the vertex this batch starts at
  std::vector<TextQuad> quads_;
  // What the layer holds.
  std::vector<Vertex> drawn_vertices_;
  std::vector<Batch> drawn_batches_;
  const FontSet* drawn_fonts_ = nullptr;
};

}  // namespace platform::render
