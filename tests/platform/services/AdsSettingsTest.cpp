/*
 * Checks how the ads settings are read from JSON and how faults in the file are reported. The
 * fixture writes each text to a temporary file and hands its path to LoadAdsSettings, which gives
 * either the settings or an error whose text fits on one line. One test reads a full file, a table
 * of bad ones pins down the messages, and the last loads the file that ships with the game.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/services/AdsSettings.h"
#include "support/TempDir.h"
#include "support/UnreadableFiles.h"

using platform::sdk::AdErrorCode;
using platform::sdk::AttributionOutcome;
using platform::sdk::ConsentDialogState;
using platform::sdk::LoadAdsSettings;

namespace {

// Every test gets its own temporary folder. Write reuses one file name and replaces its content,
// so a test can go through many texts in turn.
class AdsSettingsFile : public testing::Test {
 protected:
  std::filesystem::path Write(const std::string& text) {
    const auto file = dir_ / "ads.json";
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the loader opens the file.
    std::ofstream(file) << text;
    return file;
  }
  test_support::TempDir dir_{"mb_ads_settings"};
};

TEST_F(AdsSettingsFile, ReadsEveryKeyAndUnitsStartFromTheDefaults) {
  const auto read = LoadAdsSettings(Write(R"({
    "seed": 9, "init_seconds": 0, "consent_dialog_state": "applies", "country_code": "DE",
    "user_consent": true, "interstitial_close_seconds": 4, "rewarded_watch_seconds": 8,
    "reward": {"label": "gems", "amount": 3},
    "unit_defaults": {"fill_rate": 0.5, "network": "Net"},
    "units": {"a/b": {"load_error": "NETWORK_ERROR", "revenue": 0.1, "placement": "shop"}},
    "attribution": {"result_seconds": 1, "conversion": "failure", "app_open": "success"}})"));
  ASSERT_TRUE(read) << read.error().Text();
  const auto& s = read.value();
  EXPECT_EQ(s.seed, 9u);
  EXPECT_EQ(s.consent_dialog_state, ConsentDialogState::kApplies);
  EXPECT_TRUE(s.user_consent);
  EXPECT_EQ(s.reward.label, "gems");
  EXPECT_EQ(s.reward.amount, 3);
  // The unit names only some of its keys: the fill rate and network come from unit_defaults, the
  // load error and placement from its own entry.
  const auto& unit = s.Unit("a/b");
  EXPECT_EQ(unit.fill_rate, 0.5);  // from unit_defaults
  EXPECT_EQ(unit.network, "Net");
  EXPECT_EQ(unit.load_error, AdErrorCode::kNetworkError);
  EXPECT_EQ(unit.placement, "shop");
  // A unit the file doesn't list can still be asked for, and takes nothing from its neighbour
  // "a/b".
  EXPECT_EQ(s.Unit("other").placement, "");
  EXPECT_EQ(s.attribution.conversion, AttributionOutcome::kFailure);
  EXPECT_EQ(s.attribution.app_open, AttributionOutcome::kSuccess);
}

TEST_F(AdsSettingsFile, ABadFileIsOneLineWithItsPlaceAndWhatWasExpected) {
  struct Case {
    const char* text;
    const char* message;  // after "<file>: "
  };
  // Faults in the JSON itself are placed by line and column, faults in a value by its JSON Pointer
  // path. That notation writes a slash inside a key as ~1, so unit "x/y" shows up as x~1y. 1e309
  // is too large for a double, and column 14 is the number's last character.
  const Case cases[] = {
      {"{\n  \"seed\": 1,\n  oops\n}", "line 3, column 3: syntax error"},
      {R"({"seed": 1e309})", "line 1, column 14: number overflow"},
      {"[]", "(root): expected an object"},
      {R"({"sede": 1})", "/sede: unknown key; did you mean `seed`?"},
      {R"({"units": {"inter": {"fil_rate": 1}}})",
       "/units/inter/fil_rate: unknown key; did you mean `fill_rate`?"},
      {R"({"seed": -1})", "/seed: expected a whole number >= 0"},
      {R"({"init_seconds": "1"})", "/init_seconds: expected a number"},
      {R"({"init_seconds": 6000})", "/init_seconds: expected a number from 0 to 600, got 6000"},
      {R"({"consent_dialog_state": "yes"})",
       "/consent_dialog_state: expected \"not_determined\", \"applies\" or \"does_not_apply\""},
      {R"({"user_consent": 1})", "/user_consent: expected true or false"},
      {R"({"reward": {"amount": 1.5}})", "/reward/amount: expected an integer"},
      {R"({"reward": {"amount": 1000001}})",
       "/reward/amount: expected an integer from 0 to 1000000, got 1000001"},
      {R"({"units": {"x/y": {"fill_rate": 2}}})",
       "/units/x~1y/fill_rate: expected a number from 0 to 1, got 2"},
      {R"({"unit_defaults": {"load_error": "OOPS"}})",
       "/unit_defaults/load_error: expected an error code: NO_FILL"},
      {R"({"units": []})", "/units: expected an object"},
      {R"({"attribution": {"conversion": "maybe"}})",
       "/attribution/conversion: expected \"none\", \"success\" or \"failure\""},
  };
  for (const Case& c : cases) {
    const auto file = Write(c.text);
    const auto read = LoadAdsSettings(file);
    ASSERT_FALSE(read) << c.text;
    const std::string text = read.error().Text();
    // Searching backwards from position 0 can only match at the very start, so this tests for a
    // prefix. Text may follow, as the list of error codes does after NO_FILL.
    EXPECT_EQ(text.rfind(file.string() + ": " + c.message, 0), 0u) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos) << text;
  }
}

// Neither waits on a pipe nor throws on a folder: one line, as for a missing file.
TEST_F(AdsSettingsFile, WhatIsNoRegularFileIsOneLineAndNeverWaits) {
  for (const auto& [file, reason] : test_support::MakeUnreadableFiles(dir_.path(), ".json")) {
    const auto read = LoadAdsSettings(file);
    ASSERT_FALSE(read) << file;
    EXPECT_EQ(read.error().Text(), file.string() + ": cannot read the ads settings: " + reason);
  }
}

// Unknown keys and values out of range are errors, so a slip in the shipped file, or a loader rule
// it no longer meets, fails here.
TEST(ShippedAdsSettings, Load) {
  const auto read = LoadAdsSettings(std::string(MB_ASSETS_DIR) + "/ads.json");
  EXPECT_TRUE(read) << read.error().Text();
}

}  // namespace
