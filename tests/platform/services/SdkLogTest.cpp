/*
 * Checks that SDK keys stay masked wherever the two simulated SDKs write them. The first tests pin
 * how SdkSecret masks by length and reads the environment; the next captures the log to see which
 * keys draw a warning. The last lets both SDKs write through one shared recorder to a file of JSON
 * lines, then reads it back twice: as raw text to search for the keys, and line by line to check
 * order and fields.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/services/Json.h"
#include "platform/services/SdkSecret.h"
#include "platform/services/SimulatedAds.h"
#include "platform/services/SimulatedAttribution.h"
#include "support/TempDir.h"

using platform::sdk::SdkSecret;

namespace {

std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<nlohmann::json> lines;
  // A line that is not valid JSON, a blank one included, makes parse throw and so fails the test.
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

TEST(SdkSecret, MasksToTheLengthAndAtMostTwoCharacters) {
  EXPECT_EQ(SdkSecret().Masked(), "<unset>");
  EXPECT_EQ(SdkSecret("short-key").Masked(), "(9 chars)");
  EXPECT_EQ(SdkSecret(std::string(84, 'k') + "Zq").Masked(), "(86 chars, ...Zq)");
}

TEST(SdkSecret, ComesFromTheEnvironment) {
  ::setenv("MB_TEST_SECRET", "from-env", 1);
  EXPECT_EQ(SdkSecret::FromEnvironment("MB_TEST_SECRET").Reveal(), "from-env");
  ::unsetenv("MB_TEST_SECRET");
  EXPECT_TRUE(SdkSecret::FromEnvironment("MB_TEST_SECRET").empty());
}

TEST(SdkSecret, TheSimulatedNetworkWarnsOnceOfAMissingOrMisshapenKeyAndNeverShowsIt) {
  struct Case {
    std::string key;
    const char* warning;  // empty: none
  };
  const Case cases[] = {
      {std::string(86, 'k'), ""},
      {"", "ads: initialising without an SDK key (set MERGE_BATTLE_AD_SDK_KEY)"},
      {"short-key", "ads: the SDK key has 9 characters, expected 86 (MERGE_BATTLE_AD_SDK_KEY)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    platform::core::LogCapture log;
    platform::sdk::SimulatedAds ads;
    ads.SetSdkKey(c.key);
    ads.Initialize();
    // The second call must add no second warning: the captured texts are compared as a whole list.
    ads.Initialize();
    // An empty warning text stands for an empty list, so a key of 86 characters must log nothing.
    const std::vector<std::string> expected =
        *c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{};
    EXPECT_EQ(log.Texts(), expected);
  }
}

// Both SDKs write one log; the keys they were given appear in it only masked.
TEST(SdkLog, OneLinePerCallAndNotificationWithTheKeysMasked) {
  test_support::TempDir dir("mb_sdk_log");
  const auto file = dir / "ads.jsonl";
  { std::ofstream(file) << "{\"sdk\":\"ads\",\"name\":\"FromEarlierRun\"}\n"; }
  // 80 + 8 = 88 characters, so the mask ends in the last two, "et". The readable tail lets the
  // search for "secret" catch a part of the key as well as the whole.
  const std::string ad_key = std::string(80, 'A') + "-_secret";
  const std::string dev_key = "dev-key-0123456789";
  {
    // The inner scope ends the life of both SDKs and of this last handle to the recorder before
    // the file is read.
    auto log = std::make_shared<platform::sdk::CallRecorder>(file);
    platform::sdk::AdsSettings settings;
    settings.init_seconds = 0;
    platform::sdk::SimulatedAds ads(settings, log);
    platform::sdk::SimulatedAttribution attribution(settings.attribution, log);
    ads.SetSdkKey(ad_key);
    ads.Initialize();
    // With no initialisation delay, one pump is enough to produce the "Initialized" notification,
    // the fourth line of the file.
    ads.Pump(0.1f);
    attribution.Initialize(dev_key, "app.id", nullptr);
  }
  std::ifstream in(file);
  const std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(all.find(ad_key), std::string::npos);
  EXPECT_EQ(all.find("secret"), std::string::npos);
  EXPECT_EQ(all.find(dev_key), std::string::npos);

  const auto lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0]["name"], "FromEarlierRun");  // appended, not replaced
  EXPECT_EQ(lines[1]["name"], "SetSdkKey");
  EXPECT_EQ(lines[1]["key"], "(88 chars, ...et)");
  EXPECT_EQ(lines[2]["name"], "Initialize");
  EXPECT_EQ(lines[2]["kind"], "call");
  EXPECT_EQ(lines[3]["name"], "Initialized");
  EXPECT_EQ(lines[3]["kind"], "notify");
  EXPECT_EQ(lines[3]["consent_dialog_state"], "does_not_apply");
  EXPECT_EQ(lines[4]["sdk"], "attribution");
  EXPECT_EQ(lines[4]["dev_key"], "(18 chars, ...89)");
  EXPECT_EQ(lines[4]["listener"], false);
}

}  // namespace
