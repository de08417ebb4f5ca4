#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/AdMediationSdk.h"
#include "platform/services/AdsSettings.h"
#include "platform/services/CallRecorder.h"

namespace platform::sdk {

enum class AdFormat { kInterstitial, kRewarded };

/// The full-screen ad on screen, as the overlay draws it.
struct ShownAd {
  AdFormat format = AdFormat::kInterstitial;
  std::string ad_unit;
  AdInfo info;
  double seconds = 0.0;   // since it was displayed
  bool rewarded = false;  // the reward was granted
};

/// A banner the game created.
struct SimulatedBanner {
  BannerPosition position = BannerPosition::kBottomCenter;
  AdColor background;
  bool visible = false;
  bool loaded = false;
  bool loading = false;
  double load_left = 0.0;  // seconds until the current load answers
};

/// The ad network we ship while the real SDK is not on our machines. It answers as a network
/// would, after the delays and with the fill and failure chances of its settings, from its own
/// seeded random stream (never the game's), on the frames the game pumps it. Every call and
/// every notification is recorded (CallRecorder, "ads"). A show displays the ad until the
/// overlay (or automation) closes it: an interstitial can be closed after its close delay, a
/// rewarded video any time, but grants its reward only once watched to the end.
class SimulatedAds : public AdMediationSdk {
 public:
  SimulatedAds() : SimulatedAds(AdsSettings{}) {}
  /// `recorder` null keeps a recorder of its own, in memory.
  explicit SimulatedAds(AdsSettings settings, std::shared_ptr<CallRecorder> recorder = nullptr);
  SimulatedAds(const SimulatedAds&) = delete;
  SimulatedAds& operator=(const SimulatedAds&) = delete;

  void SetSdkKey(const std::string& key) override;
  /// A second call is recorded and changes nothing.
  void Initialize() override;
  bool IsInitialized() const override { return initialized_; }
  core::Event<const SdkConfiguration&>& OnInitialized() override { return initialized_event_; }
  SdkConfiguration Configuration() const override;

  bool HasUserConsent() const override { return user_consent_; }
  void SetHasUserConsent(bool consent) override;

  void LoadInterstitial(const std::string& ad_unit) override;
  bool IsInterstitialReady(const std::string& ad_unit) const override;
  void ShowInterstitial(const std::string& ad_unit) override;
  FullScreenAdEvents& Interstitial() override { return interstitial_; }

  void LoadRewardedAd(const std::string& ad_unit) override;
  bool IsRewardedAdReady(const std::string& ad_unit) const override;
  void ShowRewardedAd(const std::string& ad_unit) override;
  RewardedAdEvents& Rewarded() override { return rewarded_; }

  void CreateBanner(const std::string& ad_unit, BannerPosition position) override;
  void SetBannerBackgroundColor(const std::string& ad_unit, AdColor color) override;
  void ShowBanner(const std::string& ad_unit) override;
  void HideBanner(const std::string& ad_unit) override;
  core::Event<const std::string&, const AdInfo&>& OnBannerRevenuePaid() override {
    return banner_revenue_;
  }
  core::Event<const std::string&, const AdInfo&>& OnMrecRevenuePaid() override {
    return mrec_revenue_;
  }

  void ShowMediationDebugger() override;

  /// Advances the clocks, then delivers what is due, in the order it became due. What a
  /// listener asks for inside a notification is answered from the next Pump on.
  void Pump(float unscaled_seconds) override;

  // What the overlay shows and what its buttons do.
  const std::optional<ShownAd>& shown() const { return shown_; }
  /// Whether the shown ad offers its close button now.
  bool CanClose() const;
  /// Seconds until the close button (interstitial) or the reward (rewarded video); 0 after.
  double SecondsLeft() const;
  void ClickShown();
  /// The player closes the shown ad: hidden, after the reward only if it was watched to the end.
  void CloseShown();
  const std::map<std::string, SimulatedBanner>& banners() const { return banners_; }
  void ClickBanner(const std::string& ad_unit);
  bool debugger_open() const { return debugger_open_; }
  void CloseDebugger() { debugger_open_ = false; }
  /// One line per ad unit for the debugger: "inter-1  interstitial  ready".
  std::vector<std::string> DebuggerLines() const;

  // Automation.
  /// Initialises if the game has not yet, and finishes the delay: ready on the next Pump.
  void MakeReadyNow();
  /// The next load of `ad_unit` (any format) fills, or fails with `failure`, whatever the
  /// fill rate.
  void ForceNextLoad(const std::string& ad_unit, std::optional<AdError> failure);
  /// Watches the shown ad to its end (the reward of a rewarded video included) and closes it.
  void FinishShown();
  /// Closes the shown ad now, close button or not: hidden, and no reward that was still due.
  void AbandonShown();

  const CallRecorder& recorder() const { return *recorder_; }

 private:
  enum class SlotState { kIdle, kLoading, kReady, kShowing };
  struct Slot {
    SlotState state = SlotState::kIdle;
    double load_left = 0.0;
  };
  using SlotKey = std::pair<AdFormat, std::string>;

  void Call(const std::string& name,
            nlohmann::ordered_json fields = nlohmann::ordered_json::object());
  void Notify(const std::string& name, nlohmann::ordered_json fields, std::function<void()> fire);
  FullScreenAdEvents& Events(AdFormat format);
  void Load(AdFormat format, const std::string& ad_unit);
  bool IsReady(AdFormat format, const std::string& ad_unit) const;
  void Show(AdFormat format, const std::string& ad_unit);
  // Whether the load of `ad_unit` fills; nullopt = it does, else why not.
  std::optional<AdError> DecideLoad(const std::string& ad_unit);
  void AnswerLoad(AdFormat format, const std::string& ad_unit);
  void AnswerBannerLoad(const std::string& ad_unit, SimulatedBanner& banner);
  void PayBanner(const std::string& ad_unit);
  void GrantReward();
  AdInfo Info(AdFormat format, const std::string& ad_unit, bool paid) const;
  double Uniform();

  AdsSettings settings_;
  std::shared_ptr<CallRecorder> recorder_;
  std::uint64_t rng_state_;
  std::size_t key_length_ = 0;  // of the key only: the key itself is never kept
  bool initializing_ = false;
  bool initialized_ = false;
  double init_left_ = 0.0;
  bool user_consent_;
  bool debugger_open_ = false;
  std::map<SlotKey, Slot> slots_;
  std::map<std::string, SimulatedBanner> banners_;
  std::map<std::string, std::optional<AdError>> forced_;
  std::optional<ShownAd> shown_;
  std::vector<std::function<void()>> due_;

  core::Event<const SdkConfiguration&> initialized_event_;
  FullScreenAdEvents interstitial_;
  RewardedAdEvents rewarded_;
  core::Event<const std::string&, const AdInfo&> banner_revenue_;
  core::Event<const std::string&, const AdInfo&> mrec_revenue_;
};

}  // namespace platform::sdk
