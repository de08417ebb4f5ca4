#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/sdk/QuorvaneAdvertisingManager.h"
#include "platform/core/Component.h"
#include "platform/core/ObjRef.h"
#include "platform/services/GameAnalyticsSdk.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/TextLabel.h"

namespace QuorvaneSDK {

// A demonstration screen for the SDK layer: one button per feature and a running status log,
// showing how game code subscribes to the ad manager's events, asks before offering a rewarded
// video and calls the show operations. The game itself does not use it.
class QuorvaneSampleManager : public platform::core::Behaviour<QuorvaneSampleManager> {
 public:
  static constexpr const char* kAdvertisingTag = "<b> ADVERTISING: </b> ";
  static constexpr const char* kAnalyticsTag = "<b> GAME ANALYTICS: </b> ";
  // The status log keeps its last lines only, so a long session neither grows the text without
  // end nor pushes the newest lines off the screen.
  static constexpr std::size_t kStatusLines = 10;

  QuorvaneSampleManager() = default;
  QuorvaneSampleManager(const QuorvaneSampleManager& other)
      : Behaviour(other),
        RewardedVideoButton(other.RewardedVideoButton),
        StatusText(other.StatusText) {}

  platform::core::ObjRef<platform::ui::Button> RewardedVideoButton;
  platform::core::ObjRef<platform::ui::TextLabel> StatusText;

  // A status text's lines, oldest first, each without its leading break.
  static std::vector<std::string_view> SplitStatus(std::string_view text);

  void SendLevelStartEvent();
  void SendLevelCompletedEvent();
  void SendLevelFailedEvent();
  void ShowFullScreenAdButton();
  void ShowRewardedVideoAdButtonExtraCoins();
  void ShowBannerAdsButton();
  void DisableBannerAdsButton();
  void ShowPrivacySettings();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  using RewardedVideoAdType = QuorvaneAdvertisingManager::RewardedVideoAdType;

  void OnInterstitialDismissedEvent();
  void OnRewardedVideoReward(RewardedVideoAdType type);
  void OnRewardedVideoFinishedEvent();
  void OnRewardedVideoLoadedEvent();
  // Nothing subscribes it: the ad manager announces no failure to play.
  void OnRewardedVideoFailedToPlayEvent(const std::string& adUnitID,
                                        const std::string& errorMessage);

  void PrepareRewardedVideoButton();
  void SendProgression(platform::sdk::ProgressionStatus status, std::string_view message);
  void CallAdManager(std::string_view action,
                     const std::function<void(QuorvaneAdvertisingManager&)>& call,
                     std::string_view line);
  // The ad manager, or none with an error logged for `action`.
  QuorvaneAdvertisingManager* AdManager(std::string_view action) const;
  void AppendAdvertising(std::string_view message) { Append(kAdvertisingTag, message); }
  void Append(std::string_view tag, std::string_view message);
  bool subscribed_ = false;
};

}  // namespace QuorvaneSDK
