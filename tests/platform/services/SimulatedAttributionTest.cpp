/*
 * Checks when the simulated attribution SDK answers and to whom. Each test registers a listener
 * through Initialize, calls Start and advances the clock with Pump; the listener keeps what it
 * heard as short text lines. Results arrive from Pump once the configured delay has passed, one
 * set per Start.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/SimulatedAttribution.h"

using platform::sdk::AttributionOutcome;
using platform::sdk::SimulatedAttribution;
using platform::sdk::SimulatedAttributionSettings;

namespace {

// Only the success line keeps its payload; the other three record just that they were called.
struct Results : platform::sdk::AttributionListener {
  std::vector<std::string> heard;
  void OnConversionDataSuccess(const std::string& data) override {
    heard.push_back("conv " + data);
  }
  void OnConversionDataFail(const std::string&) override { heard.push_back("conv fail"); }
  void OnAppOpenAttribution(const std::string&) override { heard.push_back("open"); }
  void OnAppOpenAttributionFailure(const std::string&) override { heard.push_back("open fail"); }
};

TEST(SimulatedAttribution, EachStartAnswersAfterItsDelayWithTheConfiguredResults) {
  struct Case {
    AttributionOutcome conversion, app_open;
    std::vector<std::string> heard;
  };
  const Case cases[] = {
      {AttributionOutcome::kFailure, AttributionOutcome::kSuccess, {"conv fail", "open"}},
      {AttributionOutcome::kNone, AttributionOutcome::kFailure, {"open fail"}},
      {AttributionOutcome::kNone, AttributionOutcome::kNone, {}},
  };
  for (const Case& c : cases) {
    // The delay is 1 s: the pump to 0.9 s must stay silent and the one to 1.1 s must deliver
    // everything, conversion result first. An outcome of kNone gives no call at all.
    SimulatedAttribution sdk(SimulatedAttributionSettings{1.0, c.conversion, c.app_open});
    Results results;
    sdk.Initialize("key", "app", &results);
    sdk.Start();
    sdk.Pump(0.9f);
    EXPECT_TRUE(results.heard.empty());
    sdk.Pump(0.2f);
    EXPECT_EQ(results.heard, c.heard);
  }
}

TEST(SimulatedAttribution, TwoStartsAnswerTwiceAndWithoutAListenerNobodyHears) {
  SimulatedAttribution sdk(
      SimulatedAttributionSettings{0.0, AttributionOutcome::kSuccess, AttributionOutcome::kNone});
  Results results;
  sdk.Initialize("key", "app", &results);
  sdk.Start();
  sdk.Start();
  sdk.Pump(0.0f);
  ASSERT_EQ(results.heard.size(), 2u);
  // rfind with position 0 matches only at the start, so this checks that the data begins like a
  // JSON object.
  EXPECT_EQ(results.heard[0].rfind("conv {", 0), 0u);
  // A second Initialize replaces the listener. The start after it is still counted, which is why
  // starts() reaches 3 while the heard lines stay at 2.
  sdk.Initialize("key", "app", nullptr);
  sdk.Start();
  sdk.Pump(0.0f);
  EXPECT_EQ(results.heard.size(), 2u);
  EXPECT_EQ(sdk.starts(), 3);
  sdk.Log("didReceiveConversionData", "{}");
  EXPECT_EQ(sdk.log_lines(), (std::vector<std::string>{"didReceiveConversionData: {}"}));
}

}  // namespace
