#pragma once

namespace QuorvaneSDK {

// The tags attribution results are written under in the attribution SDK's log.
inline constexpr const char* kConversionDataTag = "didReceiveConversionData";
inline constexpr const char* kConversionDataErrorTag = "didReceiveConversionDataWithError";
inline constexpr const char* kAppOpenAttributionTag = "onAppOpenAttribution";
inline constexpr const char* kAppOpenAttributionFailureTag = "onAppOpenAttributionFailure";

}  // namespace QuorvaneSDK
