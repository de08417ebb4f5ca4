#include "game/sdk/QuorvaneAnalyticsManager.h"

#include "platform/core/Application.h"
#include "platform/services/GameAnalyticsSdk.h"

namespace QuorvaneSDK {

using platform::sdk::Analytics;
using platform::sdk::ProgressionStatus;

namespace {
// The player may answer after the manager that asked is gone with its scene, and the SDK cannot
// be told to forget a listener: the answer goes to one that lives as long as the thread. Every
// answer starts the SDK: what the player chose is the SDK's business, not ours.
class TrackingAnswer final : public platform::sdk::TrackingAuthorizationListener {
 public:
  void OnTrackingNotDetermined() override { Analytics().Initialize(); }
  void OnTrackingRestricted() override { Analytics().Initialize(); }
  void OnTrackingDenied() override { Analytics().Initialize(); }
  void OnTrackingAuthorized() override { Analytics().Initialize(); }
};

platform::sdk::TrackingAuthorizationListener& LastingAnswer() {
  thread_local TrackingAnswer answer;
  return answer;
}
}  // namespace

platform::core::Event<>& QuorvaneAnalyticsManager::OnRemoteConfigsReady() {
  thread_local platform::core::Event<> event;
  return event;
}

platform::core::Event<>& QuorvaneAnalyticsManager::OnRemoteConfigsUpdated() {
  thread_local platform::core::Event<> event;
  return event;
}

void QuorvaneAnalyticsManager::StartLevel(int level) {
  Analytics().AddProgressionEvent(ProgressionStatus::kStart, std::to_string(level));
}

void QuorvaneAnalyticsManager::FinishLevel(int level, int completion) {
  Analytics().AddProgressionEvent(ProgressionStatus::kComplete, std::to_string(level), completion);
}

void QuorvaneAnalyticsManager::FailLevel(int level, int completion) {
  Analytics().AddProgressionEvent(ProgressionStatus::kFail, std::to_string(level), completion);
}

void QuorvaneAnalyticsManager::CustomTrackingEvent(const std::string& id, float value) {
  Analytics().AddDesignEvent(id, value);
}

bool QuorvaneAnalyticsManager::IsRemoteConfigsReady() { return Analytics().IsRemoteConfigsReady(); }

std::string QuorvaneAnalyticsManager::GetRemoteConfigsContentAsString() {
  return Analytics().GetRemoteConfigsContentAsString();
}

std::string QuorvaneAnalyticsManager::GetRemoteConfigsValueAsString(const std::string& id) {
  return Analytics().GetRemoteConfigsValueAsString(id);
}

void QuorvaneAnalyticsManager::Awake() {
  // Only one make of phone asks the player about tracking before the SDK may start.
  if (platform::core::Application::platform() == platform::core::RuntimePlatform::kIPhone) {
    Analytics().RequestTrackingAuthorization(LastingAnswer());
  } else {
    Analytics().Initialize();
  }
  Analytics().OnRemoteConfigsUpdated().Add(this, &QuorvaneAnalyticsManager::RemoteConfigUpdated);
  subscribed_ = true;
  readyCallback = true;
  StartCoroutine(WaitForReady());
}

void QuorvaneAnalyticsManager::OnDestroy() {
  if (subscribed_) {
    Analytics().OnRemoteConfigsUpdated().Remove(this,
                                                &QuorvaneAnalyticsManager::RemoteConfigUpdated);
    subscribed_ = false;
  }
}

void QuorvaneAnalyticsManager::OnTrackingNotDetermined() {
  LastingAnswer().OnTrackingNotDetermined();
}
void QuorvaneAnalyticsManager::OnTrackingRestricted() { LastingAnswer().OnTrackingRestricted(); }
void QuorvaneAnalyticsManager::OnTrackingDenied() { LastingAnswer().OnTrackingDenied(); }
void QuorvaneAnalyticsManager::OnTrackingAuthorized() { LastingAnswer().OnTrackingAuthorized(); }

platform::core::Routine QuorvaneAnalyticsManager::WaitForReady() {
  while (true) {
    if (readyCallback && Analytics().IsRemoteConfigsReady()) {
      readyCallback = false;
      OnRemoteConfigsReady().Fire();
      co_return;
    }
    co_await platform::core::NextFrame{};
  }
}

void QuorvaneAnalyticsManager::RemoteConfigUpdated() { OnRemoteConfigsUpdated().Fire(); }

}  // namespace QuorvaneSDK
