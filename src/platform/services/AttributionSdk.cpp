/*
 * Attribution() looks up this thread's pointer on every call, so a reference taken earlier does
 * not follow a later install, and nested scopes unwind correctly only when destroyed in reverse
 * order.
 */
#include "platform/services/AttributionSdk.h"

#include "platform/services/SimulatedAttribution.h"

namespace platform::sdk {

namespace {

AttributionSdk*& InstalledBackend() {
  thread_local AttributionSdk* installed = nullptr;
  return installed;
}

}  // namespace

AttributionSdk& Attribution() {
  if (AttributionSdk* installed = InstalledBackend()) return *installed;
  thread_local SimulatedAttribution fallback;
  return fallback;
}

ScopedAttributionBackend::ScopedAttributionBackend(AttributionSdk& backend)
    : previous_(InstalledBackend()) {
  InstalledBackend() = &backend;
}

ScopedAttributionBackend::~ScopedAttributionBackend() { InstalledBackend() = previous_; }

}  // namespace platform::sdk
