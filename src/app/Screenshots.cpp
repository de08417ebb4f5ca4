/*
 * Writes each image under the first free number, leaning on a PNG write that refuses existing
 * files instead of listing the folder.
 */
#include "app/Screenshots.h"

#include <cstdio>

namespace app {

constexpr int kMostShots = 99999;

platform::core::Result<std::string> Screenshots::Save(const platform::render::RgbaImage& image) {
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  if (error) {
    return platform::core::Error{error.message()}.Within("cannot make the screenshot folder '" +
                                                         folder_.string() + "'");
  }
  // next_ outlives the call, so a later save starts after the last number used.
  for (; next_ <= kMostShots; ++next_) {
    char name[32];
    std::snprintf(name, sizeof name, "shot-%04d.png", next_);
    const std::string path = (folder_ / name).string();
    const platform::core::Status written =
        platform::render::WritePng(path, image, platform::render::Existing::kKeep);
    if (written) {
      ++next_;
      return path;
    }
    // Only a taken name moves on; another failure is returned and the number stays unused.
    if (!std::filesystem::exists(path, error)) return written.error();
  }
  return platform::core::Error{"the screenshot folder '" + folder_.string() + "' is full"};
}

}  // namespace app
