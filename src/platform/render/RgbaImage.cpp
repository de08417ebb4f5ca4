/*
 * Writes and reads RGBA pictures as PNG files and compares two of them pixel by pixel. Writing
 * goes through a partial file beside the target, which is then linked or renamed into place;
 * reading gives the same four-channel layout that writing and comparing expect. The comparison
 * yields figures and a picture that marks where the two differ.
 */
#include "platform/render/RgbaImage.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

// The implementations live in this file alone.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include "platform/core/FilePath.h"

namespace platform::render {

core::Status WritePng(const std::string& path, const RgbaImage& image, Existing existing) {
  const std::string place = "cannot write '" + path + "'";
  // The encoder reads width * height * 4 bytes without knowing the vector's size, so a mismatch
  // must be refused here.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    return core::Error{"the image is empty"}.Within(place);
  }
  // Written beside and renamed into place, so a failed write never leaves half a picture. Only
  // a regular file is replaced: a folder, a pipe or a device stays what it is.
  const std::string partial = path + ".partial";
  for (const std::string& file : {path, partial}) {
    if (const core::Status kind = core::CheckRegularOrMissing(file); !kind) {
      return kind.error().Within("cannot write '" + file + "'");
    }
  }
  // Cleared so that an errno left by an earlier call is not reported as the reason for this
  // failure.
  errno = 0;
  if (!stbi_write_png(partial.c_str(), image.width, image.height, 4, image.pixels.data(),
                      image.width * 4)) {
    const std::string why = errno != 0 ? std::strerror(errno) : "the write failed";
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    return core::Error{why}.Within(place);
  }
  std::error_code error;
  if (existing == Existing::kKeep) {
    // A hard link fails where a file exists, and never replaces it as a rename would.
    const bool linked = ::link(partial.c_str(), path.c_str()) == 0;
    // The reason is taken before the partial file is removed, as that call may change errno.
    const std::string why = linked ? "" : std::strerror(errno);
    // Removed whether or not the link succeeded: after a success the data stays reachable through
    // `path`.
    std::filesystem::remove(partial, error);
    if (!linked) return core::Error{why}.Within(place);
    return {};
  }
  std::filesystem::rename(partial, path, error);
  if (error) {
    std::filesystem::remove(partial, error);
    return core::Error{error.message()}.Within(place);
  }
  return {};
}

core::Result<RgbaImage> ReadPng(const std::string& path) {
  int width = 0;
  int height = 0;
  int channels = 0;
  // The final 4 asks for RGBA whatever the file holds; `channels` receives the file's own count
  // and is not used.
  stbi_uc* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
  if (!data) {
    return core::Error{std::string("not a readable PNG: ") + stbi_failure_reason()}.Within(
        "cannot read '" + path + "'");
  }
  RgbaImage image{width, height, {}};
  image.pixels.assign(data, data + static_cast<std::size_t>(width) * height * 4);
  stbi_image_free(data);
  return image;
}

ImageDifference CompareImages(const RgbaImage& expected, const RgbaImage& actual, int tolerance) {
  ImageDifference result;
  result.picture = actual;
  const std::size_t count = std::min(expected.pixels.size(), actual.pixels.size()) / 4;
  for (std::size_t i = 0; i < count; ++i) {
    int worst = 0;
    for (int c = 0; c < 4; ++c) {
      // The bytes are promoted to int, so the subtraction can go negative before abs. With
      // tolerance 2, 100 against 103 gives 3 and differs, while 100 against 102 does not.
      worst = std::max(worst, std::abs(expected.pixels[i * 4 + c] - actual.pixels[i * 4 + c]));
    }
    result.largest = std::max(result.largest, worst);
    std::uint8_t* out = &result.picture.pixels[i * 4];
    if (worst > tolerance) {
      ++result.differing;
      out[0] = 255;
      out[1] = 0;
      out[2] = 0;
    } else {
      for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>(out[c] / 4);
    }
    // Made opaque so that a pixel differing in alpha alone still shows red.
    out[3] = 255;
  }
  result.share = count == 0 ? 0 : static_cast<double>(result.differing) / count;
  return result;
}

}  // namespace platform::render
