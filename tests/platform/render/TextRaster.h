#pragma once

#include <cstdint>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

#include "platform/render/Font.h"
#include "platform/render/TextLayout.h"
#include "platform/render/TextStyle.h"

namespace test_support {

/// An RGBA8 image, first row at the top.
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;

  Image(int w, int h) : width(w), height(h), rgba(std::size_t(w) * h * 4, 0) {}
  std::uint8_t* At(int x, int y) { return &rgba[(std::size_t(y) * width + x) * 4]; }
  const std::uint8_t* At(int x, int y) const { return &rgba[(std::size_t(y) * width + x) * 4]; }
};

/// Fills rows [from_row, to_row) (counted from the bottom, like the layout) with one colour.
void FillRows(Image& image, int from_row, int to_row, glm::vec4 color);

/// Draws laid-out quads the way the text shader does (layout units are pixels, y up): every
/// layer over all quads, sampling the atlas bilinearly, an edge antialiased over one pixel from
/// the field's screen-space slope.
void DrawText(Image& image, const platform::render::Font& font,
              const std::vector<platform::render::TextQuad>& quads,
              const platform::render::TextStyle& style, float size);

bool WritePng(const std::string& path, const Image& image);
/// Reads an RGBA PNG; an empty image when the file is missing or unreadable.
Image ReadPng(const std::string& path);

}  // namespace test_support
