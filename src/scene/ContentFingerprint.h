#pragma once

#include <filesystem>
#include <string>

#include "platform/core/Result.h"

namespace scene {

/// A 64-bit FNV-1a hash of the kContentFiles in `directory` (each file's name, length and bytes,
/// in their reading order) and of the ad network's settings (`ads_settings`, by default the
/// folder's `ads.json`; a missing one hashes as absent), as 16 hex digits: two folders with the
/// same content give the same text, in a balance report and a recording alike. Fails with
/// "<file>: <why>" (ReadFileBytes's reason) when a content file cannot be read whole.
platform::core::Result<std::string> ContentFingerprint(const std::filesystem::path& directory,
                                                       std::filesystem::path ads_settings = {});

}  // namespace scene
