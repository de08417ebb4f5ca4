#pragma once

#include <array>
#include <vector>

#include "platform/render/Font.h"
#include "platform/render/TextLayout.h"
#include "platform/render/TextStyle.h"
#include "platform/widgets/TextLabel.h"

namespace platform::render {

// A field value above any texel: the pass keeps its whole inside.
inline constexpr float kNoCut = 2.0f;

/// Lays `label` out at em size `size` into `quads` and calls emit(quad, layer, cut) for each of
/// its passes (shadow, outline, fill) over each glyph, back to front. `cut` is where a pass's
/// inside ends in the field.
template <typename Emit>
void ForEachLabelPass(const ui::TextLabel& label, const Font& font, float size,
                      std::vector<TextQuad>& quads, Emit&& emit) {
  TextLayoutOptions options;
  options.size = size;
  options.horizontal = label.horizontal;
  options.vertical = label.vertical;
  LayOutText(font, label.text(), options, glm::vec2(0), quads);
  TextStyle style = label.style;
  style.fill = label.color();
  style.outline.a *= label.alpha();
  style.shadow.a *= label.alpha();
  const std::array<TextLayer, 3> layers = TextLayers(font, style, size);
  // A fading text's fill would show its outline through: the outline keeps to its rim then.
  const float fill_edge = layers[2].edge;
  const bool fading = label.alpha() < 1;
  for (const TextLayer& layer : layers) {
    if (layer.color.a <= 0) continue;
    const float cut = fading && &layer == &layers[1] ? fill_edge : kNoCut;
    for (const TextQuad& q : quads) emit(q, layer, cut);
  }
}

}  // namespace platform::render
