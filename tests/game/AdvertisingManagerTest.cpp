/*
 * Runs the advertising manager in a stepped scene against simulated ad, attribution and analytics
 * SDKs, then judges it by the calls recorded, the lines logged and the events heard. The fixture
 * puts its SDKs in force through scoped backends, and each scene step pumps their answers back to
 * the manager. Tests begin the scene, add a manager, run some simulated seconds, and then either
 * let the SDK answer or fire its events by hand. The manager's events and its current instance are
 * static, so listeners must detach and managers must go with their scene before the next test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/sdk/PlayerID.h"
#include "game/sdk/QuorvaneAdvertisingManager.h"
#include "game/sdk/QuorvaneAttributionObjectScript.h"
#include "platform/core/Application.h"
#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/prefs/PrefsCommitSystem.h"
#include "platform/services/CallRecorder.h"
#include "platform/services/GameAnalyticsSdk.h"
#include "platform/services/SdkPumpSystem.h"
#include "platform/services/SimulatedAds.h"
#include "platform/services/SimulatedAnalytics.h"
#include "platform/services/SimulatedAttribution.h"

namespace {

using platform::core::LogCapture;
using platform::core::LogLevel;
using platform::core::Scene;
using platform::sdk::AdError;
using platform::sdk::AdErrorCode;
using platform::sdk::AdInfo;
using platform::sdk::AdsSettings;
using platform::sdk::AttributionOutcome;
using platform::sdk::CallRecorder;
using platform::sdk::SdkSecret;
using platform::sdk::SimulatedAds;
using platform::sdk::SimulatedAttribution;
using platform::sdk::SimulatedAttributionSettings;
using QuorvaneSDK::PlayerID;
using QuorvaneSDK::QuorvaneAdvertisingManager;
using QuorvaneSDK::QuorvaneAttributionObjectScript;
using RewardType = QuorvaneAdvertisingManager::RewardedVideoAdType;

// Simulated seconds per scene step. Frame numbers times this give seconds, so loads 20 frames
// apart are 2 seconds apart.
constexpr float kDt = 0.1f;
// Stand-ins of the two secrets, recognisable in any output.
const std::string kSdkKey(86, 'K');
const std::string kDevKey = "devkey-that-must-not-leak";

// Zero delays make the SDK answer at its next pump, and a zero display failure rate leaves display
// failures to the tests, which fire them by hand.
AdsSettings Settings() {
  AdsSettings settings;
  settings.init_seconds = 0;
  settings.unit_defaults.load_seconds = 0;
  settings.unit_defaults.display_fail_rate = 0;
  settings.rewarded_watch_seconds = 1;
  settings.interstitial_close_seconds = 0;
  return settings;
}

// One success and one failure, so a single start exercises a handler of each kind; the other two
// handlers are called directly where they are tested.
SimulatedAttributionSettings AttributionSettings() {
  SimulatedAttributionSettings settings;
  settings.result_seconds = 0;
  settings.conversion = AttributionOutcome::kSuccess;
  settings.app_open = AttributionOutcome::kFailure;
  return settings;
}

// Records every fire of the manager's events while in scope; the events outlive every test.
class Heard {
 public:
  // Rewards are left out here, because a reward that nobody listens for takes a different path in
  // the manager and one test needs that path.
  Heard() {
    Manager::InterstitialAdFinished().Add(this, &Heard::OnInterstitial);
    Manager::RewardedVideoAdFinished().Add(this, &Heard::OnRewardedFinished);
  }
  ~Heard() {
    Manager::InterstitialAdFinished().Remove(this, &Heard::OnInterstitial);
    Manager::RewardedVideoAdFinished().Remove(this, &Heard::OnRewardedFinished);
    // Does nothing if rewards were never listened to, so the destructor fits both uses.
    ListenToRewards(false);
  }
  // The events hold this object's address, so a copy would not be registered and would detach the
  // original when it died.
  Heard(const Heard&) = delete;
  Heard& operator=(const Heard&) = delete;

  void ListenToRewards(bool on) {
    // Repeating the current state must change nothing: a second Add could count each reward twice.
    if (on == listening_) return;
    listening_ = on;
    if (on) {
      Manager::RewardedVideoAdReward().Add(this, &Heard::OnReward);
    } else {
      Manager::RewardedVideoAdReward().Remove(this, &Heard::OnReward);
    }
  }

  int interstitial_finished = 0;
  int rewarded_finished = 0;
  std::vector<RewardType> rewards;

 private:
  using Manager = QuorvaneAdvertisingManager;
  void OnInterstitial() { ++interstitial_finished; }
  void OnRewardedFinished() { ++rewarded_finished; }
  void OnReward(RewardType type) { rewards.push_back(type); }
  bool listening_ = false;
};

class AdManager : public testing::Test {
 protected:
  // Both SDKs take the recorder in their constructors, so it has to be declared before them. The
  // settings are a parameter so that a derived fixture can change how the ad SDK behaves.
  explicit AdManager(AdsSettings settings = Settings())
      : ads(settings, recorder), attribution(AttributionSettings(), recorder) {
    scene.Service<platform::prefs::PrefsCommitSystem>().Attach(&prefs);
    // The returned service is not needed; asking for it puts the pump in the scene, and without
    // the pump no SDK answer would reach the manager.
    scene.Service<platform::sdk::SdkPumpSystem>();
    // The player id is kept statically once asked for, so an id from an earlier test would
    // otherwise show up in this one.
    PlayerID::Forget();
  }

  // Fields are filled in after the component is added, which works because the manager reads them
  // in a later step. A caller can therefore still change one before the first Run, as the test
  // without conversion data does.
  QuorvaneAdvertisingManager& AddManager(const char* name = "Ads") {
    auto& manager = scene.CreateObject(name).AddComponent<QuorvaneAdvertisingManager>();
    manager.InterstitialAdUnitAndroid = "inter";
    manager.RewardedVideoAdUnitAndroid = "rewarded";
    manager.BannerAdUnitAndroid = "banner";
    manager.ShouldShowBannerAds = false;
    manager.SdkKey = SdkSecret(kSdkKey);
    manager.devKey = SdkSecret(kDevKey);
    manager.appID = "com.example.app";
    manager.getConversionData = true;
    return manager;
  }
  // Five steps are enough for the SDK to get ready and the first loads to be requested, given the
  // zero delays in Settings.
  QuorvaneAdvertisingManager& StartManager() {
    scene.Begin();
    QuorvaneAdvertisingManager& manager = AddManager();
    Run(0.5f);
    return manager;
  }
  // A manager with the three units set, alone in a scene of its own with fresh SDKs (the ads one
  // sharing the fixture's recorder), run until the SDK is ready.
  struct LoneManager {
    // Members are destroyed from the last to the first: the scene with its manager, then the two
    // scopes, then analytics, which hooks into the ad SDK, and the ad SDK at the end. Keep this
    // order when adding a member.
    std::unique_ptr<SimulatedAds> sdk;
    std::unique_ptr<platform::sdk::SimulatedAnalytics> analytics;
    std::unique_ptr<platform::sdk::ScopedAdsBackend> scope;
    std::unique_ptr<platform::sdk::ScopedAnalyticsBackend> analytics_scope;
    std::unique_ptr<Scene> scene;
    // Owned by the scene above, so it is valid only as long as this struct.
    QuorvaneAdvertisingManager* manager = nullptr;
  };
  // The callback runs after the default units are set and before the first step, so what it
  // changes is what the manager starts with. Attribution still comes from the fixture's backend,
  // since no scope of its own is made here.
  LoneManager OwnScene(const std::function<void(QuorvaneAdvertisingManager&)>& configure) {
    LoneManager lone;
    lone.sdk = std::make_unique<SimulatedAds>(Settings(), recorder);
    lone.analytics = std::make_unique<platform::sdk::SimulatedAnalytics>();
    // From here until the result is destroyed this SDK stands in place of the fixture's, so tests
    // must reach the manager through the returned struct.
    lone.scope = std::make_unique<platform::sdk::ScopedAdsBackend>(*lone.sdk);
    lone.analytics_scope = std::make_unique<platform::sdk::ScopedAnalyticsBackend>(*lone.analytics);
    lone.scene = std::make_unique<Scene>();
    lone.scene->Service<platform::sdk::SdkPumpSystem>();
    lone.scene->Begin();
    lone.manager = &lone.scene->CreateObject("Ads").AddComponent<QuorvaneAdvertisingManager>();
    lone.manager->InterstitialAdUnitAndroid = "inter";
    lone.manager->RewardedVideoAdUnitAndroid = "rewarded";
    lone.manager->BannerAdUnitAndroid = "banner";
    configure(*lone.manager);
    for (int i = 0; i < 3; ++i) lone.scene->Step(kDt);
    return lone;
  }
  void Run(float seconds) {
    // Half a step is taken off the limit because adding 0.1f repeatedly does not land exactly on
    // the target. Run(0.5f) stops before 0.45 and so makes five steps; comparing with 0.5 itself
    // could let rounding add a sixth.
    for (float t = 0; t < seconds - kDt / 2; t += kDt) scene.Step(kDt);
  }
  // "sdk:name" (with ":unit" when given) of every call the game made, oldest first.
  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    for (const auto& entry : recorder->recent()) {
      // The recorder also keeps entries that are not calls by the game; they would upset the exact
      // sequences compared in the tests.
      if (entry["kind"] != "call") continue;
      std::string call = entry["sdk"].get<std::string>() + ":" + entry["name"].get<std::string>();
      if (entry.contains("unit")) call += ":" + entry["unit"].get<std::string>();
      calls.push_back(call);
    }
    return calls;
  }
  // The whole string has to match, unit included: a load of unit "inter" counts under
  // "ads:LoadInterstitial:inter" and not under "ads:LoadInterstitial".
  int Count(const std::string& call) const {
    int count = 0;
    for (const std::string& c : Calls()) count += c == call ? 1 : 0;
    return count;
  }
  // Matches the bare call name whatever the SDK or unit, and so includes calls from managers made
  // by OwnScene, which share the recorder. Tests with several cases compare against a count taken
  // beforehand.
  std::vector<std::int64_t> FramesOf(const std::string& name) const {
    std::vector<std::int64_t> frames;
    for (const auto& entry : recorder->recent()) {
      if (entry["kind"] == "call" && entry["name"] == name) frames.push_back(entry["frame"]);
    }
    return frames;
  }

  // The order of these members matters. They are built from the top, so the recorder exists before
  // the SDKs that take it, and destroyed from the bottom, so the scene and its manager go while
  // the backends, the store and the log are still there.
  LogCapture log;
  std::shared_ptr<CallRecorder> recorder = std::make_shared<CallRecorder>("", 100000);
  SimulatedAds ads;
  platform::sdk::ScopedAdsBackend ads_scope{ads};
  SimulatedAttribution attribution;
  platform::sdk::ScopedAttributionBackend attribution_scope{attribution};
  platform::sdk::SimulatedAnalytics analytics;
  platform::sdk::ScopedAnalyticsBackend analytics_scope{analytics};
  platform::prefs::MemoryPrefStore prefs;
  Scene scene;
};

TEST_F(AdManager, StartsTheSdkThenAttributionRevenueAndTheFirstLoads) {
  QuorvaneAdvertisingManager& manager = StartManager();
  EXPECT_EQ(QuorvaneAdvertisingManager::Instance(), &manager);
  const std::vector<std::string> calls = Calls();
  const std::vector<std::string> expected = {
      "ads:SetSdkKey",
      "ads:Initialize",
      "attribution:SetCollectAndroidId",
      "attribution:SetCollectImei",
      "attribution:SetDebugLog",
      "attribution:Initialize",
      "attribution:Start",
      "ads:LoadInterstitial:inter",
      "ads:LoadRewardedAd:rewarded",
  };
  // Stops the test if calls are missing, since the range built below would otherwise run past the
  // end of the vector.
  ASSERT_GE(calls.size(), expected.size());
  // Only the beginning is compared, so calls that follow the first loads do not matter here, while
  // any extra call among these nine does.
  EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + expected.size()), expected);
  // No consent regulation applies here, so a first run needs no answer for device identifiers.
  EXPECT_TRUE(log.Contains("Setting Android ID & IMEI Collection to True"));
  // Analytics calls are kept in that SDK's own list and not in the recorder, hence the separate
  // check.
  EXPECT_EQ(analytics.calls().back()["call"], "SubscribeAdImpressions");
  EXPECT_EQ(Count("ads:CreateBanner:banner"), 0) << "banner switched off";

  // Gathers the order in which the map is really walked. The literal it is compared with pins that
  // order, which is not numeric: 0, 3, 1, 2, 4.
  std::vector<std::string> expected_rewards_order;
  for (const auto& [type, pending] : manager.rewards()) {
    EXPECT_FALSE(pending);
    expected_rewards_order.push_back(std::to_string(static_cast<int>(type)));
  }
  EXPECT_EQ(expected_rewards_order, (std::vector<std::string>{"0", "3", "1", "2", "4"}));
}

// Where consent applies only a stored yes collects device identifiers; elsewhere only a stored
// no keeps them off.
TEST_F(AdManager, DeviceIdentifiersAtStartFollowTheRegionAndTheStoredAdvertisingChoice) {
  using platform::sdk::ConsentDialogState;
  struct Case {
    ConsentDialogState state;
    int stored;  // -1: no key
    bool collect;
  };
  // An undetermined region gives the same answers as one where consent does not apply. The stored
  // value 0 and the missing key differ only outside the consent region: 0 refuses, no key allows.
  const Case cases[] = {
      {ConsentDialogState::kApplies, -1, false},
      {ConsentDialogState::kApplies, 0, false},
      {ConsentDialogState::kApplies, 1, true},
      {ConsentDialogState::kDoesNotApply, -1, true},
      {ConsentDialogState::kDoesNotApply, 0, false},
      {ConsentDialogState::kDoesNotApply, 1, true},
      {ConsentDialogState::kNotDetermined, -1, true},
      {ConsentDialogState::kNotDetermined, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(platform::sdk::ToString(c.state)) + " stored " +
                 std::to_string(c.stored));
    AdsSettings settings = Settings();
    settings.consent_dialog_state = c.state;
    // Each case gets its own SDKs, store and scene, nested over the fixture's, so neither a stored
    // choice nor a collection flag carries over to the next case.
    SimulatedAds sdk(settings, recorder);
    platform::sdk::ScopedAdsBackend on(sdk);
    platform::sdk::SimulatedAnalytics analytics_sdk;  // hooks into this ad SDK, so it goes first
    platform::sdk::ScopedAnalyticsBackend analysing(analytics_sdk);
    SimulatedAttribution attribution_sdk(AttributionSettings(), recorder);
    platform::sdk::ScopedAttributionBackend attributing(attribution_sdk);
    platform::prefs::MemoryPrefStore store;
    // With -1 the key stays absent. Writing 0 instead would turn "never asked" into "refused" and
    // change the result where consent does not apply.
    if (c.stored >= 0) store.SetInt("AdvertisingTracking", c.stored);
    Scene own;
    own.Service<platform::prefs::PrefsCommitSystem>().Attach(&store);
    own.Service<platform::sdk::SdkPumpSystem>();
    own.Begin();
    own.CreateObject("Ads").AddComponent<QuorvaneAdvertisingManager>();
    // Opened before the first step, because the manager writes the line in question while it
    // starts.
    LogCapture heard;
    for (int i = 0; i < 3; ++i) own.Step(kDt);
    // The full list is compared, so a second line on the subject fails the case just as a missing
    // one does.
    std::vector<std::string> said;
    for (const std::string& line : heard.Texts())
      if (line.find("IMEI") != std::string::npos) said.push_back(line);
    EXPECT_EQ(said,
              std::vector<std::string>{std::string("Setting Android ID & IMEI Collection to ") +
                                       (c.collect ? "True" : "False")});
    // The log line alone proves little; these two check that the SDK was really given the same
    // answer.
    EXPECT_EQ(attribution_sdk.collects_android_id(), c.collect);
    EXPECT_EQ(attribution_sdk.collects_imei(), c.collect);
  }
}

// The attempt number starts at 1 and the delay is 2 to that power: attempt 3 gives 8 seconds,
// attempt 6 gives 64, and attempts 7 and 8 stay at 64.
TEST(AdManagerRetry, DelaysDoubleUpToSixtyFourSeconds) {
  const float expected[] = {2, 4, 8, 16, 32, 64, 64, 64};
  for (int attempt = 1; attempt <= 8; ++attempt) {
    EXPECT_EQ(QuorvaneAdvertisingManager::RetryDelaySeconds(attempt), expected[attempt - 1])
        << attempt;
  }
}

class AdManagerNoFill : public AdManager {
 protected:
  // With a fill rate of zero each load fails unless a test forces the next one. It is static
  // because it is called before the base fixture is constructed.
  static AdsSettings NoFill() {
    AdsSettings settings = Settings();
    settings.unit_defaults.fill_rate = 0;
    return settings;
  }
  AdManagerNoFill() : AdManager(NoFill()) {}
};

TEST_F(AdManagerNoFill, FailedLoadsAreRetriedAfterGrowingDelaysAndASuccessResetsThem) {
  StartManager();
  // The first load and seven retries make eight loads. The delays add up to 190 seconds, and the
  // extra second leaves room for the frame or so that each failed answer takes.
  Run(2 + 4 + 8 + 16 + 32 + 64 + 64 + 1);
  const std::vector<std::int64_t> frames = FramesOf("LoadInterstitial");
  // The loop below reads up to index 7, so with fewer loads it would read past the end.
  ASSERT_GE(frames.size(), 8u);
  const int delays[] = {2, 4, 8, 16, 32, 64, 64};
  for (int i = 0; i < 7; ++i) {
    // A load answers on the next pump, the retry comes a delay later.
    EXPECT_NEAR(static_cast<double>(frames[i + 1] - frames[i]) * kDt, delays[i], 2 * kDt) << i;
  }
  EXPECT_EQ(FramesOf("LoadRewardedAd").size(), frames.size()) << "each format retries alike";

  // Forcing "no error" makes the next load of this unit succeed in spite of the zero fill rate,
  // once only; later loads fail again.
  ads.ForceNextLoad("inter", std::nullopt);
  // The retry still pending can be up to 64 seconds away, the longest delay, so the run has to be
  // longer than that.
  Run(64 + 1);  // the pending retry fills
  const std::size_t before = FramesOf("LoadInterstitial").size();
  // Longer than the shortest delay of 2 seconds, so a retry wrongly scheduled after the fill would
  // show up here.
  Run(2 + 0.5f);
  EXPECT_EQ(FramesOf("LoadInterstitial").size(), before) << "a fill loads nothing more";

  // Closing it reloads; that load fails and, after the fill, waits 2 seconds again.
  QuorvaneAdvertisingManager::Instance()->ShowInterstitialAd();
  Run(0.2f);
  ads.FinishShown();
  Run(2 + 0.5f);
  std::vector<std::int64_t> after = FramesOf("LoadInterstitial");
  // One load comes from the closing and one from its retry. They sit at indexes before and before
  // + 1, as the count taken above includes the load that filled.
  ASSERT_EQ(after.size(), before + 2);
  EXPECT_NEAR(static_cast<double>(after[before + 1] - after[before]) * kDt, 2, 2 * kDt);

  // Two failures since the fill, so a retry is due 4 seconds after the second. A display
  // failure reloads at once and keeps the count: its failed load retries after 8 seconds, not 2,
  // and the pending retry is the next load.
  const std::int64_t failure_frame = after.back() + 1;
  // Fired by hand, as the simulated SDK is set never to fail a display. The handler reloads inside
  // this call, so the new load is visible without a step.
  ads.Interstitial().display_failed.Fire("inter", AdError{}, AdInfo{});
  after = FramesOf("LoadInterstitial");
  ASSERT_EQ(after.size(), before + 3) << "reloaded at once";
  // Long enough for the pending 4-second retry and too short for the 8 seconds after the reload's
  // failure. Had the display failure reset the count, a 2-second retry would add another load.
  Run(4 + 0.5f);
  after = FramesOf("LoadInterstitial");
  ASSERT_EQ(after.size(), before + 4) << "only the pending retry";
  EXPECT_NEAR(static_cast<double>(after.back() - failure_frame) * kDt, 4, 2 * kDt);
}

TEST_F(AdManager, TheIntervalClockRunsOnUnscaledFixedSteps) {
  QuorvaneAdvertisingManager& manager = StartManager();
  // At half speed a scaled clock would gain only 15 seconds over the 30 run below and never reach
  // the interval in this test.
  platform::core::Time::SetTimeScale(0.5f);
  // With the half second from StartManager the clock stands near 27.5 here and near 30.5 after the
  // next run; the interval ends between the two.
  Run(27);
  EXPECT_FALSE(manager.ShouldShowInterstitialAd());
  Run(3);
  // The time scale is global, so it is put back before the remaining checks and does not leak into
  // later tests.
  platform::core::Time::SetTimeScale(1.0f);
  EXPECT_TRUE(manager.ShouldShowInterstitialAd()) << manager.timeSinceLastInterstitialAd();
  EXPECT_NEAR(manager.timeSinceLastInterstitialAd(), 30.5, 0.2);

  Heard heard;
  manager.ShowInterstitialAd();
  // Asking for the ad is enough to make the answer no; it does not wait for the ad to close.
  EXPECT_FALSE(manager.ShouldShowInterstitialAd());
  Run(0.2f);
  ads.FinishShown();
  Run(0.2f);
  EXPECT_EQ(heard.interstitial_finished, 1);
  EXPECT_LT(manager.timeSinceLastInterstitialAd(), 0.5f) << "closing starts the clock again";
}

// Says when it is heard, so the log shows whether a request ended before its error was written.
class LoggedEnd {
 public:
  explicit LoggedEnd(platform::core::Event<>& event) : event_(event) {
    event_.Add(this, &LoggedEnd::On);
  }
  // The event outlives this object, so staying registered would leave it with a dangling pointer.
  ~LoggedEnd() { event_.Remove(this, &LoggedEnd::On); }
  LoggedEnd(const LoggedEnd&) = delete;
  LoggedEnd& operator=(const LoggedEnd&) = delete;

 private:
  void On() { platform::core::Log::Info("ended"); }
  platform::core::Event<>& event_;
};

// Both full-screen formats end a request that cannot be shown at once, then log one error;
// nothing is loaded or shown on the spot, and no reward is left pending.
TEST_F(AdManager, AFullScreenAdThatIsNotReadyEndsAtOnceThenLogsOneError) {
  using Manager = QuorvaneAdvertisingManager;
  // The show function is a plain pointer, which the lambdas below convert to because they capture
  // nothing.
  struct Case {
    const char* format;
    platform::core::Event<>& finished;
    void (*show)(Manager&);
    const char* error;
  };
  const Case cases[] = {
      {"interstitial", Manager::InterstitialAdFinished(),
       [](Manager& m) { m.ShowInterstitialAd(); },
       "AdMediationSdk: Interstitial ads are not yet ready"},
      {"rewarded", Manager::RewardedVideoAdFinished(),
       [](Manager& m) { m.ShowRewardedVideoAd(RewardType::SkipLevel); },
       "AdMediationSdk: Rewarded video ads are not yet ready"},
  };
  scene.Begin();
  // No step is run after this, so neither format has had a chance to load anything.
  QuorvaneAdvertisingManager& manager = AddManager();  // the SDK is not ready yet
  EXPECT_FALSE(manager.IsRewardedVideoAdReady());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    LoggedEnd end(c.finished);
    // Drops the lines of the previous case, as the exact list is compared below.
    log.Clear();
    c.show(manager);
    // The order is part of the check: whoever waits for the ad is released before the error is
    // written.
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"ended", c.error}));
    // A failed EXPECT does not stop the test, so this guards the call to back() on the next line.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines().back().level, platform::core::LogLevel::kError);
  }
  // A leftover SkipLevel claim would be paid out by the next video that earns a reward.
  for (const auto& [type, pending] : manager.rewards()) EXPECT_FALSE(pending);
  EXPECT_EQ(Count("ads:LoadInterstitial:inter"), 0) << "nothing is loaded on the spot";
  EXPECT_EQ(Count("ads:ShowInterstitial:inter"), 0);
  EXPECT_EQ(Count("ads:ShowRewardedAd:rewarded"), 0);
}

TEST_F(AdManager, AnInterstitialDisplayFailureEndsTheRequestAndReloads) {
  QuorvaneAdvertisingManager& manager = StartManager();
  Heard heard;
  // Startup has already loaded once, so the reload is counted from here.
  const int loads = Count("ads:LoadInterstitial:inter");
  ads.Interstitial().display_failed.Fire("inter", AdError{AdErrorCode::kDisplayFailed, "gone"},
                                         AdInfo{});
  EXPECT_TRUE(log.Contains("Interstitial ad failed to display: gone Error Code: DISPLAY_FAILED"));
  EXPECT_EQ(heard.interstitial_finished, 1);
  // No step is run after the event, which shows that the reload happens inside the handler.
  EXPECT_EQ(Count("ads:LoadInterstitial:inter"), loads + 1);
  (void)manager;
}

TEST_F(AdManager, EachRewardGoesToTheVideoThatEarnedIt) {
  QuorvaneAdvertisingManager& manager = StartManager();
  Heard heard;
  heard.ListenToRewards(true);
  // Shows one video, ends it either way and waits for the reload, so the next call finds a video
  // ready. The ASSERT leaves only this lambda, not the test.
  const auto watch = [&](RewardType type, bool to_the_end) {
    ASSERT_TRUE(manager.IsRewardedVideoAdReady());
    manager.ShowRewardedVideoAd(type);
    Run(0.2f);
    if (to_the_end) {
      // Finishing earns the reward, while closing ends the video without one; both count as
      // finished.
      ads.FinishShown();
    } else {
      ads.CloseShown();
    }
    Run(0.3f);
  };
  // This one goes first on purpose: if its claim survived, the ShopCoins video after it could be
  // credited to SkipLevel.
  watch(RewardType::SkipLevel, false);  // closed early: no reward, and no claim left behind
  watch(RewardType::ShopCoins, true);
  watch(RewardType::Other, true);
  EXPECT_EQ(heard.rewards, (std::vector<RewardType>{RewardType::ShopCoins, RewardType::Other}));
  EXPECT_EQ(heard.rewarded_finished, 3);
  for (const auto& [type, pending] : manager.rewards()) EXPECT_FALSE(pending);

  // A reward that arrives with no request pending is still announced, as ExtraCoins.
  ads.Rewarded().reward_received.Fire("rewarded", {"coins", 1}, AdInfo{});
  EXPECT_EQ(heard.rewards.back(), RewardType::ExtraCoins) << "nothing pending";
}

TEST_F(AdManager, ARewardNobodyHearsIsLoggedAndLost) {
  QuorvaneAdvertisingManager& manager = StartManager();
  manager.ShowRewardedVideoAd(RewardType::SkipLevel);
  Run(0.2f);
  ads.FinishShown();
  Run(0.3f);
  EXPECT_TRUE(
      log.Contains("Rewarded video ad reward is not being granted to the player since no "
                   "one is listening to the event"));
  Heard heard;
  // Listening starts only after the first reward was dropped. The list below holds a single entry,
  // so that reward is not delivered late.
  heard.ListenToRewards(true);
  // Called without a type, the request counts as Other.
  manager.ShowRewardedVideoAd();
  Run(0.2f);
  ads.FinishShown();
  Run(0.3f);
  EXPECT_EQ(heard.rewards, std::vector<RewardType>{RewardType::Other});
}

TEST_F(AdManager, AMissingAdUnitIsReportedAndItsFormatNeverLoads) {
  using Unit = std::optional<std::string> QuorvaneAdvertisingManager::*;
  using Lines = std::vector<std::pair<LogLevel, std::string>>;
  const std::pair<LogLevel, std::string> no_interstitial = {
      LogLevel::kWarning, "No Interstitial Ad Unit entered. Interstitial ads will not launch."};
  const std::pair<LogLevel, std::string> no_rewarded = {
      LogLevel::kWarning, "No Rewarded Video Ad Unit entered. Rewarded Video ads will not launch."};
  const std::pair<LogLevel, std::string> no_banner = {
      LogLevel::kWarning, "Banner Ad Unit is empty, Banner ads will not display"};
  struct Case {
    Unit unit;
    // Unset and empty are different inputs: for interstitials and banners an unset unit logs an
    // error before the warning, while an empty one logs the warning alone. Rewarded video logs
    // only the warning in both cases.
    const char* value;  // null: not set
    const char* sdk_call;
    Lines lines;
  };
  const Case cases[] = {
      {&QuorvaneAdvertisingManager::InterstitialAdUnitAndroid,
       nullptr,
       "LoadInterstitial",
       {{LogLevel::kError, "No Interstitial Ad Unit was entered for Android"}, no_interstitial}},
      {&QuorvaneAdvertisingManager::InterstitialAdUnitAndroid,
       "",
       "LoadInterstitial",
       {no_interstitial}},
      {&QuorvaneAdvertisingManager::RewardedVideoAdUnitAndroid,
       nullptr,
       "LoadRewardedAd",
       {no_rewarded}},
      {&QuorvaneAdvertisingManager::RewardedVideoAdUnitAndroid,
       "",
       "LoadRewardedAd",
       {no_rewarded}},
      {&QuorvaneAdvertisingManager::BannerAdUnitAndroid,
       nullptr,
       "CreateBanner",
       {{LogLevel::kError, "No Banner Ad Unit was entered for Android"}, no_banner}},
      {&QuorvaneAdvertisingManager::BannerAdUnitAndroid, "", "CreateBanner", {no_banner}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sdk_call) + (c.value ? " empty" : " unset"));
    // The recorder is shared by all the cases, so only growth beyond this count belongs to the
    // current one.
    const std::size_t calls = FramesOf(c.sdk_call).size();
    log.Clear();
    const auto own = OwnScene([&c](QuorvaneAdvertisingManager& manager) {
      manager.*c.unit = c.value ? std::optional<std::string>(c.value) : std::nullopt;
      // The banner has to be switched on, or its missing unit would not be tried at all.
      manager.ShouldShowBannerAds = true;
    });
    // 700 steps are 70 seconds, beyond the longest retry delay of 64.
    for (int i = 0; i < 700; ++i) own.scene->Step(kDt);  // nothing retries a missing unit
    EXPECT_EQ(FramesOf(c.sdk_call).size(), calls);
    Lines heard;
    for (const auto& line : log.lines()) {
      // Keeps every line about a unit, with its level, so a complaint about one of the two units
      // that are set would fail the case too.
      if (line.text.find("Ad Unit") != std::string::npos) heard.emplace_back(line.level, line.text);
    }
    EXPECT_EQ(heard, c.lines);
  }
}

TEST_F(AdManager, TheBannerAndTheDebuggerFollowTheirSwitches) {
  for (const bool banner : {true, false}) {
    for (const bool debugger : {true, false}) {
      SCOPED_TRACE("banner " + std::to_string(banner) + " debugger " + std::to_string(debugger));
      // Marks where this round's entries begin. The index holds only as long as the recorder drops
      // nothing from the front of its list.
      const std::size_t from = recorder->recent().size();
      const auto own = OwnScene([&](QuorvaneAdvertisingManager& manager) {
        manager.ShouldShowBannerAds = banner;
        manager.ShouldShowDebugger = debugger;
      });
      std::vector<std::string> heard;
      for (std::size_t i = from; i < recorder->recent().size(); ++i) {
        const auto& entry = recorder->recent()[i];
        const std::string name = entry["name"];
        if (name == "CreateBanner") {
          EXPECT_EQ(entry["position"], "bottom_center");
        }
        if (name == "SetBannerBackgroundColor") {
          EXPECT_EQ(entry["color"], (std::vector<float>{1, 1, 1, 1})) << "opaque white";
        }
        // Answers of the SDK can carry similar names, so only calls go into the sequence compared
        // below.
        if (entry["kind"] == "call" &&
            (name.find("Banner") != std::string::npos || name == "ShowMediationDebugger"))
          heard.push_back(name);
      }
      std::vector<std::string> expected;
      // The colour is set before the banner is shown, and the debugger, when wanted, opens after
      // the banner.
      if (banner) expected = {"CreateBanner", "SetBannerBackgroundColor", "ShowBanner"};
      if (debugger) expected.push_back("ShowMediationDebugger");
      EXPECT_EQ(heard, expected);
    }
  }
}

TEST_F(AdManager, BannerCallsNeedAUnit) {
  struct Case {
    const char* unit;  // null: none configured
    int sdk_calls;
  };
  for (const Case c : {Case{"banner", 1}, Case{nullptr, 0}, Case{"", 0}}) {
    SCOPED_TRACE(c.unit ? c.unit : "none");
    const auto own = OwnScene([&c](QuorvaneAdvertisingManager& manager) {
      manager.BannerAdUnitAndroid = c.unit ? std::optional<std::string>(c.unit) : std::nullopt;
      manager.ShouldShowBannerAds = true;
    });
    // Starting without a unit already logs the same warning, so the log is cleared to see only
    // what the two calls below write.
    log.Clear();
    // Taken after the start, which shows the banner once by itself, so the differences count only
    // the explicit calls.
    const std::size_t hides = FramesOf("HideBanner").size();
    const std::size_t shows = FramesOf("ShowBanner").size();
    own.manager->HideBannerAd();
    own.manager->ShowBannerAd();
    EXPECT_EQ(FramesOf("HideBanner").size() - hides, static_cast<std::size_t>(c.sdk_calls));
    EXPECT_EQ(FramesOf("ShowBanner").size() - shows, static_cast<std::size_t>(c.sdk_calls));
    // The warning and the SDK call exclude each other: with a unit the call is made silently,
    // without one only the warning appears.
    EXPECT_EQ(log.Contains("Banner Ad Unit is empty, Banner ads will not display"),
              c.sdk_calls == 0);
  }
}

TEST_F(AdManager, ADestroyedManagerIsReachedByNobody) {
  scene.Begin();
  QuorvaneAdvertisingManager& manager = AddManager();
  Run(0.5f);
  // A second manager in the same scene gives way to the first and must not take over its instance,
  // its ads or its SDK setup.
  QuorvaneAdvertisingManager& second = AddManager("Second");
  Run(0.2f);
  EXPECT_EQ(QuorvaneAdvertisingManager::Instance(), &manager) << "the second one went";
  EXPECT_TRUE(manager.IsRewardedVideoAdReady()) << "the first keeps its loaded ads";
  EXPECT_EQ(Count("ads:Initialize"), 1);
  EXPECT_EQ(Count("attribution:Initialize"), 1) << "the second one leaves attribution alone";
  (void)second;

  scene.Destroy(manager.game_object());
  // The destroyed object needs a step or two to be gone before the instance is checked.
  Run(0.2f);
  EXPECT_EQ(QuorvaneAdvertisingManager::Instance(), nullptr);
  // Attached only now, so whatever it hears must come from the events fired below.
  Heard heard;
  heard.ListenToRewards(true);
  const std::size_t calls = Calls().size();
  const AdInfo info{};
  const AdError error{};
  // Each SDK event is fired by hand. A handler still registered would run on the destroyed
  // manager, and would show as an event heard, a new call or a crash.
  ads.OnInitialized().Fire({});
  ads.Interstitial().loaded.Fire("inter", info);
  ads.Interstitial().load_failed.Fire("inter", error);
  ads.Interstitial().hidden.Fire("inter", info);
  ads.Interstitial().display_failed.Fire("inter", error, info);
  ads.Rewarded().loaded.Fire("rewarded", info);
  ads.Rewarded().load_failed.Fire("rewarded", error);
  ads.Rewarded().hidden.Fire("rewarded", info);
  ads.Rewarded().display_failed.Fire("rewarded", error, info);
  ads.Rewarded().reward_received.Fire("rewarded", {}, info);
  ads.Interstitial().revenue_paid.Fire("inter", info);
  ads.OnBannerRevenuePaid().Fire("banner", info);
  ads.OnMrecRevenuePaid().Fire("mrec", info);
  // Covers the longest retry delay of 64 seconds, so a timer that outlived the manager would have
  // fired by now.
  Run(70);
  EXPECT_EQ(heard.interstitial_finished, 0);
  EXPECT_EQ(heard.rewarded_finished, 0);
  EXPECT_TRUE(heard.rewards.empty());
  EXPECT_EQ(Calls().size(), calls) << "no retry or reload of a dead manager";
}

TEST_F(AdManager, AttributionResultsAreLoggedUnderTheirTags) {
  StartManager();
  Run(0.5f);
  // One line for the conversion result and one for the app-open result, as set in
  // AttributionSettings.
  EXPECT_EQ(attribution.log_lines().size(), 2u);
  ASSERT_FALSE(attribution.log_lines().empty());
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // ignores the payload.
  EXPECT_EQ(attribution.log_lines()[0].rfind("didReceiveConversionData: ", 0), 0u);
  EXPECT_EQ(attribution.log_lines()[1].rfind("onAppOpenAttributionFailure: ", 0), 0u);

  QuorvaneAdvertisingManager& manager = *QuorvaneAdvertisingManager::Instance();
  // The simulated SDK is set to give the opposite outcomes, so these two handlers are called
  // directly and their lines come third and fourth.
  manager.OnConversionDataFail("e1");
  manager.OnAppOpenAttribution("a1");
  EXPECT_EQ(attribution.log_lines()[2], "didReceiveConversionDataWithError: e1");
  EXPECT_EQ(attribution.log_lines()[3], "onAppOpenAttribution: a1");
}

TEST_F(AdManager, WithoutConversionDataNoResultIsLogged) {
  scene.Begin();
  AddManager().getConversionData = false;
  // The component keeps its default setting here, and neither it nor the manager may log a result,
  // although both start the SDK.
  scene.CreateObject("Attribution").AddComponent<QuorvaneAttributionObjectScript>();
  Run(1);
  EXPECT_EQ(attribution.starts(), 2) << "manager and component each start it";
  EXPECT_TRUE(attribution.log_lines().empty());
}

// The attribution SDK holds one listener: a component that goes takes only its own with it.
TEST_F(AdManager, AnAttributionListenerThatGoesLeavesTheOtherOneHeard) {
  scene.Begin();
  QuorvaneAdvertisingManager& manager = AddManager();
  auto& script = scene.CreateObject("Attribution").AddComponent<QuorvaneAttributionObjectScript>();
  script.getConversionData = true;
  // The manager registers later and so replaces the component as the one listener, which is what
  // makes the next step meaningful.
  Run(0.5f);  // the component listens from its Start, the manager from the SDK's ready
  // The component must not clear a listener that is no longer its own.
  scene.Destroy(script.game_object());
  Run(0.2f);
  ASSERT_TRUE(attribution.has_listener()) << "the manager, which asked last, still listens";
  const std::size_t lines = attribution.log_lines().size();
  // Starting again makes the SDK deliver both results once more, now that only the manager is left
  // to hear them.
  attribution.Start();
  Run(0.2f);
  EXPECT_EQ(attribution.log_lines().size(), lines + 2) << "both results reach the manager";
  // One call from the manager and one from the component, both made while starting.
  EXPECT_EQ(Count("attribution:Initialize"), 2) << "going away initialises nothing";

  scene.Destroy(manager.game_object());
  Run(0.2f);
  EXPECT_FALSE(attribution.has_listener());
}

TEST_F(AdManager, PaidImpressionsReachAnalyticsAndFixThePlayer) {
  // Counts how often the device identifier is requested.
  int asked = 0;
  // The source is global and captures a local by reference, so the previous one has to be restored
  // before this test returns.
  const auto previous = platform::core::Application::SetDeviceIdentifierSource([&asked] {
    ++asked;
    return std::string("device-1");
  });
  StartManager();
  // Startup has already made analytics calls, so the impressions are counted from here.
  const std::size_t before = analytics.calls().size();
  for (auto* event : {&ads.Interstitial().revenue_paid, &ads.Rewarded().revenue_paid,
                      &ads.OnBannerRevenuePaid(), &ads.OnMrecRevenuePaid()}) {
    event->Fire("unit", AdInfo{"unit", "BANNER", "net", "", 0.01});
  }
  // Exactly one per event: if the manager reported impressions as well, there would be more than
  // four.
  EXPECT_EQ(analytics.calls().size(), before + 4) << "the analytics SDK reports each itself";
  // Checked before the test asks for the id itself, which shows that the paid impressions fixed
  // it. The call below then gets the stored value and the count stays at 1.
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(PlayerID::ID(), "device-1");
  EXPECT_EQ(asked, 1) << "asked once per run";
  platform::core::Application::SetDeviceIdentifierSource(previous);
}

TEST_F(AdManager, KeysNeverReachTheRecords) {
  StartManager();
  // A whole rewarded round is played so that the records cover showing and closing as well as
  // starting.
  QuorvaneAdvertisingManager::Instance()->ShowRewardedVideoAd();
  Run(2);
  ads.FinishShown();
  Run(1);
  for (const auto& entry : recorder->recent()) {
    // The whole entry is searched as text, so a key in any field, of a call or of an answer, is
    // found.
    const std::string line = entry.dump();
    EXPECT_EQ(line.find(kSdkKey), std::string::npos) << line;
    EXPECT_EQ(line.find(kDevKey), std::string::npos) << line;
  }
  for (const auto& call : analytics.calls())
    EXPECT_EQ(call.dump().find(kDevKey), std::string::npos);
  // The log is searched as well, as the manager and the SDKs write to it apart from the recorder.
  for (const std::string& text : log.Texts()) {
    EXPECT_EQ(text.find(kSdkKey), std::string::npos) << text;
    EXPECT_EQ(text.find(kDevKey), std::string::npos) << text;
  }
}

}  // namespace
