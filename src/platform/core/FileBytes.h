#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "platform/core/Result.h"

namespace platform::core {

/// Data files (content, settings) are kilobytes; anything near this is a mistake, not data.
inline constexpr std::uintmax_t kMaxDataFileBytes = 16u << 20;

/// The whole of `file`, which must be a regular file (after links) of at most `max_bytes`.
/// Never waits on a pipe or a device and never throws. The error has no place; its message says
/// why: "it does not exist", "not a regular file", "N bytes, over the limit of 16 MiB", or the
/// system's reason ("Permission denied").
Result<std::string> ReadFileBytes(const std::filesystem::path& file, std::uintmax_t max_bytes);

/// The bytes of `text`, for parsers that take bytes.
inline std::span<const std::uint8_t> AsBytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace platform::core
