/*
 * Starts install attribution for the ad manager and routes paid ad impressions to one handler.
 * SetupInstallAttribution first sets the device-identifier switches from the stored consent, then
 * initializes and starts the SDK; when conversion data is wanted, the attribution callbacks log
 * the results under their tags. SubscribeRevenue attaches or detaches OnAdRevenuePaidEvent on all
 * four revenue events, and that handler hands each impression to SendILRDToQuorvaneDB.
 */
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/PrefsCommitSystem.h"
#include "platform/sdk/AdMediationSdk.h"
#include "platform/sdk/AttributionSdk.h"
#include "sdk/AttributionTags.h"
#include "sdk/PlayerID.h"
#include "sdk/QuorvaneAdvertisingManager.h"

namespace QuorvaneSDK {

using platform::core::Log;
using platform::sdk::Attribution;
using Manager = QuorvaneAdvertisingManager;

namespace {
// The consent manager's stored advertising choice. Device identifiers are collected only while
// advertising consent is granted, which the consent manager does only for a stored 1.
constexpr const char* kAdvertisingTrackingKey = "AdvertisingTracking";
}  // namespace

// Anything but a stored 1 counts as no consent: a missing key reads as 0, so 0 == 1 gives false,
// and a scene without a preference store gives false as well.
bool Manager::StoredAdvertisingConsent() const {
  const platform::prefs::PrefStore* store =
      scene().Service<platform::prefs::PrefsCommitSystem>().store();
  return store && store->GetInt(kAdvertisingTrackingKey, 0) == 1;
}

void Manager::SetDeviceIdentifierCollection(bool advertising_consent) {
  Attribution().SetCollectAndroidId(advertising_consent);
  Attribution().SetCollectImei(advertising_consent);
  Log::Info(advertising_consent ? "Setting Android ID & IMEI Collection to True"
                                : "Setting Android ID & IMEI Collection to False");
}

void Manager::SetupInstallAttribution() {
  // Comes before Initialize and Start so that the SDK does not begin its work with identifier
  // collection at odds with the stored choice.
  SetDeviceIdentifierCollection(StoredAdvertisingConsent());
  Attribution().SetDebugLog(isDebug);
  // With getConversionData off the SDK gets a null listener, so it has no pointer to this object
  // and the four callbacks below stay unused.
  Attribution().Initialize(devKey.Reveal(), appID, getConversionData ? this : nullptr);
  // Records whether the SDK was handed this object as its listener.
  attribution_listening_ = getConversionData;
  Attribution().Start();
}

void Manager::OnConversionDataSuccess(const std::string& conversion_data) {
  Attribution().Log(kConversionDataTag, conversion_data);
}
void Manager::OnConversionDataFail(const std::string& error) {
  Attribution().Log(kConversionDataErrorTag, error);
}
void Manager::OnAppOpenAttribution(const std::string& attribution_data) {
  Attribution().Log(kAppOpenAttributionTag, attribution_data);
}
void Manager::OnAppOpenAttributionFailure(const std::string& error) {
  Attribution().Log(kAppOpenAttributionFailureTag, error);
}

void Manager::SubscribeRevenue(bool on) {
  // Makes repeated calls harmless: a second subscribe would otherwise add the handler again and
  // pass each impression on twice.
  if (revenue_subscribed_ == on) return;
  revenue_subscribed_ = on;
  auto& ads = platform::sdk::Ads();
  if (on) {
    ads.Interstitial().revenue_paid.Add(this, &Manager::OnAdRevenuePaidEvent);
    ads.Rewarded().revenue_paid.Add(this, &Manager::OnAdRevenuePaidEvent);
    ads.OnBannerRevenuePaid().Add(this, &Manager::OnAdRevenuePaidEvent);
    ads.OnMrecRevenuePaid().Add(this, &Manager::OnAdRevenuePaidEvent);
  } else {
    // Must mirror the additions above; an event left out here would still call into the manager
    // after it has unsubscribed.
    ads.Interstitial().revenue_paid.Remove(this, &Manager::OnAdRevenuePaidEvent);
    ads.Rewarded().revenue_paid.Remove(this, &Manager::OnAdRevenuePaidEvent);
    ads.OnBannerRevenuePaid().Remove(this, &Manager::OnAdRevenuePaidEvent);
    ads.OnMrecRevenuePaid().Remove(this, &Manager::OnAdRevenuePaidEvent);
  }
}

void Manager::OnAdRevenuePaidEvent(const std::string& adUnitId, const platform::sdk::AdInfo& info) {
  SendILRDToQuorvaneDB(adUnitId, info);
}

// The publisher database has no transport yet; what it would receive is gathered here. The
// analytics SDK reports the impression itself.
void Manager::SendILRDToQuorvaneDB(const std::string&, const platform::sdk::AdInfo&) {
  [[maybe_unused]] const std::string& app = platform::core::Application::identifier();
  [[maybe_unused]] const platform::sdk::SdkConfiguration configuration =
      platform::sdk::Ads().Configuration();
  [[maybe_unused]] const std::string& player = PlayerID::ID();
}

}  // namespace QuorvaneSDK
