#pragma once

#include <string>

#include "platform/core/Event.h"

namespace platform::sdk {

/// Whether the SDK found that the player falls under a consent regulation.
enum class ConsentDialogState { kNotDetermined, kApplies, kDoesNotApply };

/// "not_determined", "applies" or "does_not_apply".
const char* ToString(ConsentDialogState state);

/// What the SDK reports once it is ready.
struct SdkConfiguration {
  ConsentDialogState consent_dialog_state = ConsentDialogState::kNotDetermined;
  std::string country_code;
};

enum class AdErrorCode {
  kNoFill,
  kNetworkError,
  kNetworkTimeout,
  kInternalError,
  kAdNotReady,
  kDisplayFailed,
};

/// The code's printable name ("NO_FILL", "NETWORK_TIMEOUT", ...).
const char* ToString(AdErrorCode code);
/// The code of a printable name; false for an unknown one.
bool ParseAdErrorCode(const std::string& name, AdErrorCode& out);

struct AdError {
  AdErrorCode code = AdErrorCode::kInternalError;
  std::string load_failure_info;
};

/// One impression, or the ad that is about to make one.
struct AdInfo {
  std::string ad_unit_id;
  std::string format;  // "INTER", "REWARDED", "BANNER", "MREC"
  std::string network_name;
  std::string placement;
  double revenue = 0.0;  // in US dollars; 0 until the impression is paid
};

struct AdReward {
  std::string label;
  int amount = 0;
};

enum class BannerPosition { kBottomCenter, kTopCenter };

struct AdColor {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
};

/// The notifications of one full-screen format, each with the ad unit it concerns.
struct FullScreenAdEvents {
  core::Event<const std::string&, const AdInfo&> loaded;
  core::Event<const std::string&, const AdError&> load_failed;
  core::Event<const std::string&, const AdInfo&> displayed;
  core::Event<const std::string&, const AdInfo&> clicked;
  /// The player closed it.
  core::Event<const std::string&, const AdInfo&> hidden;
  core::Event<const std::string&, const AdError&, const AdInfo&> display_failed;
  core::Event<const std::string&, const AdInfo&> revenue_paid;
};

struct RewardedAdEvents : FullScreenAdEvents {
  /// Before `hidden` of the same video, which ends its claim to a reward.
  core::Event<const std::string&, const AdReward&, const AdInfo&> reward_received;
};

/// The ad-mediation SDK as the game sees it. All calls come from the main thread; a backend
/// delivers its notifications from Pump, once per frame, never inside a call. Listeners may
/// subscribe and unsubscribe at any time, inside a notification too.
class AdMediationSdk {
 public:
  virtual ~AdMediationSdk() = default;

  /// Before Initialize. The key is a secret: a backend never logs it.
  virtual void SetSdkKey(const std::string& key) = 0;
  /// initialized fires once the SDK is ready.
  virtual void Initialize() = 0;
  virtual bool IsInitialized() const = 0;
  virtual core::Event<const SdkConfiguration&>& OnInitialized() = 0;
  /// Valid once initialised.
  virtual SdkConfiguration Configuration() const = 0;

  virtual bool HasUserConsent() const = 0;
  virtual void SetHasUserConsent(bool consent) = 0;

  virtual void LoadInterstitial(const std::string& ad_unit) = 0;
  virtual bool IsInterstitialReady(const std::string& ad_unit) const = 0;
  virtual void ShowInterstitial(const std::string& ad_unit) = 0;
  virtual FullScreenAdEvents& Interstitial() = 0;

  virtual void LoadRewardedAd(const std::string& ad_unit) = 0;
  virtual bool IsRewardedAdReady(const std::string& ad_unit) const = 0;
  virtual void ShowRewardedAd(const std::string& ad_unit) = 0;
  virtual RewardedAdEvents& Rewarded() = 0;

  virtual void CreateBanner(const std::string& ad_unit, BannerPosition position) = 0;
  virtual void SetBannerBackgroundColor(const std::string& ad_unit, AdColor color) = 0;
  virtual void ShowBanner(const std::string& ad_unit) = 0;
  virtual void HideBanner(const std::string& ad_unit) = 0;
  virtual core::Event<const std::string&, const AdInfo&>& OnBannerRevenuePaid() = 0;
  virtual core::Event<const std::string&, const AdInfo&>& OnMrecRevenuePaid() = 0;

  virtual void ShowMediationDebugger() = 0;

  /// Once per frame on the main thread, with the frame's unscaled length in seconds.
  virtual void Pump(float unscaled_seconds) = 0;

 protected:
  AdMediationSdk() = default;
  AdMediationSdk(const AdMediationSdk&) = default;
  AdMediationSdk& operator=(const AdMediationSdk&) = default;
};

/// The backend installed on this thread; without one, this thread's own simulated backend with
/// the default settings.
AdMediationSdk& Ads();

namespace detail {
/// This thread's simulated backend, built on first use (Ads() without an installed one).
AdMediationSdk& FallbackAds();
}  // namespace detail

/// Installs `backend` on this thread for the scope's lifetime, then puts the previous one back.
class ScopedAdsBackend {
 public:
  explicit ScopedAdsBackend(AdMediationSdk& backend);
  ~ScopedAdsBackend();
  ScopedAdsBackend(const ScopedAdsBackend&) = delete;
  ScopedAdsBackend& operator=(const ScopedAdsBackend&) = delete;

 private:
  AdMediationSdk* previous_;
};

}  // namespace platform::sdk
