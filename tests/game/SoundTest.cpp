/*
 * Runs the game through GameFixture with recording audio attached and checks which audio calls
 * follow from the player's actions and from a battle. Touches go through the real input path, and
 * what the game then plays lands in a shared journal as text such as "effect tap" or "stop". Tests
 * clear the journal just before the action of interest, so an exact list covers what came after
 * it. The sound preference outlives a start, which is how a restart is played out.
 */
#include "GameFixture.h"
#include "game/flow/Names.h"
#include "game/ui/KRU_Sound.h"
#include "game/ui/SoundNames.h"
#include "platform/audio/Audio.h"
#include "platform/widgets/LayoutGeometry.h"
#include "platform/widgets/LayoutRect.h"
#include "platform/widgets/Toggle.h"
#include "support/EventCounter.h"
#include "support/RecordingAudio.h"

namespace {

// A game whose audio records every call instead of playing.
class Sound : public GameFixture {
 protected:
  // Start comes first because audio() looks the service up in the session's scene. The journal
  // belongs to the fixture, so a second StartHeard in one test appends to the same list.
  void StartHeard() {
    Start();
    audio().Attach(std::make_unique<test_support::RecordingAudio>(journal));
    audio().LoadAll("sounds", sounds::kAll);
    Frames(1);
  }
  platform::audio::Audio& audio() { return session().scene().Service<platform::audio::Audio>(); }
  platform::core::GameObject& Object(const std::string& path) {
    platform::core::GameObject* object = session().scene().Find(path);
    EXPECT_NE(object, nullptr) << path;
    return *object;
  }
  platform::ui::Toggle& Switch() {
    return *Object(std::string("HUD/") + names::kSoundToggle).GetComponent<platform::ui::Toggle>();
  }
  // A real tap: a finger down on the middle of the object, lifted a frame later.
  void TapAt(const std::string& path) {
    touch().Down(
        platform::ui::LayoutPosition(*Object(path).GetComponent<platform::ui::LayoutRect>()));
    Frames(1);
    touch().Up();
    Frames(1);
  }
  void TapSwitch() { TapAt(std::string("HUD/") + names::kSoundToggle); }
  std::vector<std::string> Effects() const {
    std::vector<std::string> effects;
    for (const auto& call : journal.calls) {
      // "effect " is seven characters, so "effect buy" is kept as "buy"; music and stop calls are
      // dropped and the order stays.
      if (call.starts_with("effect ")) effects.push_back(call.substr(7));
    }
    return effects;
  }
  bool Heard(std::string_view effect) const {
    return journal.Count("effect " + std::string(effect)) > 0;
  }

  test_support::AudioJournal journal;
};

TEST_F(Sound, TheSwitchMutesAndTheStoreKeepsItAcrossARestart) {
  StartHeard();
  EXPECT_TRUE(Switch().is_on()) << "a missing key means on";
  EXPECT_FALSE(audio().muted());
  EXPECT_EQ(journal.Count("music music"), 1);
  EXPECT_FALSE(HasPref(KRU_Sound::kKey)) << "nothing written until the player flips it";

  journal.calls.clear();
  TapSwitch();
  EXPECT_FALSE(Switch().is_on());
  EXPECT_TRUE(audio().muted());
  EXPECT_EQ(Pref(KRU_Sound::kKey), 0);
  EXPECT_EQ(journal.calls, (std::vector<std::string>{"stop"})) << "the switch's own tap is muted";

  StartHeard();  // a new run on the same store
  EXPECT_FALSE(Switch().is_on());
  EXPECT_TRUE(audio().muted());
  // The journal was emptied before the first tap, so this zero speaks for the second run and not
  // for the music of the first.
  EXPECT_EQ(journal.Count("music music"), 0) << "muted from its start";
  journal.calls.clear();
  TapAt("HUD/Stats");
  EXPECT_TRUE(journal.calls.empty()) << "no music and no taps while off";
}

TEST_F(Sound, TurnedBackOnTheMusicResumesAndTapsSound) {
  SetPref(KRU_Sound::kKey, 0);
  StartHeard();
  ASSERT_TRUE(audio().muted());
  journal.calls.clear();
  TapSwitch();
  EXPECT_EQ(Pref(KRU_Sound::kKey), 1);
  // The order is part of the check: the music resumes before the tap's effect, and that tap is
  // heard because the sound is already on by then.
  EXPECT_EQ(journal.calls, (std::vector<std::string>{"music music", "effect tap"}));
}

TEST_F(Sound, StoredValuesOtherThanOffReadAsOnAndStayUntilFlipped) {
  struct Case {
    int stored;
    bool on;
    bool warned;
  };
  for (const Case c :
       {Case{0, false, false}, Case{1, true, false}, Case{7, true, true}, Case{-1, true, true}}) {
    SCOPED_TRACE(c.stored);
    log.Clear();
    SetPref(KRU_Sound::kKey, c.stored);
    StartHeard();
    // A warning repeated on later frames would show up here, since the count below must be exactly
    // 1.
    Frames(2);
    EXPECT_EQ(Switch().is_on(), c.on);
    EXPECT_EQ(audio().muted(), !c.on);
    EXPECT_EQ(Pref(KRU_Sound::kKey), c.stored);
    int warnings = 0;
    for (const auto& line : log.lines()) {
      // The comparison adds 1 for a matching line and 0 otherwise; for 7 the text sought ends in
      // "found 7".
      warnings += line.text.find("'KRU_merge_096__sound': expected 0 or 1, found " +
                                 std::to_string(c.stored)) != std::string::npos;
    }
    EXPECT_EQ(warnings, c.warned ? 1 : 0);
  }
}

TEST_F(Sound, BuyingDraggingAndMergingSoundAsTheyHappen) {
  SetPref(Saved::tutor, 7);
  SetPref(Saved::money, 1000);
  // The last two numbers are the cell, so two like fighters stand side by side at (0, 0) and (1,
  // 0), ready to merge.
  SaveLayout({{0, 0, 0, 0}, {0, 0, 1, 0}});
  StartHeard();
  journal.calls.clear();

  TapAt("HUD/Shop/" + names::BuyButton(0));
  EXPECT_EQ(Effects(), (std::vector<std::string>{"buy", "tap"})) << "spending is no coin";

  journal.calls.clear();
  auto point = [&](int x, int z, float up, float forward) {
    return Screen(field().CellCenter(x, z, false) + glm::vec3(0, up, -forward));
  };
  touch().Down(point(0, 0, 3, 0));
  Frames(1);
  ASSERT_NE(main().held_unit(), nullptr);
  EXPECT_EQ(Effects(), (std::vector<std::string>{"pickup"}));
  // The finger stops _FINGER_UNIT_UP beyond the target cell on -z, and the drop still lands on (1,
  // 0).
  touch().Move(point(1, 0, 0, main()._FINGER_UNIT_UP));
  Frames(1);
  touch().Up();
  Frames(1);
  // The journal was not cleared after the pickup, so the list holds the whole drag.
  EXPECT_EQ(Effects(), (std::vector<std::string>{"pickup", "drop", "merge"}));
  EXPECT_EQ(At(1, 0)->level(), 1);
}

TEST_F(Sound, ABattleSoundsItsBlowsTheEarningsAndItsEnd) {
  SetPref(Saved::tutor, 7);
  StartHeard();
  const test_support::EventCounter blows(field().evt_field_hit);
  main().OnStartBattle();
  // The cap of 6000 frames turns a battle that does not end into a failed assertion instead of a
  // hang.
  for (int frame = 0; frame < 6000 && state().Stage() == Stages::battle; ++frame) Frames(1);
  ASSERT_NE(state().Stage(), Stages::battle);

  const int hits = journal.Count("effect hit");
  EXPECT_GE(hits, 1);
  // A blow may go without a sound of its own, but there must not be more hit sounds than blows.
  EXPECT_LE(hits, blows.count());
  const bool won = state().Stage() == Stages::win;
  EXPECT_EQ(journal.Count("effect win"), won ? 1 : 0);
  EXPECT_EQ(journal.Count("effect fail"), won ? 0 : 1);
  ASSERT_GT(storage().GetLevelEarned(), 0);
  EXPECT_TRUE(Heard(sounds::kCoin)) << "the money texts over struck enemies";
}

TEST_F(Sound, AHeadlessGamePlaysNothing) {
  StartAndRun();
  Frames(10);
  const auto* audio = session().scene().FindService<platform::audio::Audio>();
  ASSERT_NE(audio, nullptr);
  EXPECT_FALSE(audio->attached());
}

}  // namespace
