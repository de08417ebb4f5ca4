/*
 * Configures and starts the attribution SDK when the component starts, then writes each listener
 * callback to the SDK's own log under a separate tag.
 */
#include "game/sdk/QuorvaneAttributionObjectScript.h"

#include "game/sdk/AttributionTags.h"

namespace QuorvaneSDK {

using platform::sdk::Attribution;

void QuorvaneAttributionObjectScript::Start() {
  // Set first, so the debug choice is already in place when Initialize and Start run.
  Attribution().SetDebugLog(isDebug);
  // With getConversionData off a null listener is passed, so this call does not sign the component
  // up for conversion callbacks.
  Attribution().Initialize(devKey.Reveal(), appID, getConversionData ? this : nullptr);
  Attribution().Start();
}

// The SDK keeps the listener; it must not outlive this component.
void QuorvaneAttributionObjectScript::OnDestroy() { Attribution().RemoveListener(this); }

void QuorvaneAttributionObjectScript::OnConversionDataSuccess(const std::string& data) {
  Attribution().Log(kConversionDataTag, data);
}
void QuorvaneAttributionObjectScript::OnConversionDataFail(const std::string& error) {
  Attribution().Log(kConversionDataErrorTag, error);
}
void QuorvaneAttributionObjectScript::OnAppOpenAttribution(const std::string& data) {
  Attribution().Log(kAppOpenAttributionTag, data);
}
void QuorvaneAttributionObjectScript::OnAppOpenAttributionFailure(const std::string& error) {
  Attribution().Log(kAppOpenAttributionFailureTag, error);
}

}  // namespace QuorvaneSDK
