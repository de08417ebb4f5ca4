/*
 * Draws flat-coloured triangles into an RGB image with a depth test, joins images, and saves them
 * as PNG. Triangle takes y upward and greater z as nearer, while pixels are stored from the top
 * row down, as Blit and Save expect.
 */
#include "Raster.h"

#include <algorithm>
#include <cmath>
#include <limits>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace preview {

// Depth starts at minus infinity, so the first triangle to cover a pixel passes the test.
Raster::Raster(int width, int height, glm::vec3 background)
    : width_(width),
      height_(height),
      rgb_(width * height * 3),
      depth_(width * height, -std::numeric_limits<float>::infinity()) {
  for (int i = 0; i < width * height; ++i) {
    for (int c = 0; c < 3; ++c) rgb_[i * 3 + c] = static_cast<std::uint8_t>(background[c] * 255);
  }
}

void Raster::Triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 color) {
  // Twice the signed area. Dividing by it gives positive weights inside the triangle for either
  // winding, so back faces are drawn too and only depth hides them.
  const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  if (std::abs(area) < 1e-8f) return;
  const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))));
  const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))));
  const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
  const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
  const glm::vec3 shade = glm::clamp(color, 0.0f, 1.0f) * 255.0f;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      const float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
      const float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
      const float w2 = 1 - w0 - w1;
      if (w0 < 0 || w1 < 0 || w2 < 0) continue;
      const float z = w0 * a.z + w1 * b.z + w2 * c.z;
      // Flips y: in an image 338 high, y 0 lands in row 337.
      const int i = (height_ - 1 - y) * width_ + x;
      // At equal depth the triangle drawn first stays.
      if (z <= depth_[i]) continue;
      depth_[i] = z;
      for (int k = 0; k < 3; ++k) rgb_[i * 3 + k] = static_cast<std::uint8_t>(shade[k]);
    }
  }
}

// Copies colours only, not depth. `x0` and `y0` count from the top left and must not be negative,
// as only the right and bottom edges are clipped.
void Raster::Blit(const Raster& panel, int x0, int y0) {
  for (int y = 0; y < panel.height_ && y0 + y < height_; ++y) {
    for (int x = 0; x < panel.width_ && x0 + x < width_; ++x) {
      for (int k = 0; k < 3; ++k) {
        rgb_[((y0 + y) * width_ + x0 + x) * 3 + k] = panel.rgb_[(y * panel.width_ + x) * 3 + k];
      }
    }
  }
}

bool Raster::Save(const char* path) const {
  return stbi_write_png(path, width_, height_, 3, rgb_.data(), width_ * 3) != 0;
}

}  // namespace preview
