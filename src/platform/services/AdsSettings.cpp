#include "platform/services/AdsSettings.h"

#include <cmath>
#include <sstream>
#include <vector>

#include "platform/core/FileBytes.h"
#include "platform/services/Json.h"

namespace platform::sdk {

namespace {

using core::Error;
using nlohmann::json;

// Beyond these a value is a typo or a mix-up of units (milliseconds for seconds).
constexpr double kMostSeconds = 600;
constexpr double kMostRevenue = 100;
constexpr int kMostRewardAmount = 1'000'000;

// A place in the file and the first problem found there.
class Reader {
 public:
  Reader(const json& value, std::string pointer) : value_(value), pointer_(std::move(pointer)) {}

  Reader operator[](const std::string& key) const {
    return {value_.at(key), pointer_ + "/" + Escaped(key)};
  }
  bool Has(const std::string& key) const { return value_.contains(key); }
  const json& value() const { return value_; }
  const std::string& pointer() const { return pointer_; }

  Error Fail(const std::string& expected) const {
    return {"expected " + expected, pointer_.empty() ? "/" : pointer_};
  }

  // Every key must be one of `known`: a misspelt key would silently keep its default.
  core::Status Object(std::initializer_list<const char*> known) const {
    if (!value_.is_object()) return Fail("an object");
    for (const auto& item : value_.items()) {
      bool found = false;
      for (const char* name : known) found = found || item.key() == name;
      if (!found) {
        std::string list;
        for (const char* name : known) list += std::string(list.empty() ? "" : ", ") + name;
        return (*this)[item.key()].Fail("one of the keys " + list);
      }
    }
    return {};
  }

  core::Status Number(double& out, double least, double most) const {
    if (!value_.is_number() || !(value_.get<double>() >= least && value_.get<double>() <= most)) {
      return Fail("a number from " + Text(least) + " to " + Text(most));
    }
    out = value_.get<double>();
    return {};
  }

 private:
  static std::string Escaped(const std::string& key) {
    std::string out;
    for (const char c : key) out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    return out;
  }
  static std::string Text(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
  }

  const json& value_;
  std::string pointer_;
};

// Reads `key` of `object` with `read` if it is there; a missing key keeps the default.
template <class Read>
core::Status Optional(const Reader& object, const char* key, Read read) {
  if (!object.Has(key)) return {};
  return read(object[key]);
}

core::Status Seconds(const Reader& r, double& out) { return r.Number(out, 0, kMostSeconds); }

core::Status Text(const Reader& r, std::string& out) {
  if (!r.value().is_string()) return r.Fail("a string");
  out = r.value().get<std::string>();
  return {};
}

core::Status Bool(const Reader& r, bool& out) {
  if (!r.value().is_boolean()) return r.Fail("true or false");
  out = r.value().get<bool>();
  return {};
}

core::Status ErrorCode(const Reader& r, AdErrorCode& out) {
  if (!r.value().is_string() || !ParseAdErrorCode(r.value().get<std::string>(), out)) {
    return r.Fail(
        "an error code: NO_FILL, NETWORK_ERROR, NETWORK_TIMEOUT, INTERNAL_ERROR, AD_NOT_READY "
        "or DISPLAY_FAILED");
  }
  return {};
}

core::Status Consent(const Reader& r, ConsentDialogState& out) {
  for (const auto state : {ConsentDialogState::kNotDetermined, ConsentDialogState::kApplies,
                           ConsentDialogState::kDoesNotApply}) {
    if (r.value() == ToString(state)) {
      out = state;
      return {};
    }
  }
  return r.Fail("\"not_determined\", \"applies\" or \"does_not_apply\"");
}

core::Status Outcome(const Reader& r, AttributionOutcome& out) {
  if (r.value() == "none") {
    out = AttributionOutcome::kNone;
  } else if (r.value() == "success") {
    out = AttributionOutcome::kSuccess;
  } else if (r.value() == "failure") {
    out = AttributionOutcome::kFailure;
  } else {
    return r.Fail("\"none\", \"success\" or \"failure\"");
  }
  return {};
}

// Each step stops at the first problem; the chain reads as the file's structure.
#define MB_TRY(expression)                               \
  do {                                                   \
    if (core::Status status_ = (expression); !status_) { \
      return status_;                                    \
    }                                                    \
  } while (false)

core::Status ReadUnit(const Reader& r, AdUnitSettings& unit) {
  MB_TRY(r.Object({"fill_rate", "load_seconds", "load_error", "display_fail_rate", "revenue",
                   "network", "placement"}));
  MB_TRY(Optional(r, "fill_rate", [&](const Reader& v) { return v.Number(unit.fill_rate, 0, 1); }));
  MB_TRY(
      Optional(r, "load_seconds", [&](const Reader& v) { return Seconds(v, unit.load_seconds); }));
  MB_TRY(Optional(r, "load_error", [&](const Reader& v) { return ErrorCode(v, unit.load_error); }));
  MB_TRY(Optional(r, "display_fail_rate",
                  [&](const Reader& v) { return v.Number(unit.display_fail_rate, 0, 1); }));
  MB_TRY(Optional(r, "revenue",
                  [&](const Reader& v) { return v.Number(unit.revenue, 0, kMostRevenue); }));
  MB_TRY(Optional(r, "network", [&](const Reader& v) { return Text(v, unit.network); }));
  MB_TRY(Optional(r, "placement", [&](const Reader& v) { return Text(v, unit.placement); }));
  return {};
}

core::Status ReadAttribution(const Reader& r, SimulatedAttributionSettings& out) {
  MB_TRY(r.Object({"result_seconds", "conversion", "app_open"}));
  MB_TRY(Optional(r, "result_seconds",
                  [&](const Reader& v) { return Seconds(v, out.result_seconds); }));
  MB_TRY(Optional(r, "conversion", [&](const Reader& v) { return Outcome(v, out.conversion); }));
  MB_TRY(Optional(r, "app_open", [&](const Reader& v) { return Outcome(v, out.app_open); }));
  return {};
}

core::Status ReadSettings(const Reader& r, AdsSettings& s) {
  MB_TRY(r.Object({"seed", "init_seconds", "consent_dialog_state", "country_code", "user_consent",
                   "interstitial_close_seconds", "rewarded_watch_seconds", "reward",
                   "unit_defaults", "units", "attribution"}));
  MB_TRY(Optional(r, "seed", [&](const Reader& v) -> core::Status {
    if (!v.value().is_number_unsigned()) return v.Fail("a whole number >= 0");
    s.seed = v.value().get<std::uint64_t>();
    return {};
  }));
  MB_TRY(Optional(r, "init_seconds", [&](const Reader& v) { return Seconds(v, s.init_seconds); }));
  MB_TRY(Optional(r, "consent_dialog_state",
                  [&](const Reader& v) { return Consent(v, s.consent_dialog_state); }));
  MB_TRY(Optional(r, "country_code", [&](const Reader& v) { return Text(v, s.country_code); }));
  MB_TRY(Optional(r, "user_consent", [&](const Reader& v) { return Bool(v, s.user_consent); }));
  MB_TRY(Optional(r, "interstitial_close_seconds",
                  [&](const Reader& v) { return Seconds(v, s.interstitial_close_seconds); }));
  MB_TRY(Optional(r, "rewarded_watch_seconds",
                  [&](const Reader& v) { return Seconds(v, s.rewarded_watch_seconds); }));
  MB_TRY(Optional(r, "reward", [&](const Reader& v) -> core::Status {
    MB_TRY(v.Object({"label", "amount"}));
    MB_TRY(Optional(v, "label", [&](const Reader& l) { return Text(l, s.reward.label); }));
    return Optional(v, "amount", [&](const Reader& a) -> core::Status {
      if (!a.value().is_number_integer() || a.value().get<long long>() < 0 ||
          a.value().get<long long>() > kMostRewardAmount) {
        return a.Fail("a whole number from 0 to " + std::to_string(kMostRewardAmount));
      }
      s.reward.amount = a.value().get<int>();
      return {};
    });
  }));
  MB_TRY(
      Optional(r, "unit_defaults", [&](const Reader& v) { return ReadUnit(v, s.unit_defaults); }));
  MB_TRY(Optional(r, "units", [&](const Reader& v) -> core::Status {
    if (!v.value().is_object()) return v.Fail("an object of ad units");
    for (const auto& item : v.value().items()) {
      AdUnitSettings unit = s.unit_defaults;
      MB_TRY(ReadUnit(v[item.key()], unit));
      s.units[item.key()] = unit;
    }
    return {};
  }));
  MB_TRY(Optional(r, "attribution",
                  [&](const Reader& v) { return ReadAttribution(v, s.attribution); }));
  return {};
}

#undef MB_TRY

}  // namespace

const AdUnitSettings& AdsSettings::Unit(const std::string& ad_unit) const {
  const auto it = units.find(ad_unit);
  return it == units.end() ? unit_defaults : it->second;
}

core::Result<AdsSettings> ParseAdsSettings(std::string_view text, const std::string& name) {
  auto doc = ParseJson(text);
  if (!doc)
    return Error{"expected valid JSON: " + doc.error().message, name + ": " + doc.error().place};
  AdsSettings settings;
  if (const core::Status read = ReadSettings(Reader(doc.value(), ""), settings); !read) {
    return read.error().Within(name);
  }
  return settings;
}

core::Result<AdsSettings> LoadAdsSettings(const std::filesystem::path& file) {
  const auto text = core::ReadFileBytes(file, core::kMaxDataFileBytes);
  if (!text) return Error{"cannot read the ads settings: " + text.error().message, file.string()};
  return ParseAdsSettings(text.value(), file.string());
}

}  // namespace platform::sdk
