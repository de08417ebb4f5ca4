#pragma once

#include <glm/vec2.hpp>
#include <string_view>
#include <vector>

#include "platform/render/Font.h"

namespace platform::render {

enum class HorizontalAlign { kLeft, kCentre, kRight };
/// Top and bottom are the block's ascent and descent lines; middle is halfway between them.
enum class VerticalAlign { kTop, kMiddle, kBottom };

struct TextLayoutOptions {
  float size = 32.0f;  // em size, in the units of the output (layout units, world metres)
  HorizontalAlign horizontal = HorizontalAlign::kCentre;
  VerticalAlign vertical = VerticalAlign::kMiddle;
  float wrap_width = 0.0f;    // lines longer than this break at spaces; 0 never wraps
  float line_spacing = 1.0f;  // times the font's line height
};

/// One glyph to draw: a rectangle (y up) and the atlas texels it shows.
struct TextQuad {
  glm::vec2 min{0.0f}, max{0.0f};
  glm::vec2 uv_top_left{0.0f};      // at (min.x, max.y)
  glm::vec2 uv_bottom_right{0.0f};  // at (max.x, min.y)
};

/// The block a text occupies: pen extents sideways, ascent of the first line to descent of the
/// last line upwards. Glyph images stick out of it by their distance-field padding.
struct TextBox {
  glm::vec2 min{0.0f}, max{0.0f};
  int lines = 0;
  glm::vec2 size() const { return max - min; }
};

/// Lays UTF-8 `text` out at `anchor` (y up): each line's left end, centre or right end at
/// anchor.x, the block's top, middle or bottom at anchor.y. `quads` is cleared and refilled,
/// keeping its capacity. "\n" breaks a line; unknown characters show the fallback glyph.
TextBox LayOutText(const Font& font, std::string_view text, const TextLayoutOptions& options,
                   glm::vec2 anchor, std::vector<TextQuad>& quads);

/// The size of the block LayOutText would fill, without laying anything out.
glm::vec2 MeasureText(const Font& font, std::string_view text, const TextLayoutOptions& options);

}  // namespace platform::render
