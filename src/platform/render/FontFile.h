#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/core/Result.h"

namespace platform::render {

/// The tables of a TrueType file, checked so that everything the rasteriser reads lies inside
/// the file: the rasteriser itself trusts every offset it finds. Also maps codepoints to glyphs
/// (cmap formats 4 and 12) and reads pair kerning (GPOS pair adjustment), both with bounds checks.
/// Holds a view of the bytes, which must outlive it.
class FontFile {
 public:
  /// The table directory and the tables every glyph needs; refuses CFF outlines and collections.
  static core::Result<FontFile> Parse(std::span<const std::uint8_t> bytes);

  /// Whether glyph `index` (and every component of a composite) has an outline that lies inside
  /// the glyf table, with contours, flags and coordinates that fit its length.
  core::Status CheckGlyph(int index) const;

  /// The glyph of `codepoint`, 0 (the font's "missing" glyph) when the font has none.
  int GlyphIndex(char32_t codepoint) const;
  /// Horizontal kerning between two glyphs in font units, 0 without a pair adjustment.
  int Kerning(int left, int right) const;

  int glyph_count() const { return glyph_count_; }
  int units_per_em() const { return units_per_em_; }

 private:
  struct Table {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
  };

  explicit FontFile(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  core::Status ParseTables();
  core::Status CheckMetrics();
  core::Status FindCharacterMap();
  void FindPairLookups();
  core::Status CheckGlyphAt(int index, int depth) const;
  core::Status CheckSimpleGlyph(std::uint32_t at, std::uint32_t end, int contours) const;
  core::Status CheckCompositeGlyph(std::uint32_t at, std::uint32_t end, int depth) const;
  std::optional<int> PairKerning(std::uint32_t subtable, int left, int right) const;

  std::span<const std::uint8_t> bytes_;
  Table cmap_, glyf_, head_, hhea_, hmtx_, loca_, maxp_, gpos_;
  int glyph_count_ = 0;
  int units_per_em_ = 0;
  bool long_loca_ = false;
  std::uint32_t char_map_ = 0;  // the chosen cmap subtable, absolute
  std::uint32_t char_map_end_ = 0;
  int char_map_format_ = 0;
  struct PairSubtable {
    std::uint32_t lookup;  // index in the lookup list
    std::uint32_t offset;  // absolute
  };
  std::vector<PairSubtable> pair_subtables_;  // GPOS pair adjustments in lookup order
};

}  // namespace platform::render
