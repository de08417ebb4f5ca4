/*
 * Draws laid out text into an image on the CPU, in the way a shader would draw it from the
 * distance field atlas. Each text layer is drawn over all quads in turn: every pixel centre inside
 * a quad samples the field, the sample becomes a coverage, and the layer's colour is blended in by
 * that amount. Layout coordinates count y from the bottom while image rows count from the top, so
 * rows are flipped at the moment a pixel is touched. The PNG functions at the end store and load
 * such images.
 */
#include "TextRaster.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/render/RgbaImage.h"

namespace test_support {
namespace {

using platform::render::SdfAtlas;
using platform::render::TextLayer;
using platform::render::TextQuad;

// GL_LINEAR with clamp to edge: texel centres at (i + 0.5) / size.
float Sample(const SdfAtlas& atlas, glm::vec2 uv) {
  // Moves from texture coordinates to a scale on which whole numbers are texel centres. In an
  // atlas 4 wide, u = 0.5 gives 1.5, halfway between texels 1 and 2.
  const float x = uv.x * float(atlas.width) - 0.5f;
  const float y = uv.y * float(atlas.height) - 0.5f;
  const float fx = std::floor(x), fy = std::floor(y);
  const auto texel = [&](float tx, float ty) {
    // Clamping each neighbour by itself repeats the edge texels, so points beyond the atlas can be
    // sampled too.
    const int cx = std::clamp(int(tx), 0, atlas.width - 1);
    const int cy = std::clamp(int(ty), 0, atlas.height - 1);
    return float(atlas.texels[std::size_t(cy) * atlas.width + cx]) / 255.0f;
  };
  const float ax = x - fx, ay = y - fy;
  const float top = texel(fx, fy) * (1.0f - ax) + texel(fx + 1, fy) * ax;
  const float bottom = texel(fx, fy + 1) * (1.0f - ax) + texel(fx + 1, fy + 1) * ax;
  return top * (1.0f - ay) + bottom * ay;
}

// `to` must be greater than `from`, or the division breaks down; the minimum width in `DrawLayer`
// sees to that.
float SmoothStep(float from, float to, float x) {
  const float t = std::clamp((x - from) / (to - from), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// Mixes the three colour bytes by the layer's alpha times the coverage, rounding to nearest: white
// at 0.5 over black gives 127.5 and so 128. The pixel ends up opaque whatever its alpha was
// before.
void Blend(std::uint8_t* pixel, glm::vec4 color, float coverage) {
  const float alpha = color.a * coverage;
  for (int c = 0; c < 3; ++c) {
    const float mixed = float(pixel[c]) * (1.0f - alpha) + color[c] * 255.0f * alpha;
    pixel[c] = std::uint8_t(std::clamp(std::lround(mixed), 0L, 255L));
  }
  pixel[3] = 255;
}

void DrawLayer(Image& image, const SdfAtlas& atlas, const TextQuad& quad, const TextLayer& layer) {
  const glm::vec2 min = quad.min + layer.offset, max = quad.max + layer.offset;
  // Where a point of the layout (y up) samples the atlas, extended past the quad like a varying.
  const auto uv_at = [&](float x, float y) {
    const float u = (x - min.x) / (max.x - min.x);
    const float v = (max.y - y) / (max.y - min.y);
    return quad.uv_top_left + (quad.uv_bottom_right - quad.uv_top_left) * glm::vec2{u, v};
  };
  // Rounds outward to whole pixels and cuts off at the image's edges, so text partly or wholly
  // outside is clipped.
  const int x0 = std::max(0, int(std::floor(min.x))),
            x1 = std::min(image.width, int(std::ceil(max.x)));
  const int y0 = std::max(0, int(std::floor(min.y))),
            y1 = std::min(image.height, int(std::ceil(max.y)));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
      // A centre on the left or bottom edge counts as inside, one on the right or top does not.
      // Quads that share an edge therefore do not both paint the pixels along it.
      if (cx < min.x || cx >= max.x || cy < min.y || cy >= max.y) continue;
      const float d = Sample(atlas, uv_at(cx, cy));
      // The change of the field towards the next pixel right and up, as a shader's `fwidth` would
      // estimate it. At a quad's last pixels these samples fall outside the quad.
      const float slope = std::abs(Sample(atlas, uv_at(cx + 1.0f, cy)) - d) +
                          std::abs(Sample(atlas, uv_at(cx, cy + 1.0f)) - d);
      // Half the slope blurs the edge over about one pixel at any text size; a soft layer widens
      // it further. The lower limit keeps the range from being empty where the field is flat.
      const float width = std::max({0.5f * slope, layer.softness, 1.0f / 512.0f});
      const float coverage = SmoothStep(layer.edge - width, layer.edge + width, d);
      if (coverage > 0.0f) Blend(image.At(x, image.height - 1 - y), layer.color, coverage);
    }
  }
}

}  // namespace

// Rows count from the bottom and `to_row` is not included. Pixels are replaced, alpha too, and
// nothing is blended. The colour is not clamped, so its parts must lie within 0 to 1.
void FillRows(Image& image, int from_row, int to_row, glm::vec4 color) {
  for (int y = std::max(0, from_row); y < std::min(image.height, to_row); ++y) {
    for (int x = 0; x < image.width; ++x) {
      std::uint8_t* pixel = image.At(x, image.height - 1 - y);
      for (int c = 0; c < 4; ++c) pixel[c] = std::uint8_t(std::lround(color[c] * 255.0f));
    }
  }
}

void DrawText(Image& image, const platform::render::Font& font, const std::vector<TextQuad>& quads,
              const platform::render::TextStyle& style, float size) {
  // The layer loop is the outer one, so a layer is finished for the whole text before the next
  // goes on top. The other way round, one letter's back layer could cover the front of the letter
  // before it.
  for (const TextLayer& layer : platform::render::TextLayers(font, style, size)) {
    if (layer.color.a <= 0.0f) continue;
    for (const TextQuad& quad : quads) DrawLayer(image, font.atlas(), quad, layer);
  }
}

bool WritePng(const std::string& path, const Image& image) {
  return platform::render::WritePng(path, {image.width, image.height, image.rgba}).ok();
}

// A file that cannot be read gives an image of 0 x 0 and no message, so callers have to check the
// size.
Image ReadPng(const std::string& path) {
  auto read = platform::render::ReadPng(path);
  if (!read) return Image(0, 0);
  Image image(read->width, read->height);
  image.rgba = std::move(read->pixels);
  return image;
}

}  // namespace test_support
