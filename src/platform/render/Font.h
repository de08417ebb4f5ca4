#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

namespace platform::render {

/// Printable ASCII and the few other characters the game's texts use.
inline constexpr std::string_view kGameCharacters =
    " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
    "abcdefghijklmnopqrstuvwxyz{|}~"
    "\u00d7\u00f7\u00b0\u2212\u2013\u2014\u2026\u2022\u2019\u201c\u201d\u20ac\u00a0";

struct FontOptions {
  float em_pixels = 48.0f;  // glyphs are rasterised at this em size
  int padding = 8;          // distance field around each glyph, in atlas texels
  std::string_view characters = kGameCharacters;  // UTF-8
};

/// Where a glyph's signed-distance image lies in the atlas.
struct AtlasRect {
  int x = 0, y = 0, width = 0, height = 0;  // texels, row 0 at the top
};

/// One glyph, measured in atlas texels at the font's em size (scale by size / em_pixels).
struct Glyph {
  char32_t codepoint = 0;
  float advance = 0.0f;
  glm::vec2 offset{0.0f};  // the image's bottom-left corner from the pen on the baseline, y up
  glm::vec2 size{0.0f};    // the image's extent, padding included; 0 for a blank glyph
  AtlasRect rect;
  glm::vec2 uv_top_left{0.0f};  // texture coordinates, v down from the atlas's first row
  glm::vec2 uv_bottom_right{0.0f};
};

/// The single-channel atlas: texel value v / 255 is on_edge + distance * distance_scale, the
/// distance in atlas texels, positive inside the glyph.
struct SdfAtlas {
  int width = 0, height = 0;
  std::vector<std::uint8_t> texels;  // row-major, first row at the top
  float on_edge = 0.0f;              // in [0, 1]
  float distance_scale = 0.0f;       // per texel, in [0, 1] units
};

/// A TrueType font turned into one signed-distance atlas with the metrics to lay text out.
class Font {
 public:
  /// Reads and checks the file; the message names the file and what was wrong with it.
  static core::Result<Font> Load(const std::string& path, const FontOptions& options = {});
  /// The same from bytes; `name` only appears in messages.
  static core::Result<Font> FromBytes(std::span<const std::uint8_t> bytes, const std::string& name,
                                      const FontOptions& options = {});

  /// The glyph of `codepoint`, or the fallback ("?") when the atlas has none.
  const Glyph& glyph(char32_t codepoint) const;
  bool has_glyph(char32_t codepoint) const { return Find(codepoint) != nullptr; }
  /// Pen adjustment between two characters, in atlas texels.
  float Kerning(char32_t left, char32_t right) const;

  float em_pixels() const { return em_pixels_; }
  float ascent() const { return ascent_; }    // above the baseline, positive
  float descent() const { return descent_; }  // below the baseline, negative
  float line_height() const { return line_height_; }
  const SdfAtlas& atlas() const { return atlas_; }
  const std::vector<Glyph>& glyphs() const { return glyphs_; }

 private:
  friend class FontBuilder;
  struct KerningPair {
    std::uint64_t key;  // left << 32 | right
    float value;
  };

  const Glyph* Find(char32_t codepoint) const;

  float em_pixels_ = 0.0f;
  float ascent_ = 0.0f, descent_ = 0.0f, line_height_ = 0.0f;
  std::vector<Glyph> glyphs_;         // sorted by codepoint
  std::vector<KerningPair> kerning_;  // sorted by key
  Glyph fallback_;
  SdfAtlas atlas_;
};

}  // namespace platform::render
