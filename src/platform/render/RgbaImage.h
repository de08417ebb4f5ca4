#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace platform::render {

/// 8-bit RGBA pixels, rows from the top.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

enum class Existing { kReplace, kKeep };

/// Fails with one line naming the file and what is wrong; a failed write leaves no file. Writes
/// `path`.partial and renames it into place, so either may only be missing or a regular file: a
/// folder, pipe or device there is refused. With kKeep, a file already at `path` is left as it
/// is and the write fails.
core::Status WritePng(const std::string& path, const RgbaImage& image,
                      Existing existing = Existing::kReplace);
core::Result<RgbaImage> ReadPng(const std::string& path);

/// How far two images of one size are apart: a pixel differs when any channel is off by more
/// than the tolerance.
struct ImageDifference {
  long long differing = 0;
  double share = 0;  // differing / all pixels
  int largest = 0;   // the largest channel difference
  /// The actual image dimmed, with the differing pixels in full red.
  RgbaImage picture;
};

/// Precondition: both have the same size.
ImageDifference CompareImages(const RgbaImage& expected, const RgbaImage& actual, int tolerance);

}  // namespace platform::render
