/*
 * Runs a demonstration screen whose buttons call the ad manager or send analytics events, with a
 * status label recording what happens. Ad buttons go through CallAdManager, while ad events arrive
 * at handlers that Start adds and OnDestroy removes. The status lines from both sides end in
 * Append, which trims the log to kStatusLines. The rewarded-video button takes its first state
 * from the ad manager in Start and is enabled later by the loaded event.
 */
#include "game/sdk/QuorvaneSampleManager.h"

#include <algorithm>

#include "game/sdk/QuorvanePrivacyManager.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace QuorvaneSDK {

using platform::core::Log;
using platform::sdk::ProgressionStatus;
using Manager = QuorvaneAdvertisingManager;

void QuorvaneSampleManager::Start() {
  // Keeps the object, and with it the subscriptions and the log, when another scene loads.
  scene().KeepAcrossLoads(game_object());
  Log::Warning("SAMPLE MANAGER REGISTERING FOR EVENTS");
  Manager::InterstitialAdFinished().Add(this, &QuorvaneSampleManager::OnInterstitialDismissedEvent);
  Manager::RewardedVideoAdReward().Add(this, &QuorvaneSampleManager::OnRewardedVideoReward);
  Manager::RewardedVideoAdFinished().Add(this,
                                         &QuorvaneSampleManager::OnRewardedVideoFinishedEvent);
  Manager::RewardedVideoLoaded().Add(this, &QuorvaneSampleManager::OnRewardedVideoLoadedEvent);
  // OnDestroy relies on this flag, since an object destroyed before its Start has nothing to
  // remove.
  subscribed_ = true;
  // Asked after subscribing, so a video that becomes ready is noticed either by this query or by
  // the loaded event.
  PrepareRewardedVideoButton();
}

void QuorvaneSampleManager::OnDestroy() {
  if (!subscribed_) return;
  Manager::InterstitialAdFinished().Remove(this,
                                           &QuorvaneSampleManager::OnInterstitialDismissedEvent);
  Manager::RewardedVideoAdReward().Remove(this, &QuorvaneSampleManager::OnRewardedVideoReward);
  Manager::RewardedVideoAdFinished().Remove(this,
                                            &QuorvaneSampleManager::OnRewardedVideoFinishedEvent);
  Manager::RewardedVideoLoaded().Remove(this, &QuorvaneSampleManager::OnRewardedVideoLoadedEvent);
  subscribed_ = false;
}

void QuorvaneSampleManager::PrepareRewardedVideoButton() {
  const Manager* ads = AdManager("check the rewarded video");
  const bool ready = ads && ads->IsRewardedVideoAdReady();
  if (ads) {
    AppendAdvertising(ready ? "Rewarded Video Ad is ready to play"
                            : "Rewarded Video Ad is not yet loaded");
  }
  // Without an ad manager no video can become ready through it either.
  if (RewardedVideoButton) RewardedVideoButton->interactable = ready;
}

void QuorvaneSampleManager::SendLevelStartEvent() {
  SendProgression(ProgressionStatus::kStart, "Sent Level Start Event");
}
void QuorvaneSampleManager::SendLevelCompletedEvent() {
  SendProgression(ProgressionStatus::kComplete, "Sent Level COMPLETE Event");
}
void QuorvaneSampleManager::SendLevelFailedEvent() {
  SendProgression(ProgressionStatus::kFail, "Sent Level FAIL Event");
}

void QuorvaneSampleManager::SendProgression(ProgressionStatus status, std::string_view message) {
  // The name of the component's scene identifies the progression, so the start, complete and fail
  // events of one scene share it.
  platform::sdk::Analytics().AddProgressionEvent(status, scene().name());
  Append(kAnalyticsTag, message);
}

void QuorvaneSampleManager::ShowFullScreenAdButton() {
  CallAdManager("show a fullscreen ad", &Manager::ShowInterstitialAd, "Showing Fullscreen Ad");
}

void QuorvaneSampleManager::ShowRewardedVideoAdButtonExtraCoins() {
  CallAdManager(
      "show a rewarded video", [](Manager& ads) { ads.ShowRewardedVideoAd(); },
      "Showing Rewarded Video Ad");
}

void QuorvaneSampleManager::ShowBannerAdsButton() {
  CallAdManager("show the banner", &Manager::ShowBannerAd, "Showing Banner Ad");
}

void QuorvaneSampleManager::DisableBannerAdsButton() {
  CallAdManager("hide the banner", &Manager::HideBannerAd, "Hiding Banner Ad");
}

// The manager first, the line after: a line an event writes at once comes before the button's.
void QuorvaneSampleManager::CallAdManager(std::string_view action,
                                          const std::function<void(Manager&)>& call,
                                          std::string_view line) {
  Manager* ads = AdManager(action);
  // The error logged by AdManager is then the only trace; no status line claims that an ad was
  // shown.
  if (!ads) return;
  call(*ads);
  AppendAdvertising(line);
}

void QuorvaneSampleManager::ShowPrivacySettings() {
  QuorvanePrivacyManager* privacy = QuorvanePrivacyManager::Instance();
  if (!privacy) {
    Log::Error("sample: no privacy manager to show the privacy settings");
    return;
  }
  privacy->ShowPrivacySettingsIfGDPRApplicable();
}

void QuorvaneSampleManager::OnInterstitialDismissedEvent() {
  AppendAdvertising("Fullscreen Ad Finished, should load next level");
}

// The reward type is ignored, so each kind of rewarded video writes the same line. The finished
// event is separate and adds its own.
void QuorvaneSampleManager::OnRewardedVideoReward(RewardedVideoAdType) {
  AppendAdvertising("Rewarded Video Ad Finished, reward player with coins!");
}

void QuorvaneSampleManager::OnRewardedVideoFinishedEvent() {
  AppendAdvertising("Rewarded Video Ad Finished, load next level");
}

void QuorvaneSampleManager::OnRewardedVideoLoadedEvent() {
  // Without a button the event is dropped whole, status line included.
  if (!RewardedVideoButton) return;
  AppendAdvertising("Rewarded Video Ad is now ready to play");
  RewardedVideoButton->interactable = true;
}

void QuorvaneSampleManager::OnRewardedVideoFailedToPlayEvent(const std::string&,
                                                             const std::string&) {
  AppendAdvertising("Rewarded Video Ad failed to play");
}

Manager* QuorvaneSampleManager::AdManager(std::string_view action) const {
  Manager* ads = Manager::Instance();
  if (!ads) Log::Error("sample: no ad manager to " + std::string(action));
  return ads;
}

// Walks from break to break and skips empty lines: "\nA\n\nB" gives "A" and "B". The views point
// into the given text, so the caller must keep that text alive while using them.
std::vector<std::string_view> QuorvaneSampleManager::SplitStatus(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t begin = 0; begin < text.size();) {
    // For a last line without a closing break find returns npos, which min turns into the text's
    // size. begin then becomes size + 1 and the loop ends.
    const std::size_t end = std::min(text.find('\n', begin), text.size());
    if (end > begin) lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

void QuorvaneSampleManager::Append(std::string_view tag, std::string_view message) {
  // The label's text is the only copy of the log, so without a label the message is dropped.
  if (!StatusText) return;
  std::string text = StatusText->text();
  text += '\n';
  text += tag;
  text += message;
  // Every line starts with its break, so the oldest line ends where the next break begins.
  std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  std::size_t cut = 0;
  // Each pass moves cut to the next break and takes one line off the count. With 11 lines and a
  // limit of 10 there is one pass: the search from index 1 finds the second line's break, and
  // erasing up to it removes the oldest line and leaves the text starting with a break. Searching
  // from cut itself would find the same break again and never advance.
  for (; lines > kStatusLines; --lines) cut = text.find('\n', cut + 1);
  // Within the limit cut is still 0, and nothing is erased.
  text.erase(0, cut);
  StatusText->SetText(std::move(text));
}

}  // namespace QuorvaneSDK
