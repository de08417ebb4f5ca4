/*
 * Runs the life of the ads, from one SDK start to repeated rounds of load, show and reload. Awake
 * settles which manager owns the thread's instance slot, Start launches the SDK, and the SDK's
 * initialized event then subscribes the handlers and requests the first ads. From there the SDK's
 * events drive the work: a hidden or undisplayable ad announces its end and loads the next, while
 * a failed load retries after a growing delay. Shown rewarded videos wait in a queue that ties
 * each reward and each ending to the type the caller asked for.
 */
#include "game/sdk/QuorvaneAdvertisingManager.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/services/GameAnalyticsSdk.h"

namespace QuorvaneSDK {

using platform::core::Log;
using platform::sdk::AdError;
using platform::sdk::AdInfo;
using platform::sdk::AdReward;
using platform::sdk::Ads;
using platform::sdk::SdkConfiguration;
using Manager = QuorvaneAdvertisingManager;

namespace {
// Handed out by reference so that Awake can claim the slot and OnDestroy can clear it.
QuorvaneAdvertisingManager*& InstanceSlot() {
  thread_local QuorvaneAdvertisingManager* _instance = nullptr;
  return _instance;
}

constexpr const char* kNoBannerUnit = "Banner Ad Unit is empty, Banner ads will not display";

// A unit that was never entered and one entered as an empty string count the same, so callers may
// dereference the unit once this returns false.
bool IsUnset(const std::optional<std::string>& unit) { return !unit || unit->empty(); }
}  // namespace

// The four events belong to the thread, not to a manager, so listeners may subscribe before a
// manager exists and stay subscribed after it is destroyed.
Manager::InterstitialEventFinishedDelegate& Manager::InterstitialAdFinished() {
  thread_local InterstitialEventFinishedDelegate event;
  return event;
}
Manager::RewardedVideoEventFinishedDelegate& Manager::RewardedVideoAdFinished() {
  thread_local RewardedVideoEventFinishedDelegate event;
  return event;
}
Manager::RewardVideoAdEventRewardDelegate& Manager::RewardedVideoAdReward() {
  thread_local RewardVideoAdEventRewardDelegate event;
  return event;
}
Manager::RewardedVideoEventLoadedDelegate& Manager::RewardedVideoLoaded() {
  thread_local RewardedVideoEventLoadedDelegate event;
  return event;
}

Manager* Manager::Instance() { return InstanceSlot(); }

// Attempt 1 waits 2 seconds, attempt 3 waits 8, and attempt 6 or later waits 64. The clamp also
// keeps the shift count in a valid range.
float Manager::RetryDelaySeconds(int attempt) {
  return static_cast<float>(1 << std::clamp(attempt, 0, 6));
}

// The first manager to wake keeps the slot and survives scene loads; a later one marks itself a
// duplicate and destroys its own object.
void Manager::Awake() {
  Manager*& instance = InstanceSlot();
  if (instance && instance != this) {
    duplicate_ = true;
    scene().Destroy(game_object());
    return;
  }
  instance = this;
  scene().KeepAcrossLoads(game_object());
}

void Manager::Start() {
  // A duplicate must not start the SDK a second time if Start still reaches it.
  if (duplicate_) return;
  SetupInitialRewards();
  // Subscribed before Initialize, so the event cannot fire ahead of its handler.
  initialized_event_ = Ads().OnInitialized().Subscribe(this, &Manager::OnSdkInitialized);
  Ads().SetSdkKey(SdkKey.Reveal());
  Ads().Initialize();
}

void Manager::FixedUpdate() {
  time_since_interstitial_ += platform::core::Time::fixed_unscaled_delta_time();
  // The flag is worked out afresh at each fixed step and turns true once the timer reaches 30
  // seconds; the timer starts at zero and returns there when an interstitial is hidden.
  _shouldShowInterstitialAd = time_since_interstitial_ >= minTimeBetweenInterstitialAds;
}

void Manager::OnDestroy() {
  // A duplicate being destroyed must leave the slot to the manager that owns it.
  if (InstanceSlot() == this) InstanceSlot() = nullptr;
  interstitial_events_ = {};
  rewarded_events_ = {};
  revenue_events_ = {};
  initialized_event_.Reset();
  // The attribution SDK keeps its listener; it must not outlive this manager.
  if (attribution_listening_) {
    platform::sdk::Attribution().RemoveListener(this);
    attribution_listening_ = false;
  }
}

void Manager::SetupInitialRewards() {
  rewards_ = {{RewardedVideoAdType::ExtraCoins, false},
              {RewardedVideoAdType::ShopCoins, false},
              {RewardedVideoAdType::CustomizationDiscount, false},
              {RewardedVideoAdType::SkipLevel, false},
              {RewardedVideoAdType::Other, false}};
}

void Manager::OnSdkInitialized(const SdkConfiguration& configuration) {
  SetupInstallAttribution(configuration);
  // Revenue handlers are in place before the first ad is requested below.
  SubscribeRevenue();
  InitializeInterstitialAds();
  InitializeRewardedAds();
  if (ShouldShowBannerAds) InitializeBannerAds();
  if (ShouldShowDebugger) Ads().ShowMediationDebugger();
  platform::sdk::Analytics().SubscribeAdImpressions(Ads());
}

void Manager::SubscribeInterstitial() {
  // The six subscriptions are made together, so the first one stands for the whole set; a second
  // set would run each handler twice per event.
  if (interstitial_events_[0].active()) return;
  auto& events = Ads().Interstitial();
  interstitial_events_ = {
      events.loaded.Subscribe(this, &Manager::OnInterstitialLoadedEvent),
      events.load_failed.Subscribe(this, &Manager::OnInterstitialLoadFailedEvent),
      events.displayed.Subscribe(this, &Manager::OnInterstitialDisplayedEvent),
      events.clicked.Subscribe(this, &Manager::OnInterstitialClickedEvent),
      events.hidden.Subscribe(this, &Manager::OnInterstitialHiddenEvent),
      events.display_failed.Subscribe(this, &Manager::OnInterstitialAdFailedToDisplayEvent),
  };
}

void Manager::SubscribeRewarded() {
  // InitializeRewardedAds is public and may be called again, and this keeps the handlers from
  // being doubled.
  if (rewarded_events_[0].active()) return;
  auto& events = Ads().Rewarded();
  rewarded_events_ = {
      events.loaded.Subscribe(this, &Manager::OnRewardedAdLoadedEvent),
      events.load_failed.Subscribe(this, &Manager::OnRewardedAdLoadFailedEvent),
      events.displayed.Subscribe(this, &Manager::OnRewardedAdDisplayedEvent),
      events.clicked.Subscribe(this, &Manager::OnRewardedAdClickedEvent),
      events.hidden.Subscribe(this, &Manager::OnRewardedAdHiddenEvent),
      events.display_failed.Subscribe(this, &Manager::OnRewardedAdFailedToDisplayEvent),
      events.reward_received.Subscribe(this, &Manager::OnRewardedAdReceivedRewardEvent),
  };
}

// Interstitials.

void Manager::InitializeInterstitialAds() {
  SubscribeInterstitial();
  LoadInterstitial();
}

void Manager::LoadInterstitial() {
  if (InterstitialAdUnitAndroid) {
    interstitialAdUnit = InterstitialAdUnitAndroid;
  } else {
    Log::Error("No Interstitial Ad Unit was entered for Android");
  }
  // An Android unit entered as an empty string passes the test above and is stopped here.
  if (IsUnset(interstitialAdUnit)) {
    Log::Warning("No Interstitial Ad Unit entered. Interstitial ads will not launch.");
    return;
  }
  Ads().LoadInterstitial(*interstitialAdUnit);
}

void Manager::ShowInterstitialAd() {
  if (!IsUnset(interstitialAdUnit) && Ads().IsInterstitialReady(*interstitialAdUnit)) {
    Ads().ShowInterstitial(*interstitialAdUnit);
    _shouldShowInterstitialAd = false;
    return;
  }
  // The finished event fires although nothing was shown, so a caller waiting for the end can go
  // on.
  InterstitialAdFinished().Fire();
  Log::Error("AdMediationSdk: Interstitial ads are not yet ready");
}

void Manager::OnInterstitialLoadedEvent(const std::string&, const AdInfo&) {
  interstitialAdsRetryAttempt = 0;
}

void Manager::OnInterstitialLoadFailedEvent(const std::string&, const AdError&) {
  // Counted before the delay is computed, so the first failure waits 2 seconds; a successful load
  // sets the count back to zero.
  ++interstitialAdsRetryAttempt;
  Invoke([this] { LoadInterstitial(); }, RetryDelaySeconds(interstitialAdsRetryAttempt));
}

void Manager::OnInterstitialDisplayedEvent(const std::string&, const AdInfo&) {}
void Manager::OnInterstitialClickedEvent(const std::string&, const AdInfo&) {}

void Manager::OnInterstitialHiddenEvent(const std::string&, const AdInfo&) {
  InterstitialAdFinished().Fire();
  _shouldShowInterstitialAd = false;
  // The interval runs from the closing of the ad, not from its opening.
  time_since_interstitial_ = 0.0f;
  LoadInterstitial();
}

void Manager::OnInterstitialAdFailedToDisplayEvent(const std::string&, const AdError& error,
                                                   const AdInfo&) {
  Log::Error(std::string("Interstitial ad failed to display: ") + error.load_failure_info +
             " Error Code: " + platform::sdk::ToString(error.code));
  // The timer is left alone here, so an ad that never appeared does not restart the 30-second
  // interval.
  InterstitialAdFinished().Fire();
  LoadInterstitial();
}

// Rewarded videos.

void Manager::InitializeRewardedAds() {
  SubscribeRewarded();
  LoadRewardedAd();
}

void Manager::LoadRewardedAd() {
  if (RewardedVideoAdUnitAndroid) rewardedVideoAdUnit = RewardedVideoAdUnitAndroid;
  if (IsUnset(rewardedVideoAdUnit)) {
    Log::Warning("No Rewarded Video Ad Unit entered. Rewarded Video ads will not launch.");
    return;
  }
  Ads().LoadRewardedAd(*rewardedVideoAdUnit);
  rewardedAdsInitialized = true;
}

bool Manager::IsRewardedVideoAdReady() const {
  // The unit is tested before it is dereferenced, so the order of these conditions matters.
  return Ads().IsInitialized() && rewardedAdsInitialized && !IsUnset(rewardedVideoAdUnit) &&
         Ads().IsRewardedAdReady(*rewardedVideoAdUnit);
}

void Manager::ShowRewardedVideoAd(RewardedVideoAdType type) {
  if (IsUnset(rewardedVideoAdUnit) || !Ads().IsRewardedAdReady(*rewardedVideoAdUnit)) {
    // A caller waiting for the end must not wait forever. Ended first, then said, as an
    // interstitial that is not ready.
    RewardedVideoAdFinished().Fire();
    Log::Error("AdMediationSdk: Rewarded video ads are not yet ready");
    return;
  }
  Ads().ShowRewardedAd(*rewardedVideoAdUnit);
  // Queued as not yet rewarded; the reward and hidden handlers look the video up here, since they
  // take no type from the SDK's arguments.
  shown_videos_.push_back({type, false});
  RefreshPending(type);
}

void Manager::OnRewardedAdLoadedEvent(const std::string&, const AdInfo&) {
  RewardedVideoLoaded().Fire();
  rewardedVideoAdsRetryAttempt = 0;
}

void Manager::OnRewardedAdLoadFailedEvent(const std::string&, const AdError&) {
  ++rewardedVideoAdsRetryAttempt;
  Invoke([this] { LoadRewardedAd(); }, RetryDelaySeconds(rewardedVideoAdsRetryAttempt));
}

void Manager::OnRewardedAdDisplayedEvent(const std::string&, const AdInfo&) {}
void Manager::OnRewardedAdClickedEvent(const std::string&, const AdInfo&) {}

void Manager::OnRewardedAdHiddenEvent(const std::string&, const AdInfo&) {
  EndShownVideo();
  RewardedVideoAdFinished().Fire();
  LoadRewardedAd();
}

void Manager::OnRewardedAdFailedToDisplayEvent(const std::string&, const AdError&, const AdInfo&) {
  EndShownVideo();
  RewardedVideoAdFinished().Fire();
  LoadRewardedAd();
}

// The oldest shown video has ended; unrewarded, its claim goes with it.
void Manager::EndShownVideo() {
  // An ending with no video on record changes nothing, and front() must not be called on an empty
  // queue.
  if (shown_videos_.empty()) return;
  const RewardedVideoAdType type = shown_videos_.front().type;
  shown_videos_.pop_front();
  RefreshPending(type);
}

// Recomputes the type's flag from the queue instead of just clearing it. With two ShopCoins videos
// queued and one rewarded, the flag stays true until the other is rewarded or ended.
void Manager::RefreshPending(RewardedVideoAdType type) {
  const bool still_pending =
      std::any_of(shown_videos_.begin(), shown_videos_.end(),
                  [type](const ShownVideo& v) { return v.type == type && !v.rewarded; });
  for (auto& [entry, pending] : rewards_) {
    if (entry == type) pending = still_pending;
  }
}

void Manager::OnRewardedAdReceivedRewardEvent(const std::string&, const AdReward&, const AdInfo&) {
  // ExtraCoins is announced when no unrewarded video is left in the queue.
  RewardedVideoAdType type = RewardedVideoAdType::ExtraCoins;
  auto earner = std::find_if(shown_videos_.begin(), shown_videos_.end(),
                             [](const ShownVideo& v) { return !v.rewarded; });
  if (earner != shown_videos_.end()) {
    // Marked, not removed: the entry stays until the video ends, and a further reward passes over
    // it. The type is copied out before listeners run, because a listener that shows another video
    // changes the queue and would invalidate the iterator.
    earner->rewarded = true;
    type = earner->type;
  }
  // Not kept: a later listener could not tell which video it was for.
  if (RewardedVideoAdReward().HasListeners()) {
    RewardedVideoAdReward().Fire(type);
  } else {
    Log::Error(
        "Rewarded video ad reward is not being granted to the player since no one is listening "
        "to the event");
  }
  RefreshPending(type);
}

// Banner.

void Manager::InitializeBannerAds() {
  if (BannerAdUnitAndroid) {
    bannerAdUnit = BannerAdUnitAndroid;
  } else {
    Log::Error("No Banner Ad Unit was entered for Android");
  }
  if (IsUnset(bannerAdUnit)) {
    Log::Warning(kNoBannerUnit);
    return;
  }
  // The banner is created before it is coloured and shown, all under the same unit.
  Ads().CreateBanner(*bannerAdUnit, platform::sdk::BannerPosition::kBottomCenter);
  Ads().SetBannerBackgroundColor(*bannerAdUnit, {1.0f, 1.0f, 1.0f, 1.0f});
  Ads().ShowBanner(*bannerAdUnit);
}

void Manager::ShowBannerAd() {
  // The unit is filled in only by InitializeBannerAds, so until that has run, showing or hiding
  // the banner just logs the warning.
  if (IsUnset(bannerAdUnit)) {
    Log::Warning(kNoBannerUnit);
    return;
  }
  Ads().ShowBanner(*bannerAdUnit);
}

void Manager::HideBannerAd() {
  if (IsUnset(bannerAdUnit)) {
    Log::Warning(kNoBannerUnit);
    return;
  }
  Ads().HideBanner(*bannerAdUnit);
}

}  // namespace QuorvaneSDK
