/*
 * Boils a content folder down to one short text, so that two folders can be compared without their
 * files at hand. A content file that cannot be read ends the work with an error, while unreadable
 * ad settings do not.
 */
#include "scene/ContentFingerprint.h"

#include "platform/core/FileBytes.h"
#include "platform/core/Fnv1a.h"
#include "scene/Content.h"

namespace scene {

platform::core::Result<std::string> ContentFingerprint(const std::filesystem::path& directory,
                                                       std::filesystem::path ads_settings) {
  platform::core::Fnv1a hash;
  for (const char* name : kContentFiles) {
    const std::filesystem::path file = directory / name;
    const auto bytes = platform::core::ReadFileBytes(file, platform::core::kMaxDataFileBytes);
    if (!bytes) return bytes.error().Within(file.string());
    // Names and lengths keep bytes moved from one file to the next from hashing the same.
    hash.Add(std::string_view(name));
    hash.Add(bytes.value());
  }
  if (ads_settings.empty()) ads_settings = directory / "ads.json";
  const auto ads = platform::core::ReadFileBytes(ads_settings, platform::core::kMaxDataFileBytes);
  // The label sets the ad settings apart from the content files, and "(none)" is hashed whenever
  // they cannot be read.
  hash.Add(std::string_view("ads settings"));
  hash.Add(ads ? std::string_view(ads.value()) : std::string_view("(none)"));
  return platform::core::Fnv1a::Hex(hash.value());
}

}  // namespace scene
