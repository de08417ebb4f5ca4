/*
 * Plays a headless game by script lines and checks how the player's two tracking choices travel
 * between the pref store, the privacy manager, its screen and the simulated SDKs. The fixture owns
 * the store apart from the game, so a second Start acts as a restart on the same saved values.
 * Outcomes are read from the ads recorder, the analytics calls, the log and which buttons can be
 * pressed. Manager and screen are reached through static Instance functions, so one game must be
 * gone before the next is built. Storing a choice and applying it are separate steps, and the
 * tests check both sides.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/ScriptRunner.h"
#include "game/sdk/QuorvanePrivacyManager.h"
#include "game/sdk/QuorvanePrivacyUIManager.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/services/Json.h"
#include "platform/services/SimulatedAds.h"
#include "platform/services/SimulatedAnalytics.h"
#include "scene/GameSession.h"
#include "scene/PrivacyScreen.h"
#include "support/LoadedContent.h"
#include "support/ScriptedGame.h"

namespace {

using platform::core::LogCapture;
using platform::sdk::ConsentDialogState;
using QuorvaneSDK::QuorvanePrivacyManager;
using QuorvaneSDK::QuorvanePrivacyUIManager;
namespace names = scene::privacy_names;

// The store keys are spelled out here instead of being taken from the game's code, so a changed
// key, which would lose the choices already saved, fails these tests.
constexpr const char* kAdvertising = "AdvertisingTracking";
constexpr const char* kAnalytics = "AnalyticsTracking";

// A headless game past its tutorial, with the privacy manager the scene builds, driven by
// script lines; the ad network's consent answers are set per test.
class Privacy : public testing::Test {
 protected:
  // The game is ended here by hand so that a manager left registered is reported in the test that
  // left it, before the next test starts.
  void TearDown() override {
    game_.reset();
    EXPECT_EQ(QuorvanePrivacyManager::Instance(), nullptr) << "the manager outlived its scene";
  }
  // The old game goes first, because it was given a reference to the store and its manager would
  // still be the instance. The store is not cleared, and only the ads fields of options_ are
  // overwritten, so whatever a test puts in either before this call reaches the new game.
  void Start(ConsentDialogState state = ConsentDialogState::kApplies, bool sdk_consent = false) {
    game_.reset();
    platform::core::Random::Seed(3);
    store_->SetInt("KRU_merge_096__tutor", 7);
    options_.ads.init_seconds = 0.1;
    options_.ads.consent_dialog_state = state;
    options_.ads.user_consent = sdk_consent;
    game_ = std::make_unique<test_support::ScriptedGame>(
        test_support::LoadedContent(std::string(MB_TEST_DATA_DIR) + "/tiny"), *store_, options_);
  }
  std::string Run(const std::string& script) { return game_->Run(script); }
  QuorvanePrivacyManager& manager() { return *QuorvanePrivacyManager::Instance(); }
  // A missing key reads as -1, which cannot be mistaken for a stored 0 or 1.
  int Stored(const char* key) { return store_->GetInt(key, -1); }
  // The SDK calls of `sdk` named `name`, as "name value" with the call's bool argument.
  std::vector<std::string> Calls(const char* sdk, const std::string& name, const char* field) {
    // The result holds just "on" or "off" for each matching call, in the recorder's order, which
    // is why tests read back() as the latest one. The field is looked up only after SDK, kind and
    // name match, so it must be one that this call records as a bool.
    std::vector<std::string> found;
    for (const auto& entry : game_->session().ads().recorder().recent()) {
      if (entry["sdk"] == sdk && entry["kind"] == "call" && entry["name"] == name)
        found.push_back(entry[field].get<bool>() ? "on" : "off");
    }
    return found;
  }
  // Works out the current state by replaying the recorded calls: the last
  // SetEnabledEventSubmission wins. It starts from true, so a game that never made that call
  // counts as submitting.
  bool Submitting() {
    bool enabled = true;
    for (const auto& call : game_->session().analytics().calls()) {
      if (call["call"] == "SetEnabledEventSubmission") enabled = call["enabled"].get<bool>();
    }
    return enabled;
  }
  bool Pressable(const char* name) { return game_->runner().IsPressable(name); }

  // Members are destroyed in reverse order, so game_ goes before the store it refers to. Keep the
  // store declared above it.
  std::unique_ptr<platform::prefs::MemoryPrefStore> store_ =
      std::make_unique<platform::prefs::MemoryPrefStore>();
  scene::SessionOptions options_;
  std::unique_ptr<test_support::ScriptedGame> game_;
};

TEST_F(Privacy, ThePromptOpensOnlyWhereConsentAppliesTheSdkHasNoneAndAdvertisingIsNotStoredOff) {
  struct Case {
    ConsentDialogState state;
    bool sdk_consent;
    int stored;  // -1: no key
    bool prompt;
  };
  const Case cases[] = {
      {ConsentDialogState::kApplies, false, -1, true},
      {ConsentDialogState::kApplies, false, 1, false},  // a stored yes is granted at start
      {ConsentDialogState::kApplies, false, 2, true},   // anything but 0 counts as allowed
      {ConsentDialogState::kApplies, false, 0, false},
      {ConsentDialogState::kApplies, true, -1, false},
      {ConsentDialogState::kDoesNotApply, false, -1, false},
      {ConsentDialogState::kNotDetermined, false, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(platform::sdk::ToString(c.state)) + " sdk consent " +
                 std::to_string(c.sdk_consent) + " stored " + std::to_string(c.stored));
    // The game has to go before its store is replaced. The reset inside Start would come too late,
    // since the old store would already be freed.
    game_.reset();
    store_ = std::make_unique<platform::prefs::MemoryPrefStore>();
    // With -1 the key stays absent, which is not the same as a stored 0: with no key the prompt
    // opens, with 0 it does not.
    if (c.stored >= 0) store_->SetInt(kAdvertising, c.stored);
    Start(c.state, c.sdk_consent);
    LogCapture log;
    // Two frames pass before the ad network reports ready, to show that the prompt waits for the
    // SDK's answer even in the cases where it will open.
    ASSERT_EQ(Run("frames 2\n"), "");
    EXPECT_FALSE(Pressable(names::kAccept)) << "shown before the SDK was ready";
    ASSERT_EQ(Run("ads ready\nframes 2\n"), "");
    EXPECT_EQ(Pressable(names::kAccept), c.prompt);
    EXPECT_EQ(log.Contains("SHOWING CONSENT PROMPT"), c.prompt);
  }
}

TEST_F(Privacy, GrantsAndRevokesLogTheirLineAndReachTheSdksWithoutStoringAnything) {
  // Where consent does not apply no prompt opens, so the only changes come from the manager calls
  // made below.
  Start(ConsentDialogState::kDoesNotApply);
  struct Case {
    void (QuorvanePrivacyManager::*call)();
    const char* line;
    // Advertising moves the first two values together and analytics moves only the third. After
    // the second case consent is still on while submission is off; after the fourth it is the
    // other way round.
    bool ad_consent, identifiers, submitting;
  };
  // Each case starts from the state the one before it left.
  const Case cases[] = {
      {&QuorvanePrivacyManager::GrantAdvertisingConsent, "GRANTING ADVERTISING CONSENT", true, true,
       true},
      {&QuorvanePrivacyManager::RevokeAnalyticsConsent, "REVOKING ANALYTICS CONSENT", true, true,
       false},
      {&QuorvanePrivacyManager::RevokeAdvertisingConsent, "REVOKING ADVERTISING CONSENT", false,
       false, false},
      {&QuorvanePrivacyManager::GrantAnalyticsConsent, "GRANTING ANALYTICS CONSENT", false, false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    LogCapture log;
    (manager().*c.call)();
    // A fresh capture for each case, so exactly one line means the call logged its own line and
    // set off no other grant or revoke.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, platform::core::LogLevel::kInfo);
    EXPECT_EQ(log.lines()[0].text, c.line);
    EXPECT_EQ(game_->session().ads().HasUserConsent(), c.ad_consent);
    const std::string identifiers = c.identifiers ? "on" : "off";
    EXPECT_EQ(Calls("attribution", "SetCollectAndroidId", "collect").back(), identifiers);
    EXPECT_EQ(Calls("attribution", "SetCollectImei", "collect").back(), identifiers);
    EXPECT_EQ(Submitting(), c.submitting);
    // -1 means the key was never written, even after a grant. The manager's two active flags also
    // stay true through both revokes: they follow the setters and the stored values, not these
    // calls.
    EXPECT_EQ(Stored(kAdvertising), -1);
    EXPECT_EQ(Stored(kAnalytics), -1);
    EXPECT_TRUE(manager().isAdvertisingTrackingActive && manager().isAnalyticsTrackingActive);
  }
}

TEST_F(Privacy, ChoicesAreStoredAsOneOrZeroAndOnlyUpdateTrackingAppliesThem) {
  Start(ConsentDialogState::kDoesNotApply);
  manager().SetAnalyticsTrackingOn(false);
  EXPECT_EQ(Stored(kAnalytics), 0);
  EXPECT_FALSE(manager().isAnalyticsTrackingActive);
  EXPECT_TRUE(Submitting()) << "storing a choice is not applying it";
  manager().SetAdvertisingTrackingOn(true);
  EXPECT_EQ(Stored(kAdvertising), 1);

  LogCapture log;
  // Applies the two stored values in a fixed order, advertising first: the 1 stored above becomes
  // a grant and the 0 a revoke, and only now does submission stop.
  manager().UpdateTracking();
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{"GRANTING ADVERTISING CONSENT",
                                                   "REVOKING ANALYTICS CONSENT"}));
  EXPECT_FALSE(Submitting());

  // Analytics is stricter than advertising, where a stored 2 still counts as allowed. The getter
  // also refreshes the manager's flag: it was false since the setter call above and is true after
  // the read of 1.
  store_->SetInt(kAnalytics, 2);  // only exactly 1 loads as allowed
  EXPECT_FALSE(manager().GetAnalyticsTracking());
  store_->SetInt(kAnalytics, 1);
  EXPECT_TRUE(manager().GetAnalyticsTracking());
  EXPECT_TRUE(manager().isAnalyticsTrackingActive);
}

// A stored "no" holds from the first frame: nothing is sent and no identifier is collected.
TEST_F(Privacy, StoredChoicesAreAppliedBeforeTheFirstEvent) {
  const auto events =
      std::filesystem::temp_directory_path() /
      ("privacy_events_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
       ".jsonl");
  // A file left by an earlier run under the same name would add its lines to the counts below.
  std::filesystem::remove(events);
  options_.analytics_log = events;
  store_->SetInt(kAnalytics, 0);
  store_->SetInt(kAdvertising, 0);
  Start(ConsentDialogState::kApplies);
  ASSERT_EQ(Run("ads ready\nframes 5\n"), "");
  EXPECT_FALSE(Pressable(names::kAccept)) << "advertising stored off asks no more";
  EXPECT_FALSE(game_->session().ads().HasUserConsent());
  // Comparing the whole list, not just its last entry, shows that collection was never switched
  // on, not even for a moment before the stored 0 was applied.
  EXPECT_EQ(Calls("attribution", "SetCollectAndroidId", "collect"),
            std::vector<std::string>{"off"});
  EXPECT_FALSE(manager().isAnalyticsTrackingActive);

  game_->session().ReloadScene();  // the level starts again: still nothing sent
  ASSERT_EQ(Run("frames 3\n"), "");
  // The game is ended before the file is read, so nothing is still writing to it.
  game_.reset();
  std::ifstream in(events);
  int sent = 0, lines = 0;
  for (std::string line; std::getline(in, line); ++lines) {
    if (nlohmann::json::parse(line)["call"] == "AddProgressionEvent") ++sent;
  }
  // Guards the zero below, which would also hold for a file that was never written or is empty.
  EXPECT_GT(lines, 0) << "the events file was written";
  EXPECT_EQ(sent, 0);
  std::filesystem::remove(events);

  // With the choice back on, the level's start is sent again.
  store_->SetInt(kAnalytics, 1);
  Start(ConsentDialogState::kDoesNotApply);
  ASSERT_EQ(Run("frames 2\n"), "");
  int started = 0;
  for (const auto& call : game_->session().analytics().calls())
    started += call["call"] == "AddProgressionEvent";
  // Exactly one: the level's start is sent again, and it is not sent twice within the two frames.
  EXPECT_EQ(started, 1);
}

// With no stored choice the SDK keeps the consent it started with, here true, and submission stays
// on. Identifier collection does not follow that consent: it is set to off once.
TEST_F(Privacy, AFreshStoreLeavesTheSdksAsTheyAreButIdentifiersOff) {
  Start(ConsentDialogState::kDoesNotApply, true);
  ASSERT_EQ(Run("frames 2\n"), "");
  EXPECT_TRUE(game_->session().ads().HasUserConsent());
  EXPECT_TRUE(Submitting());
  EXPECT_EQ(Calls("attribution", "SetCollectImei", "collect"), std::vector<std::string>{"off"});
}

// Accepting stores what it grants, so the next start applies the same answer.
TEST_F(Privacy, AcceptingThePromptGrantsAndStoresBothAndCloses) {
  Start();
  ASSERT_EQ(Run("ads ready\nframes 2\npress Privacy Accept\n"), "");
  EXPECT_FALSE(Pressable(names::kAccept));
  EXPECT_TRUE(game_->session().ads().HasUserConsent());
  EXPECT_EQ(Calls("attribution", "SetCollectAndroidId", "collect").back(), "on");
  EXPECT_EQ(Stored(kAdvertising), 1);
  EXPECT_EQ(Stored(kAnalytics), 1);

  // This start passes no SDK consent, so the consent seen below can only come from the stored 1.
  // The store is the one the first game wrote to.
  Start();
  ASSERT_EQ(Run("ads ready\nframes 2\n"), "");
  EXPECT_FALSE(Pressable(names::kAccept)) << "asked once";
  EXPECT_TRUE(game_->session().ads().HasUserConsent());
  const std::vector<std::string> collect = Calls("attribution", "SetCollectAndroidId", "collect");
  // No "off" may appear at all, which rules out starting with identifiers off and turning them on
  // later.
  EXPECT_EQ(std::count(collect.begin(), collect.end(), "off"), 0) << "identifiers from the start";
}

// Whichever way the player leaves the screen, what it applied is stored: the next start, with an
// SDK that remembers its consent, asks nothing and applies the same answer.
TEST_F(Privacy, EveryWayOutOfTheScreenStoresWhatItApplied) {
  struct Case {
    const char* what;
    const char* script;
    bool advertising, analytics;
  };
  // Both toggles start on, so one press turns a toggle off. Done with both on closes the screen at
  // once; Done with either one off leads to a further panel, where Allow All turns both on and
  // Keep Choices applies them as they stand.
  const Case cases[] = {
      {"accepted", "press Privacy Accept\n", true, true},
      {"settings closed as they were", "press Privacy Settings\npress Privacy Settings Done\n",
       true, true},
      {"all allowed from the fix panel",
       "press Privacy Settings\npress Privacy Advertising\npress Privacy Settings Done\n"
       "press Privacy Allow All\n",
       true, true},
      {"analytics kept off",
       "press Privacy Settings\npress Privacy Analytics\npress Privacy Settings Done\n"
       "press Privacy Keep Choices\n",
       true, false},
      {"advertising kept off",
       "press Privacy Settings\npress Privacy Advertising\npress Privacy Settings Done\n"
       "press Privacy Keep Choices\n",
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game_.reset();  // before its store goes
    store_ = std::make_unique<platform::prefs::MemoryPrefStore>();
    Start();
    ASSERT_EQ(Run(std::string("ads ready\nframes 2\n") + c.script), "");
    // Checked before the outcome, so that a script which stops halfway through the panels fails
    // here and not as a wrong stored value.
    ASSERT_FALSE(Pressable(names::kAcceptTracking));
    ASSERT_FALSE(Pressable(names::kCloseSettings));
    EXPECT_EQ(game_->session().ads().HasUserConsent(), c.advertising);
    EXPECT_EQ(Submitting(), c.analytics);
    EXPECT_EQ(Stored(kAdvertising), c.advertising ? 1 : 0);
    EXPECT_EQ(Stored(kAnalytics), c.analytics ? 1 : 0);

    // Each new game takes its SDK consent from the options, so the answer is passed in to play the
    // part of an SDK that remembered it.
    Start(ConsentDialogState::kApplies, c.advertising);
    ASSERT_EQ(Run("ads ready\nframes 2\n"), "");
    EXPECT_FALSE(Pressable(names::kAccept)) << "answered once";
    EXPECT_EQ(game_->session().ads().HasUserConsent(), c.advertising);
    EXPECT_EQ(Submitting(), c.analytics);
    const std::vector<std::string> collect = Calls("attribution", "SetCollectAndroidId", "collect");
    // Looks for the opposite of the stored answer: with advertising kept off no "on" may have been
    // recorded, and with it allowed no "off".
    EXPECT_EQ(std::count(collect.begin(), collect.end(), c.advertising ? "off" : "on"), 0)
        << "device identifiers follow the stored answer from the start";
  }
}

TEST_F(Privacy, SettingsWithBothTogglesOnGrantBothAndShowNothingMore) {
  Start();
  ASSERT_EQ(Run("ads ready\nframes 2\npress Privacy Settings\n"), "");
  EXPECT_FALSE(Pressable(names::kAccept));
  ASSERT_TRUE(Pressable(names::kAnalyticsToggle));
  ASSERT_EQ(Run("press Privacy Settings Done\n"), "");
  EXPECT_TRUE(game_->session().ads().HasUserConsent());
  EXPECT_FALSE(Pressable(names::kAcceptTracking));
  EXPECT_FALSE(Pressable(names::kAnalyticsToggle));
}

TEST_F(Privacy, AnalyticsOffLeadsToTheFixPanelWhereKeepingTheChoiceRevokesIt) {
  Start();
  ASSERT_EQ(Run("ads ready\nframes 2\npress Privacy Settings\npress Privacy Analytics\n"), "");
  EXPECT_EQ(Stored(kAnalytics), 0) << "a toggle stores at once";
  EXPECT_TRUE(Submitting()) << "but leaves the SDK alone";
  ASSERT_EQ(Run("press Privacy Settings Done\n"), "");
  // This button can be pressed only while the further panel is open, so the assert proves that
  // Done led there.
  ASSERT_TRUE(Pressable(names::kFinalSettings));
  // The capture begins after Done, so both lines it holds come from Keep Choices alone: one grant
  // and one revoke, matching the toggles.
  LogCapture log;
  ASSERT_EQ(Run("press Privacy Keep Choices\n"), "");
  EXPECT_EQ(log.Texts(), (std::vector<std::string>{"GRANTING ADVERTISING CONSENT",
                                                   "REVOKING ANALYTICS CONSENT"}));
  EXPECT_FALSE(Submitting());
  EXPECT_FALSE(Pressable(names::kFinalSettings));

  // Opened again, the settings show the toggles as the player left them, not as stored since.
  store_->SetInt(kAnalytics, 1);
  manager().ShowPrivacySettings();
  ASSERT_EQ(Run("frames 1\n"), "");
  EXPECT_FALSE(QuorvanePrivacyUIManager::Instance()->analyticsToggle->is_on());
  EXPECT_TRUE(QuorvanePrivacyUIManager::Instance()->advertisingToggle->is_on());
}

// Allowing all in the fix panel stores what it grants, so the toggles, store and SDKs agree.
TEST_F(Privacy, AllowingAllFromTheFixPanelStoresBothChoicesOn) {
  Start();
  ASSERT_EQ(Run("ads ready\nframes 2\npress Privacy Settings\npress Privacy Advertising\n"
                "press Privacy Settings Done\npress Privacy Allow All\n"),
            "");
  EXPECT_EQ(Stored(kAdvertising), 1);
  EXPECT_EQ(Stored(kAnalytics), 1);
  EXPECT_TRUE(manager().isAdvertisingTrackingActive);
  EXPECT_TRUE(game_->session().ads().HasUserConsent());
  // The script turned this toggle off, so finding it on shows that Allow All moves the toggle
  // itself as well as the store and the SDK.
  EXPECT_TRUE(QuorvanePrivacyUIManager::Instance()->advertisingToggle->is_on());
  EXPECT_FALSE(Pressable(names::kAcceptTracking));
}

TEST_F(Privacy, TheScreenIsMadeOnceFoundAgainAndMadeAnewWhenDestroyed) {
  Start(ConsentDialogState::kDoesNotApply);
  ASSERT_EQ(Run("frames 1\n"), "");
  auto& scene = game_->session().scene();
  // Searches the scene directly, because asking Instance would create the very screen whose
  // absence is being checked.
  EXPECT_EQ(scene.FindObjectOfType<QuorvanePrivacyUIManager>(), nullptr) << "made on demand";
  QuorvanePrivacyUIManager* screen = QuorvanePrivacyUIManager::Instance();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(QuorvanePrivacyUIManager::Instance(), screen);
  int screens = 0;
  // Counts the root objects that carry the screen, to show that the repeated Instance calls made
  // one object between them.
  for (const auto& root : scene.roots())
    screens += root->GetComponent<QuorvanePrivacyUIManager>() != nullptr;
  EXPECT_EQ(screens, 1);

  // A second copy of the template destroys itself; the first stays the screen.
  platform::core::Resources::Instantiate(scene, QuorvanePrivacyUIManager::kTemplatePath);
  // The copy removes itself during the frame, so Instance can only be judged after one has run.
  ASSERT_EQ(Run("frames 1\n"), "");
  EXPECT_EQ(QuorvanePrivacyUIManager::Instance(), screen);

  scene.Destroy(screen->game_object());
  ASSERT_EQ(Run("frames 1\n"), "");
  QuorvanePrivacyUIManager* again = QuorvanePrivacyUIManager::Instance();
  ASSERT_NE(again, nullptr);
  // The new pointer is not compared with the old one, since that object is gone and its address
  // may be used again. What matters is that Instance does not hand out a screen that is about to
  // be destroyed.
  EXPECT_FALSE(again->destroy_pending());
  manager().ShowPrivacySettings();
  ASSERT_EQ(Run("frames 1\n"), "");
  EXPECT_TRUE(Pressable(names::kAnalyticsToggle));
}

TEST_F(Privacy, AScreenGoneWithItsSceneIsNotReachedAfterAReload) {
  Start();
  ASSERT_EQ(Run("ads ready\nframes 2\n"), "");
  ASSERT_TRUE(Pressable(names::kAccept));
  // Kept to compare after the reload: the manager lives on while the screen goes with its scene,
  // so the manager must not use a pointer to the old screen.
  QuorvanePrivacyManager* kept = &manager();
  game_->session().ReloadScene();
  ASSERT_EQ(Run("frames 2\n"), "");
  EXPECT_EQ(QuorvanePrivacyManager::Instance(), kept) << "the reloaded scene's manager gave way";
  // The prompt was open before the reload and was never answered, yet the surviving manager does
  // not open it again in these two frames.
  EXPECT_FALSE(Pressable(names::kAccept));
  manager().ShowPrivacySettings();  // finds no old screen; makes one from the new template
  ASSERT_EQ(Run("frames 1\n"), "");
  EXPECT_TRUE(Pressable(names::kCloseSettings));
}

TEST_F(Privacy, ADestroyedManagerIsNoLongerTheInstanceAndASecondOneGivesWay) {
  Start(ConsentDialogState::kDoesNotApply);
  ASSERT_EQ(Run("frames 1\n"), "");
  QuorvanePrivacyManager* first = &manager();
  // The second manager's whole object goes, not just its component, which is why Find returns
  // nothing for its name a frame later.
  game_->session().scene().CreateObject("Second").AddComponent<QuorvanePrivacyManager>();
  ASSERT_EQ(Run("frames 1\n"), "");
  EXPECT_EQ(QuorvanePrivacyManager::Instance(), first);
  EXPECT_EQ(game_->session().scene().Find("Second"), nullptr);

  // From the next frame on manager() would dereference null, so the rest of the test calls the
  // screen directly.
  game_->session().scene().Destroy(first->game_object());
  ASSERT_EQ(Run("frames 1\n"), "");
  EXPECT_EQ(QuorvanePrivacyManager::Instance(), nullptr);
  // The screen's handlers find no manager and only hide.
  QuorvanePrivacyUIManager* screen = QuorvanePrivacyUIManager::Instance();
  ASSERT_NE(screen, nullptr);
  screen->ShowConsent();
  screen->AcceptInitialConsent();
  // The game started without SDK consent, so false here means that accepting with no manager
  // granted nothing.
  EXPECT_FALSE(game_->session().ads().HasUserConsent());
}

TEST_F(Privacy, WithoutItsTemplateTheScreenLogsAnErrorAndNothingOpens) {
  Start();
  ASSERT_EQ(Run("frames 1\n"), "");
  // Removed after the scene is up but before the ads are ready: the screen is built on demand, and
  // the prompt is the first to ask for it.
  platform::core::Resources::Unregister(QuorvanePrivacyUIManager::kTemplatePath);
  LogCapture log;
  ASSERT_EQ(Run("ads ready\nframes 2\n"), "");
  EXPECT_EQ(QuorvanePrivacyUIManager::Instance(), nullptr);
  manager().ShowPrivacySettings();
  int errors = 0;
  for (const auto& line : log.lines()) {
    errors += line.level == platform::core::LogLevel::kError &&
              line.text.find("no consent screen template") != std::string::npos;
  }
  // A failed look-up is not remembered. One error comes from the prompt during the two frames, one
  // from the Instance call and one from ShowPrivacySettings, because each tries the template anew.
  EXPECT_EQ(errors, 3) << "the prompt, the look-up and the settings each say so";
  EXPECT_FALSE(Pressable(names::kAccept));
}

}  // namespace
