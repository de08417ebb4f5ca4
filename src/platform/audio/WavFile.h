#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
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
/// A file that cannot be read (missing, no regular file) is refused with the file and the reason.
core::Result<WavSound> ReadWav(const std::filesystem::path& file);
/// The same check, giving the file's bytes, for a player that decodes them itself.
core::Result<std::string> ReadWavBytes(const std::filesystem::path& file);
/// Refuses the first `dir`/NAME.wav that is there but is no regular file (a folder, a pipe): a
/// mistake to stop at before play, where a missing or broken sound only stays silent.
core::Status CheckSoundFiles(const std::filesystem::path& dir,
                             std::span<const std::string_view> names);
core::Result<WavSound> ParseWav(std::span<const std::uint8_t> bytes);

/// The bytes of a mono 16-bit PCM WAVE file.
std::vector<std::uint8_t> EncodeWav(int sample_rate, std::span<const std::int16_t> samples);

}  // namespace platform::audio
