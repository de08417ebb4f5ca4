/*
 * Drives the sample screen over a headless game with script lines, then checks its status text,
 * the ad and analytics calls it causes and when it offers the rewarded video. Start sets up the
 * saved values, the simulated ads and the content before it builds the game; Run then plays lines,
 * and Lines and AdCalls read the result back. Ads stay unready until a script says 'ads ready', so
 * a test decides what happens before loading and after it. The ad manager's events are static and
 * outlive a game, so listeners are counted around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/ScriptRunner.h"
#include "game/sdk/QuorvanePrivacyUIManager.h"
#include "game/sdk/QuorvaneSampleManager.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/services/SimulatedAds.h"
#include "platform/services/SimulatedAnalytics.h"
#include "scene/AdOverlay.h"
#include "scene/Content.h"
#include "scene/GameSession.h"
#include "scene/SampleScreen.h"
#include "support/LoadedContent.h"
#include "support/ScriptedGame.h"

namespace {

using platform::core::LogCapture;
using QuorvaneSDK::QuorvaneAdvertisingManager;
using QuorvaneSDK::QuorvaneSampleManager;
namespace names = scene::sample_names;

const std::string kAd = "ADVERTISING: ";
const std::string kAnalytics = "GAME ANALYTICS: ";

// The events the screen listens to, with how many listeners each has.
std::vector<std::size_t> ListenerCounts() {
  using Manager = QuorvaneAdvertisingManager;
  return {Manager::InterstitialAdFinished().ListenerCount(),
          Manager::RewardedVideoAdReward().ListenerCount(),
          Manager::RewardedVideoAdFinished().ListenerCount(),
          Manager::RewardedVideoLoaded().ListenerCount()};
}

// A headless game past its tutorial with the sample screen over it, driven by script lines.
// Every ad unit fills at once unless a test says otherwise.
class Sample : public testing::Test {
 protected:
  void TearDown() override {
    // The game goes first because its scene holds the listeners. The count is compared with the
    // one from before the test, not with zero, as listeners from elsewhere would not be this
    // screen's doing.
    game_.reset();
    EXPECT_EQ(ListenerCounts(), before_) << "the screen still listens after its scene went";
  }
  // `with_ads` fills in the ad units; `sample` decides whether the screen is there from the start
  // or left for the test to build.
  void Start(bool with_ads = true, bool sample = true) {
    platform::core::Random::Seed(3);
    store_.SetInt("KRU_merge_096__tutor", 7);
    options_.sdk_sample = sample;
    options_.ads.init_seconds = 1000;  // ready only when a script says so
    // Chance is taken out: a fill rate of 1 and a display failure rate of 0. A load takes 0.2
    // seconds, 12 frames at sixty a second, so the 30 frames the scripts play after 'ads ready'
    // leave room for it.
    options_.ads.unit_defaults.fill_rate = 1;
    options_.ads.unit_defaults.load_seconds = 0.2;
    options_.ads.unit_defaults.display_fail_rate = 0;
    options_.ads.rewarded_watch_seconds = 1;
    auto content = test_support::LoadedContent(std::string(MB_TEST_DATA_DIR) + "/tiny");
    if (with_ads) {
      content->scene.ads = scene::AdsData{};
      content->scene.ads->interstitial = "inter";
      content->scene.ads->rewarded = "rewarded";
      content->scene.ads->banner = "banner";
      content->scene.ads->show_banner = false;
    }
    game_ = std::make_unique<test_support::ScriptedGame>(std::move(content), store_, options_);
  }
  std::string Run(const std::string& script) { return game_->Run(script); }
  QuorvaneSampleManager& sample() {
    // Looked up afresh at every call and dereferenced unchecked, so the screen has to exist: after
    // Start(true, false) it must be built first.
    return *game_->session().scene().FindObjectOfType<QuorvaneSampleManager>();
  }
  bool RewardedOffered() { return sample().RewardedVideoButton->interactable; }
  // The status lines with their markup read off: "TAG: message".
  std::vector<std::string> Lines() {
    const std::string& text = sample().StatusText->text();
    EXPECT_TRUE(text.empty() || text.front() == '\n') << "every line starts with its break";
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      // The text opens with a break, so the first line read is empty and is skipped.
      if (line.empty()) continue;
      // "<b> TAG: </b> message" reads "TAG: message".
      for (const std::string markup : {"<b> ", "</b> "}) {
        const std::size_t at = line.find(markup);
        EXPECT_NE(at, std::string::npos) << line;
        if (at != std::string::npos) line.erase(at, markup.size());
      }
      lines.push_back(line);
    }
    return lines;
  }
  std::vector<std::string> AdCalls(const std::string& name) {
    std::vector<std::string> found;
    for (const auto& entry : game_->session().ads().recorder().recent()) {
      // The kind sets the game's calls apart from what the player does, which is recorded in the
      // same list.
      if (entry["kind"] == "call" && entry["name"] == name) found.push_back(entry.dump());
    }
    return found;
  }

  // Taken while the fixture is constructed, before Start makes a game.
  const std::vector<std::size_t> before_ = ListenerCounts();
  platform::prefs::MemoryPrefStore store_;
  scene::SessionOptions options_;
  std::unique_ptr<test_support::ScriptedGame> game_;
};

TEST_F(Sample, OffersTheRewardedVideoOnceOneLoadsAndNeverTakesTheOfferBack) {
  LogCapture log;
  Start();
  ASSERT_EQ(Run("frames 2\n"), "");
  EXPECT_TRUE(log.Contains("SAMPLE MANAGER REGISTERING FOR EVENTS"));
  EXPECT_EQ(Lines(), std::vector<std::string>{kAd + "Rewarded Video Ad is not yet loaded"});
  EXPECT_FALSE(RewardedOffered());
  std::vector<std::size_t> listening = before_;
  // The screen adds exactly one listener to each of the four events.
  for (std::size_t& count : listening) ++count;
  EXPECT_EQ(ListenerCounts(), listening);

  ASSERT_EQ(Run("ads ready\nframes 30\n"), "");
  EXPECT_EQ(Lines().back(), kAd + "Rewarded Video Ad is now ready to play");
  EXPECT_TRUE(RewardedOffered());

  ASSERT_EQ(Run("press Sample Rewarded Video\nads finish\nframes 2\n"), "");
  const std::vector<std::string> lines = Lines();
  // Leaves out the two lines already checked: not yet loaded, and now ready.
  const std::vector<std::string> shown(lines.begin() + 2, lines.end());
  // The reward and the end come after the button's line: the video plays over frames.
  EXPECT_EQ(shown, (std::vector<std::string>{
                       kAd + "Showing Rewarded Video Ad",
                       kAd + "Rewarded Video Ad Finished, reward player with coins!",
                       kAd + "Rewarded Video Ad Finished, load next level",
                   }));
  EXPECT_TRUE(RewardedOffered()) << "the offer stays after a video was shown";
}

TEST_F(Sample, AVideoAlreadyLoadedIsOfferedAtStart) {
  // Without the screen, the video loads before there is a sample manager to hear of it, so the
  // screen built later has to ask whether one is ready. Its line then reads 'is ready', not 'is
  // now ready'.
  Start(true, false);
  ASSERT_EQ(Run("frames 2\nads ready\nframes 30\n"), "");
  ASSERT_TRUE(QuorvaneAdvertisingManager::Instance()->IsRewardedVideoAdReady());
  scene::BuildSampleScreen(game_->session().scene());
  ASSERT_EQ(Run("frames 2\n"), "");
  EXPECT_EQ(Lines(), std::vector<std::string>{kAd + "Rewarded Video Ad is ready to play"});
  EXPECT_TRUE(RewardedOffered());
}

TEST_F(Sample, AFullscreenAdNotLoadedFinishesBeforeTheButtonsOwnLine) {
  Start();
  // With no ad to show, the finished event fires while the button's press is still being handled,
  // so its line lands before the 'Showing' line. Code that listens must expect this order.
  ASSERT_EQ(Run("ads fail inter\nframes 2\nads ready\nframes 30\npress Sample Fullscreen Ad\n"),
            "");
  const std::vector<std::string> lines = Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 2, lines.end()),
            (std::vector<std::string>{kAd + "Fullscreen Ad Finished, should load next level",
                                      kAd + "Showing Fullscreen Ad"}));
}

TEST_F(Sample, LevelButtonsSendProgressionStraightToAnalytics) {
  struct Case {
    const char* button;
    const char* status;
    const char* line;
  };
  const Case cases[] = {
      {names::kLevelStart, "Start", "Sent Level Start Event"},
      {names::kLevelComplete, "Complete", "Sent Level COMPLETE Event"},
      {names::kLevelFail, "Fail", "Sent Level FAIL Event"},
  };
  Start();
  ASSERT_EQ(Run("frames 2\n"), "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    ASSERT_EQ(Run(std::string("press ") + c.button + "\n"), "");
    const auto calls = game_->session().analytics().calls();
    // Calls pile up from case to case, so the search runs from the back to find the newest. The
    // list is held in a local, which keeps the iterators valid.
    const auto sent = std::find_if(calls.rbegin(), calls.rend(), [](const auto& call) {
      return call["call"] == "AddProgressionEvent";
    });
    ASSERT_NE(sent, calls.rend());
    const auto& call = *sent;
    EXPECT_EQ(call["status"], c.status);
    EXPECT_EQ(call["progression"], game_->session().scene().name());
    EXPECT_FALSE(call.contains("score")) << "no score: not the game's own level report";
    EXPECT_EQ(Lines().back(), kAnalytics + c.line);
  }
}

TEST_F(Sample, BannerButtonsShowAndHideTheBanner) {
  Start();
  ASSERT_EQ(Run("frames 2\nads ready\nframes 30\npress Sample Hide Banner\n"), "");
  EXPECT_EQ(Lines().back(), kAd + "Hiding Banner Ad");
  EXPECT_EQ(AdCalls("HideBanner").size(), 1u);
  ASSERT_EQ(Run("press Sample Show Banner\nframes 2\n"), "");
  EXPECT_EQ(Lines().back(), kAd + "Showing Banner Ad");
  // Once when the banner came up, once for the button.
  EXPECT_EQ(AdCalls("ShowBanner").size(), 2u);
}

// A full-screen ad lies over everything, the banner included: a finger on the banner's place
// meets the ad (tree order is both drawing and touch order).
TEST_F(Sample, AFullscreenAdCoversTheBannerAndTakesItsTouches) {
  Start();
  // Counts the taps that reached the banner, by the player's 'ClickBanner' entries.
  const auto banner_taps = [this] {
    int taps = 0;
    for (const auto& entry : game_->session().ads().recorder().recent())
      taps += entry["kind"] == "player" && entry["name"] == "ClickBanner";
    return taps;
  };
  ASSERT_EQ(Run("frames 2\nads ready\nframes 30\npress Ad Banner\n"), "");
  ASSERT_EQ(banner_taps(), 1) << "the banner alone takes its taps";
  ASSERT_EQ(Run("press Sample Fullscreen Ad\nframes 2\n"), "");
  // Makes sure the ad is up, so that the unchanged count below can be put down to it.
  ASSERT_TRUE(game_->session().ads().shown().has_value());
  ASSERT_EQ(Run("press Ad Banner\n"), "");
  EXPECT_EQ(banner_taps(), 1);
}

TEST_F(Sample, ThePrivacyButtonChangesNothingOnScreen) {
  Start();
  ASSERT_EQ(Run("frames 2\n"), "");
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(Run("press Sample Privacy Settings\nframes 2\n"), "");
  EXPECT_EQ(Lines(), lines);
  EXPECT_EQ(game_->session().scene().FindObjectOfType<QuorvaneSDK::QuorvanePrivacyUIManager>(),
            nullptr);
}

TEST_F(Sample, TheStatusKeepsItsLastTenLines) {
  Start();
  std::string script = "frames 2\n";
  // Twelve presses and the opening 'not yet loaded' line make 13 lines. Keeping ten drops that
  // line and the first two starts, which leaves 3 starts, 5 completes and 2 fails.
  for (int i = 0; i < 5; ++i) script += "press Sample Level Start\n";
  for (int i = 0; i < 5; ++i) script += "press Sample Level Complete\n";
  for (int i = 0; i < 2; ++i) script += "press Sample Level Fail\n";
  ASSERT_EQ(Run(script), "");
  std::vector<std::string> expected(3, kAnalytics + "Sent Level Start Event");
  // resize fills just the added places: from 3 to 8 adds five completes, from 8 to 10 two fails.
  expected.resize(8, kAnalytics + "Sent Level COMPLETE Event");
  expected.resize(10, kAnalytics + "Sent Level FAIL Event");
  EXPECT_EQ(QuorvaneSampleManager::kStatusLines, expected.size());
  EXPECT_EQ(Lines(), expected) << "the first lines went, oldest first";
}

TEST_F(Sample, WithoutAnAdManagerItSaysSoAndDoesNothing) {
  LogCapture log;
  Start(false);
  ASSERT_EQ(Run("frames 2\npress Sample Fullscreen Ad\npress Sample Show Banner\n"
                "press Sample Level Start\n"),
            "");
  // A missing manager is reported in the log and not on the screen, while the analytics button
  // still writes its line.
  EXPECT_TRUE(log.Contains("sample: no ad manager to show a fullscreen ad"));
  EXPECT_TRUE(log.Contains("sample: no ad manager to show the banner"));
  EXPECT_FALSE(RewardedOffered());
  EXPECT_EQ(Lines(), std::vector<std::string>{kAnalytics + "Sent Level Start Event"});
}

TEST_F(Sample, OutlivesAReloadAndLiesOverTheNewHud) {
  LogCapture log;
  Start();
  ASSERT_EQ(Run("frames 2\npress Sample Level Start\nreload\nframes 2\n"), "");
  const std::vector<std::string> texts = log.Texts();
  // The registration line is logged once even though the scene is reloaded: a second one would
  // mean that the listeners were registered again.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "SAMPLE MANAGER REGISTERING FOR EVENTS"), 1)
      << "a kept screen starts once";
  EXPECT_EQ(Lines().back(), kAnalytics + "Sent Level Start Event");
  // Interface trees draw in root order: the kept screen lies over the new HUD, under the ads.
  std::vector<std::string> trees;
  // Other roots are passed over, so the check is about the order of these three trees and not
  // about what else the scene holds.
  for (const auto& root : game_->session().scene().roots()) {
    const std::string& name = root->name();
    if (name == "HUD" || name == names::kRoot || name == scene::ad_names::kRoot)
      trees.push_back(name);
  }
  EXPECT_EQ(trees, (std::vector<std::string>{"HUD", names::kRoot, scene::ad_names::kRoot}));
  // A press after the reload shows that the kept screen still takes presses and reaches its
  // manager.
  ASSERT_EQ(Run("press Sample Level Fail\n"), "");
  EXPECT_EQ(Lines().back(), kAnalytics + "Sent Level FAIL Event");
}

}  // namespace
