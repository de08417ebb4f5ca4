/*
 * Exercises the analytics manager against a simulated SDK that records its calls as JSON. The
 * fixture installs the recorder before it builds a scene, so a manager that wakes in that scene
 * talks to it. Tests then drive time by hand, with the backend's Pump for SDK callbacks and the
 * scene's Step for frames, and compare the recorded calls with the fires of the manager's static
 * ready and updated events. The platform set through Application is shared by the whole process,
 * so it is put back after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/sdk/QuorvaneAnalyticsManager.h"
#include "platform/core/Application.h"
#include "platform/core/Event.h"
#include "platform/core/Scene.h"
#include "platform/services/AnalyticsPumpSystem.h"
#include "platform/services/GameAnalyticsSdk.h"
#include "platform/services/SimulatedAnalytics.h"

namespace {

using nlohmann::json;
using platform::core::Event;
using platform::core::Scene;
using platform::sdk::ScopedAnalyticsBackend;
using platform::sdk::SimulatedAnalytics;
using platform::sdk::TrackingAuthorizationListener;
using QuorvaneSDK::QuorvaneAnalyticsManager;

constexpr float kDt = 1.0f / 60.0f;

// Counts an event's fires while in scope; the manager's events outlive every test.
class Heard {
 public:
  explicit Heard(Event<>& event) : event_(event) { event_.Add(this, &Heard::On); }
  // Without this the event would keep a pointer to a dead stack object and call it on its next
  // fire.
  ~Heard() { event_.Remove(this, &Heard::On); }
  // Registration is tied to this object's address. A copy would have another address and never be
  // registered, so copying is ruled out.
  Heard(const Heard&) = delete;
  Heard& operator=(const Heard&) = delete;
  int count() const { return count_; }

 private:
  void On() { ++count_; }
  Event<>& event_;
  int count_ = 0;
};

// Keeps the call order, so a test can compare a whole sequence and also notice a call too many.
std::vector<std::string> CallNames(const SimulatedAnalytics& backend) {
  std::vector<std::string> names;
  for (const json& call : backend.calls()) names.push_back(call["call"].get<std::string>());
  return names;
}

class AnalyticsManager : public testing::Test {
 protected:
  // The default keeps the fixture default-constructible, as TEST_F requires; 0 frames means the
  // config is ready at once.
  explicit AnalyticsManager(int ready_frames = 0) : backend(Options(ready_frames)) {}
  // Runs even when an ASSERT leaves the test body early, so a platform set by one test never leaks
  // into the next.
  void TearDown() override { platform::core::Application::ResetPlatform(); }

  // Static because the constructor's initializer list calls it before any member exists.
  static SimulatedAnalytics::Options Options(int ready_frames) {
    SimulatedAnalytics::Options options;
    options.remote_config_ready_frames = ready_frames;
    return options;
  }
  QuorvaneAnalyticsManager& AddManager(const char* name = "Analytics") {
    return scene.CreateObject(name).AddComponent<QuorvaneAnalyticsManager>();
  }

  // The order of these three matters: members die in reverse, so the scene and its managers go
  // first, then the scope, and the backend they use last.
  SimulatedAnalytics backend;
  ScopedAnalyticsBackend scope{backend};
  Scene scene;
};

// No manager is created here: the senders are static and must reach the backend without one.
TEST_F(AnalyticsManager, LevelNumbersBecomeProgressionEvents) {
  struct Case {
    // Captureless lambdas convert to this plain pointer, so senders with and without a score fit
    // one table; the scored ones pass 0.
    void (*send)(int level);
    const char* status;
    int level;
    const char* progression;
    bool scored;
  };
  const Case cases[] = {
      {[](int l) { QuorvaneAnalyticsManager::StartLevel(l); }, "Start", 0, "0", false},
      {[](int l) { QuorvaneAnalyticsManager::StartLevel(l); }, "Start", -3, "-3", false},
      {[](int l) { QuorvaneAnalyticsManager::FinishLevel(l, 0); }, "Complete", 12, "12", true},
      {[](int l) { QuorvaneAnalyticsManager::FailLevel(l, 0); }, "Fail", -1, "-1", true},
  };
  for (const Case& c : cases) {
    c.send(c.level);
    const json sent = backend.calls().back();
    EXPECT_EQ(sent["call"], "AddProgressionEvent");
    EXPECT_EQ(sent["status"], c.status) << c.level;
    EXPECT_EQ(sent["progression"], c.progression) << c.level;
    EXPECT_EQ(sent.contains("score"), c.scored) << c.status << " " << c.level;
    // A score of 0 must still be sent, while a start has no score key at all. Indexing a const
    // json by a missing key is undefined, hence the guard.
    if (c.scored) {
      EXPECT_EQ(sent["score"], 0);
    }
  }
}

TEST_F(AnalyticsManager, CustomEventsAndTheRemoteConfigPassThroughUnchanged) {
  QuorvaneAnalyticsManager::CustomTrackingEvent("Shop:open coins", 2.5f);
  const json sent = backend.calls().back();
  EXPECT_EQ(sent["call"], "AddDesignEvent");
  EXPECT_EQ(sent["event_id"], "Shop:open coins");
  // 2.5 is exact in binary, so the float passed in equals the double read back.
  EXPECT_EQ(sent["value"], 2.5);

  scene.Begin();
  AddManager();
  ASSERT_TRUE(QuorvaneAnalyticsManager::IsRemoteConfigsReady());
  EXPECT_EQ(QuorvaneAnalyticsManager::GetRemoteConfigsValueAsString("ab_test"), "a");
  EXPECT_EQ(QuorvaneAnalyticsManager::GetRemoteConfigsValueAsString("absent"), "");
  EXPECT_EQ(QuorvaneAnalyticsManager::GetRemoteConfigsContentAsString(),
            backend.GetRemoteConfigsContentAsString());
}

TEST_F(AnalyticsManager, ImmediateConfigIsReadyWhileTheManagerIsCreated) {
  // Added to a running scene, or built first and woken by Begin.
  for (bool running : {true, false}) {
    Scene own;
    Heard ready(QuorvaneAnalyticsManager::OnRemoteConfigsReady());
    if (running) own.Begin();
    own.CreateObject("Analytics").AddComponent<QuorvaneAnalyticsManager>();
    if (!running) {
      // Before Begin the component exists but has not woken, so nothing may have fired yet.
      EXPECT_EQ(ready.count(), 0);
      own.Begin();
    }
    EXPECT_EQ(ready.count(), 1) << running;
    own.Service<platform::sdk::AnalyticsPumpSystem>();
    for (int i = 0; i < 5; ++i) own.Step(kDt);
    EXPECT_EQ(ready.count(), 1) << "once";
  }
  // Both passes record into the one fixture backend, so only the first entry is compared.
  EXPECT_EQ(CallNames(backend)[0], "Initialize");
}

// The ready event is not replayed to a listener added after it fired; only the start of another
// manager fires it again.
TEST_F(AnalyticsManager, LateListenersWaitForTheNextManager) {
  scene.Begin();
  AddManager();
  Heard late(QuorvaneAnalyticsManager::OnRemoteConfigsReady());
  for (int i = 0; i < 3; ++i) {
    backend.Pump();
    scene.Step(kDt);
  }
  EXPECT_EQ(late.count(), 0);
  AddManager("Second");
  EXPECT_EQ(late.count(), 1);
}

TEST_F(AnalyticsManager, UpdatesAreRelayedOnlyWhileAManagerLives) {
  Heard updated(QuorvaneAnalyticsManager::OnRemoteConfigsUpdated());
  scene.Begin();
  QuorvaneAnalyticsManager& manager = AddManager();
  backend.OnRemoteConfigsUpdated().Fire();
  EXPECT_EQ(updated.count(), 1);

  scene.Destroy(manager);
  scene.Step(kDt);
  // Checks the subscription itself as well as its effect, since a leftover entry would point at a
  // destroyed manager.
  EXPECT_EQ(backend.OnRemoteConfigsUpdated().ListenerCount(), 0u);
  backend.OnRemoteConfigsUpdated().Fire();
  EXPECT_EQ(updated.count(), 1);

  // Nor after the scene holding one has gone.
  {
    Scene other;
    other.Begin();
    other.CreateObject("Analytics").AddComponent<QuorvaneAnalyticsManager>();
  }
  EXPECT_EQ(backend.OnRemoteConfigsUpdated().ListenerCount(), 0u);
  backend.Pump();
  EXPECT_EQ(updated.count(), 1);
}

// The same fixture with a config that arrives on the third pump.
class DelayedConfig : public AnalyticsManager {
 protected:
  DelayedConfig() : AnalyticsManager(3) {}
};

TEST_F(DelayedConfig, ReadyFiresOnTheFrameTheConfigArrives) {
  Heard ready(QuorvaneAnalyticsManager::OnRemoteConfigsReady());
  Heard updated(QuorvaneAnalyticsManager::OnRemoteConfigsUpdated());
  scene.Begin();
  AddManager();
  for (int frame = 1; frame <= 5; ++frame) {
    backend.Pump();  // the SDK's callbacks come in before the frame's routines
    scene.Step(kDt);
    // Frames 1 and 2 want 0; the third pump brings the config, so frames 3 to 5 want 1, which also
    // shows that neither event repeats.
    const int want = frame >= 3 ? 1 : 0;
    EXPECT_EQ(ready.count(), want) << "frame " << frame;
    EXPECT_EQ(updated.count(), want) << "frame " << frame;
  }
}

// Holds the consent prompt open until the test answers it.
class PendingConsent : public SimulatedAnalytics {
 public:
  // The base class is not called, so the request itself leaves no record and the call list stays
  // empty until the SDK starts.
  void RequestTrackingAuthorization(TrackingAuthorizationListener& listener) override {
    asked = &listener;
  }
  // Borrowed, and null until a request arrives. The test below calls it after the asking scene has
  // gone, so the listener must outlive the manager.
  TrackingAuthorizationListener* asked = nullptr;
};

TEST_F(AnalyticsManager, ConsentPhoneStartsTheSdkFromTheAnswer) {
  using Answer = void (TrackingAuthorizationListener::*)();
  const Answer answers[] = {
      &TrackingAuthorizationListener::OnTrackingNotDetermined,
      &TrackingAuthorizationListener::OnTrackingRestricted,
      &TrackingAuthorizationListener::OnTrackingDenied,
      &TrackingAuthorizationListener::OnTrackingAuthorized,
  };
  // Must precede the creation of a manager, which decides as it wakes whether to ask.
  platform::core::Application::SetPlatform(platform::core::RuntimePlatform::kIPhone);
  for (Answer answer : answers) {
    PendingConsent phone;
    // Replaces the fixture's backend for this pass. It is declared before the scene, so the scene
    // is torn down while the phone is still installed.
    ScopedAnalyticsBackend on_phone(phone);
    Heard ready(QuorvaneAnalyticsManager::OnRemoteConfigsReady());
    Scene own;
    own.Begin();
    own.CreateObject("Analytics").AddComponent<QuorvaneAnalyticsManager>();
    ASSERT_NE(phone.asked, nullptr);
    own.Step(kDt);
    EXPECT_TRUE(CallNames(phone).empty()) << "nothing starts before the answer";
    EXPECT_EQ(ready.count(), 0);

    (phone.asked->*answer)();
    // Every answer, refusals included, starts the SDK within the call itself, with no frame in
    // between.
    EXPECT_EQ(CallNames(phone), std::vector<std::string>{"Initialize"});
    own.Step(kDt);
    EXPECT_EQ(ready.count(), 1);
  }

  // An answer that comes after the asking manager has gone with its scene still starts the SDK.
  {
    PendingConsent phone;
    ScopedAnalyticsBackend on_phone(phone);
    {
      Scene gone;
      gone.Begin();
      gone.CreateObject("Analytics").AddComponent<QuorvaneAnalyticsManager>();
    }
    ASSERT_NE(phone.asked, nullptr);
    phone.asked->OnTrackingAuthorized();
    EXPECT_EQ(CallNames(phone), std::vector<std::string>{"Initialize"});
  }
}

// The engine says which platform this is; the shipped backend answers a request at once.
TEST_F(AnalyticsManager, OnlyAnIPhoneAsksForTrackingBeforeStartingTheSdk) {
  using platform::core::RuntimePlatform;
  struct Case {
    RuntimePlatform platform;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {RuntimePlatform::kAndroid, {"Initialize"}},
      {RuntimePlatform::kLinux, {"Initialize"}},
      {RuntimePlatform::kIPhone, {"RequestTrackingAuthorization", "Initialize"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::core::ToString(c.platform));
    platform::core::Application::SetPlatform(c.platform);
    SimulatedAnalytics sdk;
    ScopedAnalyticsBackend on(sdk);
    Scene own;
    own.Begin();
    own.CreateObject("Analytics").AddComponent<QuorvaneAnalyticsManager>();
    // Whole lists are compared, so a needless request on Android fails as surely as a missing one
    // on the iPhone, where the request must also come first.
    EXPECT_EQ(CallNames(sdk), c.calls);
  }
}

}  // namespace
