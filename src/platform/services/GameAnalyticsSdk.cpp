/*
 * Chooses the analytics backend anew on every Analytics() call from a per-thread pointer that the
 * scopes swap and restore. The simulated fallback is built the first time a thread asks with
 * nothing installed.
 */
#include "platform/services/GameAnalyticsSdk.h"

#include "platform/services/AdMediationSdk.h"
#include "platform/services/SimulatedAnalytics.h"

namespace platform::sdk {

namespace {

GameAnalyticsSdk*& InstalledBackend() {
  thread_local GameAnalyticsSdk* installed = nullptr;
  return installed;
}

}  // namespace

const char* ToString(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::kStart:
      return "Start";
    case ProgressionStatus::kComplete:
      return "Complete";
    case ProgressionStatus::kFail:
      return "Fail";
  }
  // Reached only by a value outside the three enumerators; with no default label, the compiler can
  // still warn when a new one is not handled.
  return "Unknown";
}

GameAnalyticsSdk& Analytics() {
  if (GameAnalyticsSdk* installed = InstalledBackend()) return *installed;
  // The ad fallback first, so it outlives this one, which may listen to its impressions.
  detail::FallbackAds();
  thread_local SimulatedAnalytics fallback;
  return fallback;
}

ScopedAnalyticsBackend::ScopedAnalyticsBackend(GameAnalyticsSdk& backend)
    : previous_(InstalledBackend()) {
  InstalledBackend() = &backend;
}

ScopedAnalyticsBackend::~ScopedAnalyticsBackend() { InstalledBackend() = previous_; }

}  // namespace platform::sdk
