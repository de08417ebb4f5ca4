#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Subscription.h"
#include "platform/services/AdMediationSdk.h"
#include "platform/services/AttributionSdk.h"
#include "platform/services/SdkSecret.h"

namespace QuorvaneSDK {

// Starts the ad-mediation SDK, keeps an interstitial and a rewarded video loaded, shows them on
// request and announces their outcomes through static events; once the SDK is ready it also
// starts install attribution and hooks ad revenue.
class QuorvaneAdvertisingManager : public platform::core::Behaviour<QuorvaneAdvertisingManager>,
                                   public platform::sdk::AttributionListener {
 public:
  enum class RewardedVideoAdType {
    ExtraCoins = 0,
    CustomizationDiscount = 1,
    SkipLevel = 2,
    ShopCoins = 3,
    Other = 4
  };

  using InterstitialEventFinishedDelegate = platform::core::Event<>;
  using RewardedVideoEventFinishedDelegate = platform::core::Event<>;
  using RewardVideoAdEventRewardDelegate = platform::core::Event<RewardedVideoAdType>;
  using RewardedVideoEventLoadedDelegate = platform::core::Event<>;

  static InterstitialEventFinishedDelegate& InterstitialAdFinished();
  static RewardedVideoEventFinishedDelegate& RewardedVideoAdFinished();
  static RewardVideoAdEventRewardDelegate& RewardedVideoAdReward();
  static RewardedVideoEventLoadedDelegate& RewardedVideoLoaded();

  // None once the manager's object is gone.
  static QuorvaneAdvertisingManager* Instance();

  static constexpr float minTimeBetweenInterstitialAds = 30.0f;
  // 2 to the power of min(6, attempt) seconds.
  static float RetryDelaySeconds(int attempt);

  void ShowInterstitialAd();
  bool IsRewardedVideoAdReady() const;
  void ShowRewardedVideoAd() { ShowRewardedVideoAd(RewardedVideoAdType::Other); }
  void ShowRewardedVideoAd(RewardedVideoAdType type);
  void ShowBannerAd();
  void HideBannerAd();
  void InitializeRewardedAds();
  void InitializeBannerAds();

  // Game code may ask before an interstitial whether the interval has passed.
  bool ShouldShowInterstitialAd() const { return _shouldShowInterstitialAd; }
  float timeSinceLastInterstitialAd() const { return time_since_interstitial_; }

  // Switches both device identifiers and logs the setting.
  void SetDeviceIdentifierCollection(bool collect);

  // Attribution results, logged under their tags.
  void OnConversionDataSuccess(const std::string& conversion_data) override;
  void OnConversionDataFail(const std::string& error) override;
  void OnAppOpenAttribution(const std::string& attribution_data) override;
  void OnAppOpenAttributionFailure(const std::string& error) override;

  // Scene fields; the two keys come from the environment, never from source.
  std::optional<std::string> RewardedVideoAdUnitAndroid;
  std::optional<std::string> InterstitialAdUnitAndroid;
  std::optional<std::string> BannerAdUnitAndroid;
  std::optional<std::string> AdMobAndroidAppID;
  std::optional<std::string> RewardedVideoAdUnitIOS, InterstitialAdUnitIOS, BannerAdUnitIOS,
      AdMobIosAppID;
  bool ShouldShowBannerAds = true;
  bool ShouldShowDebugger = false;
  platform::sdk::SdkSecret SdkKey;
  platform::sdk::SdkSecret devKey;
  std::string appID;
  bool isDebug = false;
  bool getConversionData = false;

  const std::vector<std::pair<RewardedVideoAdType, bool>>& rewards() const { return rewards_; }

  // What the manager holds, read by automation; none of it is changed through here.
  const std::optional<std::string>& interstitial_unit() const { return interstitialAdUnit; }
  const std::optional<std::string>& rewarded_unit() const { return rewardedVideoAdUnit; }
  const std::optional<std::string>& banner_unit() const { return bannerAdUnit; }
  std::int32_t interstitial_retry_attempt() const { return interstitialAdsRetryAttempt; }
  std::int32_t rewarded_retry_attempt() const { return rewardedVideoAdsRetryAttempt; }

 protected:
  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  struct ShownVideo {
    RewardedVideoAdType type;
    bool rewarded;
  };

  void SetupInitialRewards();
  void OnSdkInitialized(const platform::sdk::SdkConfiguration& configuration);
  void InitializeInterstitialAds();
  void LoadInterstitial();
  void LoadRewardedAd();
  void EndShownVideo();
  void RefreshPending(RewardedVideoAdType type);
  void SubscribeRevenue();
  void SubscribeInterstitial();
  void SubscribeRewarded();

  void OnInterstitialLoadedEvent(const std::string& unit, const platform::sdk::AdInfo& info);
  void OnInterstitialLoadFailedEvent(const std::string& unit, const platform::sdk::AdError& e);
  void OnInterstitialDisplayedEvent(const std::string& unit, const platform::sdk::AdInfo& info);
  void OnInterstitialClickedEvent(const std::string& unit, const platform::sdk::AdInfo& info);
  void OnInterstitialHiddenEvent(const std::string& unit, const platform::sdk::AdInfo& info);
  void OnInterstitialAdFailedToDisplayEvent(const std::string& unit,
                                            const platform::sdk::AdError& error,
                                            const platform::sdk::AdInfo& info);
  void OnRewardedAdLoadedEvent(const std::string& unit, const platform::sdk::AdInfo& info);
  void OnRewardedAdLoadFailedEvent(const std::string& unit, const platform::sdk::AdError& e);
  void OnRewardedAdDisplayedEvent(const std::string& unit, const platform::sdk::AdInfo& info);
  void OnRewardedAdClickedEvent(const std::string& unit, const platform::sdk::AdInfo& info);
  void OnRewardedAdHiddenEvent(const std::string& unit, const platform::sdk::AdInfo& info);
  void OnRewardedAdFailedToDisplayEvent(const std::string& unit,
                                        const platform::sdk::AdError& error,
                                        const platform::sdk::AdInfo& info);
  void OnRewardedAdReceivedRewardEvent(const std::string& unit,
                                       const platform::sdk::AdReward& reward,
                                       const platform::sdk::AdInfo& info);

  // Attribution and ad revenue.
  void SetupInstallAttribution(const platform::sdk::SdkConfiguration& configuration);
  void OnAdRevenuePaidEvent(const std::string& adUnitId, const platform::sdk::AdInfo& info);
  void SendILRDToQuorvaneDB(const std::string& adUnitId, const platform::sdk::AdInfo& info);
  bool CollectsDeviceIdentifiers(const platform::sdk::SdkConfiguration& configuration) const;

  std::optional<std::string> interstitialAdUnit;
  std::optional<std::string> rewardedVideoAdUnit;
  std::optional<std::string> bannerAdUnit;
  // In table order; entries are only ever set.
  std::vector<std::pair<RewardedVideoAdType, bool>> rewards_;
  // Videos in the order they were shown, so each reward goes to the one that earned it.
  std::deque<ShownVideo> shown_videos_;
  bool _shouldShowInterstitialAd = false;
  std::int32_t interstitialAdsRetryAttempt = 0;
  std::int32_t rewardedVideoAdsRetryAttempt = 0;
  float time_since_interstitial_ = 0.0f;
  bool rewardedAdsInitialized = false;

  bool duplicate_ = false;
  // The SDK's events outlive every manager; these leave them when the manager goes.
  platform::core::Subscription initialized_event_;
  std::array<platform::core::Subscription, 4> revenue_events_;
  std::array<platform::core::Subscription, 6> interstitial_events_;
  std::array<platform::core::Subscription, 7> rewarded_events_;
  bool attribution_listening_ = false;
};

}  // namespace QuorvaneSDK
