#pragma once

#include <filesystem>
#include <string>

#include "platform/core/Result.h"

namespace scene {

/// A 64-bit FNV-1a hash of the kContentFiles in `directory` (each file's name, length and bytes,
/// in their reading order), as 16 hex digits: two folders with the same content give the same
/// text. Fails with "<file>: <why>" (ReadFileBytes's reason) when a file cannot be read whole.
platform::core::Result<std::string> ContentFingerprint(const std::filesystem::path& directory);

}  // namespace scene
