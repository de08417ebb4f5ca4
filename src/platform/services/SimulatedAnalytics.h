#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/services/AdMediationSdk.h"
#include "platform/services/GameAnalyticsSdk.h"
#include "platform/services/Json.h"
#include "platform/services/RecordedCall.h"

namespace platform::sdk {

struct SimulatedAnalyticsOptions {
  /// Every recorded call is appended here as one JSON line; empty writes no file.
  std::filesystem::path events_file;
  /// Pumps after Initialize until the remote configuration is ready; 0 = ready at Initialize.
  int remote_config_ready_frames = 0;
  /// An object of string values.
  nlohmann::json remote_config = {{"ab_test", "a"}};
  /// How many of the latest calls stay in memory; the events file has them all.
  std::size_t recent_calls = 32;
};

/// The backend we ship while the real SDK is not on our machines. It records every call that
/// sends or changes something (queries are not recorded: the game polls them every frame) as a
/// JSON object {"call", "frame", arguments...}: every one as a line of the events file, the
/// latest in memory (a long session must not grow with what it sent), so tests and automation
/// can read what the game sent. In memory a call is plain values in a ring of reused slots, made
/// JSON when read: recording allocates nothing without an events file. Tracking consent is
/// granted at once.
class SimulatedAnalytics : public GameAnalyticsSdk {
 public:
  using Options = SimulatedAnalyticsOptions;

  SimulatedAnalytics() : SimulatedAnalytics(Options{}) {}
  explicit SimulatedAnalytics(Options options);
  SimulatedAnalytics(const SimulatedAnalytics&) = delete;
  SimulatedAnalytics& operator=(const SimulatedAnalytics&) = delete;

  /// A second call is recorded but does not restart the countdown to ready.
  void Initialize() override;
  /// Answers "authorized" before returning.
  void RequestTrackingAuthorization(TrackingAuthorizationListener& listener) override;

  core::Event<>& OnRemoteConfigsUpdated() override { return remote_configs_updated_; }
  /// Never before Initialize.
  bool IsRemoteConfigsReady() const override { return ready_; }
  /// Compact JSON; "{}" until ready.
  std::string GetRemoteConfigsContentAsString() const override;
  /// Empty until ready and for an absent key.
  std::string GetRemoteConfigsValueAsString(const std::string& key) const override;

  /// While submission is disabled, events are dropped (nothing would be sent).
  void AddProgressionEvent(ProgressionStatus status, const std::string& progression) override;
  void AddProgressionEvent(ProgressionStatus status, const std::string& progression,
                           int score) override;
  void AddDesignEvent(const std::string& event_id, float value) override;
  void SetEnabledEventSubmission(bool enabled) override;
  /// Records each paid impression as "AdImpression"; a second call moves to the new source.
  void SubscribeAdImpressions(AdMediationSdk& ads) override;
  ~SimulatedAnalytics() override;

  /// Counts the frame towards ready; on the pump that makes it ready (or the first pump after an
  /// Initialize with 0 frames), fires OnRemoteConfigsUpdated once.
  void Pump() override;

  /// The latest recorded calls, oldest first: all of them up to Options::recent_calls. Made on
  /// each call: keep the vector, not a reference into it.
  std::vector<nlohmann::json> calls() const;
  bool initialized() const { return initialized_; }
  /// Whether events are sent (SetEnabledEventSubmission; on until switched off).
  bool submission_enabled() const { return submission_enabled_; }
  /// Every call recorded since construction, including those calls() no longer holds.
  std::size_t recorded_count() const { return recorded_count_; }

 private:
  // The slot the next call is recorded in, reset for `call`; Record keeps it.
  RecordedCall& Begin(const char* call);
  void Record(const RecordedCall& call);
  void MarkReady();
  void OnAdImpression(const std::string& ad_unit, const AdInfo& info);
  void UnsubscribeAdImpressions();

  Options options_;
  std::ofstream events_;
  bool events_ok_ = false;
  std::vector<RecordedCall> recent_;  // a ring of Options::recent_calls slots
  std::size_t oldest_ = 0;
  std::size_t held_ = 0;
  RecordedCall unkept_;  // the slot of every call when none is kept in memory
  std::size_t recorded_count_ = 0;
  core::Event<> remote_configs_updated_;
  bool initialized_ = false;
  bool ready_ = false;
  bool notify_pending_ = false;
  int pumps_since_initialize_ = 0;
  bool submission_enabled_ = true;
  AdMediationSdk* impressions_ = nullptr;
};

}  // namespace platform::sdk
