/*
 * Stands in for an analytics service by keeping its calls as records. An entry point takes a slot
 * from Begin, fills in the fields and hands it to Record, which writes one JSON line to the events
 * file, if one is open, and moves a fixed-size ring of recent calls. Begin does not advance the
 * ring, so its Record must follow before the next Begin. Remote config becomes readable some pumps
 * after Initialize, and Pump tells the listeners. Paid ad impressions arrive through events
 * subscribed on the ad SDK.
 */
#include "platform/services/SimulatedAnalytics.h"

#include <utility>

#include "platform/core/Compat.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace platform::sdk {

using nlohmann::json;

namespace {

// The double that prints as the float's shortest form, so 0.1f reads 0.1 in the file and not
// 0.10000000149011612.
double ShortestDouble(float value) {
  char text[32];
  const auto [end, error] = core::ToChars(text, text + sizeof(text), value);
  double result = value;
  // If either conversion is not possible, the plain widened value is the fallback.
  if (error == std::errc{}) core::FromChars(text, end, result);
  return result;
}

}  // namespace

SimulatedAnalytics::SimulatedAnalytics(Options options)
    : options_(std::move(options)), recent_(options_.recent_calls) {
  if (!options_.remote_config.is_object()) {
    core::Log::Error("analytics: remote config is not a JSON object; using {}");
    options_.remote_config = json::object();
  }
  if (options_.events_file.empty()) return;
  // Append mode keeps the lines of earlier runs.
  events_.open(options_.events_file, std::ios::out | std::ios::app);
  events_ok_ = events_.is_open();
  if (!events_ok_) {
    core::Log::Error("analytics: cannot open events file " + options_.events_file.string() +
                     "; recording in memory only");
  }
}

void SimulatedAnalytics::Initialize() {
  Record(Begin("Initialize"));
  if (initialized_) return;
  initialized_ = true;
  // With no frames to wait, the config is readable as soon as Initialize returns, though its event
  // still waits for Pump.
  if (options_.remote_config_ready_frames <= 0) MarkReady();
}

void SimulatedAnalytics::RequestTrackingAuthorization(TrackingAuthorizationListener& listener) {
  Record(Begin("RequestTrackingAuthorization"));
  // The listener is answered before this call returns, so it must be ready for that when it asks.
  listener.OnTrackingAuthorized();
}

std::string SimulatedAnalytics::GetRemoteConfigsContentAsString() const {
  return ready_ ? JsonText(options_.remote_config) : "{}";
}

std::string SimulatedAnalytics::GetRemoteConfigsValueAsString(const std::string& key) const {
  // An empty string stands for both a config that is not ready and a missing key. String values
  // come back without JSON quotes, other values as JSON text.
  if (!ready_) return {};
  const auto it = options_.remote_config.find(key);
  if (it == options_.remote_config.end()) return {};
  return it->is_string() ? it->get<std::string>() : JsonText(*it);
}

void SimulatedAnalytics::AddProgressionEvent(ProgressionStatus status,
                                             const std::string& progression) {
  if (!submission_enabled_) return;
  Record(Begin("AddProgressionEvent")
             .Text("status", ToString(status))
             .Text("progression", progression));
}

void SimulatedAnalytics::AddProgressionEvent(ProgressionStatus status,
                                             const std::string& progression, int score) {
  if (!submission_enabled_) return;
  Record(Begin("AddProgressionEvent")
             .Text("status", ToString(status))
             .Text("progression", progression)
             .Integer("score", score));
}

void SimulatedAnalytics::AddDesignEvent(const std::string& event_id, float value) {
  if (!submission_enabled_) return;
  Record(Begin("AddDesignEvent").Text("event_id", event_id).Number("value", ShortestDouble(value)));
}

void SimulatedAnalytics::SetEnabledEventSubmission(bool enabled) {
  // Recorded whatever the flag says, so the record shows where events stop and resume.
  submission_enabled_ = enabled;
  Record(Begin("SetEnabledEventSubmission").Flag("enabled", enabled));
}

// The ad SDK's events hold a pointer to this object. An SDK still subscribed has to be alive here,
// because it is called to remove the handlers.
SimulatedAnalytics::~SimulatedAnalytics() { UnsubscribeAdImpressions(); }

void SimulatedAnalytics::SubscribeAdImpressions(AdMediationSdk& ads) {
  Record(Begin("SubscribeAdImpressions"));
  // Dropping the old subscription first keeps a repeated call from recording each impression
  // twice. UnsubscribeAdImpressions must remove exactly what is added below.
  UnsubscribeAdImpressions();
  impressions_ = &ads;
  ads.Interstitial().revenue_paid.Add(this, &SimulatedAnalytics::OnAdImpression);
  ads.Rewarded().revenue_paid.Add(this, &SimulatedAnalytics::OnAdImpression);
  ads.OnBannerRevenuePaid().Add(this, &SimulatedAnalytics::OnAdImpression);
  ads.OnMrecRevenuePaid().Add(this, &SimulatedAnalytics::OnAdImpression);
}

void SimulatedAnalytics::UnsubscribeAdImpressions() {
  if (!impressions_) return;
  impressions_->Interstitial().revenue_paid.Remove(this, &SimulatedAnalytics::OnAdImpression);
  impressions_->Rewarded().revenue_paid.Remove(this, &SimulatedAnalytics::OnAdImpression);
  impressions_->OnBannerRevenuePaid().Remove(this, &SimulatedAnalytics::OnAdImpression);
  impressions_->OnMrecRevenuePaid().Remove(this, &SimulatedAnalytics::OnAdImpression);
  impressions_ = nullptr;
}

void SimulatedAnalytics::OnAdImpression(const std::string& ad_unit, const AdInfo& info) {
  if (!submission_enabled_) return;
  // These five fields fill RecordedCall::kMaxFields; a sixth needs a higher limit.
  Record(Begin("AdImpression")
             .Text("unit", ad_unit)
             .Text("format", info.format)
             .Text("network", info.network_name)
             .Text("placement", info.placement)
             .Number("revenue", info.revenue));
}

void SimulatedAnalytics::Pump() {
  // The short circuit leaves the counter alone until Initialize has run and again once the config
  // is ready.
  if (initialized_ && !ready_ && ++pumps_since_initialize_ >= options_.remote_config_ready_frames) {
    MarkReady();
  }
  if (notify_pending_) {
    // Cleared before firing, so a Pump made from a listener does not fire the event again.
    notify_pending_ = false;
    remote_configs_updated_.Fire();
  }
}

// Listeners hear about it from the next Pump, like every other callback, so a listener added
// right after Initialize does not miss it.
void SimulatedAnalytics::MarkReady() {
  ready_ = true;
  notify_pending_ = true;
}

RecordedCall& SimulatedAnalytics::Begin(const char* call) {
  // In a ring of 4 with oldest_ 0 and held_ 2 this is slot 2. When full with oldest_ 1, (1 + 4) %
  // 4 is slot 1, so the oldest call is overwritten already here.
  RecordedCall& slot = recent_.empty() ? unkept_ : recent_[(oldest_ + held_) % recent_.size()];
  return slot.Reset(call, core::Time::frame_count());
}

// The slot Begin gave: it joins the ring as the newest, over the oldest once the ring is full.
void SimulatedAnalytics::Record(const RecordedCall& call) {
  if (events_ok_) {
    // Flushed per line: a crash must not lose what was already sent.
    events_ << JsonText(call.ToJson()) << '\n' << std::flush;
    if (!events_) {
      // Turning the flag off stops further writes, so the error is logged once and not for each
      // later call.
      events_ok_ = false;
      core::Log::Error("analytics: writing events file " + options_.events_file.string() +
                       " failed; recording in memory only");
    }
  }
  ++recorded_count_;
  // The count above includes calls that no ring keeps, so it can exceed held_.
  if (recent_.empty()) return;
  if (held_ < recent_.size()) {
    ++held_;
  } else {
    // In a full ring of 4, oldest_ 3 wraps to 0.
    oldest_ = (oldest_ + 1) % recent_.size();
  }
}

std::vector<json> SimulatedAnalytics::calls() const {
  std::vector<json> calls;
  calls.reserve(held_);
  for (std::size_t i = 0; i < held_; ++i)
    calls.push_back(recent_[(oldest_ + i) % recent_.size()].ToJson());
  return calls;
}

}  // namespace platform::sdk
