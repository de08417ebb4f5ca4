/*
 * Checks the WAV encoder and parser against each other and against damaged input. A fixed set of
 * samples goes through EncodeWav; the bytes are read back whole, with a foreign chunk added or
 * with one thing broken, and ParseWav must return the samples or name the byte where it gave up.
 * The edits use fixed offsets, so they rely on the encoder putting the data chunk at byte 36 and
 * its samples at byte 44.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/WavFile.h"
#include "support/TempDir.h"
#include "support/UnreadableFiles.h"

namespace {

using platform::audio::EncodeWav;
using platform::audio::ParseWav;
using Bytes = std::vector<std::uint8_t>;

// Six samples, so 12 bytes, with both ends of the 16-bit range. The expected length of 6.0 / 22050
// and the cut to 11 bytes below depend on this count.
const std::vector<std::int16_t> kSamples = {0, 1, -1, 32767, -32768, 1234};

TEST(WavFile, EncodedSoundReadsBackAndSkipsUnknownChunks) {
  Bytes bytes = EncodeWav(22050, kSamples);
  auto read = ParseWav(bytes);
  ASSERT_TRUE(read) << read.error().Text();
  EXPECT_EQ(read->sample_rate, 22050);
  EXPECT_EQ(read->channels, 1);
  EXPECT_EQ(read->samples, kSamples);
  EXPECT_DOUBLE_EQ(read->seconds(), 6.0 / 22050);

  // A list chunk of odd length (so padded) between the format and the data.
  Bytes with_list(bytes.begin(), bytes.begin() + 36);
  // Four bytes of name, a little-endian size of 3, three bytes of content and one pad byte: 12 in
  // all. A parser that stepped on by the size alone would look for the data chunk one byte early.
  for (std::uint8_t b : Bytes{'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0}) {
    with_list.push_back(b);
  }
  with_list.insert(with_list.end(), bytes.begin() + 36, bytes.end());
  auto skipped = ParseWav(with_list);
  ASSERT_TRUE(skipped) << skipped.error().Text();
  EXPECT_EQ(skipped->samples, kSamples);
}

TEST(WavFile, BrokenFilesSayWhereAndWhat) {
  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    const char* error;
  };
  // Low byte first, as WAV stores numbers: put16(b, 34, 8) leaves 8 and 0 at bytes 34 and 35.
  auto put16 = [](Bytes& b, std::size_t at, int v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  const Case cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }, "byte 0: expected a RIFF WAVE header"},
      {"not a wave", [](Bytes& b) { b[8] = 'X'; }, "byte 0: expected a RIFF WAVE header"},
      {"8-bit", [&](Bytes& b) { put16(b, 34, 8); }, "byte 20: expected 16-bit PCM"},
      {"compressed", [&](Bytes& b) { put16(b, 20, 3); }, "byte 20: expected 16-bit PCM"},
      {"six channels", [&](Bytes& b) { put16(b, 22, 6); }, "byte 22: expected 1 or 2 channels"},
      {"cut short", [](Bytes& b) { b.resize(b.size() - 3); },
       "byte 36: chunk runs past the end of the file"},
      {"half a sample",
       [](Bytes& b) {
         // The stated size shrinks along with the file, so the chunk still fits and only the odd
         // count of 11 bytes is wrong.
         b[40] = 11;
         b.resize(44 + 11);
       },
       "byte 36: expected whole 16-bit frames of data"},
      {"no data", [](Bytes& b) { b.resize(36); }, "byte 36: expected a data chunk"},
      {"data first",
       [](Bytes& b) {
         b[12] = 'd';
         b[13] = 'a';
         b[14] = 't';
         b[15] = 'a';
       },
       "byte 12: expected the format chunk before the data"},
  };
  for (const Case& c : cases) {
    Bytes bytes = EncodeWav(22050, kSamples);
    c.damage(bytes);
    auto read = ParseWav(bytes);
    ASSERT_FALSE(read) << c.what;
    EXPECT_EQ(read.error().Text(), c.error) << c.what;
  }
}

// Never waits on a pipe nor throws on a folder: each is one line naming the file.
TEST(WavFile, ReadingNamesTheFile) {
  test_support::TempDir dir("wav");
  for (const auto& [file, reason] : test_support::MakeUnreadableFiles(dir.path(), ".wav")) {
    const auto read = platform::audio::ReadWav(file);
    ASSERT_FALSE(read) << file;
    EXPECT_EQ(read.error().Text(), file.string() + ": cannot read the sound file: " + reason);
    EXPECT_EQ(platform::audio::ReadWavBytes(file).error().Text(), read.error().Text());
  }
  const auto file = dir.path() / "text.wav";
  // The temporary stream closes at the end of this statement, so the text is written out before it
  // is read.
  std::ofstream(file) << "not a sound";
  const auto text = platform::audio::ReadWav(file);
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().Text(), file.string() + ": byte 0: expected a RIFF WAVE header");
}

// Before play only what would hang or stop the game is refused: a missing or broken sound
// merely stays silent once loaded.
TEST(WavFile, CheckingTheFilesRefusesOnlyWhatIsNoRegularFile) {
  test_support::TempDir dir("wav_check");
  std::ofstream(dir.path() / "broken.wav") << "not a sound";
  const auto unreadable = test_support::MakeUnreadableFiles(dir.path(), ".wav");
  constexpr std::array<std::string_view, 2> kPlayable = {"broken", "none"};
  EXPECT_TRUE(platform::audio::CheckSoundFiles(dir.path(), kPlayable));
  for (const std::string_view name : {"folder", "pipe"}) {
    // The bad name sits between two acceptable ones, so checking only the first or the last would
    // not pass.
    const std::array<std::string_view, 3> names = {"broken", name, "none"};
    const auto checked = platform::audio::CheckSoundFiles(dir.path(), names);
    ASSERT_FALSE(checked) << name;
    EXPECT_EQ(checked.error().Text(), (dir.path() / (std::string(name) + ".wav")).string() +
                                          ": cannot read the sound file: not a regular file");
  }
}

}  // namespace
