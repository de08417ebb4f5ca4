// The sounds the build generates: they parse, are as long as their use allows, and are gentle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/ui/SoundNames.h"
#include "platform/audio/WavFile.h"

namespace {

namespace fs = std::filesystem;

platform::audio::WavSound Load(std::string_view name) {
  const fs::path file = fs::path(MB_SOUNDS_DIR) / (std::string(name) + ".wav");
  auto read = platform::audio::ReadWav(file);
  if (!read) {
    ADD_FAILURE() << read.error().Text();
    return {};
  }
  return std::move(read).value();
}

float Peak(const std::vector<std::int16_t>& samples) {
  int peak = 0;
  for (const std::int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return static_cast<float>(peak) / 32768.0f;
}

TEST(SoundFiles, EachIsShortMonoUnclippedAndFadesOut) {
  struct Case {
    std::string_view name;
    double min_seconds, max_seconds;
  };
  // Taps and blows come fast and must not smear into each other; screens may take longer.
  const Case cases[] = {
      {sounds::kTap, 0.02, 0.1},  {sounds::kBuy, 0.3, 1.0},   {sounds::kPickUp, 0.08, 0.3},
      {sounds::kDrop, 0.1, 0.35}, {sounds::kMerge, 0.4, 1.2}, {sounds::kHit, 0.08, 0.3},
      {sounds::kCoin, 0.2, 0.7},  {sounds::kWin, 1.0, 2.5},   {sounds::kFail, 0.8, 2.5},
  };
  ASSERT_EQ(std::size(cases) + 1, sounds::kAll.size()) << "every effect has its bounds";
  std::uintmax_t bytes = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    const auto sound = Load(c.name);
    ASSERT_FALSE(sound.samples.empty());
    EXPECT_EQ(sound.channels, 1);
    EXPECT_GE(sound.seconds(), c.min_seconds);
    EXPECT_LE(sound.seconds(), c.max_seconds);
    const float peak = Peak(sound.samples);
    EXPECT_GE(peak, 0.2f) << "audible";
    EXPECT_LE(peak, 0.75f) << "headroom under the music";
    // The last 5 ms: a tail that stops dead would click.
    const std::size_t tail = static_cast<std::size_t>(sound.sample_rate / 200);
    const std::vector<std::int16_t> end(sound.samples.end() - tail, sound.samples.end());
    EXPECT_LE(Peak(end), 0.05f * peak);
    EXPECT_LE(std::abs(sound.samples.front()), 0.05f * peak * 32768) << "starts from quiet";
    bytes += fs::file_size(fs::path(MB_SOUNDS_DIR) / (std::string(c.name) + ".wav"));
  }
  EXPECT_LE(bytes, 400u * 1024) << "effects stay small";
}

TEST(SoundFiles, TheMusicLoopsWithoutAJump) {
  const auto music = Load(sounds::kMusic);
  ASSERT_FALSE(music.samples.empty());
  EXPECT_EQ(music.channels, 1);
  EXPECT_GE(music.seconds(), 8.0);
  EXPECT_LE(music.seconds(), 16.0);
  const float peak = Peak(music.samples);
  EXPECT_GE(peak, 0.2f);
  EXPECT_LE(peak, 0.75f);
  // Across the seam the wave moves no more than it does within the loop almost everywhere.
  const auto& s = music.samples;
  std::vector<int> steps;
  for (std::size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
  std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
  const int usual = steps[steps.size() * 99 / 100];
  EXPECT_LE(std::abs(s.front() - s.back()), usual);
  EXPECT_LE(fs::file_size(fs::path(MB_SOUNDS_DIR) / "music.wav"), 800u * 1024);
}

}  // namespace
