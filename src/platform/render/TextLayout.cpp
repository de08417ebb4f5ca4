/*
 * Breaks text into lines and turns them into positioned glyph rectangles. NextLine alone decides
 * where a line ends; MeasureBlock walks the text with it to get the block's size, and LayOutText
 * walks it again to place each line and have EmitLine write the quads. Both walks must use the
 * same font and options, or the measured widths and the emitted lines would disagree.
 */
#include "platform/render/TextLayout.h"

#include <algorithm>

#include "platform/render/Utf8.h"

namespace platform::render {
namespace {

// Offsets are bytes into the whole text. The gap between end and next is what the break swallows:
// the newline or a run of spaces.
struct Line {
  std::size_t end = 0;   // of the line's text
  std::size_t next = 0;  // where the next line starts
  float width = 0.0f;
  bool more = false;  // another line follows, even an empty one after a final "\n"
};

struct Block {
  int lines = 0;
  float width = 0.0f;
  float height = 0.0f;
};

std::size_t SkipSpaces(std::string_view text, std::size_t at) {
  while (at < text.size() && text[at] == ' ') ++at;
  return at;
}

float Scale(const Font& font, const TextLayoutOptions& options) {
  return options.size / font.em_pixels();
}

// The distance from one baseline to the next, in output units.
float LineStep(const Font& font, const TextLayoutOptions& options) {
  return font.line_height() * options.line_spacing * Scale(font, options);
}

// The line that starts at `begin`: up to a "\n", or, when wrapping, up to the last space that
// keeps it within the width (a word wider than that alone breaks between two characters).
Line NextLine(const Font& font, std::string_view text, std::size_t begin,
              const TextLayoutOptions& options) {
  const float scale = Scale(font, options);
  const bool wraps = options.wrap_width > 0.0f;
  float pen = 0.0f;
  char32_t previous = 0;
  bool has_word = false;
  // The negative width marks that no space to break at has been found yet.
  Line at_space{0, 0, -1.0f, true};
  for (std::size_t at = begin; at < text.size();) {
    const std::size_t here = at;
    const char32_t codepoint = NextCodepoint(text, at);
    if (codepoint == '\n') return {here, at, pen, true};
    // A carriage return takes no width and leaves the kerning pair intact; EmitLine skips it the
    // same way.
    if (codepoint == '\r') continue;
    const Glyph& glyph = font.glyph(codepoint);
    const float kerning = previous ? font.Kerning(previous, glyph.codepoint) : 0.0f;
    const float step = (kerning + glyph.advance) * scale;
    if (codepoint == ' ') {
      // Just the first space of a run is recorded, with the pen before it, so trailing spaces add
      // nothing to the width. Spaces before the first word are no break point, which would give an
      // empty line.
      if (wraps && has_word && previous != ' ') at_space = {here, SkipSpaces(text, at), pen, true};
    } else if (wraps && has_word && pen + step > options.wrap_width) {
      // With 10-unit characters, no kerning and a wrap width of 50, "ab cd ef" overflows at "e"
      // and breaks at the second space: end 5, next 6, width 50. Without a space the break falls
      // before the current character; has_word ensures one is already on the line, so the walk
      // moves on.
      return at_space.width >= 0.0f ? at_space : Line{here, here, pen, true};
    } else {
      has_word = true;
    }
    pen += step;
    previous = glyph.codepoint;
  }
  return {text.size(), text.size(), pen, false};
}

Block MeasureBlock(const Font& font, std::string_view text, const TextLayoutOptions& options) {
  Block block;
  // The seed line has more set, so the body runs at least once: empty text counts as one line of
  // width 0, and "a\n" as two lines.
  for (Line line{0, 0, 0.0f, true}; line.more;) {
    line = NextLine(font, text, line.next, options);
    block.width = std::max(block.width, line.width);
    ++block.lines;
  }
  const float scale = Scale(font, options);
  // Three lines take one ascent-to-descent span plus two line steps.
  block.height =
      (font.ascent() - font.descent()) * scale + float(block.lines - 1) * LineStep(font, options);
  return block;
}

// The share of a line's width that lies left of the anchor.
float AlignShare(HorizontalAlign align) {
  switch (align) {
    case HorizontalAlign::kLeft:
      return 0.0f;
    case HorizontalAlign::kCentre:
      return 0.5f;
    case HorizontalAlign::kRight:
      return 1.0f;
  }
  return 0.0f;
}

// Y points up, so with the anchor at 10 and a height of 4 the top is 10, 12 or 14 for top, middle
// and bottom.
float BlockTop(VerticalAlign align, float anchor_y, float height) {
  switch (align) {
    case VerticalAlign::kTop:
      return anchor_y;
    case VerticalAlign::kMiddle:
      return anchor_y + 0.5f * height;
    case VerticalAlign::kBottom:
      return anchor_y + height;
  }
  return anchor_y;
}

// The pen is the line's left end on its baseline. Kerning and advances have to add up as in
// NextLine, or aligned lines would miss their anchor.
void EmitLine(const Font& font, std::string_view line, glm::vec2 pen, float scale,
              std::vector<TextQuad>& quads) {
  char32_t previous = 0;
  for (std::size_t at = 0; at < line.size();) {
    const char32_t codepoint = NextCodepoint(line, at);
    if (codepoint == '\r') continue;
    const Glyph& glyph = font.glyph(codepoint);
    if (previous) pen.x += font.Kerning(previous, glyph.codepoint) * scale;
    // A glyph without an image, such as a space, gets no quad but still advances the pen.
    if (glyph.size.x > 0.0f) {
      const glm::vec2 min = pen + glyph.offset * scale;
      quads.push_back({min, min + glyph.size * scale, glyph.uv_top_left, glyph.uv_bottom_right});
    }
    pen.x += glyph.advance * scale;
    previous = glyph.codepoint;
  }
}

}  // namespace

TextBox LayOutText(const Font& font, std::string_view text, const TextLayoutOptions& options,
                   glm::vec2 anchor, std::vector<TextQuad>& quads) {
  quads.clear();
  // The height is needed before the first quad, because the top of the block depends on it.
  const Block block = MeasureBlock(font, text, options);
  const float share = AlignShare(options.horizontal);
  const float scale = Scale(font, options);
  const float top = BlockTop(options.vertical, anchor.y, block.height);
  glm::vec2 pen{0.0f, top - font.ascent() * scale};
  for (Line line{0, 0, 0.0f, true}; line.more;) {
    const std::size_t begin = line.next;
    line = NextLine(font, text, begin, options);
    pen.x = anchor.x - share * line.width;
    EmitLine(font, text.substr(begin, line.end - begin), pen, scale, quads);
    pen.y -= LineStep(font, options);
  }
  // The box uses the widest line, so it encloses the pen extents of the shorter ones.
  const float left = anchor.x - share * block.width;
  return {{left, top - block.height}, {left + block.width, top}, block.lines};
}

glm::vec2 MeasureText(const Font& font, std::string_view text, const TextLayoutOptions& options) {
  const Block block = MeasureBlock(font, text, options);
  return {block.width, block.height};
}

}  // namespace platform::render
