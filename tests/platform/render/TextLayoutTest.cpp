/*
 * Checks how text becomes positioned quads: alignment, line breaks, kerning, fallback glyphs and
 * the decoding of UTF-8 underneath. Most tests lay out a string with the shared Regular font and
 * compare the returned box and quads with the font's own metrics, scaled from font pixels to the
 * text size. Expected widths are measured with the same font, so they follow the font file instead
 * of fixed figures. Layout coordinates have y pointing up, so later lines lie at smaller y.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShippedFont.h"
#include "platform/render/TextLayout.h"
#include "platform/render/Utf8.h"

namespace {

using platform::render::Font;
using platform::render::HorizontalAlign;
using platform::render::LayOutText;
using platform::render::MeasureText;
using platform::render::TextBox;
using platform::render::TextLayoutOptions;
using platform::render::TextQuad;
using platform::render::VerticalAlign;

const Font& Regular() { return test_support::ShippedFont("Roboto-Regular.ttf"); }

// A wrap width of 0 means that lines break only at newlines.
TextLayoutOptions Options(float size, HorizontalAlign horizontal = HorizontalAlign::kLeft,
                          VerticalAlign vertical = VerticalAlign::kTop, float wrap = 0.0f) {
  TextLayoutOptions options;
  options.size = size;
  options.horizontal = horizontal;
  options.vertical = vertical;
  options.wrap_width = wrap;
  return options;
}

// Measured without wrapping, so it can serve as the unit for the wrap widths in the cases below.
float Width(const std::string& text, float size) {
  return MeasureText(Regular(), text, Options(size)).x;
}

TEST(TextLayout, AlignsTheBlockOnTheAnchorWithTheBaselineBelowTheAscent) {
  struct Case {
    HorizontalAlign horizontal;
    VerticalAlign vertical;
    float left_share, bottom_share;  // of the block's size, from the anchor
  };
  // The shares place the block's lower left corner. Aligned to the top, the block hangs below the
  // anchor, so its bottom is one full height down (-1); aligned to the bottom, it stands on the
  // anchor (0).
  const Case cases[] = {
      {HorizontalAlign::kLeft, VerticalAlign::kTop, 0.0f, -1.0f},
      {HorizontalAlign::kCentre, VerticalAlign::kMiddle, -0.5f, -0.5f},
      {HorizontalAlign::kRight, VerticalAlign::kBottom, -1.0f, 0.0f},
  };
  const Font& font = Regular();
  const glm::vec2 anchor{540.0f, 960.0f};
  // `scale` is the size of one font pixel, and so of one atlas texel, in layout units.
  const float size = 96.0f, scale = size / font.em_pixels();
  std::vector<TextQuad> quads;
  for (const Case& c : cases) {
    const TextBox box =
        LayOutText(font, "HUD 1.2 K", Options(size, c.horizontal, c.vertical), anchor, quads);
    const glm::vec2 measured = MeasureText(font, "HUD 1.2 K", Options(size));
    // Alignment may move the box but not change its size, so the plain left and top measurement
    // fits all three cases.
    EXPECT_EQ(box.size(), measured);
    EXPECT_NEAR(box.min.x, anchor.x + c.left_share * measured.x, 1e-3f);
    EXPECT_NEAR(box.min.y, anchor.y + c.bottom_share * measured.y, 1e-3f);
    // The descent is negative, so subtracting it adds the part below the baseline. A single line
    // is this tall, with no line gap added.
    EXPECT_NEAR(measured.y, (font.ascent() - font.descent()) * scale, 1e-3f);
    // "H" stands on the baseline, one ascent below the top; its image starts at the pen plus
    // bearing and padding.
    const float baseline = box.max.y - font.ascent() * scale;
    // Taking the scaled offset back off the image's corner gives the pen position, which has to
    // lie on the baseline.
    EXPECT_NEAR(quads[0].min.y - font.glyph('H').offset.y * scale, baseline, 1e-3f);
    EXPECT_NEAR(quads[0].min.x - font.glyph('H').offset.x * scale, box.min.x, 1e-3f);
    EXPECT_EQ(quads.size(), 7u);  // spaces draw nothing
    // Ink stays in the box, give or take the texel its image is rounded out by: the quads are
    // the ink plus the atlas's distance field around it.
    const float padding = 8.0f * scale;
    // 8 is the padding around each glyph in font pixels. It is removed from every side of a quad
    // before the ink is compared with the box.
    for (const TextQuad& quad : quads) {
      EXPECT_GE(quad.min.x + padding, box.min.x - scale);
      EXPECT_LE(quad.max.x - padding, box.max.x + scale);
      EXPECT_GE(quad.min.y + padding, box.min.y - scale);
      EXPECT_LE(quad.max.y - padding, box.max.y + scale);
    }
  }
}

TEST(TextLayout, BreaksAtNewLinesAndWrapsAtSpacesWithinTheWidth) {
  const float size = 40.0f;
  const float word = Width("merge", size);
  struct Case {
    const char* text;
    float wrap;
    int lines;
    float width;  // of the widest line; below 0: not checked
  };
  // Empty text still counts as one line, and a newline at the end opens another. At 2.5 words two
  // words and their space fit and the third moves down. At exactly 1.0 word the first word must
  // still fit unbroken. The long word has 15 letters and room for one and a half words per line,
  // so it needs three lines.
  const Case cases[] = {
      {"merge", 0.0f, 1, word},
      {"", 0.0f, 1, 0.0f},
      {"merge\nmerge", 0.0f, 2, word},
      {"merge\n", 0.0f, 2, word},
      {"merge merge merge", 2.5f * word, 2, Width("merge merge", size)},
      {"merge   merge", 1.5f * word, 2, word},  // the spaces at the break vanish
      {"merge merge", 1.0f * word, 2, word},
      {"mergemergemerge", 1.5f * word, 3, -1.0f},  // a long word breaks between characters
  };
  std::vector<TextQuad> quads;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto options = Options(size, HorizontalAlign::kLeft, VerticalAlign::kTop, c.wrap);
    const TextBox box = LayOutText(Regular(), c.text, options, {0.0f, 0.0f}, quads);
    EXPECT_EQ(box.lines, c.lines);
    // Without wrapping, the huge limit makes this check pass for any width.
    EXPECT_LE(box.size().x, c.wrap > 0.0f ? c.wrap : 1e9f);
    if (c.width >= 0.0f) {
      EXPECT_NEAR(box.size().x, c.width, 1e-3f);
    }
    // Measuring and laying out must agree exactly, since a caller may reserve space with the one
    // and draw with the other.
    EXPECT_EQ(MeasureText(Regular(), c.text, options), box.size());
  }
}

TEST(TextLayout, LinesAfterABreakStartAtTheLeftEdge) {
  std::vector<TextQuad> quads;
  const Font& font = Regular();
  const auto options =
      Options(40.0f, HorizontalAlign::kLeft, VerticalAlign::kTop, 1.5f * Width("HHH", 40.0f));
  LayOutText(font, "HHH   HHH", options, {100.0f, 0.0f}, quads);
  ASSERT_EQ(quads.size(), 6u);
  // The fourth quad is the first letter of the second line. If one of the three spaces were
  // carried over the break, it would start further right.
  EXPECT_FLOAT_EQ(quads[3].min.x, quads[0].min.x);
  // y points up, so the first line minus the second is positive: one line height, scaled to the
  // text size.
  EXPECT_NEAR(quads[0].min.y - quads[3].min.y, font.line_height() * 40.0f / font.em_pixels(),
              1e-3f);
}

TEST(TextLayout, KernsPairs) {
  const Font& font = Regular();
  const float scale = 40.0f / font.em_pixels();
  // The right side is the width without kerning. The pair is pulled together, so the laid out text
  // has to be narrower.
  EXPECT_LT(Width("AV", 40.0f), (font.glyph('A').advance + font.glyph('V').advance) * scale);
}

TEST(TextLayout, ShowsUnknownAndMalformedCharactersAsTheFallback) {
  const Font& font = Regular();
  std::vector<TextQuad> question, quads;
  LayOutText(font, "?", Options(30.0f), {0.0f, 0.0f}, question);
  // The first is a valid character that the font lacks. The others are malformed UTF-8: a byte
  // that starts nothing, two sequences cut short, a surrogate and an overlong form.
  const char* const texts[] = {"\u4e2d", "\xff", "\xc3", "\xe2\x82", "\xed\xa0\x80", "\xc0\xaf"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    LayOutText(font, text, Options(30.0f), {0.0f, 0.0f}, quads);
    ASSERT_FALSE(quads.empty());
    // Each glyph has its own place in the atlas, so equal texture coordinates mean the same glyph.
    // Only the first quad is compared, as some of these texts give several.
    EXPECT_EQ(quads[0].uv_top_left, question[0].uv_top_left);
  }
}

TEST(TextLayout, RefillsTheCallersQuadsWithoutGrowingThem) {
  std::vector<TextQuad> quads;
  // The longer text comes first, with 4 quads, so its storage is certain to have room for the 2 of
  // the next call.
  LayOutText(Regular(), "999 K", Options(30.0f), {0.0f, 0.0f}, quads);
  const TextQuad* storage = quads.data();
  LayOutText(Regular(), "1 K", Options(30.0f), {0.0f, 0.0f}, quads);
  EXPECT_EQ(quads.size(), 2u);
  // The same address shows that the vector was refilled in place, so text that changes every frame
  // need not allocate each time.
  EXPECT_EQ(quads.data(), storage);
}

TEST(Utf8, ReadsEachSequenceOrOneReplacementPerBadByte) {
  struct Case {
    std::string text;
    std::u32string codepoints;
  };
  // Some literals are split before the "A" because it is a hex digit, and the escape in front
  // would take it in. After a bad sequence, reading resumes at the very next byte, so three bad
  // bytes give three replacements.
  const Case cases[] = {
      {"A\u00d7\u20ac\U0001F600", U"A\u00d7\u20ac\U0001F600"},
      {"\xff"
       "A",
       U"\ufffdA"},         // not a lead byte
      {"\xc3", U"\ufffd"},  // cut short at the end
      {"\xe2\x82"
       "A",
       U"\ufffd\ufffdA"},                                 // a continuation missing
      {"\xc0\xaf", U"\ufffd\ufffd"},                      // overlong
      {"\xed\xa0\x80", U"\ufffd\ufffd\ufffd"},            // a surrogate
      {"\xf4\x90\x80\x80", U"\ufffd\ufffd\ufffd\ufffd"},  // past U+10FFFF
  };
  for (const Case& c : cases) {
    std::u32string read;
    // The loop has no step of its own: `NextCodepoint` moves `at` on, and must do so by at least
    // one byte even on bad input, or this would not end.
    for (std::size_t at = 0; at < c.text.size();)
      read += platform::render::NextCodepoint(c.text, at);
    EXPECT_EQ(read, c.codepoints) << c.text;
  }
}

}  // namespace
