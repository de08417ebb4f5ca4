/*
 * Turns the ads settings JSON into an AdsSettings. LoadAdsSettings reads the file and passes its
 * text to ParseAdsSettings, which runs ReadSettings over the document through ReadJson. The small
 * readers overwrite just the fields whose keys are present, so defaults survive a partial file. A
 * value that is refused reaches the caller as an error in place of the settings.
 */
#include "platform/services/AdsSettings.h"

#include <string_view>
#include <utility>

#include "platform/core/FileBytes.h"
#include "platform/services/JsonReader.h"

namespace platform::sdk {

using core::Error;

namespace {

// Beyond these a value is a typo or a mix-up of units (milliseconds for seconds).
constexpr Range kSeconds{0, 600};
constexpr Range kRate{0, 1};
constexpr Range kRevenue{0, 100};
// Also the bounds for a reward's amount, so zero is accepted and a negative amount is not.
constexpr Range kRewardAmount{0, 1'000'000};

// Every key is optional: one that is not there keeps the default in `out`.
void Optional(const JsonNode& object, std::string_view key, double& out, Range range) {
  // An absent key skips the range check too, so a default is never tested against it.
  if (object.Has(key)) out = object[key].Double(range);
}

void Optional(const JsonNode& object, std::string_view key, std::string& out) {
  if (object.Has(key)) out = object[key].String();
}

// The value at `key` that `names` spell, by its spelling; `expected` says what they are.
template <class Value, std::size_t N>
void OptionalChoice(const JsonNode& object, std::string_view key, Value& out,
                    const std::pair<const char*, Value> (&names)[N], std::string_view expected) {
  // Absence is not an error, but a key that is present must match one of the names exactly, case
  // included.
  if (!object.Has(key)) return;
  const JsonNode node = object[key];
  const std::string& text = node.String();
  for (const auto& [name, value] : names) {
    if (text == name) {
      out = value;
      return;
    }
  }
  node.Fail(expected);
}

// Uses the same name table that prints the codes. The list in the message is written out by hand,
// so a new code has to be added there as well.
void ReadErrorCode(const JsonNode& unit, AdErrorCode& out) {
  if (!unit.Has("load_error")) return;
  const JsonNode node = unit["load_error"];
  if (!ParseAdErrorCode(node.String(), out)) {
    node.Fail(
        "expected an error code: NO_FILL, NETWORK_ERROR, NETWORK_TIMEOUT, INTERNAL_ERROR, "
        "AD_NOT_READY or DISPLAY_FAILED");
  }
}

// Writes over whatever `unit` already holds, which lets the same function read the shared defaults
// and then each unit's own changes.
void ReadUnit(const JsonNode& node, AdUnitSettings& unit) {
  Optional(node, "fill_rate", unit.fill_rate, kRate);
  Optional(node, "load_seconds", unit.load_seconds, kSeconds);
  ReadErrorCode(node, unit.load_error);
  Optional(node, "display_fail_rate", unit.display_fail_rate, kRate);
  Optional(node, "revenue", unit.revenue, kRevenue);
  Optional(node, "network", unit.network);
  Optional(node, "placement", unit.placement);
}

constexpr std::pair<const char*, AttributionOutcome> kOutcomes[] = {
    {"none", AttributionOutcome::kNone},
    {"success", AttributionOutcome::kSuccess},
    {"failure", AttributionOutcome::kFailure},
};

void ReadAttribution(const JsonNode& node, SimulatedAttributionSettings& out) {
  constexpr std::string_view kExpected = "expected \"none\", \"success\" or \"failure\"";
  Optional(node, "result_seconds", out.result_seconds, kSeconds);
  OptionalChoice(node, "conversion", out.conversion, kOutcomes, kExpected);
  OptionalChoice(node, "app_open", out.app_open, kOutcomes, kExpected);
}

void ReadReward(const JsonNode& node, AdReward& reward) {
  Optional(node, "label", reward.label);
  if (node.Has("amount")) reward.amount = node["amount"].Int(kRewardAmount);
}

void ReadSettings(const JsonNode& doc, AdsSettings& s) {
  if (doc.Has("seed")) s.seed = doc["seed"].WholeNumber();
  Optional(doc, "init_seconds", s.init_seconds, kSeconds);
  // The accepted spellings come from ToString, so what is read always matches what is printed. The
  // message below repeats them by hand.
  const std::pair<const char*, ConsentDialogState> consents[] = {
      {ToString(ConsentDialogState::kNotDetermined), ConsentDialogState::kNotDetermined},
      {ToString(ConsentDialogState::kApplies), ConsentDialogState::kApplies},
      {ToString(ConsentDialogState::kDoesNotApply), ConsentDialogState::kDoesNotApply},
  };
  OptionalChoice(doc, "consent_dialog_state", s.consent_dialog_state, consents,
                 "expected \"not_determined\", \"applies\" or \"does_not_apply\"");
  Optional(doc, "country_code", s.country_code);
  if (doc.Has("user_consent")) s.user_consent = doc["user_consent"].Bool();
  Optional(doc, "interstitial_close_seconds", s.interstitial_close_seconds, kSeconds);
  Optional(doc, "rewarded_watch_seconds", s.rewarded_watch_seconds, kSeconds);
  if (doc.Has("reward")) ReadReward(doc["reward"], s.reward);
  // Must run before the units are read, because each one copies these defaults. Looking keys up by
  // name makes their order in the file irrelevant.
  if (doc.Has("unit_defaults")) ReadUnit(doc["unit_defaults"], s.unit_defaults);
  // Ad units are named by the file; each starts from the defaults read above.
  if (doc.Has("units")) {
    doc["units"].ForEachMember([&](const std::string& name, const JsonNode& node) {
      // With a default fill_rate of 0.5, a unit that gives just a revenue of 0.01 ends up with
      // both: 0.5 from the copy and 0.01 of its own.
      AdUnitSettings unit = s.unit_defaults;
      ReadUnit(node, unit);
      s.units[name] = unit;
    });
  }
  if (doc.Has("attribution")) ReadAttribution(doc["attribution"], s.attribution);
}

}  // namespace

// An unlisted ad unit gets the defaults. The reference points into this object, so it must not
// outlive the settings or a change to the unit's entry.
const AdUnitSettings& AdsSettings::Unit(const std::string& ad_unit) const {
  const auto it = units.find(ad_unit);
  return it == units.end() ? unit_defaults : it->second;
}

// ReadSettings may have filled some fields before a failure; that partly read object is dropped
// and the error alone is returned.
core::Result<AdsSettings> ParseAdsSettings(std::string_view text, const std::string& name) {
  AdsSettings settings;
  const core::Status read =
      ReadJson(name, text, [&](const JsonNode& doc) { ReadSettings(doc, settings); });
  if (!read) return read.error();
  return settings;
}

core::Result<AdsSettings> LoadAdsSettings(const std::filesystem::path& file) {
  // The size limit is passed to the read itself, so an oversized file is turned down before any
  // parsing. Read failures get a prefix of their own, which tells them apart from errors in the
  // contents.
  const auto text = core::ReadFileBytes(file, core::kMaxDataFileBytes);
  if (!text) return Error{"cannot read the ads settings: " + text.error().message, file.string()};
  return ParseAdsSettings(text.value(), file.string());
}

}  // namespace platform::sdk
