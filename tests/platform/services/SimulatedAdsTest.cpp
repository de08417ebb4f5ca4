/*
 * Drives SimulatedAds through its whole life: initialising, loading, showing, clicking, closing
 * and paying. The fixture builds an SDK with short round delays and subscribes a recorder that
 * turns each notification into one text line. Tests call the SDK, advance its clock with Pump,
 * then take the recorded lines and compare them in full, so order, duplicates and stray
 * notifications all count. An ad must be initialised, then loaded, then shown, and a full-screen
 * ad must be loaded again after each showing; Ready and Loaded bring the fixture to the first two
 * of these stages.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/SimulatedAds.h"
#include "platform/services/SimulatedAnalytics.h"
#include "support/TempDir.h"

using platform::sdk::AdError;
using platform::sdk::AdErrorCode;
using platform::sdk::AdInfo;
using platform::sdk::AdReward;
using platform::sdk::AdsSettings;
using platform::sdk::ConsentDialogState;
using platform::sdk::SdkConfiguration;
using platform::sdk::SimulatedAds;

namespace {

// A sixtieth of a second has no exact float, so summed frames drift slightly from round times; the
// Seconds helper allows for that.
constexpr float kFrame = 1.0f / 60;

// What the game heard, one line per notification: "Loaded inter", "LoadFailed inter NO_FILL".
struct Heard {
  // Holds what was heard since the last Take, in the order it arrived, across all ad formats.
  std::vector<std::string> lines;

  void Initialized(const SdkConfiguration& c) {
    lines.push_back(std::string("Initialized ") + ToString(c.consent_dialog_state));
  }
  void Loaded(const std::string& unit, const AdInfo&) { lines.push_back("Loaded " + unit); }
  void LoadFailed(const std::string& unit, const AdError& e) {
    lines.push_back("LoadFailed " + unit + " " + ToString(e.code));
  }
  void Displayed(const std::string& unit, const AdInfo&) { lines.push_back("Displayed " + unit); }
  void Clicked(const std::string& unit, const AdInfo&) { lines.push_back("Clicked " + unit); }
  void Hidden(const std::string& unit, const AdInfo&) { lines.push_back("Hidden " + unit); }
  void DisplayFailed(const std::string& unit, const AdError& e, const AdInfo&) {
    lines.push_back("DisplayFailed " + unit + " " + ToString(e.code));
  }
  void Revenue(const std::string& unit, const AdInfo& info) {
    // std::to_string prints a floating-point value with six decimals, so a revenue of 0.25 reads
    // "0.250000" in the expected lines.
    lines.push_back("Revenue " + unit + " " + info.format + " " + info.network_name + " " +
                    info.placement + " " + std::to_string(info.revenue));
  }
  void Reward(const std::string& unit, const AdReward& r, const AdInfo&) {
    lines.push_back("Reward " + unit + " " + r.label + " " + std::to_string(r.amount));
  }

  // Rewards come only from the rewarded format and banners report only revenue here, so loading a
  // banner leaves no "Loaded" line. MREC revenue is not subscribed at all.
  void Listen(SimulatedAds& ads) {
    ads.OnInitialized().Add(this, &Heard::Initialized);
    // Both formats share these events through a common base; the casts give the braced list one
    // pointer type to loop over.
    for (platform::sdk::FullScreenAdEvents* events :
         {static_cast<platform::sdk::FullScreenAdEvents*>(&ads.Interstitial()),
          static_cast<platform::sdk::FullScreenAdEvents*>(&ads.Rewarded())}) {
      events->loaded.Add(this, &Heard::Loaded);
      events->load_failed.Add(this, &Heard::LoadFailed);
      events->displayed.Add(this, &Heard::Displayed);
      events->clicked.Add(this, &Heard::Clicked);
      events->hidden.Add(this, &Heard::Hidden);
      events->display_failed.Add(this, &Heard::DisplayFailed);
      events->revenue_paid.Add(this, &Heard::Revenue);
    }
    ads.Rewarded().reward_received.Add(this, &Heard::Reward);
    ads.OnBannerRevenuePaid().Add(this, &Heard::Revenue);
  }
  // Hands over the lines and leaves the list empty, so each expectation covers just the time since
  // the previous Take. Calling it without using the result discards the lines of a setup step.
  std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

// The delays differ from one another (0.5 s to initialise, 1 s to load, 2 s to the interstitial's
// close button, 4 s of video), so a test that passes one deadline can still stop short of another.
AdsSettings Settings() {
  AdsSettings settings;
  settings.init_seconds = 0.5;
  settings.consent_dialog_state = ConsentDialogState::kApplies;
  settings.interstitial_close_seconds = 2;
  settings.rewarded_watch_seconds = 4;
  settings.reward = {"gems", 5};
  settings.unit_defaults.load_seconds = 1;
  settings.unit_defaults.revenue = 0.25;
  settings.unit_defaults.network = "Net";
  settings.unit_defaults.placement = "menu";
  return settings;
}

class Ads : public testing::Test {
 protected:
  // A test that needs other settings calls this again after SetUp. The new SDK has event lists of
  // its own, so the recorder has to subscribe anew; without that the test would hear nothing.
  void Make(AdsSettings settings) {
    ads_ = std::make_unique<SimulatedAds>(std::move(settings));
    heard_.Listen(*ads_);
  }
  void SetUp() override { Make(Settings()); }
  // Frames until a little over `seconds` of unscaled time have passed, so that float steps never
  // leave a deadline a rounding error short.
  void Seconds(double seconds) {
    // The extra frame also bounds how close a test can stop before a deadline: 0.45 s is 27 frames
    // plus one, 28 in all or about 0.467 s, still under the 0.5 s delay. Asking for 0.49 s would
    // give 31 frames and overshoot it.
    const int frames = static_cast<int>(std::ceil(seconds / kFrame)) + 1;
    for (int i = 0; i < frames; ++i) ads_->Pump(kFrame);
  }
  // Drops the "Initialized" line, so tests that start here see only what they cause themselves.
  void Ready() {
    ads_->Initialize();
    Seconds(0.5);
    heard_.Take();
  }
  // A ready interstitial "inter" and rewarded video "rew".
  void Loaded() {
    Ready();
    ads_->LoadInterstitial("inter");
    ads_->LoadRewardedAd("rew");
    Seconds(1);
    ASSERT_EQ(heard_.Take(), (std::vector<std::string>{"Loaded inter", "Loaded rew"}));
  }

  std::unique_ptr<SimulatedAds> ads_;
  Heard heard_;
};

// 28 frames leave the clock at about 0.467 s and 7 more bring it to about 0.583 s, on either side
// of the 0.5 s delay. The last second of silence shows that the repeated Initialize queued no
// second notification.
TEST_F(Ads, BecomesReadyAfterItsDelayAndReportsTheConsentState) {
  ads_->LoadInterstitial("inter");  // too early: the network refuses it
  ads_->Initialize();
  ads_->Initialize();  // a second call does not restart the clock or notify twice
  Seconds(0.45);
  EXPECT_FALSE(ads_->IsInitialized());
  EXPECT_EQ(heard_.Take(), (std::vector<std::string>{"LoadFailed inter INTERNAL_ERROR"}));
  Seconds(0.1);
  EXPECT_TRUE(ads_->IsInitialized());
  EXPECT_EQ(heard_.Take(), (std::vector<std::string>{"Initialized applies"}));
  EXPECT_EQ(ads_->Configuration().consent_dialog_state, ConsentDialogState::kApplies);
  Seconds(1);
  EXPECT_TRUE(heard_.Take().empty());
}

TEST_F(Ads, ALoadAnswersAfterItsLatencyWithFillOrTheUnitsError) {
  AdsSettings settings = Settings();
  // Starts as a copy of the defaults so that this unit keeps the same 1 s latency and both answers
  // fall due together; only the fill and the error differ.
  settings.units["empty"] = settings.unit_defaults;
  settings.units["empty"].fill_rate = 0;
  settings.units["empty"].load_error = AdErrorCode::kNetworkTimeout;
  Make(settings);
  Ready();
  ads_->LoadInterstitial("inter");
  ads_->LoadRewardedAd("empty");
  // 58 frames, about 0.967 s: just short of the 1 s latency.
  Seconds(0.95);
  EXPECT_TRUE(heard_.Take().empty());
  EXPECT_FALSE(ads_->IsInterstitialReady("inter"));
  Seconds(0.1);
  EXPECT_EQ(heard_.Take(),
            (std::vector<std::string>{"Loaded inter", "LoadFailed empty NETWORK_TIMEOUT"}));
  EXPECT_TRUE(ads_->IsInterstitialReady("inter"));
  EXPECT_FALSE(ads_->IsRewardedAdReady("inter"));  // formats are loaded apart
  EXPECT_FALSE(ads_->IsRewardedAdReady("empty"));
}

// The default unit fills when nothing is forced, so the second load succeeding shows that the
// forced error was used up by the first.
TEST_F(Ads, ForcedAnswersWinOverTheFillRateOnceEach) {
  Ready();
  ads_->ForceNextLoad("inter", AdError{AdErrorCode::kNetworkError, "down"});
  ads_->LoadInterstitial("inter");
  Seconds(1);
  ads_->LoadInterstitial("inter");
  Seconds(1);
  EXPECT_EQ(heard_.Take(),
            (std::vector<std::string>{"LoadFailed inter NETWORK_ERROR", "Loaded inter"}));
}

// Records 1000 loads as a string of ones and zeros, one per load, so two runs can be compared draw
// by draw. The same seed must repeat the string exactly, and another seed must change it.
TEST(AdsFill, FillsAtItsRateFromItsOwnSeed) {
  auto fills = [](std::uint64_t seed) {
    AdsSettings settings = Settings();
    settings.seed = seed;
    settings.init_seconds = 0;
    settings.unit_defaults.fill_rate = 0.3;
    settings.unit_defaults.load_seconds = 0;
    SimulatedAds ads(settings);
    ads.Initialize();
    // With a zero delay the SDK still needs one pump to become ready; the same holds for each load
    // in the loop.
    ads.Pump(kFrame);
    std::string pattern;
    for (int i = 0; i < 1000; ++i) {
      ads.LoadInterstitial("inter");
      ads.Pump(kFrame);
      pattern += ads.IsInterstitialReady("inter") ? '1' : '0';
      if (ads.IsInterstitialReady("inter")) {
        // Uses up the filled ad and takes it off the screen. Left ready, it would make every later
        // round read as filled whatever the draw was.
        ads.ShowInterstitial("inter");
        ads.AbandonShown();
      }
    }
    return pattern;
  };
  const std::string first = fills(11);
  EXPECT_EQ(first, fills(11));
  EXPECT_NE(first, fills(12));
  const auto filled = std::count(first.begin(), first.end(), '1');
  // At a rate of 0.3 about 300 of 1000 loads fill, with a standard deviation near 14.5, so the
  // bounds of 60 either way leave about four deviations of room. The seed is fixed, so the count
  // does not vary from run to run.
  EXPECT_GT(filled, 240);
  EXPECT_LT(filled, 360);
}

TEST_F(Ads, AShownInterstitialPaysThenClosesOnlyOnceItsCloseButtonIsThere) {
  Loaded();
  ads_->ShowInterstitial("inter");
  ASSERT_TRUE(ads_->shown());
  ads_->Pump(kFrame);
  EXPECT_EQ(heard_.Take(),
            (std::vector<std::string>{"Displayed inter", "Revenue inter INTER Net menu 0.250000"}));
  ads_->ClickShown();
  ads_->CloseShown();  // too early: no close button yet
  ads_->Pump(kFrame);
  EXPECT_EQ(heard_.Take(), (std::vector<std::string>{"Clicked inter"}));
  // The early CloseShown was dropped, not remembered: the ad stays up, and once the button is
  // there it takes a second call to close it.
  EXPECT_FALSE(ads_->CanClose());
  Seconds(2);
  EXPECT_TRUE(ads_->CanClose());
  ads_->CloseShown();
  ads_->Pump(kFrame);
  EXPECT_EQ(heard_.Take(), (std::vector<std::string>{"Hidden inter"}));
  EXPECT_FALSE(ads_->shown());
  EXPECT_FALSE(ads_->IsInterstitialReady("inter"));  // shown once, then it must load again
}

TEST_F(Ads, ShowFailsToDisplayWhenNotReadyWhenAnotherAdIsUpOrByChance) {
  AdsSettings settings = Settings();
  settings.units["broken"] = settings.unit_defaults;
  // A rate of 1 makes the failure certain, so the test needs no particular seed.
  settings.units["broken"].display_fail_rate = 1;
  Make(settings);
  Loaded();
  ads_->LoadRewardedAd("broken");
  Seconds(1);
  // Drops the "Loaded broken" line before the shows begin.
  heard_.Take();
  ads_->ShowRewardedAd("broken");
  // The failed video before it never took the screen, so this one can be displayed. All three
  // calls are made before a single pump, and their notifications come out in call order.
  ads_->ShowInterstitial("inter");
  ads_->ShowRewardedAd("rew");  // the interstitial is on screen
  ads_->Pump(kFrame);
  EXPECT_EQ(heard_.Take(),
            (std::vector<std::string>{"DisplayFailed broken DISPLAY_FAILED", "Displayed inter",
                                      "Revenue inter INTER Net menu 0.250000",
                                      "DisplayFailed rew DISPLAY_FAILED"}));
  // A show that fails by chance uses up the ad, while one refused because another ad is up leaves
  // it ready for later.
  EXPECT_FALSE(ads_->IsRewardedAdReady("broken"));
  EXPECT_TRUE(ads_->IsRewardedAdReady("rew"));
}

// Initialised but never loaded: the error is AD_NOT_READY, which a caller can tell apart from the
// DISPLAY_FAILED of a loaded ad.
TEST_F(Ads, NotReadyShowFailsToDisplay) {
  Ready();
  ads_->ShowInterstitial("inter");
  ads_->Pump(kFrame);
  EXPECT_EQ(heard_.Take(), (std::vector<std::string>{"DisplayFailed inter AD_NOT_READY"}));
}

TEST_F(Ads, ARewardedVideoRewardsOnlyWhenWatchedToItsEnd) {
  Loaded();
  ads_->ShowRewardedAd("rew");
  // 235 frames, about 3.917 s of a 4 s video, so closing now counts as a skip.
  Seconds(3.9);
  EXPECT_TRUE(ads_->CanClose());  // it can be skipped at any time...
  ads_->CloseShown();
  ads_->Pump(kFrame);
  EXPECT_EQ(heard_.Take(),
            (std::vector<std::string>{"Displayed rew", "Revenue rew REWARDED Net menu 0.250000",
                                      "Hidden rew"}));  // ...for no reward

  // The skipped showing still used up the ad, so it has to be loaded again.
  ads_->LoadRewardedAd("rew");
  Seconds(1);
  ads_->ShowRewardedAd("rew");
  Seconds(4);
  EXPECT_EQ(ads_->SecondsLeft(), 0.0);
  ads_->CloseShown();
  ads_->Pump(kFrame);
  // The reward comes before "Hidden", so a listener already knows the outcome when the ad closes.
  EXPECT_EQ(heard_.Take(), (std::vector<std::string>{"Loaded rew", "Displayed rew",
                                                     "Revenue rew REWARDED Net menu 0.250000",
                                                     "Reward rew gems 5", "Hidden rew"}));
}

TEST_F(Ads, FinishingAShownVideoGrantsItsRewardOnceAndClosesIt) {
  Loaded();
  ads_->ShowRewardedAd("rew");
  Seconds(5);           // the reward is granted here...
  ads_->FinishShown();  // ...and not again
  ads_->Pump(kFrame);
  const std::vector<std::string> heard = heard_.Take();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "Reward rew gems 5"), 1);
  EXPECT_EQ(heard.back(), "Hidden rew");
}

TEST_F(Ads, ABannerPaysEachTimeItComesOnScreenLoaded) {
  Ready();
  ads_->CreateBanner("strip", platform::sdk::BannerPosition::kBottomCenter);
  ads_->ShowBanner("strip");
  Seconds(1);  // paid once it has loaded while visible
  ads_->HideBanner("strip");
  // Still loaded but hidden, the banner must earn nothing in this second; the two payments
  // expected below belong to the two times it was visible.
  Seconds(1);
  ads_->ShowBanner("strip");
  ads_->Pump(kFrame);
  const std::string paid = "Revenue strip BANNER Net menu 0.250000";
  EXPECT_EQ(heard_.Take(), (std::vector<std::string>{paid, paid}));
  EXPECT_TRUE(ads_->banners().at("strip").visible);
}

// Unsubscribes itself the first time it hears, as a manager destroyed from inside does.
struct Leaver {
  // Set by the test before subscribing; OnLoaded uses it without a check.
  SimulatedAds* ads = nullptr;
  int heard = 0;
  void OnLoaded(const std::string&, const AdInfo&) {
    ++heard;
    ads->Interstitial().loaded.Remove(this, &Leaver::OnLoaded);
    ads->LoadInterstitial("other");  // answered later, not inside this notification
  }
};

TEST_F(Ads, AListenerMayUnsubscribeAndCallTheSdkInsideANotification) {
  Ready();
  Leaver leaver{ads_.get()};
  ads_->Interstitial().loaded.Add(&leaver, &Leaver::OnLoaded);
  // Removing and adding the recorder again moves it behind the leaver. It must still hear "Loaded
  // inter" although the listener ahead of it left the list during that same notification.
  ads_->Interstitial().loaded.Remove(&heard_, &Heard::Loaded);
  ads_->Interstitial().loaded.Add(&heard_, &Heard::Loaded);  // after the leaver
  ads_->LoadInterstitial("inter");
  Seconds(1);
  EXPECT_EQ(leaver.heard, 1);
  EXPECT_EQ(heard_.Take(), (std::vector<std::string>{"Loaded inter"}));
  // "other" was requested during the answer for "inter", so its own 1 s latency ends within this
  // stretch. The leaver's count stays at 1 because it is no longer subscribed.
  Seconds(1);
  EXPECT_EQ(leaver.heard, 1);
  EXPECT_EQ(heard_.Take(), (std::vector<std::string>{"Loaded other"}));
}

TEST_F(Ads, AnalyticsReportsPaidImpressionsOfEveryFormatUntilItIsGone) {
  auto analytics = std::make_unique<platform::sdk::SimulatedAnalytics>();
  analytics->SubscribeAdImpressions(*ads_);
  Loaded();
  ads_->ShowInterstitial("inter");
  // Long enough for the close button, so the CloseShown that follows takes effect.
  Seconds(2);
  ads_->CloseShown();
  ads_->CreateBanner("strip", platform::sdk::BannerPosition::kBottomCenter);
  ads_->ShowBanner("strip");
  Seconds(1);
  // Fired by hand, as nothing in this test loads an ad of this format.
  ads_->OnMrecRevenuePaid().Fire("square", AdInfo{"square", "MREC", "Net", "", 0.5});
  std::vector<std::string> formats;
  for (const auto& call : analytics->calls()) {
    if (call["call"] == "AdImpression") formats.push_back(call["format"]);
  }
  EXPECT_EQ(formats, (std::vector<std::string>{"INTER", "BANNER", "MREC"}));
  // Destroying the analytics must remove its subscriptions; otherwise the next Fire would call
  // into a dead object.
  analytics.reset();
  ads_->OnMrecRevenuePaid().Fire("square", AdInfo{});  // nobody left listening: no crash
  EXPECT_EQ(ads_->OnMrecRevenuePaid().ListenerCount(), 0u);
}

TEST_F(Ads, ConsentIsKeptAsSet) {
  EXPECT_FALSE(ads_->HasUserConsent());
  ads_->SetHasUserConsent(true);
  EXPECT_TRUE(ads_->HasUserConsent());
}

}  // namespace
