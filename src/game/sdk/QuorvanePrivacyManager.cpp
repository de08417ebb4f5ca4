/*
 * Keeps one privacy manager and moves the two choices between the preference store, the public
 * flags and the SDKs. Awake applies stored answers to the SDKs, Start loads the flags and
 * subscribes to the ad SDK's initialization, and that event may open the consent prompt. The two
 * setters change only flag and store, so UpdateTracking or the grant and revoke calls must follow
 * before an SDK hears of a change.
 */
#include "game/sdk/QuorvanePrivacyManager.h"

#include "game/sdk/QuorvanePrivacyUIManager.h"
#include "platform/core/Assert.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/PrefsCommitSystem.h"
#include "platform/services/AttributionSdk.h"
#include "platform/services/GameAnalyticsSdk.h"

namespace QuorvaneSDK {

using platform::core::Log;
using platform::sdk::Ads;
using platform::sdk::Analytics;
using platform::sdk::Attribution;

// One pointer per thread: a thread on which no manager woke reads null here.
thread_local QuorvanePrivacyManager* QuorvanePrivacyManager::_instance = nullptr;

QuorvanePrivacyManager* QuorvanePrivacyManager::Instance() { return _instance; }

platform::prefs::PrefStore& QuorvanePrivacyManager::prefs() const {
  platform::prefs::PrefStore* store = scene().Service<platform::prefs::PrefsCommitSystem>().store();
  MB_ASSERT(store != nullptr, "the scene has no preference store");
  return *store;
}

void QuorvanePrivacyManager::Awake() {
  // A second manager destroys its own object and returns before ApplyStoredChoices, so the first
  // one stays in charge.
  if (_instance && _instance != this) {
    scene().Destroy(game_object());
    return;
  }
  _instance = this;
  // In Awake, so that no component's Start sends an event before the player's choice holds.
  ApplyStoredChoices();
}

void QuorvanePrivacyManager::Start() {
  // Should Start still reach a duplicate turned away in Awake, this keeps it from subscribing too.
  if (_instance != this) return;
  // Called for their side effect: both getters refresh the public flags from the store.
  GetAdvertisingTracking();
  GetAnalyticsTracking();
  // Remembered so that OnDestroy removes the handler from the same object; null means Start never
  // subscribed.
  subscribed_ = &Ads();
  subscribed_->OnInitialized().Add(this, &QuorvanePrivacyManager::OnMediationSdkInitialized);
  scene().KeepAcrossLoads(game_object());
}

void QuorvanePrivacyManager::OnDestroy() {
  if (subscribed_) {
    subscribed_->OnInitialized().Remove(this, &QuorvanePrivacyManager::OnMediationSdkInitialized);
    subscribed_ = nullptr;
  }
  // The test matters for duplicates, whose destruction must not clear the pointer to the surviving
  // manager.
  if (_instance == this) _instance = nullptr;
}

// Only what the player chose is applied: an absent key is no choice, and granting advertising on
// it would keep the prompt from ever asking. Without a choice the identifiers stay off until the
// ad SDK says whether one is needed (the ad manager decides then).
void QuorvanePrivacyManager::ApplyStoredChoices() {
  const auto& store = prefs();
  // The default of -1 tells an absent key from a stored 0. A stored number other than 0 or 1 also
  // falls to the last branch.
  const int advertising = store.GetInt(advertisingTrackingKey, -1);
  if (advertising == 1) {
    GrantAdvertisingConsent();
  } else if (advertising == 0) {
    RevokeAdvertisingConsent();
  } else {
    Attribution().SetCollectAndroidId(false);
    Attribution().SetCollectImei(false);
  }
  // Without a stored analytics choice neither branch runs, and the SDK keeps the setting it
  // already has.
  const int analytics = store.GetInt(analyticsTrackingKey, -1);
  if (analytics == 1) {
    GrantAnalyticsConsent();
  } else if (analytics == 0) {
    RevokeAnalyticsConsent();
  }
}

bool QuorvanePrivacyManager::GetAdvertisingTracking() {
  // Here an absent key counts as on, unlike in ApplyStoredChoices: with nothing stored the flag
  // becomes true although no consent has been granted.
  isAdvertisingTrackingActive = prefs().GetInt(advertisingTrackingKey, 1) == 1;
  return isAdvertisingTrackingActive;
}

bool QuorvanePrivacyManager::GetAnalyticsTracking() {
  isAnalyticsTrackingActive = prefs().GetInt(analyticsTrackingKey, 1) == 1;
  return isAnalyticsTrackingActive;
}

void QuorvanePrivacyManager::SetAdvertisingTrackingOn(bool isOn) {
  isAdvertisingTrackingActive = isOn;
  prefs().SetInt(advertisingTrackingKey, isOn ? 1 : 0);
}

void QuorvanePrivacyManager::SetAnalyticsTrackingOn(bool isOn) {
  isAnalyticsTrackingActive = isOn;
  prefs().SetInt(analyticsTrackingKey, isOn ? 1 : 0);
}

// Works from the flags, not the store, so they must be current before the call.
void QuorvanePrivacyManager::UpdateTracking() {
  if (isAdvertisingTrackingActive) {
    GrantAdvertisingConsent();
  } else {
    RevokeAdvertisingConsent();
  }
  if (isAnalyticsTrackingActive) {
    GrantAnalyticsConsent();
  } else {
    RevokeAnalyticsConsent();
  }
}

void QuorvanePrivacyManager::GrantAdvertisingConsent() {
  Log::Info("GRANTING ADVERTISING CONSENT");
  Ads().SetHasUserConsent(true);
  Attribution().SetCollectAndroidId(true);
  Attribution().SetCollectImei(true);
}

void QuorvanePrivacyManager::RevokeAdvertisingConsent() {
  Log::Info("REVOKING ADVERTISING CONSENT");
  Ads().SetHasUserConsent(false);
  Attribution().SetCollectAndroidId(false);
  Attribution().SetCollectImei(false);
}

void QuorvanePrivacyManager::GrantAnalyticsConsent() {
  Log::Info("GRANTING ANALYTICS CONSENT");
  Analytics().SetEnabledEventSubmission(true);
}

void QuorvanePrivacyManager::RevokeAnalyticsConsent() {
  Log::Info("REVOKING ANALYTICS CONSENT");
  Analytics().SetEnabledEventSubmission(false);
}

void QuorvanePrivacyManager::ShowPrivacySettings() {
  if (QuorvanePrivacyUIManager* screen = QuorvanePrivacyUIManager::Instance()) {
    screen->ShowPrivacySettings();
  }
}

void QuorvanePrivacyManager::ShowConsentDialog() {
  if (QuorvanePrivacyUIManager* screen = QuorvanePrivacyUIManager::Instance()) {
    screen->ShowConsent();
  }
}

void QuorvanePrivacyManager::OnMediationSdkInitialized(
    const platform::sdk::SdkConfiguration& configuration) {
  const bool applies =
      configuration.consent_dialog_state == platform::sdk::ConsentDialogState::kApplies;
  // An absent key reads as 1 and lets the prompt open, while a stored 0 is a refusal and is not
  // asked again. A stored 1 was already granted in Awake, which the HasUserConsent test is there
  // to notice.
  if (applies && !Ads().HasUserConsent() && prefs().GetInt(advertisingTrackingKey, 1) != 0) {
    ShowConsentDialog();
  }
}

}  // namespace QuorvaneSDK
