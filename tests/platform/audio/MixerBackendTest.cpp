// The device backend on SDL's dummy driver: real decoding and mixing, no speaker needed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "game/ui/SoundNames.h"
#include "platform/audio/MixerBackend.h"
#include "support/TempDir.h"

namespace {

TEST(MixerBackend, PlaysTheGeneratedSoundsAndRefusesABrokenFileByName) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto opened = platform::audio::OpenMixerAudio();
  ASSERT_TRUE(opened) << opened.error().Text();
  auto& backend = *opened.value();
  for (const std::string_view name : sounds::kAll) {
    const std::string file = std::string(MB_SOUNDS_DIR) + "/" + std::string(name) + ".wav";
    const auto loaded = backend.Load(std::string(name), file);
    EXPECT_TRUE(loaded) << loaded.error().Text();
  }
  backend.PlayMusic(std::string(sounds::kMusic));
  backend.PlayEffect(std::string(sounds::kHit));
  // A name with no sound behind it must do no harm; the check is that the test gets past this
  // call.
  backend.PlayEffect("never loaded");
  backend.StopMusic();

  test_support::TempDir dir("mixer");
  const auto broken = dir.path() / "broken.wav";
  // Sixteen bytes: the RIFF header fills bytes 0 to 11, then a chunk name starts at byte 12 with
  // no size after it. That offset is the one the error must give.
  std::ofstream(broken) << "RIFF....WAVEfmt ";
  const auto refused = backend.Load("broken", broken);
  ASSERT_FALSE(refused);
  // A match at position 0 means the text begins with the path and the offset.
  EXPECT_EQ(refused.error().Text().rfind(broken.string() + ": byte 12", 0), 0u)
      << refused.error().Text();
  backend.PlayEffect("broken");
}

TEST(MixerBackend, ADriverThatIsNotThereIsAReasonNotACrash) {
  ::setenv("SDL_AUDIODRIVER", "no such driver", 1);
  // The driver is read from the environment, so the variable has to be set before opening.
  const auto opened = platform::audio::OpenMixerAudio();
  ASSERT_FALSE(opened);
  EXPECT_FALSE(opened.error().Text().empty());
}

}  // namespace
