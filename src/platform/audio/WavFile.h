#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace platform::audio {

/// 16-bit PCM sound, channels interleaved.
struct WavSound {
  int sample_rate = 0;
  int channels = 0;
  std::vector<std::int16_t> samples;

  double seconds() const;
};

/// Reads a RIFF WAVE file of 16-bit PCM. Unknown chunks are skipped; anything else is refused
/// with the file, the byte offset and what was expected there.
core::Result<WavSound> ReadWav(const std::filesystem::path& file);
core::Result<WavSound> ParseWav(std::span<const std::uint8_t> bytes);

/// The bytes of a mono 16-bit PCM WAVE file.
std::vector<std::uint8_t> EncodeWav(int sample_rate, std::span<const std::int16_t> samples);

}  // namespace platform::audio
