#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <vector>

namespace preview {

/// A flat-shaded software rasteriser with a depth buffer: enough to look at a figure.
class Raster {
 public:
  Raster(int width, int height, glm::vec3 background);
  /// One triangle in view space (x right, y up, larger z nearer), already in pixels.
  void Triangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 color);
  void Blit(const Raster& panel, int x0, int y0);
  bool Save(const char* path) const;
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_, height_;
  std::vector<std::uint8_t> rgb_;
  std::vector<float> depth_;
};

}  // namespace preview
