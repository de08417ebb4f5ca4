/*
 * Exercises the loading of TrueType fonts and the glyph atlas built from them, with one shipped
 * typeface as raw material. Small helpers find and patch big-endian fields in a copy of the file's
 * bytes, and the damaged copy goes to the loader from memory, so the asset itself is never
 * changed. The load tests expect a refusal with a precise message, or a font that merely lacks
 * what was damaged. The metric and atlas tests share one intact font that is built once per
 * program.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ShippedFont.h"
#include "platform/render/Font.h"
#include "platform/render/FontFile.h"
#include "support/TempDir.h"
#include "support/UnreadableFiles.h"

namespace {

using platform::render::Font;
using platform::render::FontOptions;
using platform::render::Glyph;

const std::string kBold = std::string(MB_ASSETS_DIR) + "/fonts/Roboto-Bold.ttf";

// Binary mode keeps every byte as it is on disk. A file that can't be opened yields an empty
// vector rather than an error.
std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const Font& Bold() { return test_support::ShippedFont("Roboto-Bold.ttf"); }

// Stores the low 16 bits of `value` with the high byte first, as font files do: 0x7FFF becomes 7F
// FF. Both bytes must already exist, because the vector isn't grown.
void PutU16(std::vector<std::uint8_t>& bytes, std::size_t at, unsigned value) {
  bytes[at] = std::uint8_t(value >> 8), bytes[at + 1] = std::uint8_t(value);
}

// The first byte is widened before its shift by 24, so a value of 0x80 or more can't run into an
// int's sign bit.
std::size_t U32At(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return std::size_t(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
}

// Walks the table directory: the table count is in bytes 4 and 5, and 16-byte records start at
// byte 12, each with its tag first and the table's offset 8 bytes in. The third record is thus at
// 44 and its offset at 52. A missing tag aborts, so the bytes must still have an intact directory.
std::size_t TableOffset(const std::vector<std::uint8_t>& bytes, const char* tag) {
  const unsigned count = bytes[4] << 8 | bytes[5];
  for (unsigned i = 0; i < count; ++i) {
    const std::size_t record = 12 + 16 * i;
    if (std::equal(tag, tag + 4, bytes.begin() + record)) {
      return U32At(bytes, record + 8);
    }
  }
  std::abort();
}

// Where the outline of `codepoint` lies in the file (this font has long glyph locations).
std::pair<std::size_t, std::size_t> OutlineBytes(const std::vector<std::uint8_t>& bytes,
                                                 char32_t codepoint) {
  // Each location takes 4 bytes and counts from the start of glyf, and a glyph ends where the next
  // one starts. Glyph 10 reads its start at loca + 40 and its end at loca + 44. The parse result
  // is used unchecked, so pass only bytes that load.
  const auto file = platform::render::FontFile::Parse(bytes);
  const std::size_t loca = TableOffset(bytes, "loca") + 4 * file->GlyphIndex(codepoint);
  const std::size_t glyf = TableOffset(bytes, "glyf");
  return {glyf + U32At(bytes, loca), glyf + U32At(bytes, loca + 4)};
}

// The bytes come from a function, so each damaged copy is built only when its case runs. `message`
// is a part of the expected error, not all of it.
struct BrokenFile {
  const char* name;
  std::vector<std::uint8_t> (*bytes)();
  const char* message;
};

// Apart from the first two, the cases start from the good font and break one thing, so that the
// loader gets as far as the check whose message is named.
const BrokenFile kBrokenFiles[] = {
    {"empty", [] { return std::vector<std::uint8_t>{}; }, "too short for a table directory"},
    {"garbage",
     [] {
       std::vector<std::uint8_t> bytes(4096);
       // A fixed formula gives the same garbage on every run. It starts 00 DD BB, which matches no
       // font signature.
       for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i * 7919 >> 3);
       return bytes;
     },
     "no TrueType signature"},
    {"cut inside the directory",
     [] {
       auto bytes = ReadBytes(kBold);
       // 40 bytes hold the 12-byte header, one whole record and 12 bytes of the second, while the
       // header still announces the full count.
       bytes.resize(40);
       return bytes;
     },
     "table directory runs past the end"},
    {"cut in half",
     [] {
       auto bytes = ReadBytes(kBold);
       // Here the directory survives whole, so the fault lies in a table it points to beyond the
       // cut.
       bytes.resize(bytes.size() / 2);
       return bytes;
     },
     "runs past the end of the file"},
    {"CFF outlines",
     [] {
       auto bytes = ReadBytes(kBold);
       // "OTTO" is the signature of OpenType fonts with CFF outlines. Nothing else changes, so the
       // signature alone must lead to the refusal.
       std::copy_n("OTTO", 4, bytes.begin());
       return bytes;
     },
     "CFF outlines are not supported"},
    {"unknown location format",
     [] {
       auto bytes = ReadBytes(kBold);
       // This field of head is 0 for short and 1 for long glyph locations; 7 is neither.
       PutU16(bytes, TableOffset(bytes, "head") + 50, 7);
       return bytes;
     },
     "unknown glyph location format"},
    {"more glyphs than locations",
     [] {
       auto bytes = ReadBytes(kBold);
       // Raises the glyph count in maxp to 65535 while loca keeps its length.
       PutU16(bytes, TableOffset(bytes, "maxp") + 4, 0xFFFF);
       return bytes;
     },
     "glyph locations are fewer than the glyphs"},
    {"a glyph outside its table",
     [] {
       auto bytes = ReadBytes(kBold);
       // The first glyphs, "?" among them, then end far past the glyf table.
       const std::size_t loca = TableOffset(bytes, "loca");
       // 200 writes of two bytes cover the first 100 four-byte locations, each becoming
       // 0xFFFFFFFF.
       for (int i = 0; i < 200; ++i) PutU16(bytes, loca + 2 * i, 0xFFFF);
       return bytes;
     },
     "lies outside the glyf table"},
    {"contours past a glyph's end",
     [] {
       auto bytes = ReadBytes(kBold);
       // An outline begins with its signed contour count. 0x7FFF is the largest positive one; a
       // negative count would mark a composite glyph and take another path.
       PutU16(bytes, OutlineBytes(bytes, '?').first, 0x7FFF);
       return bytes;
     },
     "outline runs past its length"},
};

TEST(FontLoad, RefusesBrokenFilesWithTheFileAndTheFault) {
  for (const BrokenFile& file : kBrokenFiles) {
    SCOPED_TRACE(file.name);
    // The name is only a label for the bytes, and the error must give it back as its place.
    const auto font = Font::FromBytes(file.bytes(), "fonts/x.ttf");
    ASSERT_FALSE(font.ok());
    EXPECT_EQ(font.error().place, "fonts/x.ttf");
    EXPECT_NE(font.error().message.find(file.message), std::string::npos) << font.error().Text();
  }
}

// A pipe is refused at once instead of blocking the start, a folder without throwing.
TEST(FontLoad, RefusesWhatIsNoRegularFile) {
  test_support::TempDir dir("font");
  for (const auto& [file, reason] : test_support::MakeUnreadableFiles(dir.path(), ".ttf")) {
    const auto font = Font::Load(file.string());
    ASSERT_FALSE(font.ok()) << file;
    EXPECT_EQ(font.error().Text(), file.string() + ": cannot read the font file: " + reason);
  }
}

// A damaged kerning table whose lookup list names one lookup of 65535 subtables thirty thousand
// times: two billion offsets to follow, of which the loader reads a bounded share and moves on.
TEST(FontLoad, ReadsARepeatedHugeKerningLookupOnlyInPart) {
  // Appends a new GPOS table to the file: a 10-byte header, the lookup list, then the one lookup.
  // The list is 2 + 2 * 30000 = 60002 bytes long, which is also the offset stored for every
  // lookup, so kLookups can't grow much before that offset no longer fits 16 bits.
  auto bytes = ReadBytes(kBold);
  constexpr std::size_t kLookups = 30000, kSubtables = 0xFFFF;
  const std::size_t gpos = bytes.size();
  const std::size_t list = gpos + 10;
  const std::size_t lookup = list + 2 + 2 * kLookups;
  // The zero fill matters: a subtable offset of 0 leads back to the lookup itself.
  bytes.resize(lookup + 6 + 2 * kSubtables, 0);
  PutU16(bytes, gpos, 1);
  PutU16(bytes, gpos + 8, 10);
  PutU16(bytes, list, kLookups);
  for (std::size_t i = 0; i < kLookups; ++i) PutU16(bytes, list + 2 + 2 * i, lookup - list);
  PutU16(bytes, lookup, 9);  // an extension, each subtable pointing back at the lookup
  PutU16(bytes, lookup + 4, kSubtables);
  const unsigned count = bytes[4] << 8 | bytes[5];
  // Points the directory's GPOS record at the new table, offset at byte 8 and length at byte 12,
  // high byte first. TableOffset can't serve here, since it returns the table's place and not the
  // record's.
  for (unsigned i = 0; i < count; ++i) {
    const std::size_t record = 12 + 16 * i;
    if (!std::equal(bytes.begin() + record, bytes.begin() + record + 4, "GPOS")) continue;
    for (int b = 0; b < 4; ++b) {
      bytes[record + 8 + b] = std::uint8_t(gpos >> (24 - 8 * b));
      bytes[record + 12 + b] = std::uint8_t((bytes.size() - gpos) >> (24 - 8 * b));
    }
  }
  FontOptions few;
  few.characters = "AV";
  few.em_pixels = 8.0f;
  const auto font = Font::FromBytes(bytes, "repeated.ttf", few);
  ASSERT_TRUE(font.ok()) << font.error().Text();
  // The intact font kerns this pair below zero, so 0 shows that the replaced table was the one
  // consulted and that its damage cost only the kerning.
  EXPECT_EQ(font.value().Kerning('A', 'V'), 0.0f);
}

// Byte by byte through the table directory, the small tables after it, the outlines that are
// drawn, the start of the kerning table, and a spread over the rest: every load either succeeds
// or refuses, and never reads outside the file (the sanitizer build watches). Tiny glyphs keep
// it quick.
TEST(FontLoad, SurvivesDamageAnywhere) {
  const auto original = ReadBytes(kBold);
  FontOptions few;
  few.characters = "AVij%";
  few.em_pixels = 8.0f;
  few.padding = 2;
  // Half-open byte ranges, each offset in them being damaged in a load of its own.
  std::vector<std::pair<std::size_t, std::size_t>> ranges = {
      {0, 600},
      OutlineBytes(original, 'A'),
      OutlineBytes(original, '%'),
      {TableOffset(original, "GPOS"), TableOffset(original, "GPOS") + 400}};
  for (std::size_t at = 0; at < original.size(); at += original.size() / 400)
    ranges.push_back({at, at + 1});
  int refused = 0;
  for (const auto& [begin, end] : ranges) {
    for (std::size_t at = begin; at < end; ++at) {
      // A fresh copy each time keeps the damage to a single byte.
      auto bytes = original;
      // Odd offsets have all bits flipped and even ones only the top bit, so the byte always
      // changes: 0x12 becomes 0xED or 0x92.
      bytes[at] = std::uint8_t(bytes[at] ^ (at % 2 ? 0xFF : 0x80));
      if (!Font::FromBytes(bytes, "damaged.ttf", few).ok()) ++refused;
    }
  }
  // Without this, a loader that accepted everything would pass.
  EXPECT_GT(refused, 0);
}

// The signs fix the convention that y grows upwards from the baseline: ascent is positive, descent
// negative, and negative kerning draws a pair together.
TEST(FontMetrics, AreThoseOfTheTypeface) {
  const Font& font = Bold();
  EXPECT_GT(font.glyph('W').advance, font.glyph('i').advance);
  EXPECT_GT(font.line_height(), font.em_pixels());
  EXPECT_GT(font.ascent(), 0.0f);
  EXPECT_LT(font.descent(), 0.0f);
  EXPECT_LT(font.Kerning('A', 'V'), 0.0f);
  EXPECT_EQ(font.Kerning('H', 'H'), 0.0f);
  // A capital stands on the baseline: its image starts one padding below it.
  EXPECT_NEAR(font.glyph('H').offset.y, -8.0f, 1.0f);
  EXPECT_GT(font.glyph(' ').advance, 0.0f);
  EXPECT_EQ(font.glyph(' ').size, glm::vec2(0.0f));
  for (const char32_t shown : {U'\u00d7', U'%', U'\u2026'}) EXPECT_TRUE(font.has_glyph(shown));
}

TEST(FontMetrics, UnknownCharactersGetTheQuestionMark) {
  const Font& font = Bold();
  EXPECT_FALSE(font.has_glyph(U'\u4e2d'));
  EXPECT_EQ(font.glyph(U'\u4e2d').codepoint, U'?');
  // This value lies far beyond Unicode, so the lookup has to cope with any 32-bit number.
  EXPECT_EQ(font.glyph(0xFFFF'FFFF).codepoint, U'?');
}

TEST(FontAtlas, HoldsEveryGlyphOnceInsideItWithMatchingUvs) {
  const Font& font = Bold();
  const auto& atlas = font.atlas();
  EXPECT_EQ(atlas.texels.size(), std::size_t(atlas.width) * atlas.height);
  const auto& glyphs = font.glyphs();
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const auto& rect = glyphs[i].rect;
    // Glyphs without an image, such as the space, take no room in the atlas.
    if (rect.width == 0) continue;
    EXPECT_GE(rect.x, 1);
    EXPECT_LE(rect.x + rect.width, atlas.width - 1);
    EXPECT_LE(rect.y + rect.height, atlas.height - 1);
    EXPECT_FLOAT_EQ(glyphs[i].uv_top_left.x * float(atlas.width), float(rect.x));
    EXPECT_FLOAT_EQ(glyphs[i].uv_bottom_right.y * float(atlas.height), float(rect.y + rect.height));
    EXPECT_EQ(glm::vec2(rect.width, rect.height), glyphs[i].size);
    for (std::size_t j = i + 1; j < glyphs.size(); ++j) {
      const auto& other = glyphs[j].rect;
      // The strict comparison demands a free texel between neighbours: a glyph at x 1 and 10 wide
      // ends at 11, so the next may start at 12 but not at 11. Filtering would otherwise blend one
      // glyph into another.
      const bool apart = rect.x + rect.width < other.x || other.x + other.width < rect.x ||
                         rect.y + rect.height < other.y || other.y + other.height < rect.y;
      EXPECT_TRUE(apart || other.width == 0)
          << char(glyphs[i].codepoint) << " and " << char(glyphs[j].codepoint);
    }
  }
  // Inside a stroke the field is above the edge value, far outside it is zero.
  const auto& dot = font.glyph('.').rect;
  const auto texel = [&](int x, int y) { return atlas.texels[std::size_t(y) * atlas.width + x]; };
  EXPECT_GT(texel(dot.x + dot.width / 2, dot.y + dot.height / 2), atlas.on_edge * 255.0f);
  EXPECT_EQ(texel(dot.x, dot.y), 0);
}

TEST(FontAtlas, IsTheSameOnEveryBuild) {
  // Loads afresh from the file, whereas Bold() returns the cached font, so two separate builds are
  // compared.
  const auto again = Font::Load(kBold);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->atlas().texels, Bold().atlas().texels);
  EXPECT_EQ(again->glyphs().size(), Bold().glyphs().size());
}

}  // namespace
