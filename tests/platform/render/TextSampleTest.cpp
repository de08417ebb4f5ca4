// The game's HUD strings drawn from the distance atlas by the CPU copy of the text shader, and
// compared with a golden image. MB_UPDATE_GOLDEN=1 writes the golden instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "ShippedFont.h"
#include "TextRaster.h"
#include "platform/render/Font.h"
#include "platform/render/TextLayout.h"

namespace {

using platform::render::Font;
using platform::render::HorizontalAlign;
using platform::render::TextLayoutOptions;
using platform::render::TextQuad;
using platform::render::TextStyle;
using platform::render::VerticalAlign;
using test_support::Image;

// Layout space and image share this size, so the anchors and row bounds below are pixels counted
// from the bottom left. Changing it makes the size check fail until the golden is written again.
constexpr int kWidth = 720, kHeight = 960;

// One text with its place and look. The wrap width comes last with a default so that single-line
// texts can leave it out; just the long sentence sets it.
struct SampleText {
  const char* font;
  const char* text;
  float size;
  glm::vec2 anchor;
  HorizontalAlign align;
  TextStyle style;
  float wrap = 0.0f;
};

// The widths are fractions of an em, so the look scales with the text: a width of 0.10 at size 110
// is a rim of 11 pixels, and the shadow's -0.06 moves it 6.6 pixels down.
TextStyle Outlined(glm::vec4 fill, glm::vec4 outline, float width) {
  TextStyle style;
  style.fill = fill;
  style.outline = outline;
  style.outline_width = width;
  style.shadow = {0.0f, 0.0f, 0.0f, 0.45f};
  style.shadow_offset = {0.03f, -0.06f};
  style.shadow_softness = 0.04f;
  return style;
}

Image RenderSample() {
  Image image(kWidth, kHeight);
  // The order matters: the sky covers the whole image, and the later bands replace parts of it.
  test_support::FillRows(image, 0, kHeight, {0.18f, 0.56f, 0.98f, 1.0f});    // sky
  test_support::FillRows(image, 760, kHeight, {0.35f, 0.25f, 0.85f, 1.0f});  // HUD bar
  test_support::FillRows(image, 300, 420, {0.95f, 0.25f, 0.30f, 1.0f});      // battle button
  test_support::FillRows(image, 0, 170, {0.25f, 0.72f, 0.35f, 1.0f});        // field
  const glm::vec4 white{1.0f}, dark{0.10f, 0.08f, 0.22f, 1.0f}, gold{1.0f, 0.84f, 0.18f, 1.0f};
  const glm::vec4 brown{0.36f, 0.16f, 0.02f, 1.0f};
  const SampleText texts[] = {
      {"Roboto-Black.ttf",
       "1.2 K",
       110,
       {360, 860},
       HorizontalAlign::kCentre,
       Outlined(white, dark, 0.10f)},
      {"Roboto-Bold.ttf",
       "LEVEL 12",
       40,
       {30, 800},
       HorizontalAlign::kLeft,
       Outlined(white, dark, 0.12f)},
      {"Roboto-Bold.ttf",
       "100 %",
       40,
       {690, 800},
       HorizontalAlign::kRight,
       Outlined(white, dark, 0.12f)},
      {"Roboto-Black.ttf",
       "+ 8.40 K",
       84,
       {360, 670},
       HorizontalAlign::kCentre,
       Outlined(gold, brown, 0.11f)},
      {"Roboto-Black.ttf",
       "\u00d710",
       64,
       {360, 560},
       HorizontalAlign::kCentre,
       Outlined(white, dark, 0.12f)},
      {"Roboto-Bold.ttf",
       "Price 160   999 K   2.1 B   -123",
       26,
       {360, 470},
       HorizontalAlign::kCentre,
       Outlined(white, dark, 0.14f)},
      {"Roboto-Black.ttf",
       "BATTLE",
       72,
       {360, 360},
       HorizontalAlign::kCentre,
       Outlined(white, {0.45f, 0.05f, 0.08f, 1.0f}, 0.10f)},
      {"Roboto-Bold.ttf",
       "Drop a fighter onto an equal one to merge them into a stronger one!",
       30,
       {60, 235},
       HorizontalAlign::kLeft,
       Outlined(white, dark, 0.12f),
       600},
      {"Roboto-Bold.ttf",
       "+12",
       18,
       {120, 90},
       HorizontalAlign::kCentre,
       Outlined(gold, brown, 0.14f)},
      {"Roboto-Bold.ttf",
       "+1.5 K",
       24,
       {260, 90},
       HorizontalAlign::kCentre,
       Outlined(gold, brown, 0.14f)},
      {"Roboto-Regular.ttf",
       "Tap a fighter to pick it up",
       22,
       {500, 90},
       HorizontalAlign::kCentre,
       Outlined(white, dark, 0.12f)},
  };
  std::vector<TextQuad> quads;
  // Each text is drawn before the next is laid out, because the style and size passed to DrawText
  // belong to that one text.
  for (const SampleText& text : texts) {
    TextLayoutOptions options;
    options.size = text.size;
    options.horizontal = text.align;
    // The anchor's y is the middle of the text: the button's rows 300 to 420 have their middle at
    // 360, where "BATTLE" is anchored.
    options.vertical = VerticalAlign::kMiddle;
    options.wrap_width = text.wrap;
    const Font& font = test_support::ShippedFont(text.font);
    platform::render::LayOutText(font, text.text, options, text.anchor, quads);
    test_support::DrawText(image, font, quads, text.style, text.size);
  }
  return image;
}

}  // namespace

TEST(TextSample, MatchesTheGolden) {
  const Image actual = RenderSample();
  const std::string golden_path = std::string(MB_GOLDEN_DIR) + "/text/hud_sample.png";
  // getenv gives null when the variable is unset, so it is tested before a string is made from it.
  // Values other than "1" still compare.
  if (const char* update = std::getenv("MB_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    ASSERT_TRUE(test_support::WritePng(golden_path, actual));
    // The skip leaves the test here, so a run that has just written the golden does not count as a
    // successful comparison.
    GTEST_SKIP() << "wrote " << golden_path;
  }
  const Image golden = test_support::ReadPng(golden_path);
  // A missing golden is read as an empty image of width 0, and stopping here keeps the loop below
  // from indexing its empty pixels.
  ASSERT_EQ(golden.width, actual.width) << "missing or resized golden " << golden_path;
  ASSERT_EQ(golden.height, actual.height);
  Image difference(actual.width, actual.height);
  int differing = 0;
  for (int y = 0; y < actual.height; ++y) {
    for (int x = 0; x < actual.width; ++x) {
      int worst = 0;
      // Red, green and blue count, alpha does not. The bytes are promoted to int before the
      // subtraction, so a negative difference is not wrapped.
      for (int c = 0; c < 3; ++c)
        worst = std::max(worst, std::abs(actual.At(x, y)[c] - golden.At(x, y)[c]));
      // A channel may be off by 8 without counting; 9 makes the pixel differ.
      if (worst > 8) ++differing;
      std::uint8_t* pixel = difference.At(x, y);
      // The difference image shows small errors too, in brighter red: a difference of 1 becomes 8,
      // and 32 or more is full red. Alpha is set because a new image starts transparent.
      pixel[0] = std::uint8_t(std::min(255, worst * 8)), pixel[3] = 255;
    }
  }
  // 720 * 960 / 500 is 1382 in whole numbers, so 1382 differing pixels pass and 1383 fail.
  const int allowed = actual.width * actual.height / 500;  // 0.2 %
  if (differing > allowed) {
    const std::string out = std::string(MB_TEST_OUTPUT_DIR) + "/hud_sample";
    test_support::WritePng(out + ".actual.png", actual);
    test_support::WritePng(out + ".difference.png", difference);
    FAIL() << differing << " pixels differ from " << golden_path << " (" << allowed
           << " allowed); see " << out << ".actual.png and .difference.png";
  }
}
