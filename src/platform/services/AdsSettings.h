#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "platform/core/Result.h"
#include "platform/services/AdMediationSdk.h"

namespace platform::sdk {

/// How the simulated network answers for one ad unit.
struct AdUnitSettings {
  double fill_rate = 1.0;                         // chance in [0, 1] that a load fills
  double load_seconds = 1.0;                      // from a load to its answer
  AdErrorCode load_error = AdErrorCode::kNoFill;  // the answer of a load that does not fill
  double display_fail_rate = 0.0;                 // chance that a show fails to display
  double revenue = 0.002;                         // paid per impression, in US dollars
  std::string network = "Simulated Network";
  std::string placement;
};

enum class AttributionOutcome { kNone, kSuccess, kFailure };

struct SimulatedAttributionSettings {
  double result_seconds = 2.0;  // from Start to the results
  AttributionOutcome conversion = AttributionOutcome::kSuccess;
  AttributionOutcome app_open = AttributionOutcome::kNone;
};

/// The simulated SDKs' behaviour, read from assets/ads.json. No key lives here: keys come from
/// the environment (SdkSecret).
struct AdsSettings {
  std::uint64_t seed = 1;
  double init_seconds = 1.0;  // from Initialize to ready
  ConsentDialogState consent_dialog_state = ConsentDialogState::kDoesNotApply;
  std::string country_code = "US";
  bool user_consent = false;                // what the SDK remembers from an earlier run
  double interstitial_close_seconds = 3.0;  // until an interstitial can be closed
  double rewarded_watch_seconds = 5.0;      // a rewarded video's length
  AdReward reward{"coins", 1};
  AdUnitSettings unit_defaults;
  std::map<std::string, AdUnitSettings> units;  // by ad unit; others take unit_defaults
  SimulatedAttributionSettings attribution;

  const AdUnitSettings& Unit(const std::string& ad_unit) const;
};

inline constexpr const char* kAdsSettingsFile = "ads.json";

/// Reads and checks the settings file, which must be a regular file. The error is one line: the
/// file, where in it (a JSON pointer, or line and column for a syntax error) and what was
/// expected there.
core::Result<AdsSettings> LoadAdsSettings(const std::filesystem::path& file);

/// The same for the file's text; `name` stands for the file in errors.
core::Result<AdsSettings> ParseAdsSettings(std::string_view text, const std::string& name);

}  // namespace platform::sdk
