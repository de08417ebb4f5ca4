#pragma once

#include <filesystem>
#include <string>

#include "platform/core/Result.h"
#include "platform/render/RgbaImage.h"

namespace app {

/// Numbered screenshots in one folder (made when the first is saved): shot-0001.png, then the
/// next number free, so an earlier picture is never written over.
class Screenshots {
 public:
  explicit Screenshots(std::filesystem::path folder) : folder_(std::move(folder)) {}

  /// The path written, or why nothing was.
  platform::core::Result<std::string> Save(const platform::render::RgbaImage& image);

 private:
  std::filesystem::path folder_;
  int next_ = 1;
};

}  // namespace app
