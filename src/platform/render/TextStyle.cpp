/*
 * Turns a style's em fractions into distance-field thresholds for the three text passes, where a
 * lower edge value lies further outside the glyph.
 */
#include "platform/render/TextStyle.h"

#include <algorithm>

namespace platform::render {

std::array<TextLayer, 3> TextLayers(const Font& font, const TextStyle& style, float size) {
  const SdfAtlas& atlas = font.atlas();
  // Keep two texels of field outside the widest outline for its antialiased edge.
  const float lowest_edge = 2.0f * atlas.distance_scale;
  const float outline_distance = style.outline_width * font.em_pixels() * atlas.distance_scale;
  // With on_edge 0.5, 40 em pixels, distance_scale 0.05 and outline width 0.1, the edge is 0.5 -
  // 0.2 = 0.3; the floor is 0.1.
  const float outline_edge = std::max(atlas.on_edge - outline_distance, lowest_edge);
  const bool outlined = style.outline_width > 0.0f;
  // The shadow is cast by the outlined shape when there is an outline.
  const float shape_edge = outlined ? outline_edge : atlas.on_edge;
  // Capped so that the blur's outer end, edge minus softness, never drops below 0.
  const float softness =
      std::min(style.shadow_softness * font.em_pixels() * atlas.distance_scale, shape_edge);
  return {{
      {style.shadow_offset * size, style.shadow, shape_edge, softness},
      {glm::vec2{0.0f}, outlined ? style.outline : glm::vec4{0.0f}, outline_edge, 0.0f},
      {glm::vec2{0.0f}, style.fill, atlas.on_edge, 0.0f},
  }};
}

}  // namespace platform::render
