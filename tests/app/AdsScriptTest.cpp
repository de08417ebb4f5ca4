/*
 * Plays script lines against a whole headless game with simulated ads and checks what the player
 * can press, what the game hears and what the script reports. `Run` returns an error text, so an
 * empty string means that every line worked. The tests then read the ad recorder, the last printed
 * state or the scene itself. Each test gets a fresh game and store from `SetUp`.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/ScriptRunner.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/render/Screen.h"
#include "platform/services/Json.h"
#include "platform/services/SimulatedAds.h"
#include "platform/widgets/LayoutGeometry.h"
#include "platform/widgets/LayoutRect.h"
#include "scene/AdOverlay.h"
#include "scene/GameSession.h"
#include "support/LoadedContent.h"
#include "support/ScriptedGame.h"

namespace {

// A headless game whose ad network answers at once and always fills, driven by script lines.
class AdsScript : public testing::Test {
 protected:
  void SetUp() override {
    // The seed and the stored tutorial step are set before the game is built, since the tutorial
    // replays up to its stored step at start-up.
    platform::core::Random::Seed(3);
    store_.SetInt("KRU_merge_096__tutor", 7);
    scene::SessionOptions options;
    // Short fixed times, in seconds, which the frame counts in the scripts have to outlast: a load
    // takes 0.5, an interstitial can be closed after 2 and a rewarded video runs for 3.
    options.ads.init_seconds = 0.1;
    options.ads.interstitial_close_seconds = 2;
    options.ads.rewarded_watch_seconds = 3;
    options.ads.unit_defaults.load_seconds = 0.5;
    game_ = std::make_unique<test_support::ScriptedGame>(
        test_support::LoadedContent(std::string(MB_TEST_DATA_DIR) + "/tiny"), store_, options);
  }
  std::string Run(const std::string& script) { return game_->Run(script); }
  // The names of the ad notifications the game heard, in order.
  std::vector<std::string> Heard() {
    std::vector<std::string> names;
    for (const auto& entry : game_->session().ads().recorder().recent()) {
      // The recorder holds other kinds of entry too; only the notifications are wanted here.
      if (entry["kind"] == "notify") names.push_back(entry["name"]);
    }
    return names;
  }
  // The last line printed, as JSON.
  nlohmann::json LastLine() {
    const std::string last = game_->LastPrinted();
    // Parsing an empty string would throw, so no output becomes a null value.
    return last.empty() ? nlohmann::json() : nlohmann::json::parse(last);
  }

  platform::prefs::MemoryPrefStore store_;
  std::unique_ptr<test_support::ScriptedGame> game_;
};

TEST_F(AdsScript, AnInterstitialIsClickedAndClosedThroughTheOverlaysButtons) {
  // Asserted rather than expected, because the rest of the test makes no sense without an ad on
  // screen.
  ASSERT_EQ(Run("ads ready\nframes 1\nads load interstitial inter\nframes 40\n"
                "ads show interstitial inter\nframes 2\n"),
            "");
  EXPECT_TRUE(game_->runner().IsPressable(scene::ad_names::kCreative));
  EXPECT_FALSE(game_->runner().IsPressable(scene::ad_names::kClose));  // not before its delay
  // The ad takes the touches that would reach the game behind it: where the battle button was,
  // the player taps the ad.
  ASSERT_EQ(Run("press Battle\nframes 2\nstate\n"), "");
  // Still "run": the tap at the battle button's place did not start a battle.
  EXPECT_EQ(LastLine()["stage"], "run");
  // The 120 frames let the close button's two-second delay pass.
  ASSERT_EQ(Run("press Ad Creative\nframes 120\npress Ad Close\nframes 1\n"), "");
  // "Clicked" appears twice, once for the tap aimed at the battle button and once for the press on
  // the ad itself.
  EXPECT_EQ(Heard(), (std::vector<std::string>{"Initialized", "Loaded", "Displayed", "RevenuePaid",
                                               "Clicked", "Clicked", "Hidden"}));
  EXPECT_FALSE(game_->runner().IsPressable(scene::ad_names::kCreative));
}

TEST_F(AdsScript, ARewardedVideoAbandonedGrantsNothingAndOneFinishedGrantsItsReward) {
  // The video is left after 60 frames, before its end, so "Hidden" follows without a
  // "RewardReceived".
  ASSERT_EQ(Run("ads ready\nframes 1\nads load rewarded rew\nframes 40\n"
                "ads show rewarded rew\nframes 60\nads abandon\nframes 1\n"),
            "");
  EXPECT_EQ(Heard(), (std::vector<std::string>{"Initialized", "Loaded", "Displayed", "RevenuePaid",
                                               "Hidden"}));
  // The first video is used up, so a second one has to be loaded before it can be shown.
  ASSERT_EQ(Run("ads load rewarded rew\nframes 40\nads show rewarded rew\nframes 1\n"
                "ads finish\nframes 1\n"),
            "");
  const std::vector<std::string> heard = Heard();
  // `Heard` returns the whole history, so only the last five names belong to the second video. The
  // reward has to arrive before the ad is hidden.
  EXPECT_EQ(
      std::vector<std::string>(heard.end() - 5, heard.end()),
      (std::vector<std::string>{"Loaded", "Displayed", "RevenuePaid", "RewardReceived", "Hidden"}));
}

TEST_F(AdsScript, ForcedLoadsAndTheBannerAtTheBottomCentre) {
  // The failure is set up for the unit `inter` before its load is asked for; the banner uses
  // another unit and still loads.
  ASSERT_EQ(Run("ads ready\nframes 1\nads fail inter NETWORK_TIMEOUT\nads load interstitial inter\n"
                "ads load banner strip\nads show banner strip\nframes 40\nads state\n"),
            "");
  const nlohmann::json state = LastLine();
  // A visible banner doesn't count as the ad on screen, which stays null.
  EXPECT_EQ(state["shown"], nullptr);
  EXPECT_EQ(state["banners"]["strip"]["visible"], true);
  const auto& log = game_->session().ads().recorder().recent();
  // Searched by content instead of position, as the banner's entries share the same log.
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const auto& entry) {
    return entry["name"] == "LoadFailed" && entry["code"] == "NETWORK_TIMEOUT";
  }));
  // Stops the test if there is no banner, since the loops below would then find nothing to check.
  ASSERT_TRUE(game_->runner().IsPressable(scene::ad_names::kBanner));
  // Bottom centre of the screen, full width.
  const auto& screen = game_->session().scene().Service<platform::render::Screen>();
  for (const auto& root : game_->session().scene().roots()) {
    if (root->name() != scene::ad_names::kRoot) continue;
    for (const auto& child : root->children()) {
      if (child->name() != scene::ad_names::kBanner) continue;
      const auto shown =
          platform::ui::OnScreen(screen, *child->GetComponent<platform::ui::LayoutRect>());
      EXPECT_NEAR(shown.center.x, screen.width() / 2.0f, 0.5f);
      // The centre less half the height is the lower edge, and zero is the bottom of the screen.
      EXPECT_NEAR(shown.center.y - shown.size.y / 2, 0.0f, 0.5f);
      EXPECT_NEAR(shown.size.x, static_cast<float>(screen.width()), 0.5f);
    }
  }
  // A banner leaves the game playable.
  ASSERT_EQ(Run("press Battle\nframes 2\nstate\n"), "");
  // The same press under the interstitial leaves the stage at "run".
  EXPECT_EQ(LastLine()["stage"], "battle");
}

TEST_F(AdsScript, BadAdsLinesSayWhatWasExpected) {
  struct Case {
    const char* line;
    const char* error;
  };
  // The game is shared by all the cases and none of them shows an ad, which is what the finish and
  // abandon lines rely on.
  const Case cases[] = {
      {"ads fail inter OOPS", "script line 1: ads fail expects an error code"},
      {"ads load video x", "script line 1: ads load expects a format (interstitial, rewarded"},
      {"ads finish", "script line 1: ads finish needs an ad on screen"},
      {"ads abandon", "script line 1: ads abandon needs an ad on screen"},
      {"ads fill", "script line 1: expected 'ads ready', 'ads fill UNIT'"},
  };
  for (const Case& c : cases) {
    const std::string error = Run(std::string(c.line) + "\n");
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.line << " -> " << error;
  }
}

}  // namespace
