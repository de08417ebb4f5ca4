/*
 * Holds one installed ad backend per thread, which Ads returns, or else that thread's simulated
 * one. ScopedAdsBackend swaps the pointer and restores it, so nested scopes must end in reverse
 * order, on the thread that opened them. Error codes and names convert through one shared table.
 */
#include "platform/services/AdMediationSdk.h"

#include <iterator>

#include "platform/services/SimulatedAds.h"

namespace platform::sdk {

namespace {

// Returns the pointer by reference so that ScopedAdsBackend can assign it.
AdMediationSdk*& InstalledBackend() {
  thread_local AdMediationSdk* installed = nullptr;
  return installed;
}

struct CodeName {
  AdErrorCode code;
  const char* name;
};

// A code without an entry here prints as "UNKNOWN" and cannot be parsed.
constexpr CodeName kCodeNames[] = {
    {AdErrorCode::kNoFill, "NO_FILL"},
    {AdErrorCode::kNetworkError, "NETWORK_ERROR"},
    {AdErrorCode::kNetworkTimeout, "NETWORK_TIMEOUT"},
    {AdErrorCode::kInternalError, "INTERNAL_ERROR"},
    {AdErrorCode::kAdNotReady, "AD_NOT_READY"},
    {AdErrorCode::kDisplayFailed, "DISPLAY_FAILED"},
};

}  // namespace

const char* ToString(ConsentDialogState state) {
  switch (state) {
    case ConsentDialogState::kNotDetermined:
      return "not_determined";
    case ConsentDialogState::kApplies:
      return "applies";
    case ConsentDialogState::kDoesNotApply:
      return "does_not_apply";
  }
  return "not_determined";
}

const char* ToString(AdErrorCode code) {
  for (const CodeName& entry : kCodeNames) {
    if (entry.code == code) return entry.name;
  }
  return "UNKNOWN";
}

// The match is exact, case included, and `out` is untouched on failure.
bool ParseAdErrorCode(const std::string& name, AdErrorCode& out) {
  for (const CodeName& entry : kCodeNames) {
    if (name == entry.name) {
      out = entry.code;
      return true;
    }
  }
  return false;
}

AdMediationSdk& Ads() {
  if (AdMediationSdk* installed = InstalledBackend()) return *installed;
  return detail::FallbackAds();
}

AdMediationSdk& detail::FallbackAds() {
  thread_local SimulatedAds fallback;
  return fallback;
}

// The backend is not owned and must outlive this scope.
ScopedAdsBackend::ScopedAdsBackend(AdMediationSdk& backend) : previous_(InstalledBackend()) {
  InstalledBackend() = &backend;
}

ScopedAdsBackend::~ScopedAdsBackend() { InstalledBackend() = previous_; }

}  // namespace platform::sdk
