#pragma once

#include <string>

#include "platform/core/Event.h"

namespace platform::sdk {
class AdMediationSdk;
}

namespace platform::sdk {

enum class ProgressionStatus { kStart, kComplete, kFail };

/// "Start", "Complete" or "Fail".
const char* ToString(ProgressionStatus status);

/// The player's answer to the tracking-consent prompt (asked on one make of phone only).
class TrackingAuthorizationListener {
 public:
  virtual ~TrackingAuthorizationListener() = default;
  virtual void OnTrackingNotDetermined() = 0;
  virtual void OnTrackingRestricted() = 0;
  virtual void OnTrackingDenied() = 0;
  virtual void OnTrackingAuthorized() = 0;
};

/// The analytics SDK as the game sees it. All calls come from the main thread; a backend
/// delivers its callbacks from Pump, once per frame.
class GameAnalyticsSdk {
 public:
  virtual ~GameAnalyticsSdk() = default;

  /// Starts the SDK; it reads its own settings.
  virtual void Initialize() = 0;
  virtual void RequestTrackingAuthorization(TrackingAuthorizationListener& listener) = 0;

  /// Fired when the remote configuration was updated.
  virtual core::Event<>& OnRemoteConfigsUpdated() = 0;
  virtual bool IsRemoteConfigsReady() const = 0;
  virtual std::string GetRemoteConfigsContentAsString() const = 0;
  /// Empty when the key is absent.
  virtual std::string GetRemoteConfigsValueAsString(const std::string& key) const = 0;

  virtual void AddProgressionEvent(ProgressionStatus status, const std::string& progression) = 0;
  virtual void AddProgressionEvent(ProgressionStatus status, const std::string& progression,
                                   int score) = 0;
  virtual void AddDesignEvent(const std::string& event_id, float value) = 0;
  virtual void SetEnabledEventSubmission(bool enabled) = 0;
  /// From now on the SDK reports every paid impression of `ads` by itself, of all four formats.
  /// Precondition: `ads` outlives this SDK, or the next call names another.
  virtual void SubscribeAdImpressions(AdMediationSdk& ads) = 0;

  /// Once per frame on the main thread.
  virtual void Pump() = 0;

 protected:
  GameAnalyticsSdk() = default;
  GameAnalyticsSdk(const GameAnalyticsSdk&) = default;
  GameAnalyticsSdk& operator=(const GameAnalyticsSdk&) = default;
};

/// The backend installed on this thread; without one, this thread's own simulated backend
/// (which writes no events file). Per thread so games on separate threads stay apart.
GameAnalyticsSdk& Analytics();

/// Installs `backend` on this thread for the scope's lifetime, then puts the previous one back.
/// Precondition: `backend` outlives the scope; scopes end in reverse order of their start.
class ScopedAnalyticsBackend {
 public:
  explicit ScopedAnalyticsBackend(GameAnalyticsSdk& backend);
  ~ScopedAnalyticsBackend();
  ScopedAnalyticsBackend(const ScopedAnalyticsBackend&) = delete;
  ScopedAnalyticsBackend& operator=(const ScopedAnalyticsBackend&) = delete;

 private:
  GameAnalyticsSdk* previous_;
};

}  // namespace platform::sdk
