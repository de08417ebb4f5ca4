/*
 * Passes level progress, design events and remote-config queries to the analytics SDK and relays
 * its configuration notices through two static events. Awake initializes the SDK directly or, when
 * runs_on_iphone is set, asks for tracking authorization and leaves initialization to whichever
 * answer arrives. It then subscribes to updates and starts a coroutine that polls once a frame
 * until the configuration is ready and fires the ready event.
 */
#include "sdk/QuorvaneAnalyticsManager.h"

#include "platform/sdk/GameAnalyticsSdk.h"

namespace QuorvaneSDK {

using platform::sdk::Analytics;
using platform::sdk::ProgressionStatus;

// Built on first use and separate for each thread, so a handler added on one thread is not reached
// by a Fire on another.
platform::core::Event<>& QuorvaneAnalyticsManager::OnRemoteConfigsReady() {
  thread_local platform::core::Event<> event;
  return event;
}

platform::core::Event<>& QuorvaneAnalyticsManager::OnRemoteConfigsUpdated() {
  thread_local platform::core::Event<> event;
  return event;
}

// Returns a reference so that callers can set the flag; Awake reads it once, so a later change has
// no effect on that component.
bool& QuorvaneAnalyticsManager::runs_on_iphone() {
  thread_local bool iphone = false;
  return iphone;
}

// The level number is sent as decimal text, so level 12 becomes "12"; finishing and failing use
// the same text plus the completion value.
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
  if (runs_on_iphone()) {
    Analytics().RequestTrackingAuthorization(*this);
  } else {
    Analytics().Initialize();
  }
  Analytics().OnRemoteConfigsUpdated().Add(this, &QuorvaneAnalyticsManager::RemoteConfigUpdated);
  subscribed_ = true;
  // Must be set before the coroutine can announce anything; while it is false, WaitForReady keeps
  // polling without firing.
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

// Every answer starts the SDK: what the player chose is the SDK's business, not ours.
void QuorvaneAnalyticsManager::OnTrackingNotDetermined() { Analytics().Initialize(); }
void QuorvaneAnalyticsManager::OnTrackingRestricted() { Analytics().Initialize(); }
void QuorvaneAnalyticsManager::OnTrackingDenied() { Analytics().Initialize(); }
void QuorvaneAnalyticsManager::OnTrackingAuthorized() { Analytics().Initialize(); }

platform::core::Routine QuorvaneAnalyticsManager::WaitForReady() {
  while (true) {
    if (readyCallback && Analytics().IsRemoteConfigsReady()) {
      // Cleared before firing, so handlers already see the announcement as made.
      readyCallback = false;
      OnRemoteConfigsReady().Fire();
      co_return;
    }
    // Hands control back until the next frame; without it the loop would block the thread while
    // waiting.
    co_await platform::core::NextFrame{};
  }
}

void QuorvaneAnalyticsManager::RemoteConfigUpdated() { OnRemoteConfigsUpdated().Fire(); }

}  // namespace QuorvaneSDK
