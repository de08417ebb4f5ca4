#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/AdsSettings.h"
#include "platform/services/AttributionSdk.h"
#include "platform/services/CallRecorder.h"

namespace platform::sdk {

/// The attribution service we ship while the real SDK is not on our machines: every Start
/// answers, after its settings' delay, with the conversion and app-open results they name, to
/// the listener of the last Initialize. Calls and results are recorded (CallRecorder,
/// "attribution"), the developer key masked.
class SimulatedAttribution : public AttributionSdk {
 public:
  SimulatedAttribution() : SimulatedAttribution(SimulatedAttributionSettings{}) {}
  explicit SimulatedAttribution(SimulatedAttributionSettings settings,
                                std::shared_ptr<CallRecorder> recorder = nullptr);

  void SetCollectAndroidId(bool collect) override;
  void SetCollectImei(bool collect) override;
  void SetDebugLog(bool on) override;
  void Initialize(const std::string& dev_key, const std::string& app_id,
                  AttributionListener* listener) override;
  void Start() override;
  void RemoveListener(const AttributionListener* listener) override;
  void Log(const std::string& tag, const std::string& text) override;
  void Pump(float unscaled_seconds) override;

  /// "tag: text" for each Log call, oldest first.
  const std::vector<std::string>& log_lines() const { return log_lines_; }
  int starts() const { return starts_; }
  bool initialized() const { return initialized_; }
  /// The collection switches as last set; none until the game sets them.
  std::optional<bool> collects_android_id() const { return collect_android_id_; }
  std::optional<bool> collects_imei() const { return collect_imei_; }
  bool debug_log() const { return debug_; }
  bool has_listener() const { return listener_ != nullptr; }
  /// Of the last Initialize. Only the key's length is kept, never the key.
  std::size_t dev_key_length() const { return dev_key_length_; }
  const std::string& app_id() const { return app_id_; }
  const CallRecorder& recorder() const { return *recorder_; }

 private:
  void Deliver();

  SimulatedAttributionSettings settings_;
  std::shared_ptr<CallRecorder> recorder_;
  AttributionListener* listener_ = nullptr;
  bool debug_ = false;
  bool initialized_ = false;
  std::optional<bool> collect_android_id_;
  std::optional<bool> collect_imei_;
  std::size_t dev_key_length_ = 0;
  std::string app_id_;
  int starts_ = 0;
  std::vector<double> pending_;  // seconds left of each Start still to answer
  std::vector<std::string> log_lines_;
};

}  // namespace platform::sdk
