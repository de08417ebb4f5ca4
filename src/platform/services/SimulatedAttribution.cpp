#include "platform/services/SimulatedAttribution.h"

#include <algorithm>
#include <utility>

#include "platform/core/Log.h"
#include "platform/services/SdkSecret.h"

namespace platform::sdk {

namespace {

constexpr const char* kConversionData =
    R"({"install_type":"organic","is_first_launch":true,"campaign":"none"})";
constexpr const char* kAttributionData = R"({"link":"none","deep_link":false})";
constexpr const char* kFailure = "The attribution service could not be reached";

}  // namespace

SimulatedAttribution::SimulatedAttribution(SimulatedAttributionSettings settings,
                                           std::shared_ptr<CallRecorder> recorder)
    : settings_(settings),
      recorder_(recorder ? std::move(recorder) : std::make_shared<CallRecorder>()) {}

void SimulatedAttribution::SetCollectAndroidId(bool collect) {
  collect_android_id_ = collect;
  recorder_->Record("attribution", "call", "SetCollectAndroidId", {{"collect", collect}});
}

void SimulatedAttribution::SetCollectImei(bool collect) {
  collect_imei_ = collect;
  recorder_->Record("attribution", "call", "SetCollectImei", {{"collect", collect}});
}

void SimulatedAttribution::SetDebugLog(bool on) {
  debug_ = on;
  recorder_->Record("attribution", "call", "SetDebugLog", {{"on", on}});
}

void SimulatedAttribution::Initialize(const std::string& dev_key, const std::string& app_id,
                                      AttributionListener* listener) {
  listener_ = listener;
  initialized_ = true;
  dev_key_length_ = dev_key.size();
  app_id_ = app_id;
  recorder_->Record("attribution", "call", "Initialize",
                    {{"dev_key", SdkSecret::Mask(dev_key)},
                     {"app_id", app_id},
                     {"listener", listener != nullptr}});
}

void SimulatedAttribution::RemoveListener(const AttributionListener* listener) {
  if (!listener || listener != listener_) return;
  listener_ = nullptr;
  recorder_->Record("attribution", "call", "RemoveListener");
}

void SimulatedAttribution::Start() {
  ++starts_;
  recorder_->Record("attribution", "call", "Start");
  pending_.push_back(settings_.result_seconds);
}

void SimulatedAttribution::Log(const std::string& tag, const std::string& text) {
  recorder_->Record("attribution", "call", "Log", {{"tag", tag}, {"text", text}});
  log_lines_.push_back(tag + ": " + text);
  if (debug_) core::Log::Info("attribution: " + tag + ": " + text);
}

void SimulatedAttribution::Pump(float unscaled_seconds) {
  int due = 0;
  for (double& left : pending_) {
    left -= std::max(0.0f, unscaled_seconds);
    if (left <= 0.0) ++due;
  }
  std::erase_if(pending_, [](double left) { return left <= 0.0; });
  for (int i = 0; i < due; ++i) Deliver();
}

void SimulatedAttribution::Deliver() {
  auto notify = [&](const char* name, const char* payload) {
    recorder_->Record("attribution", "notify", name,
                      {{"listener", listener_ != nullptr}, {"payload", payload}});
  };
  switch (settings_.conversion) {
    case AttributionOutcome::kSuccess:
      notify("ConversionDataSuccess", kConversionData);
      if (listener_) listener_->OnConversionDataSuccess(kConversionData);
      break;
    case AttributionOutcome::kFailure:
      notify("ConversionDataFail", kFailure);
      if (listener_) listener_->OnConversionDataFail(kFailure);
      break;
    case AttributionOutcome::kNone:
      break;
  }
  switch (settings_.app_open) {
    case AttributionOutcome::kSuccess:
      notify("AppOpenAttribution", kAttributionData);
      if (listener_) listener_->OnAppOpenAttribution(kAttributionData);
      break;
    case AttributionOutcome::kFailure:
      notify("AppOpenAttributionFailure", kFailure);
      if (listener_) listener_->OnAppOpenAttributionFailure(kFailure);
      break;
    case AttributionOutcome::kNone:
      break;
  }
}

}  // namespace platform::sdk
