/*
 * Turns TrueType bytes into a Font: an atlas of signed distance fields with metrics and kerning
 * scaled to the chosen em size. Font::Load reads the file and passes its bytes to FromBytes, which
 * has FontFile check them before stb_truetype parses them, then runs a FontBuilder once. The
 * builder gathers glyphs in pending_ in codepoint order, and its later steps add image, atlas
 * place and texture coordinates. That order carries over into glyphs_ and kerning_, which the
 * lookups binary-search.
 */
#include "platform/render/Font.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/core/Compat.h"
#include "platform/core/FileBytes.h"
#include "platform/render/FontFile.h"
#include "platform/render/Utf8.h"

namespace platform::render {
namespace {

using core::Error;

constexpr char32_t kFallback = '?';
constexpr std::uintmax_t kMaxFontBytes = 64u << 20;  // a font of every script stays well under
constexpr int kOnEdge = 128;  // of 255: as much room outside the edge (outline, shadow) as inside
constexpr int kGap = 2;       // empty texels between glyphs, so filtering never reads a neighbour

// The images are allocated by stb_truetype, so they go back through its own free function and not
// through delete.
struct SdfDeleter {
  void operator()(unsigned char* bitmap) const { stbtt_FreeSDF(bitmap, nullptr); }
};

// Starts from the fallback, so it gets a glyph even when `characters` does not name it. Sorting
// and dropping duplicates here is what lets Font::Find search by halving.
std::vector<char32_t> SortedCodepoints(std::string_view characters) {
  std::vector<char32_t> codepoints{kFallback};
  for (std::size_t at = 0; at < characters.size();) {
    const char32_t codepoint = NextCodepoint(characters, at);
    if (codepoint != kReplacementCharacter) codepoints.push_back(codepoint);
  }
  std::sort(codepoints.begin(), codepoints.end());
  codepoints.erase(std::unique(codepoints.begin(), codepoints.end()), codepoints.end());
  return codepoints;
}

// With the left character in the high half, keys sort by left and then by right, the order in
// which Kern's nested loops produce them.
std::uint64_t PairKey(char32_t left, char32_t right) {
  return std::uint64_t(left) << 32 | std::uint64_t(right);
}

}  // namespace

/// Measures the glyphs, draws their distance fields, packs them into the atlas row by row and
/// reads the kerning between them.
class FontBuilder {
 public:
  // Keeps references, so all three arguments must outlive Build(). pending_ is not cleared, so a
  // builder serves one Build() call.
  FontBuilder(const FontFile& file, stbtt_fontinfo& info, const FontOptions& options)
      : file_(file), info_(info), options_(options) {}

  core::Result<Font> Build() {
    Font font;
    font.em_pixels_ = options_.em_pixels;
    // Set before anything else is measured: the vertical metrics, Measure, Rasterise and Kern all
    // multiply font units by it.
    scale_ = stbtt_ScaleForMappingEmToPixels(&info_, options_.em_pixels);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info_, &ascent, &descent, &gap);
    font.ascent_ = float(ascent) * scale_;
    font.descent_ = float(descent) * scale_;
    // Descent is negative below the baseline, so subtracting it adds. Ascent 1900, descent -500
    // and gap 0 at 2048 units per em and 48 pixels give 2400 * 48 / 2048 = 56.25.
    font.line_height_ = float(ascent - descent + gap) * scale_;
    if (font.ascent_ <= 0.0f || font.line_height_ <= 0.0f) {
      return Error{"not a usable TrueType font: no ascent or line height"};
    }
    for (const char32_t codepoint : SortedCodepoints(options_.characters)) {
      const int index = file_.GlyphIndex(codepoint);
      // The fallback stays even at index 0, where it shows the font's missing-glyph shape; the
      // unchecked dereference of Find(kFallback) below depends on that.
      if (index == 0 && codepoint != kFallback) continue;  // the font lacks it
      if (core::Status glyph = Measure(codepoint, index); !glyph) return glyph.error();
    }
    RasteriseAll();
    Pack(font.atlas_);
    // Copied after Pack, because Blit fills in the texture coordinates and Pack the atlas
    // position.
    for (Pending& pending : pending_) font.glyphs_.push_back(pending.glyph);
    font.fallback_ = *font.Find(kFallback);
    Kern(font);
    return font;
  }

 private:
  struct Pending {
    Glyph glyph;
    int index = 0;
    std::unique_ptr<unsigned char, SdfDeleter> image;
  };

  core::Status Measure(char32_t codepoint, int index) {
    // stb_truetype does not check outline offsets against the file, so this has to come before
    // Rasterise.
    if (core::Status check = file_.CheckGlyph(index); !check) return check;
    Pending pending;
    pending.glyph.codepoint = codepoint;
    pending.index = index;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info_, index, &advance, &bearing);
    pending.glyph.advance = float(advance) * scale_;
    pending_.push_back(std::move(pending));
    return {};
  }

  void Rasterise(Pending& pending) const {
    int width = 0, height = 0, x = 0, y = 0;
    // The last scale is the drop in value per texel: with padding 8 it is 128 / 8 = 16, so the
    // field falls from 128 on the edge to 0 eight texels outside it.
    pending.image.reset(stbtt_GetGlyphSDF(&info_, scale_, pending.index, options_.padding, kOnEdge,
                                          float(kOnEdge) / float(options_.padding), &width, &height,
                                          &x, &y));
    if (!pending.image) return;  // a blank glyph
    // stb gives the image's top with y down, while Glyph wants its bottom with y up. A top of -40
    // and a height of 52 give a bottom of -12, below the baseline.
    pending.glyph.offset = {float(x), -float(y + height)};
    pending.glyph.size = {float(width), float(height)};
    pending.glyph.rect = {0, 0, width, height};
  }

  // Distance fields are costly (every texel against every edge) and independent per glyph, so a
  // few threads share them; each glyph comes out the same whichever thread draws it.
  void RasteriseAll() {
    if (!core::kHasThreads) {
      for (Pending& pending : pending_) Rasterise(pending);
      return;
    }
    // hardware_concurrency() may return 0 when the count is unknown; the clamp then leaves one
    // worker.
    const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
    std::vector<core::JoiningThread> workers;
    for (std::size_t first = 0; first < threads; ++first) {
      workers.emplace_back([this, first, threads] {
        // Worker `first` takes glyphs first, first + threads and so on, so no two workers write
        // the same Pending and no lock is needed. pending_ must not change size meanwhile.
        for (std::size_t i = first; i < pending_.size(); i += threads) Rasterise(pending_[i]);
      });
    }
  }

  // Tallest first onto shelves of a width that makes the atlas roughly square.
  void Pack(SdfAtlas& atlas) {
    // Sorting pointers leaves pending_ itself in codepoint order, which glyphs_ and kerning_ rely
    // on.
    std::vector<Pending*> order;
    long area = 0;
    int widest = 0;
    for (Pending& pending : pending_) {
      order.push_back(&pending);
      area += long(pending.glyph.rect.width + kGap) * (pending.glyph.rect.height + kGap);
      widest = std::max(widest, pending.glyph.rect.width + 2 * kGap);
    }
    std::stable_sort(order.begin(), order.end(), [](const Pending* a, const Pending* b) {
      return a->glyph.rect.height > b->glyph.rect.height;
    });
    // The 15 percent allows for space wasted on shelves, and `widest` ensures that each glyph fits
    // on an empty shelf. An area of 100000 gives 316.2 * 1.15 = 363.7, rounded up to a width of
    // 512.
    const double side = std::max({64.0, std::sqrt(double(area)) * 1.15, double(widest)});
    atlas.width = int(std::bit_ceil((unsigned long)side));
    int x = kGap, y = kGap, shelf = 0;
    for (Pending* pending : order) {
      AtlasRect& rect = pending->glyph.rect;
      if (rect.width == 0) continue;
      // When the glyph and its gap no longer fit, a new shelf starts below the tallest glyph of
      // the current one.
      if (x + rect.width + kGap > atlas.width) x = kGap, y += shelf + kGap, shelf = 0;
      rect.x = x, rect.y = y;
      x += rect.width + kGap;
      shelf = std::max(shelf, rect.height);
    }
    atlas.height = int(std::bit_ceil(unsigned(y + shelf + kGap)));
    atlas.texels.assign(std::size_t(atlas.width) * atlas.height, 0);
    // These two undo Rasterise's mapping in [0, 1] units: with padding 8, on_edge is 128 / 255 and
    // each texel of distance is worth 16 / 255.
    atlas.on_edge = float(kOnEdge) / 255.0f;
    atlas.distance_scale = float(kOnEdge) / float(options_.padding) / 255.0f;
    for (Pending& pending : pending_) Blit(pending, atlas);
  }

  static void Blit(Pending& pending, SdfAtlas& atlas) {
    Glyph& glyph = pending.glyph;
    const AtlasRect& rect = glyph.rect;
    // A blank glyph has height 0, so its null image is not read.
    for (int row = 0; row < rect.height; ++row) {
      std::copy_n(pending.image.get() + std::size_t(row) * rect.width, rect.width,
                  atlas.texels.begin() + std::size_t(rect.y + row) * atlas.width + rect.x);
    }
    const glm::vec2 extent{float(atlas.width), float(atlas.height)};
    glyph.uv_top_left = glm::vec2{float(rect.x), float(rect.y)} / extent;
    glyph.uv_bottom_right =
        glm::vec2{float(rect.x + rect.width), float(rect.y + rect.height)} / extent;
    pending.image.reset();
  }

  // Tries each ordered pair and stores the non-zero ones, already sorted by key; Font::Kerning
  // reads an absent pair as 0.
  void Kern(Font& font) const {
    for (const Pending& left : pending_) {
      for (const Pending& right : pending_) {
        const int units = file_.Kerning(left.index, right.index);
        if (units == 0) continue;
        font.kerning_.push_back(
            {PairKey(left.glyph.codepoint, right.glyph.codepoint), float(units) * scale_});
      }
    }
  }

  const FontFile& file_;
  stbtt_fontinfo& info_;
  const FontOptions& options_;
  float scale_ = 0.0f;
  std::vector<Pending> pending_;  // sorted by codepoint
};

core::Result<Font> Font::Load(const std::string& path, const FontOptions& options) {
  const auto bytes = core::ReadFileBytes(path, kMaxFontBytes);
  if (!bytes) return Error{"cannot read the font file: " + bytes.error().message, path};
  return FromBytes(core::AsBytes(bytes.value()), path, options);
}

core::Result<Font> Font::FromBytes(std::span<const std::uint8_t> bytes, const std::string& name,
                                   const FontOptions& options) {
  // Written as a negated range so that a NaN em size is refused too.
  if (!(options.em_pixels >= 4.0f && options.em_pixels <= 512.0f) || options.padding < 1 ||
      options.padding > 64) {
    return Error{"font options out of range (em 4 to 512 pixels, padding 1 to 64)", name};
  }
  // Parse has to succeed before stbtt_InitFont, which follows the table offsets without checking
  // them against the length.
  core::Result<FontFile> file = FontFile::Parse(bytes);
  if (!file) return file.error().Within(name);
  stbtt_fontinfo info{};
  if (!stbtt_InitFont(&info, bytes.data(), 0)) {
    return Error{"not a usable TrueType font: no Unicode character map", name};
  }
  info.kern = info.gpos = 0;  // kerning is read by FontFile, which checks its offsets
  // The finished Font owns its glyphs, kerning and texels, so the caller may release `bytes` after
  // this returns.
  core::Result<Font> font = FontBuilder(file.value(), info, options).Build();
  if (!font) return font.error().Within(name);
  return font;
}

const Glyph* Font::Find(char32_t codepoint) const {
  const auto found = std::lower_bound(
      glyphs_.begin(), glyphs_.end(), codepoint,
      [](const Glyph& glyph, char32_t wanted) { return glyph.codepoint < wanted; });
  return found != glyphs_.end() && found->codepoint == codepoint ? &*found : nullptr;
}

const Glyph& Font::glyph(char32_t codepoint) const {
  const Glyph* found = Find(codepoint);
  return found ? *found : fallback_;
}

float Font::Kerning(char32_t left, char32_t right) const {
  const std::uint64_t key = PairKey(left, right);
  const auto found = std::lower_bound(
      kerning_.begin(), kerning_.end(), key,
      [](const KerningPair& pair, std::uint64_t wanted) { return pair.key < wanted; });
  return found != kerning_.end() && found->key == key ? found->value : 0.0f;
}

}  // namespace platform::render
