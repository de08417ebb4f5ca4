#pragma once

#include <array>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/render/Font.h"

namespace platform::render {

/// How a text looks. Widths and offsets are fractions of the em size, so a style suits every
/// size; colours are RGBA in [0, 1] with straight alpha.
struct TextStyle {
  glm::vec4 fill{1.0f};
  glm::vec4 outline{0.0f, 0.0f, 0.0f, 1.0f};
  float outline_width = 0.0f;                // 0: no outline
  glm::vec4 shadow{0.0f, 0.0f, 0.0f, 0.0f};  // alpha 0: no shadow
  glm::vec2 shadow_offset{0.0f};             // y up
  float shadow_softness = 0.0f;
};

/// One pass of the text shader over a text's quads: where the shape ends in the distance field
/// and how it is coloured.
struct TextLayer {
  glm::vec2 offset{0.0f};  // added to the quads, in their units
  glm::vec4 color{0.0f};   // alpha 0: skip the pass
  float edge = 0.0f;       // distance value (atlas units, [0, 1]) where the shape ends
  float softness = 0.0f;   // half-width of a blurred edge in distance units; 0 is crisp
};

/// The passes that draw `style` at em size `size`, back to front: shadow, outline, fill. Drawn
/// one after the other over all of a text's quads, a glyph's outline never covers a neighbour's
/// fill. An outline is limited to what the atlas's padding can hold.
std::array<TextLayer, 3> TextLayers(const Font& font, const TextStyle& style, float size);

}  // namespace platform::render
