/*
 * Checks the simulated analytics backend: what it records in memory and in a file of JSON lines,
 * when its remote config turns ready, and how a backend is installed. Calls go through the same
 * interface the game uses, and the tests compare the recorded calls, whose frame number comes from
 * the global Time. Readiness is counted in pumps after Initialize, which the tests drive by hand
 * or through a scene that steps. Further tests cover the limits: a file that can't be opened,
 * bytes that aren't UTF-8, and recording without allocation.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "AllocationCount.h"
#include "CountingNew.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/services/AnalyticsPumpSystem.h"
#include "platform/services/GameAnalyticsSdk.h"
#include "platform/services/Json.h"
#include "platform/services/SimulatedAnalytics.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using nlohmann::json;
using platform::core::LogCapture;
using platform::core::LogLevel;
using platform::core::Scene;
using platform::core::Time;
using platform::sdk::Analytics;
using platform::sdk::AnalyticsPumpSystem;
using platform::sdk::GameAnalyticsSdk;
using platform::sdk::ProgressionStatus;
using platform::sdk::ScopedAnalyticsBackend;
using platform::sdk::SimulatedAnalytics;
using platform::sdk::TrackingAuthorizationListener;

namespace {

class EventsFileTest : public testing::Test {
 protected:
  static std::vector<std::string> ReadLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    // Newlines are dropped, and a last line without one still counts.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  test_support::TempDir dir_{"mb_sdk"};
};

TEST_F(EventsFileTest, AppendsOneJsonLinePerCallInOrderWithExactFields) {
  const fs::path file = dir_ / "events.jsonl";
  { std::ofstream(file) << "{\"call\":\"FromEarlierRun\"}\n"; }

  Scene scene;
  // Stepping first makes the frame number nonzero, so a record that left it at 0 would be noticed.
  // No step follows, so all calls below share that frame.
  scene.Step(0.1f);
  scene.Step(0.1f);
  const auto frame = Time::frame_count();
  ASSERT_GT(frame, 0);

  SimulatedAnalytics sdk({.events_file = file});
  sdk.Initialize();
  sdk.AddProgressionEvent(ProgressionStatus::kStart, "007");
  sdk.AddProgressionEvent(ProgressionStatus::kComplete, "007", 0);
  sdk.AddProgressionEvent(ProgressionStatus::kFail, "level 8", -3);
  sdk.AddDesignEvent("shop:buy", 0.1f);
  // Queries and pumps send nothing.
  sdk.Pump();
  (void)sdk.IsRemoteConfigsReady();
  (void)sdk.GetRemoteConfigsValueAsString("ab_test");
  sdk.SetEnabledEventSubmission(false);

  // A score of 0 is written out, while a call without a score has no such key. The value 0.1f must
  // be recorded as 0.1, not as the longer double it widens to. The call that switches submission
  // off is itself recorded.
  const std::vector<json> expected = {
      {{"call", "Initialize"}, {"frame", frame}},
      {{"call", "AddProgressionEvent"},
       {"frame", frame},
       {"status", "Start"},
       {"progression", "007"}},
      {{"call", "AddProgressionEvent"},
       {"frame", frame},
       {"status", "Complete"},
       {"progression", "007"},
       {"score", 0}},
      {{"call", "AddProgressionEvent"},
       {"frame", frame},
       {"status", "Fail"},
       {"progression", "level 8"},
       {"score", -3}},
      {{"call", "AddDesignEvent"}, {"frame", frame}, {"event_id", "shop:buy"}, {"value", 0.1}},
      {{"call", "SetEnabledEventSubmission"}, {"frame", frame}, {"enabled", false}},
  };
  EXPECT_EQ(sdk.calls(), expected);

  // The backend is still alive here, so the lines must have reached the file without waiting for
  // its destructor.
  const std::vector<std::string> lines = ReadLines(file);
  // One more than the calls: the line of the earlier run must survive, since the file is appended
  // to.
  ASSERT_EQ(lines.size(), expected.size() + 1);
  EXPECT_EQ(lines[0], "{\"call\":\"FromEarlierRun\"}");
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_TRUE(json::accept(lines[i + 1])) << lines[i + 1];
    EXPECT_EQ(json::parse(lines[i + 1]), expected[i]) << "line " << i + 1;
  }
}

TEST_F(EventsFileTest, UnopenableFileLogsOneErrorAndKeepsRecordingInMemory) {
  // The folder is never created, so the file can't be opened.
  const fs::path file = dir_ / "missing_dir" / "events.jsonl";
  // Starts capturing before the backend exists, so an error logged during its construction is
  // caught too.
  LogCapture log;
  SimulatedAnalytics sdk({.events_file = file});
  sdk.Initialize();
  sdk.AddDesignEvent("tap", 1.0f);
  sdk.AddDesignEvent("tap", 2.0f);

  // Three calls follow the failed open, yet only one error may appear.
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::kError);
  EXPECT_TRUE(log.Contains(file.string()));
  ASSERT_EQ(sdk.calls().size(), 3u);
  EXPECT_EQ(sdk.calls()[2]["value"], 2.0);
  EXPECT_FALSE(fs::exists(file));
}

// An event name is the game's text, not ours to trust: a byte that is not UTF-8 must not cost
// the line, nor the lines after it.
TEST_F(EventsFileTest, WritesBytesThatAreNotUtf8AsReplacementCharacters) {
  const fs::path file = dir_ / "events.jsonl";
  SimulatedAnalytics sdk({.events_file = file});
  // 0xFF never occurs in UTF-8, and 0xC3 starts a sequence that the end of the text cuts off. Each
  // becomes one replacement character, EF BF BD.
  sdk.AddDesignEvent("shop:\xff\xc3", 1.0f);
  sdk.AddProgressionEvent(ProgressionStatus::kStart, "1");

  const std::vector<std::string> lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_TRUE(json::accept(lines[0])) << lines[0];
  EXPECT_EQ(json::parse(lines[0])["event_id"], "shop:\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(json::parse(lines[1])["progression"], "1");
}

TEST_F(EventsFileTest, MemoryKeepsTheLatestCallsAndTheFileKeepsThemAll) {
  const fs::path file = dir_ / "events.jsonl";
  SimulatedAnalytics sdk({.events_file = file, .recent_calls = 3});
  for (int i = 0; i < 10; ++i) sdk.AddDesignEvent("tap", static_cast<float>(i));

  EXPECT_EQ(sdk.recorded_count(), 10u);
  std::vector<double> kept;
  for (const json& call : sdk.calls()) kept.push_back(call["value"]);
  // Of the values 0 to 9, the last three remain, oldest first, while recorded_count still counts
  // all ten.
  EXPECT_EQ(kept, (std::vector<double>{7, 8, 9}));
  const std::vector<std::string> lines = ReadLines(file);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(json::parse(lines[0])["value"], 0.0);

  // With no room in memory a call is still counted, though calls() stays empty.
  SimulatedAnalytics file_only({.events_file = {}, .recent_calls = 0});
  file_only.Initialize();
  EXPECT_TRUE(file_only.calls().empty());
  EXPECT_EQ(file_only.recorded_count(), 1u);
}

TEST(SimulatedAnalytics, DropsEventsWhileSubmissionIsDisabled) {
  SimulatedAnalytics sdk;
  sdk.SetEnabledEventSubmission(false);
  sdk.AddProgressionEvent(ProgressionStatus::kStart, "1");
  sdk.AddDesignEvent("tap", 1.0f);
  sdk.SetEnabledEventSubmission(true);
  sdk.AddDesignEvent("tap", 2.0f);

  std::vector<std::string> calls;
  for (const json& call : sdk.calls()) calls.push_back(call["call"]);
  // Both switches are recorded, even the one made while submission is off; the two events between
  // them are gone for good and aren't sent later.
  EXPECT_EQ(calls, (std::vector<std::string>{"SetEnabledEventSubmission",
                                             "SetEnabledEventSubmission", "AddDesignEvent"}));
  EXPECT_EQ(sdk.calls().back()["value"], 2.0);
}

// The lines are what a reader of the file parses: compact, keys in their sorted order, numbers in
// their shortest form.
TEST_F(EventsFileTest, WritesEachCallAsOneCompactLineWithSortedKeys) {
  const fs::path file = dir_ / "events.jsonl";
  SimulatedAnalytics sdk({.events_file = file});
  const std::string frame = std::to_string(Time::frame_count());
  sdk.AddProgressionEvent(ProgressionStatus::kComplete, "007", -3);
  sdk.AddDesignEvent("shop:buy", 0.1f);
  sdk.SetEnabledEventSubmission(false);

  // Compares raw text, because parsing would hide the key order and any spaces.
  EXPECT_EQ(
      ReadLines(file),
      (std::vector<std::string>{
          R"({"call":"AddProgressionEvent","frame":)" + frame +
              R"(,"progression":"007","score":-3,"status":"Complete"})",
          R"({"call":"AddDesignEvent","event_id":"shop:buy","frame":)" + frame + R"(,"value":0.1})",
          R"({"call":"SetEnabledEventSubmission","enabled":false,"frame":)" + frame + "}",
      }));
}

// A level's end records its outcome in the frame it is won or lost: no frame may allocate.
TEST(SimulatedAnalytics, RecordsIntoReusedSlotsWithoutAllocating) {
  if (!bench::kCountsAllocations) GTEST_SKIP() << "nothing is counted under the thread sanitizer";
  SimulatedAnalytics sdk({.events_file = {}, .recent_calls = 4});
  // Long enough that copying it into a new string would allocate, which a short name might not.
  const std::string progression = "a level name past the short-string room";
  // Counting begins before the first call, so the slots need their room from construction on, not
  // from a first round of use.
  const long long before = bench::Allocations();
  for (int i = 0; i < 10; ++i) {
    sdk.AddProgressionEvent(ProgressionStatus::kComplete, progression, i);
    sdk.AddDesignEvent("shop:buy", static_cast<float>(i));
  }
  EXPECT_EQ(bench::Allocations() - before, 0);

  // Read only after the count is checked, since building this list allocates. The last four of
  // twenty calls are the two of i = 8 and the two of i = 9, so index 2 has score 9 and index 3 has
  // value 9.
  const std::vector<json> kept = sdk.calls();
  ASSERT_EQ(kept.size(), 4u);
  EXPECT_EQ(kept[2]["progression"], progression);
  EXPECT_EQ(kept[2]["score"], 9);
  EXPECT_EQ(kept[3]["value"], 9.0);
}

// Starts the SDK from inside the authorization callback, so the backend must accept a call while
// its own request is still running. It holds a reference, and the SDK has to outlive it.
class Consent : public TrackingAuthorizationListener {
 public:
  explicit Consent(GameAnalyticsSdk& sdk) : sdk_(sdk) {}
  std::vector<std::string> answers;

  void OnTrackingNotDetermined() override { answers.push_back("NotDetermined"); }
  void OnTrackingRestricted() override { answers.push_back("Restricted"); }
  void OnTrackingDenied() override { answers.push_back("Denied"); }
  void OnTrackingAuthorized() override {
    answers.push_back("Authorized");
    sdk_.Initialize();
  }

 private:
  GameAnalyticsSdk& sdk_;
};

TEST(SimulatedAnalytics, AuthorizesTrackingBeforeReturning) {
  SimulatedAnalytics sdk;
  Consent consent(sdk);
  sdk.RequestTrackingAuthorization(consent);
  // Nothing is pumped in between, so the answer must arrive within the request itself. The request
  // is recorded before the listener is called, hence its place ahead of Initialize.
  EXPECT_EQ(consent.answers, std::vector<std::string>{"Authorized"});
  ASSERT_EQ(sdk.calls().size(), 2u);
  EXPECT_EQ(sdk.calls()[0]["call"], "RequestTrackingAuthorization");
  EXPECT_EQ(sdk.calls()[1]["call"], "Initialize");
}

struct UpdateCounter {
  int count = 0;
  void OnUpdated() { ++count; }
};

// The parameter is the number of pumps after Initialize until the remote config is ready.
class RemoteConfigReadiness : public testing::TestWithParam<int> {};

TEST_P(RemoteConfigReadiness, TurnsReadyOnTheNthPumpAfterInitializeAndNotifiesOnce) {
  const int frames = GetParam();
  SimulatedAnalytics sdk({.events_file = {},
                          .remote_config_ready_frames = frames,
                          .remote_config = {{"ab_test", "b"}, {"coins", "40"}}});
  UpdateCounter counter;
  sdk.OnRemoteConfigsUpdated().Add(&counter, &UpdateCounter::OnUpdated);

  for (int i = 0; i < frames + 3; ++i) sdk.Pump();
  EXPECT_FALSE(sdk.IsRemoteConfigsReady()) << "pumps before Initialize must not count";
  // Until then the configured values stay hidden, as if there were none.
  EXPECT_EQ(sdk.GetRemoteConfigsContentAsString(), "{}");
  EXPECT_EQ(sdk.GetRemoteConfigsValueAsString("ab_test"), "");

  sdk.Initialize();
  // With 3 frames, pumps 1 and 2 leave it unready and the third, below, turns it ready. With 1 the
  // loop doesn't run.
  for (int i = 1; i < frames; ++i) {
    sdk.Pump();
    ASSERT_FALSE(sdk.IsRemoteConfigsReady()) << "after pump " << i;
  }
  if (frames > 0) sdk.Pump();
  EXPECT_TRUE(sdk.IsRemoteConfigsReady());
  // With 0 frames the config is ready as soon as Initialize returns, but the notice waits for the
  // next pump, so that a listener added just after Initialize isn't missed.
  EXPECT_EQ(counter.count, frames > 0 ? 1 : 0) << "a listener added after Initialize must hear";

  // Delivers the held-back notice in the 0 case; in the others it must not notify a second time.
  sdk.Pump();
  sdk.Initialize();  // a second start neither resets nor notifies again
  for (int i = 0; i < frames + 3; ++i) sdk.Pump();
  EXPECT_EQ(counter.count, 1);
  EXPECT_TRUE(sdk.IsRemoteConfigsReady());
  EXPECT_EQ(json::parse(sdk.GetRemoteConfigsContentAsString()),
            (json{{"ab_test", "b"}, {"coins", "40"}}));
  EXPECT_EQ(sdk.GetRemoteConfigsContentAsString().find(' '), std::string::npos);
  EXPECT_EQ(sdk.GetRemoteConfigsValueAsString("coins"), "40");
  EXPECT_EQ(sdk.GetRemoteConfigsValueAsString("absent"), "");
}

INSTANTIATE_TEST_SUITE_P(Frames, RemoteConfigReadiness, testing::Values(0, 1, 3));

TEST(ScopedAnalyticsBackend, NestedScopesRestoreThePreviousBackend) {
  GameAnalyticsSdk* fallback = &Analytics();
  SimulatedAnalytics outer;
  SimulatedAnalytics inner;
  {
    ScopedAnalyticsBackend outer_scope(outer);
    EXPECT_EQ(&Analytics(), &outer);
    {
      ScopedAnalyticsBackend inner_scope(inner);
      EXPECT_EQ(&Analytics(), &inner);
      GameAnalyticsSdk* other_thread = nullptr;
      // The join finishes the thread before its answer is read. The pointer is only compared,
      // never followed, as what it names may have ended with the thread.
      std::thread([&] { other_thread = &Analytics(); }).join();
      EXPECT_NE(other_thread, &inner) << "backends are per thread";
      // Even the default backend differs between threads.
      EXPECT_NE(other_thread, fallback);
    }
    EXPECT_EQ(&Analytics(), &outer);
  }
  EXPECT_EQ(&Analytics(), fallback);
}

TEST(AnalyticsPumpSystem, PumpsTheInstalledBackendEveryFrame) {
  SimulatedAnalytics sdk({.events_file = {}, .remote_config_ready_frames = 2});
  // Declared before the scene, so the scene is destroyed first, while this backend is still
  // installed.
  ScopedAnalyticsBackend scope(sdk);
  Scene scene;
  // Asking for the service is enough to add the system to the scene. From then on each step pumps
  // once, so the second step reaches the two pumps set above.
  scene.Service<AnalyticsPumpSystem>();
  sdk.Initialize();
  scene.Step(0.1f);
  EXPECT_FALSE(sdk.IsRemoteConfigsReady());
  scene.Step(0.1f);
  EXPECT_TRUE(sdk.IsRemoteConfigsReady());
}

}  // namespace
