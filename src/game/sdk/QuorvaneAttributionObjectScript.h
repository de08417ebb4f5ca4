/*
 * Declares a component that acts as its own attribution listener: its public fields configure the
 * SDK at Start, and the four overrides receive the results.
 */
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/services/AttributionSdk.h"
#include "platform/services/SdkSecret.h"

namespace QuorvaneSDK {

// Starts install attribution on its own, for a scene without the ad manager.
class QuorvaneAttributionObjectScript
    : public platform::core::Behaviour<QuorvaneAttributionObjectScript>,
      public platform::sdk::AttributionListener {
 public:
  void OnConversionDataSuccess(const std::string& conversion_data) override;
  void OnConversionDataFail(const std::string& error) override;
  void OnAppOpenAttribution(const std::string& attribution_data) override;
  void OnAppOpenAttributionFailure(const std::string& error) override;

  // This component reads devKey, appID, isDebug and getConversionData in Start alone, so set them
  // before it runs.
  platform::sdk::SdkSecret devKey;
  std::string appID;
  bool isDebug = false;
  bool getConversionData = false;
  bool tokenSent = false;

 protected:
  void Start() override;
  void OnDestroy() override;
};

}  // namespace QuorvaneSDK
