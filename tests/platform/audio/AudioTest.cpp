/*
 * Runs the audio service against a backend that records its calls in a journal, so tests compare
 * lists of calls instead of listening. The fixture's scene supplies the service and the passing of
 * time, which decides when a sound may repeat. Most tests attach the backend and load the names
 * first; the others check what happens with no backend, or with music requested before there is
 * one.
 */
#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "support/RecordingAudio.h"

namespace {

using platform::audio::Audio;
using test_support::AudioJournal;

constexpr std::array<std::string_view, 3> kNames = {"tap", "hit", "music"};

// A scene whose audio records into `journal`, every name loaded unless marked broken first.
class AudioFixture : public ::testing::Test {
 protected:
  // Files meant to fail must be listed in journal.broken before this call, because loading happens
  // here. The journal is emptied afterwards so that tests see only their own calls.
  Audio& Attach() {
    Audio& audio = scene.Service<Audio>();
    audio.Attach(std::make_unique<test_support::RecordingAudio>(journal));
    audio.LoadAll("sounds", kNames);
    journal.calls.clear();
    return audio;
  }
  void Frame(float dt = 1.0f / 60) { scene.Step(dt); }

  platform::core::LogCapture log;
  platform::core::Scene scene;
  AudioJournal journal;
};

TEST_F(AudioFixture, WithoutABackendNothingPlaysAndNothingFails) {
  Audio& audio = scene.Service<Audio>();
  audio.LoadAll("sounds", kNames);
  audio.Play("tap");
  audio.PlayMusic("music");
  audio.SetMuted(true);
  EXPECT_FALSE(audio.attached());
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(AudioFixture, ABrokenFileIsNamedOnceAndOnlyItStaysSilent) {
  journal.broken = {"hit"};
  Audio& audio = Attach();
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].text.find("sound 'hit' stays silent: sounds/hit.wav: expected a RIFF"),
            std::string::npos)
      << log.lines()[0].text;
  audio.Play("hit");
  audio.Play("tap");
  // A name that was never loaded is dropped like a broken one and does not reach the backend.
  audio.Play("never loaded");
  EXPECT_EQ(journal.calls, (std::vector<std::string>{"effect tap"}));
}

TEST_F(AudioFixture, RepeatsWithinTheGapStartOnce) {
  Audio& audio = Attach();
  Frame();
  for (int i = 0; i < 20; ++i) audio.Play("hit");  // a crowd of blows in one frame
  audio.Play("tap");                               // another sound is not held back
  EXPECT_EQ(journal.Count("effect hit"), 1);
  EXPECT_EQ(journal.Count("effect tap"), 1);
  Frame(Audio::kRepeatGap / 2);
  audio.Play("hit");
  EXPECT_EQ(journal.Count("effect hit"), 1);
  // One and a half gaps have now passed since the hit that did start, so the next one is let
  // through.
  Frame(Audio::kRepeatGap);
  audio.Play("hit");
  EXPECT_EQ(journal.Count("effect hit"), 2);
}

TEST_F(AudioFixture, MutingSilencesEffectsAndPausesTheMusicUntilUnmuted) {
  Audio& audio = Attach();
  audio.PlayMusic("music");
  audio.PlayMusic("music");  // already playing: not restarted
  audio.SetMuted(true);
  audio.Play("tap");
  audio.PlayMusic("music");
  audio.SetMuted(true);
  // The second PlayMusic, everything asked for while muted and the repeated mute add no calls.
  EXPECT_EQ(journal.calls, (std::vector<std::string>{"music music", "stop"}));
  journal.calls.clear();
  audio.SetMuted(false);
  audio.Play("tap");
  EXPECT_EQ(journal.calls, (std::vector<std::string>{"music music", "effect tap"}));
  journal.calls.clear();

  // Stopped while muted, the music stays off when the sound comes back.
  audio.SetMuted(true);
  // Muting has already stopped the backend, so this adds no second "stop"; it only makes the
  // service forget the track it would resume.
  audio.StopMusic();
  audio.SetMuted(false);
  EXPECT_EQ(journal.calls, (std::vector<std::string>{"stop"}));
}

TEST_F(AudioFixture, MusicAskedForBeforeTheFilesLoadStartsOnceTheyDo) {
  Audio& audio = scene.Service<Audio>();
  // With no backend yet the request is remembered, and loading the files later starts it.
  audio.PlayMusic("music");
  audio.Attach(std::make_unique<test_support::RecordingAudio>(journal));
  audio.LoadAll("sounds", kNames);
  EXPECT_EQ(journal.calls.back(), "music music");
}

}  // namespace
