/*
 * Checks the static settings behind Application and Time. The platform and the source of the
 * device identifier can be replaced for a while, and the tests put them back because that state
 * outlives a single test. The time part runs a scene at several time scales and compares its fixed
 * steps with real time.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

using platform::core::Application;
using platform::core::RuntimePlatform;

namespace {

TEST(Application, PlatformCanStandInForAPhoneAndGoBack) {
  const RuntimePlatform built_for = Application::platform();
  Application::SetPlatform(RuntimePlatform::kIPhone);
  EXPECT_EQ(Application::platform_name(), "iPhone");
  Application::ResetPlatform();
  EXPECT_EQ(Application::platform(), built_for);
#if defined(__linux__) && !defined(__ANDROID__)
  EXPECT_EQ(Application::platform_name(), "Linux");
#endif
  EXPECT_EQ(Application::identifier(), Application::kDefaultIdentifier);
}

TEST(Application, DeviceIdentifierComesFromTheSourceSetAndTheOuterOneComesBack) {
  EXPECT_EQ(Application::device_unique_identifier(), "") << "no source";
  auto none = Application::SetDeviceIdentifierSource([] { return std::string("outer"); });
  EXPECT_FALSE(none);
  // Setting a source hands back the one it replaces, so a nested user can restore the outer one by
  // moving it back in.
  auto outer = Application::SetDeviceIdentifierSource([] { return std::string("inner"); });
  EXPECT_EQ(Application::device_unique_identifier(), "inner");
  Application::SetDeviceIdentifierSource(std::move(outer));
  EXPECT_EQ(Application::device_unique_identifier(), "outer");
  Application::SetDeviceIdentifierSource(nullptr);
}

// Adds up what each fixed step stands for in real time.
class FixedClock : public platform::core::Behaviour<FixedClock> {
 public:
  double unscaled = 0.0;
  int steps = 0;

 protected:
  void FixedUpdate() override {
    unscaled += platform::core::Time::fixed_unscaled_delta_time();
    ++steps;
  }
};

TEST(Time, FixedStepsAddUpToTheUnscaledClockWhateverTheScale) {
  // 120 frames of 1/60 s are 2 s of real time. At scale 0.5 that is 1 s of game time, or 1 / 0.02
  // = 50 steps, and each step stands for 0.02 / 0.5 = 0.04 s of real time, so the sum is 2 s
  // again.
  const struct {
    float scale;
    int steps;  // in 120 frames of 1/60 s at a step of 1/50 s
  } cases[] = {{1.0f, 100}, {0.5f, 50}, {2.0f, 200}};
  for (const auto& c : cases) {
    platform::core::Scene scene;
    platform::core::Time::SetFixedDeltaTime(1.0f / 50);
    platform::core::Time::SetTimeScale(c.scale);
    auto& clock = scene.CreateObject("Clock").AddComponent<FixedClock>();
    for (int frame = 0; frame < 120; ++frame) scene.Step(1.0f / 60);
    EXPECT_NEAR(clock.steps, c.steps, 1) << c.scale;
    EXPECT_NEAR(clock.unscaled, 2.0, 0.03) << c.scale;
  }
  platform::core::Time::SetTimeScale(0.0f);
  // A step cannot be divided by a scale of zero, so the plain step is expected here.
  EXPECT_FLOAT_EQ(platform::core::Time::fixed_unscaled_delta_time(), 1.0f / 50);
}

}  // namespace
