#include "game/sdk/AttributionTags.h"
#include "game/sdk/PlayerID.h"
#include "game/sdk/QuorvaneAdvertisingManager.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/PrefsCommitSystem.h"
#include "platform/services/AdMediationSdk.h"
#include "platform/services/AttributionSdk.h"

namespace QuorvaneSDK {

using platform::core::Log;
using platform::sdk::Attribution;
using platform::sdk::SdkConfiguration;
using Manager = QuorvaneAdvertisingManager;

namespace {
// The consent manager's stored advertising choice: 1 yes, 0 no, absent while unanswered.
constexpr const char* kAdvertisingTrackingKey = "AdvertisingTracking";
constexpr int kNoAnswer = -1;
}  // namespace

// Where a consent regulation applies, only a stored yes lets the identifiers be collected; the
// consent manager switches them on when the player grants advertising. Elsewhere no answer is
// needed, so they are collected unless the player switched advertising off.
bool Manager::CollectsDeviceIdentifiers(const SdkConfiguration& configuration) const {
  const platform::prefs::PrefStore* store =
      scene().Service<platform::prefs::PrefsCommitSystem>().store();
  const int stored = store ? store->GetInt(kAdvertisingTrackingKey, kNoAnswer) : kNoAnswer;
  if (configuration.consent_dialog_state == platform::sdk::ConsentDialogState::kApplies)
    return stored == 1;
  return stored == 1 || stored == kNoAnswer;
}

void Manager::SetDeviceIdentifierCollection(bool collect) {
  Attribution().SetCollectAndroidId(collect);
  Attribution().SetCollectImei(collect);
  Log::Info(collect ? "Setting Android ID & IMEI Collection to True"
                    : "Setting Android ID & IMEI Collection to False");
}

void Manager::SetupInstallAttribution(const SdkConfiguration& configuration) {
  SetDeviceIdentifierCollection(CollectsDeviceIdentifiers(configuration));
  Attribution().SetDebugLog(isDebug);
  Attribution().Initialize(devKey.Reveal(), appID, getConversionData ? this : nullptr);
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

void Manager::SubscribeRevenue() {
  if (revenue_events_[0].active()) return;
  auto& ads = platform::sdk::Ads();
  revenue_events_ = {
      ads.Interstitial().revenue_paid.Subscribe(this, &Manager::OnAdRevenuePaidEvent),
      ads.Rewarded().revenue_paid.Subscribe(this, &Manager::OnAdRevenuePaidEvent),
      ads.OnBannerRevenuePaid().Subscribe(this, &Manager::OnAdRevenuePaidEvent),
      ads.OnMrecRevenuePaid().Subscribe(this, &Manager::OnAdRevenuePaidEvent),
  };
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
