/*
 * Reads and writes 16-bit PCM WAVE data, with one chunk walker behind every read. ReadWavBytes
 * loads a file under a size cap and runs ParseWav purely as a check, handing back the bytes.
 * ReadWav takes those bytes and parses them again to get the samples. Parse errors carry a byte
 * offset, and the file-level functions add the path. EncodeWav goes the other way, building a mono
 * file in memory.
 */
#include "platform/audio/WavFile.h"

#include <cstring>

#include "platform/core/FileBytes.h"

namespace platform::audio {

namespace {

using core::Error;

// Minutes of CD-quality sound; a game effect or loop is far less.
constexpr std::uintmax_t kMaxWavBytes = 64u << 20;

// Little-endian and unchecked: the caller must know that four bytes exist at `at`. Each byte is
// widened before its shift, since a byte of 128 or more shifted by 24 as an int would reach the
// sign bit.
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t U16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

bool TagAt(std::span<const std::uint8_t> b, std::size_t at, const char* tag) {
  return b.size() >= at + 4 && std::memcmp(b.data() + at, tag, 4) == 0;
}

Error At(std::size_t offset, const std::string& message) {
  return Error{message, "byte " + std::to_string(offset)};
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

double WavSound::seconds() const {
  // A default-made sound has zero rate and channels, so this avoids dividing by zero. Otherwise
  // 44100 samples in 2 channels at 22050 Hz give 1 second.
  if (sample_rate <= 0 || channels <= 0) return 0;
  return static_cast<double>(samples.size()) / channels / sample_rate;
}

core::Result<WavSound> ParseWav(std::span<const std::uint8_t> bytes) {
  if (!TagAt(bytes, 0, "RIFF") || !TagAt(bytes, 8, "WAVE")) {
    return At(0, "expected a RIFF WAVE header");
  }
  WavSound sound;
  bool have_format = false;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::uint32_t size = U32(bytes, at + 4);
    const std::size_t body = at + 8;
    // The loop condition keeps `body` within the bytes, so this subtraction cannot wrap, whereas
    // `body + size` could where size_t is 32 bits.
    if (size > bytes.size() - body) return At(at, "chunk runs past the end of the file");
    if (TagAt(bytes, at, "fmt ")) {
      // The last field read below, the bit depth, ends at byte 16 of the body.
      if (size < 16) return At(at, "expected a format chunk of at least 16 bytes");
      const int format = U16(bytes, body);
      const int bits = U16(bytes, body + 14);
      if (format != 1 || bits != 16) return At(body, "expected 16-bit PCM");
      sound.channels = U16(bytes, body + 2);
      sound.sample_rate = static_cast<int>(U32(bytes, body + 4));
      if (sound.channels < 1 || sound.channels > 2) return At(body + 2, "expected 1 or 2 channels");
      if (sound.sample_rate < 8000 || sound.sample_rate > 192000) {
        return At(body + 4, "expected a sample rate from 8000 to 192000");
      }
      have_format = true;
    } else if (TagAt(bytes, at, "data")) {
      if (!have_format) return At(at, "expected the format chunk before the data");
      const std::size_t frame = 2 * static_cast<std::size_t>(sound.channels);
      // The format check has limited channels to 1 or 2, so `frame` is 2 or 4 and never a zero
      // divisor. A stereo chunk of 6 bytes is refused.
      if (size == 0 || size % frame != 0) return At(at, "expected whole 16-bit frames of data");
      sound.samples.resize(size / 2);
      for (std::size_t i = 0; i < sound.samples.size(); ++i) {
        sound.samples[i] = static_cast<std::int16_t>(U16(bytes, body + 2 * i));
      }
      return sound;
    }
    // A 5-byte chunk at 12 has its body at 20, so the next header is at 26.
    at = body + size + (size & 1);  // chunks are padded to an even length
  }
  return At(at, have_format ? "expected a data chunk" : "expected a format chunk");
}

core::Result<std::string> ReadWavBytes(const std::filesystem::path& file) {
  auto bytes = core::ReadFileBytes(file, kMaxWavBytes);
  if (!bytes) return Error{"cannot read the sound file: " + bytes.error().message, file.string()};
  if (auto parsed = ParseWav(core::AsBytes(bytes.value())); !parsed) {
    return parsed.error().Within(file.string());
  }
  return bytes;
}

core::Result<WavSound> ReadWav(const std::filesystem::path& file) {
  const auto bytes = ReadWavBytes(file);
  if (!bytes) return bytes.error();
  return ParseWav(core::AsBytes(bytes.value()));
}

core::Status CheckSoundFiles(const std::filesystem::path& dir,
                             std::span<const std::string_view> names) {
  for (const std::string_view name : names) {
    const std::filesystem::path file = dir / (std::string(name) + ".wav");
    std::error_code error;
    // The error_code form does not throw. A missing file or failed lookup makes exists() false, so
    // it passes here.
    const auto status = std::filesystem::status(file, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
      return Error{"cannot read the sound file: not a regular file", file.string()};
    }
  }
  return {};
}

std::vector<std::uint8_t> EncodeWav(int sample_rate, std::span<const std::int16_t> samples) {
  const auto data = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + data);
  PutTag(out, "RIFF");
  // Counts everything after the first 8 bytes: 100 samples make 200 data bytes, 236 here and 244
  // in total.
  Put32(out, 36 + data);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, static_cast<std::uint32_t>(sample_rate));
  Put32(out, static_cast<std::uint32_t>(sample_rate) * 2);
  Put16(out, 2);
  Put16(out, 16);
  PutTag(out, "data");
  Put32(out, data);
  for (const std::int16_t s : samples) Put16(out, static_cast<std::uint16_t>(s));
  return out;
}

}  // namespace platform::audio
