/*
 * Checks how TextLayers turns a style measured in ems into three layers, returned in the order
 * shadow, outline, fill. Their edges are values of the atlas's distance field, where a lower edge
 * lies further outside the glyph.
 */
#include <gtest/gtest.h>

#include <string>

#include "ShippedFont.h"
#include "platform/render/TextStyle.h"

namespace {

using platform::render::Font;
using platform::render::TextLayers;
using platform::render::TextStyle;

const Font& Black() { return test_support::ShippedFont("Roboto-Black.ttf"); }

TEST(TextStyle, PassesRunShadowOutlineFillWithEdgesFromTheEmSize) {
  const Font& font = Black();
  const auto& atlas = font.atlas();
  TextStyle style;
  style.outline_width = 0.1f;
  style.shadow = {0.0f, 0.0f, 0.0f, 0.5f};
  style.shadow_offset = {0.05f, -0.1f};
  style.shadow_softness = 0.02f;
  const auto [shadow, outline, fill] = TextLayers(font, style, 60.0f);
  EXPECT_FLOAT_EQ(fill.edge, atlas.on_edge);
  // A tenth of an em outside the glyph, in texels of the atlas's em, in field units.
  EXPECT_NEAR(outline.edge, atlas.on_edge - 0.1f * font.em_pixels() * atlas.distance_scale, 1e-6f);
  EXPECT_FLOAT_EQ(shadow.edge, outline.edge);  // the shadow is the outlined shape's
  // Offsets become pixels through the text size: 0.05 * 60 is 3 and -0.1 * 60 is -6, which is
  // downwards.
  EXPECT_EQ(shadow.offset, glm::vec2(3.0f, -6.0f));
  EXPECT_GT(shadow.softness, 0.0f);
  EXPECT_EQ(outline.color, style.outline);
}

TEST(TextStyle, KeepsAnOutlineInsideTheFieldAndSkipsOneOfNoWidth) {
  const Font& font = Black();
  TextStyle style;
  style.outline_width = 5.0f;
  // Five ems reach far beyond the field, so the edge has to be limited to stay above 0.
  EXPECT_GT(TextLayers(font, style, 40.0f)[1].edge, 0.0f);
  style.outline_width = 0.0f;
  const auto layers = TextLayers(font, style, 40.0f);
  // Without a width the outline turns transparent and the shadow falls back to the glyph's own
  // edge.
  EXPECT_EQ(layers[1].color.a, 0.0f);
  EXPECT_FLOAT_EQ(layers[0].edge, font.atlas().on_edge);
}

}  // namespace
