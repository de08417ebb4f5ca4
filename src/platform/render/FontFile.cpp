/*
 * Checks a TrueType file before its outlines are drawn, and reads its character map and GPOS pair
 * kerning. Parse locates the tables, validates the metrics, picks a character map and lists the
 * pair subtables; GlyphIndex, CheckGlyph and Kerning then work from the offsets it stored. Reads
 * go through Bytes, which yields 0 past its end, while explicit checks refuse damaged structures
 * that matter for drawing. Errors in required tables fail the parse, whereas unusable kerning data
 * just leaves pairs unadjusted.
 */
#include "platform/render/FontFile.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <string>

namespace platform::render {
namespace {

using core::Error;
using core::Status;

// A composite glyph can name itself, directly or through others; this limit ends that recursion.
constexpr int kMaxCompositeDepth = 8;
constexpr std::size_t kMaxPairSubtables = 64;  // real fonts have a handful
// Subtable offsets looked at in all: a damaged lookup list may name one huge lookup 65535 times.
constexpr std::uint32_t kMaxSubtableVisits = 1u << 16;

// Packs the letters first byte highest, matching how U32 reads a tag from the file: "cmap" becomes
// 0x636D6170.
std::uint32_t Tag(const char (&text)[5]) {
  return std::uint32_t(std::uint8_t(text[0])) << 24 | std::uint32_t(std::uint8_t(text[1])) << 16 |
         std::uint32_t(std::uint8_t(text[2])) << 8 | std::uint32_t(std::uint8_t(text[3]));
}

// Reads that stay inside the file: past its end they give 0, so a lying offset reads nothing.
struct Bytes {
  std::span<const std::uint8_t> data;

  // The sum is taken in 64 bits, so a 32-bit offset plus a 32-bit length cannot wrap round and
  // appear to fit.
  bool Holds(std::uint64_t at, std::uint64_t count) const { return at + count <= data.size(); }
  std::uint32_t U8(std::uint64_t at) const { return Holds(at, 1) ? data[at] : 0; }
  // Font numbers are big-endian: the bytes 0x12 0x34 read as 0x1234.
  std::uint32_t U16(std::uint64_t at) const { return U8(at) << 8 | U8(at + 1); }
  int S16(std::uint64_t at) const { return std::int16_t(U16(at)); }
  std::uint32_t U32(std::uint64_t at) const { return U16(at) << 16 | U16(at + 2); }
};

Error Broken(const std::string& what) { return Error{"not a usable TrueType font: " + what}; }

// The record of the range holding `glyph` among `count` sorted (first, last, value) records, 0
// when none holds it.
std::uint32_t FindRange(const Bytes& in, std::uint32_t records, int count, int glyph) {
  int low = 0, high = count;
  while (low < high) {
    const int mid = (low + high) / 2;
    // Each record is three 16-bit numbers, hence 6 bytes. Both callers start the records at least
    // 4 bytes in, so 0 is free to mean that none was found.
    const std::uint32_t range = records + 6 * mid;
    if (glyph < int(in.U16(range)))
      high = mid;
    else if (glyph > int(in.U16(range + 2)))
      low = mid + 1;
    else
      return range;
  }
  return 0;
}

// Index of `glyph` in an OpenType coverage table, -1 when not covered.
int CoverageIndex(const Bytes& in, std::uint32_t at, int glyph) {
  const std::uint32_t format = in.U16(at);
  const int count = int(in.U16(at + 2));
  // Format 1 is a sorted list of glyphs, and the position in it is the coverage index.
  if (format == 1) {
    int low = 0, high = count;
    while (low < high) {
      const int mid = (low + high) / 2;
      const int value = int(in.U16(at + 4 + 2 * mid));
      if (value == glyph) return mid;
      if (value < glyph)
        low = mid + 1;
      else
        high = mid;
    }
  } else if (format == 2) {
    if (const std::uint32_t range = FindRange(in, at + 4, count, glyph)) {
      // A range stores the index of its first glyph: for glyphs 10 to 20 starting at index 5,
      // glyph 12 has index 5 + 12 - 10 = 7.
      return int(in.U16(range + 4)) + glyph - int(in.U16(range));
    }
  }
  return -1;
}

// Class of a glyph in an OpenType class definition; a glyph that is not listed belongs to class 0,
// which is a real class and not an error. Format 1 lists classes for consecutive glyphs, format 2
// gives one per range.
int GlyphClass(const Bytes& in, std::uint32_t at, int glyph) {
  const std::uint32_t format = in.U16(at);
  if (format == 1) {
    const int first = int(in.U16(at + 2));
    const int count = int(in.U16(at + 4));
    return glyph >= first && glyph < first + count ? int(in.U16(at + 6 + 2 * (glyph - first))) : 0;
  }
  if (format == 2) {
    if (const std::uint32_t range = FindRange(in, at + 4, int(in.U16(at + 2)), glyph)) {
      return int(in.U16(range + 4));
    }
  }
  return 0;
}

// Each set bit in the low byte stands for one 2-byte field, so format 0x5 takes 4 bytes.
int ValueRecordSize(std::uint32_t format) { return 2 * std::popcount(format & 0xFF); }

// The horizontal advance adjustment of a value record, 0 when it has none.
int XAdvance(const Bytes& in, std::uint32_t at, std::uint32_t format) {
  if (!(format & 0x4)) return 0;
  // Fields are stored in bit order, so the two placement fields, where present, come before the
  // advance: format 0x5 has it at byte 2, format 0x4 at byte 0.
  return in.S16(at + 2 * std::popcount(format & 0x3));
}

}  // namespace

// The order matters: CheckMetrics and FindCharacterMap use the offsets from ParseTables.
// FindPairLookups reports no failure, since a font can do without kerning. The result refers to
// `bytes`, which must outlive it.
core::Result<FontFile> FontFile::Parse(std::span<const std::uint8_t> bytes) {
  FontFile file(bytes);
  if (Status tables = file.ParseTables(); !tables) return tables.error();
  if (Status metrics = file.CheckMetrics(); !metrics) return metrics.error();
  if (Status map = file.FindCharacterMap(); !map) return map.error();
  file.FindPairLookups();
  return file;
}

Status FontFile::ParseTables() {
  const Bytes in{bytes_};
  if (!in.Holds(0, 12)) return Broken("the file is too short for a table directory");
  const std::uint32_t version = in.U32(0);
  if (version == Tag("OTTO")) return Broken("CFF outlines are not supported, only TrueType");
  if (version == Tag("ttcf")) return Broken("font collections are not supported");
  if (version != 0x00010000 && version != Tag("true")) {
    return Broken("no TrueType signature at the start of the file");
  }
  const std::uint32_t count = in.U16(4);
  // The directory is a 12-byte header followed by one 16-byte record per table.
  if (!in.Holds(12, 16ull * count)) return Broken("the table directory runs past the end");
  const std::pair<std::uint32_t, Table*> wanted[] = {
      {Tag("cmap"), &cmap_}, {Tag("glyf"), &glyf_}, {Tag("head"), &head_}, {Tag("hhea"), &hhea_},
      {Tag("hmtx"), &hmtx_}, {Tag("loca"), &loca_}, {Tag("maxp"), &maxp_}, {Tag("GPOS"), &gpos_}};
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t record = 12 + 16 * i;
    // A record holds tag, checksum, offset and length; the checksum is not looked at.
    const Table table{in.U32(record + 8), in.U32(record + 12)};
    for (const auto& [tag, slot] : wanted) {
      if (tag != in.U32(record)) continue;
      // Just the wanted tables are checked, so a bad record for another table does no harm. If a
      // tag appears twice, the later record wins.
      if (!in.Holds(table.offset, table.length)) {
        return Broken("table '" + std::string(reinterpret_cast<const char*>(&bytes_[record]), 4) +
                      "' runs past the end of the file");
      }
      *slot = table;
    }
  }
  const std::pair<const char*, const Table*> required[] = {
      {"cmap", &cmap_}, {"glyf", &glyf_}, {"head", &head_}, {"hhea", &hhea_},
      {"hmtx", &hmtx_}, {"loca", &loca_}, {"maxp", &maxp_}};
  for (const auto& [name, table] : required) {
    // Offset 0 is where the file header lies, so it can stand for a table that was not found. GPOS
    // is not in this list and may be missing.
    if (table->offset == 0) return Broken(std::string("no '") + name + "' table");
  }
  return {};
}

Status FontFile::CheckMetrics() {
  const Bytes in{bytes_};
  // These lengths cover the furthest field read below: bytes 50 and 51 of head, 34 and 35 of hhea,
  // 4 and 5 of maxp.
  if (head_.length < 54 || hhea_.length < 36 || maxp_.length < 6) {
    return Broken("the head, hhea or maxp table is too short");
  }
  units_per_em_ = int(in.U16(head_.offset + 18));
  if (units_per_em_ < 16 || units_per_em_ > 16384) return Broken("units per em out of range");
  const std::uint32_t loca_format = in.U16(head_.offset + 50);
  if (loca_format > 1) return Broken("unknown glyph location format");
  long_loca_ = loca_format == 1;
  glyph_count_ = int(in.U16(maxp_.offset + 4));
  if (glyph_count_ == 0) return Broken("the font has no glyphs");
  // The location table has one entry more than there are glyphs, so that the last glyph has an end
  // too: 100 glyphs need 202 bytes in the short format and 404 in the long one.
  if (loca_.length < std::uint64_t(glyph_count_ + 1) * (long_loca_ ? 4 : 2)) {
    return Broken("the glyph locations are fewer than the glyphs");
  }
  const std::uint32_t metrics = in.U16(hhea_.offset + 34);
  // The first `metrics` glyphs have 4 bytes each, advance and bearing; the others have a 2-byte
  // bearing and share the last advance. With 40 metrics for 100 glyphs that is 160 + 120 = 280
  // bytes.
  if (metrics == 0 || metrics > std::uint32_t(glyph_count_) ||
      hmtx_.length < 4ull * metrics + 2ull * (glyph_count_ - metrics)) {
    return Broken("the horizontal metrics do not cover the glyphs");
  }
  return {};
}

Status FontFile::FindCharacterMap() {
  const Bytes in{bytes_};
  const std::uint32_t count = in.U16(cmap_.offset + 2);
  if (cmap_.length < 4 + 8ull * count) return Broken("the cmap encoding records run past it");
  int best = 0;  // 2: full Unicode (format 12), 1: BMP (format 4)
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t record = cmap_.offset + 4 + 8 * i;
    const std::uint32_t platform = in.U16(record);
    // Platform 0 is Unicode and 3 is Windows; maps of other platforms are passed over.
    if (platform != 0 && platform != 3) continue;
    const std::uint64_t at = std::uint64_t(cmap_.offset) + in.U32(record + 4);
    const std::uint64_t cmap_end = std::uint64_t(cmap_.offset) + cmap_.length;
    const std::uint32_t format = in.U16(at);
    std::uint64_t end = 0;
    int rank = 0;
    if (format == 4 && at + 14 <= cmap_end) {
      end = at + in.U16(at + 2);
      // Format 4 has 16 fixed bytes and four arrays of 2 bytes per segment. The field at 6 is
      // already twice the segment count, so 10 segments give 20 there and need 16 + 80 = 96 bytes.
      if (at + 16 + 4ull * in.U16(at + 6) <= end) rank = 1;
    } else if (format == 12 && at + 16 <= cmap_end) {
      end = at + in.U32(at + 4);
      // Format 12 has a 16-byte header and then 12 bytes per group: first code, last code, first
      // glyph.
      if (at + 16 + 12ull * in.U32(at + 12) <= end) rank = 2;
    }
    // A strictly higher rank is required, so the first of several equal maps stays chosen. A map
    // running past the table is ignored, and another may still serve.
    if (rank > best && end <= cmap_end) {
      best = rank;
      char_map_ = std::uint32_t(at);
      char_map_end_ = std::uint32_t(end);
      char_map_format_ = int(format);
    }
  }
  if (best == 0) return Broken("no Unicode character map of format 4 or 12");
  return {};
}

int FontFile::GlyphIndex(char32_t codepoint) const {
  // The view ends where the chosen map ends, so a lookup led outside it reads 0, the missing
  // glyph.
  const Bytes in{bytes_.first(char_map_end_)};
  const std::uint32_t at = char_map_;
  int glyph = 0;
  if (char_map_format_ == 12) {
    const std::uint32_t groups = in.U32(at + 12);
    std::uint32_t low = 0, high = groups;
    std::uint64_t glyph_in_group = 0;
    while (low < high) {
      const std::uint32_t mid = (low + high) / 2;
      const std::uint64_t group = at + 16 + 12ull * mid;
      if (codepoint < in.U32(group))
        high = mid;
      else if (codepoint > in.U32(group + 4))
        low = mid + 1;
      else {
        // For a group from 0x41 to 0x5A whose first glyph is 36, code 0x43 gives 36 + 2 = 38. The
        // 64-bit sum keeps a huge first glyph from wrapping back into the valid range.
        glyph_in_group = std::uint64_t(in.U32(group + 8)) + codepoint - in.U32(group);
        break;
      }
    }
    return glyph_in_group < std::uint64_t(glyph_count_) ? int(glyph_in_group) : 0;
  }
  if (codepoint > 0xFFFF) return 0;
  const std::uint32_t segments = in.U16(at + 6) / 2;
  for (std::uint32_t i = 0; i < segments; ++i) {
    const std::uint32_t end_code = in.U16(at + 14 + 2 * i);
    // Segments are sorted by end code, so the first one that ends at or after the codepoint is the
    // one that can hold it; if it starts later, the codepoint lies in a gap.
    if (codepoint > end_code) continue;
    // The extra 2 bytes skip the padding word between the end codes and the start codes.
    const std::uint32_t start_code = in.U16(at + 16 + 2 * segments + 2 * i);
    if (codepoint < start_code) return 0;
    const std::uint32_t delta = in.U16(at + 16 + 4 * segments + 2 * i);
    const std::uint64_t range_at = at + 16 + 6 * segments + 2 * i;
    const std::uint32_t range_offset = in.U16(range_at);
    if (range_offset == 0) {
      // The delta works modulo 65536, which allows negative shifts: 0x41 + 0xFFE3 wraps to 36.
      glyph = int((codepoint + delta) & 0xFFFF);
    } else {
      // The range offset counts from its own position in the file, not from the start of the map.
      // A 0 found there means a missing glyph, so the delta is not added to it.
      glyph = int(in.U16(range_at + range_offset + 2 * (codepoint - start_code)));
      if (glyph != 0) glyph = int((glyph + delta) & 0xFFFF);
    }
    break;
  }
  return glyph < glyph_count_ ? glyph : 0;
}

Status FontFile::CheckGlyph(int index) const { return CheckGlyphAt(index, 0); }

Status FontFile::CheckGlyphAt(int index, int depth) const {
  const Bytes in{bytes_};
  if (index < 0 || index >= glyph_count_) return Broken("a glyph index past the glyph count");
  if (depth > kMaxCompositeDepth) return Broken("composite glyphs nested too deep");
  const auto location = [&](int i) {
    // The short format stores half the offset, so it is doubled. Reading entry index + 1 is
    // covered by the length check in CheckMetrics.
    return long_loca_ ? in.U32(loca_.offset + 4ull * i) : 2 * in.U16(loca_.offset + 2ull * i);
  };
  const std::uint32_t begin = location(index), end = location(index + 1);
  if (begin > end || end > glyf_.length) {
    return Broken("glyph " + std::to_string(index) + " lies outside the glyf table");
  }
  if (begin == end) return {};  // no outline, like a space
  if (end - begin < 10) return Broken("glyph " + std::to_string(index) + " is too short");
  const std::uint32_t at = glyf_.offset + begin;
  const int contours = in.S16(at);
  // The image is sized from the bounding box, so this bounds its memory: at 48 pixels per em no
  // side of the box lies more than 192 pixels from the origin.
  const int limit = 4 * units_per_em_;
  for (int i = 0; i < 4; ++i) {
    if (std::abs(in.S16(at + 2 + 2 * i)) > limit) {
      return Broken("glyph " + std::to_string(index) + " has an absurd bounding box");
    }
  }
  if (in.S16(at + 2) > in.S16(at + 6) || in.S16(at + 4) > in.S16(at + 8)) {
    return Broken("glyph " + std::to_string(index) + " has an inverted bounding box");
  }
  // A negative contour count marks a composite glyph. Both checks start after the 10-byte glyph
  // header and must stay within the glyph's own end.
  if (contours >= 0) return CheckSimpleGlyph(at + 10, glyf_.offset + end, contours);
  return CheckCompositeGlyph(at + 10, glyf_.offset + end, depth);
}

// Walks the outline as a decoder would: contour ends, instructions, flags, then the bytes the
// flags demand for coordinates.
Status FontFile::CheckSimpleGlyph(std::uint32_t at, std::uint32_t end, int contours) const {
  const Bytes in{bytes_.first(end)};
  const Error short_outline = Broken("a glyph outline runs past its length");
  if (!in.Holds(at, 2ull * contours + 2)) return short_outline;
  int points = 0;
  for (int i = 0; i < contours; ++i) {
    const int last = int(in.U16(at + 2 * i));
    // Each later contour must add at least one point: ends 3 and 7 make 8 points, while 3 followed
    // by 3 is refused.
    if (last < points - 1 || (i > 0 && last == points - 1)) {
      return Broken("a glyph's contour ends are out of order");
    }
    points = last + 1;
  }
  std::uint64_t cursor = at + 2ull * contours;
  cursor += 2 + in.U16(cursor);  // instructions
  std::uint64_t coordinate_bytes = 0;
  for (int point = 0; point < points;) {
    if (!in.Holds(cursor, 1)) return short_outline;
    const std::uint32_t flags = in.U8(cursor++);
    int repeat = 1;
    // This flag says that the next byte holds how many more points share the same flags, so one
    // pass can cover up to 256 points.
    if (flags & 0x8) {
      if (!in.Holds(cursor, 1)) return short_outline;
      repeat += int(in.U8(cursor++));
    }
    // A coordinate takes 1 byte when its short bit is set, none when the other bit says it is
    // unchanged, and 2 otherwise; in the short case that other bit holds the sign.
    const int x_bytes = (flags & 0x2) ? 1 : (flags & 0x10) ? 0 : 2;
    const int y_bytes = (flags & 0x4) ? 1 : (flags & 0x20) ? 0 : 2;
    coordinate_bytes += std::uint64_t(x_bytes + y_bytes) * repeat;
    point += repeat;
  }
  if (!in.Holds(cursor, coordinate_bytes)) return short_outline;
  return {};
}

Status FontFile::CheckCompositeGlyph(std::uint32_t at, std::uint32_t end, int depth) const {
  const Bytes in{bytes_.first(end)};
  // Ends when a record lacks the flag 0x20 for more components, or when the glyph's bytes run out,
  // since each turn moves the cursor by at least 6.
  for (std::uint64_t cursor = at;;) {
    if (!in.Holds(cursor, 4)) return Broken("a composite glyph runs past its length");
    const std::uint32_t flags = in.U16(cursor);
    const int component = int(in.U16(cursor + 2));
    if (!(flags & 0x2)) return Broken("a composite glyph anchored by points is not supported");
    // The two offsets take 4 bytes as words or 2 as bytes, after 4 bytes of flags and index. The
    // next line adds one, two or four 2-byte scale numbers.
    cursor += 4 + ((flags & 0x1) ? 4 : 2);
    cursor += (flags & 0x8) ? 2 : (flags & 0x40) ? 4 : (flags & 0x80) ? 8 : 0;
    // Testing the record's last byte is enough, since what lies before it is then inside as well.
    if (!in.Holds(cursor - 1, 1)) return Broken("a composite glyph runs past its length");
    if (Status inner = CheckGlyphAt(component, depth + 1); !inner) return inner;
    if (!(flags & 0x20)) return {};
  }
}

void FontFile::FindPairLookups() {
  // Also covers a font without GPOS, whose length is still 0; pair_subtables_ then stays empty and
  // Kerning returns 0.
  if (gpos_.length < 10) return;
  const Bytes in{bytes_.first(std::size_t(gpos_.offset) + gpos_.length)};
  const std::uint32_t list = gpos_.offset + in.U16(gpos_.offset + 8);
  const std::uint32_t lookups = in.U16(list);
  if (!in.Holds(list + 2, 2ull * lookups)) return;
  std::uint32_t visits = 0;
  for (std::uint32_t i = 0; i < lookups && visits < kMaxSubtableVisits; ++i) {
    const std::uint32_t lookup = list + in.U16(list + 2 + 2 * i);
    const std::uint32_t type = in.U16(lookup);
    // Type 2 adjusts pairs; type 9 is an extension that points to a subtable of another type
    // through a 32-bit offset.
    if (type != 2 && type != 9) continue;
    const std::uint32_t subtables = in.U16(lookup + 4);
    if (!in.Holds(lookup + 6, 2ull * subtables)) continue;
    for (std::uint32_t s = 0;
         s < subtables && pair_subtables_.size() < kMaxPairSubtables && visits < kMaxSubtableVisits;
         ++s, ++visits) {
      std::uint32_t subtable = lookup + in.U16(lookup + 6 + 2 * s);
      // An extension names the wrapped type at byte 2 and, at byte 4, an offset from its own
      // start. One that wraps anything but pairs falls through to the skip.
      if (type == 9 && in.U16(subtable + 2) == 2)
        subtable += in.U32(subtable + 4);
      else if (type != 2)
        continue;
      // The lookup's index is kept because Kerning has to tell which subtables belong together;
      // they are appended lookup by lookup, so those of one lookup are adjacent.
      if (in.Holds(subtable, 10)) pair_subtables_.push_back({i, subtable});
    }
  }
}

int FontFile::Kerning(int left, int right) const {
  // Within one lookup the first subtable that knows the pair decides; lookups add up.
  int total = 0;
  // Lookup indices come from a 16-bit count, so this value matches none of them.
  std::uint32_t decided = ~0u;
  for (const auto& [lookup, subtable] : pair_subtables_) {
    if (lookup == decided) continue;
    // A value of 0 still settles the lookup, unlike nullopt, which lets its next subtable try.
    if (const std::optional<int> value = PairKerning(subtable, left, right)) {
      total += *value;
      decided = lookup;
    }
  }
  // Keeps a damaged font from moving the pen by more than one em per pair.
  return std::clamp(total, -units_per_em_, units_per_em_);
}

std::optional<int> FontFile::PairKerning(std::uint32_t at, int left, int right) const {
  const Bytes in{bytes_.first(std::size_t(gpos_.offset) + gpos_.length)};
  // Coverage lists left glyphs alone; the right one is looked up below, by pair record or by
  // class.
  const int covered = CoverageIndex(in, at + in.U16(at + 2), left);
  if (covered < 0) return std::nullopt;
  const std::uint32_t first_format = in.U16(at + 4), second_format = in.U16(at + 6);
  const int pair_size = ValueRecordSize(first_format) + ValueRecordSize(second_format);
  if (in.U16(at) == 1) {
    if (covered >= int(in.U16(at + 8))) return std::nullopt;
    const std::uint32_t set = at + in.U16(at + 10 + 2 * covered);
    const int count = int(in.U16(set));
    int low = 0, high = count;
    while (low < high) {
      const int mid = (low + high) / 2;
      // Pair records are sorted by their second glyph, whose 2-byte index precedes the values.
      // With a 2-byte value, record 3 starts 2 + 3 * 4 = 14 bytes into the set.
      const std::uint64_t record = set + 2 + std::uint64_t(mid) * (2 + pair_size);
      const int second = int(in.U16(record));
      if (second == right) return XAdvance(in, record + 2, first_format);
      if (second < right)
        low = mid + 1;
      else
        high = mid;
    }
    return std::nullopt;
  }
  if (in.U16(at) == 2) {
    const int first_class = GlyphClass(in, at + in.U16(at + 8), left);
    const int second_class = GlyphClass(in, at + in.U16(at + 10), right);
    const int classes = int(in.U16(at + 14));
    if (first_class >= int(in.U16(at + 12)) || second_class >= classes) return std::nullopt;
    // Values form a table with a row per first class: with 10 second classes and 2-byte pairs,
    // classes 2 and 3 lie (2 * 10 + 3) * 2 = 46 bytes after the header.
    const std::uint64_t record =
        at + 16 + (std::uint64_t(first_class) * classes + second_class) * pair_size;
    return XAdvance(in, record, first_format);
  }
  return std::nullopt;
}

}  // namespace platform::render
