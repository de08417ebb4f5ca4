#pragma once

#include "platform/core/Component.h"
#include "platform/services/AdMediationSdk.h"

namespace platform::prefs {
class PrefStore;
}

namespace QuorvaneSDK {

// Holds the player's two privacy choices, stores them, decides when the consent prompt opens and
// passes consent on to the ad-mediation, analytics and attribution SDKs.
class QuorvanePrivacyManager : public platform::core::Behaviour<QuorvanePrivacyManager> {
 public:
  QuorvanePrivacyManager() = default;
  QuorvanePrivacyManager(const QuorvanePrivacyManager& other)
      : Behaviour(other),
        isAnalyticsTrackingActive(other.isAnalyticsTrackingActive),
        isAdvertisingTrackingActive(other.isAdvertisingTrackingActive) {}

  static constexpr const char* advertisingTrackingKey = "AdvertisingTracking";
  static constexpr const char* analyticsTrackingKey = "AnalyticsTracking";

  // None before the first manager wakes and after it is destroyed.
  static QuorvanePrivacyManager* Instance();

  bool isAnalyticsTrackingActive = true;
  bool isAdvertisingTrackingActive = true;

  bool GetAdvertisingTracking();
  bool GetAnalyticsTracking();
  void SetAdvertisingTrackingOn(bool isOn);
  void SetAnalyticsTrackingOn(bool isOn);
  void UpdateTracking();
  void GrantAdvertisingConsent();
  void RevokeAdvertisingConsent();
  void GrantAnalyticsConsent();
  void RevokeAnalyticsConsent();
  void ShowPrivacySettings();
  void ShowPrivacySettingsIfGDPRApplicable() {}

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  static thread_local QuorvanePrivacyManager* _instance;

  platform::prefs::PrefStore& prefs() const;
  void ApplyStoredChoices();
  void ShowConsentDialog();
  void OnMediationSdkInitialized(const platform::sdk::SdkConfiguration& configuration);
  platform::sdk::AdMediationSdk* subscribed_ = nullptr;  // the SDK heard, to leave it again
};

}  // namespace QuorvaneSDK
