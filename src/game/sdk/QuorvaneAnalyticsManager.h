/*
 * Declares a component whose game-facing calls are static, so level code can send events and read
 * remote configuration without holding an instance. The instance side carries the lifecycle hooks,
 * a waiting routine and one override for each of the four tracking-authorization answers it
 * declares.
 */
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Routine.h"
#include "platform/services/GameAnalyticsSdk.h"

namespace QuorvaneSDK {

// The game's door to the analytics SDK: starts it when the component comes to life, relays its
// remote-configuration notifications, and turns level numbers into progression events.
class QuorvaneAnalyticsManager : public platform::core::Behaviour<QuorvaneAnalyticsManager>,
                                 public platform::sdk::TrackingAuthorizationListener {
 public:
  QuorvaneAnalyticsManager() = default;
  // Only the bases are copied. readyCallback and subscribed_ fall back to their false
  // initializers, so a copy does not inherit a claim to a subscription that the original made.
  QuorvaneAnalyticsManager(const QuorvaneAnalyticsManager& other)
      : Behaviour(other), TrackingAuthorizationListener(other) {}

  static platform::core::Event<>& OnRemoteConfigsReady();
  static platform::core::Event<>& OnRemoteConfigsUpdated();

  static void StartLevel(int level);
  static void FinishLevel(int level, int completion);
  static void FailLevel(int level, int completion);
  static void CustomTrackingEvent(const std::string& id, float value);
  static bool IsRemoteConfigsReady();
  static std::string GetRemoteConfigsContentAsString();
  static std::string GetRemoteConfigsValueAsString(const std::string& id);

  bool readyCallback = false;

  void OnTrackingNotDetermined() override;
  void OnTrackingRestricted() override;
  void OnTrackingDenied() override;
  void OnTrackingAuthorized() override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  platform::core::Routine WaitForReady();
  void RemoteConfigUpdated();
  bool subscribed_ = false;
};

}  // namespace QuorvaneSDK
