/*
 * Plays an ad network on clocks that Pump advances. The game's requests are recorded and change
 * per-unit slots, banners or the one shown ad. Listeners are not called from inside a request:
 * Notify queues each event on due_, and Pump delivers the queue once the clocks have moved. A
 * full-screen unit goes from idle through loading, ready and showing back to idle, and its load is
 * refused until the delay started by Initialize has run out. Fill and display failures draw on one
 * seeded stream, so the same seed, settings and sequence of calls and frame lengths repeat the
 * same outcome.
 */
#include "platform/services/SimulatedAds.h"

#include <algorithm>
#include <utility>

#include "platform/core/Log.h"
#include "platform/services/SdkSecret.h"

namespace platform::sdk {

using nlohmann::ordered_json;

namespace {

const char* FormatName(AdFormat format) {
  return format == AdFormat::kInterstitial ? "INTER" : "REWARDED";
}

ordered_json InfoFields(const AdInfo& info) {
  return {{"unit", info.ad_unit_id},
          {"format", info.format},
          {"network", info.network_name},
          {"placement", info.placement},
          {"revenue", info.revenue}};
}

ordered_json ErrorFields(const std::string& ad_unit, const AdError& error) {
  return {{"unit", ad_unit}, {"code", ToString(error.code)}, {"info", error.load_failure_info}};
}

const char* LoadFailureText(AdErrorCode code) {
  switch (code) {
    case AdErrorCode::kNoFill:
      return "No ad available for this ad unit";
    case AdErrorCode::kNetworkError:
      return "The network request failed";
    case AdErrorCode::kNetworkTimeout:
      return "The network did not answer in time";
    case AdErrorCode::kAdNotReady:
      return "No ad is loaded for this ad unit";
    case AdErrorCode::kDisplayFailed:
      return "The ad could not be displayed";
    case AdErrorCode::kInternalError:
      break;
  }
  return "Internal error";
}

}  // namespace

// rng_state_ and user_consent_ read settings_, which is declared before them and already holds the
// moved value. A null recorder is replaced, so Call and Notify use recorder_ without a check.
SimulatedAds::SimulatedAds(AdsSettings settings, std::shared_ptr<CallRecorder> recorder)
    : settings_(std::move(settings)),
      recorder_(recorder ? std::move(recorder) : std::make_shared<CallRecorder>()),
      rng_state_(settings_.seed),
      user_consent_(settings_.user_consent) {}

void SimulatedAds::Call(const std::string& name, ordered_json fields) {
  recorder_->Record("ads", "call", name, std::move(fields));
}

// Recorded when delivered, not when due: the log reads in the order the game heard it.
void SimulatedAds::Notify(const std::string& name, ordered_json fields,
                          std::function<void()> fire) {
  // The closure is mutable because delivery moves fields out of it, so it may run only once. It
  // holds this, so a copied queue would still call into the object it was copied from.
  due_.push_back([this, name, fields = std::move(fields), fire = std::move(fire)]() mutable {
    recorder_->Record("ads", "notify", name, std::move(fields));
    fire();
  });
}

// splitmix64: small, seedable, and the same on every compiler (std's distributions are not).
double SimulatedAds::Uniform() {
  std::uint64_t z = (rng_state_ += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  z ^= z >> 31;
  // The top 53 bits fit a double exactly, and the scale puts them from 0 up to but not including
  // 1. A rate of 0 therefore never passes a Uniform() < rate test, and a rate of 1 always does.
  return static_cast<double>(z >> 11) * 0x1.0p-53;
}

// Only the length is kept, for the checks in Initialize, so the key has to be set before that
// call.
void SimulatedAds::SetSdkKey(const std::string& key) {
  Call("SetSdkKey", {{"key", SdkSecret::Mask(key)}});
  key_length_ = key.size();
}

void SimulatedAds::Initialize() {
  Call("Initialize");
  if (initializing_ || initialized_) return;
  // A real network would refuse; ours plays on, but says what the build is missing.
  if (key_length_ == 0) {
    core::Log::Warning(std::string("ads: initialising without an SDK key (set ") +
                       kAdSdkKeyVariable + ")");
  } else if (key_length_ != kAdSdkKeyLength) {
    core::Log::Warning("ads: the SDK key has " + std::to_string(key_length_) +
                       " characters, expected " + std::to_string(kAdSdkKeyLength) + " (" +
                       kAdSdkKeyVariable + ")");
  }
  // The delay is counted down in Pump. Even with init_seconds at 0, IsInitialized stays false
  // until the next Pump.
  initializing_ = true;
  init_left_ = settings_.init_seconds;
}

SdkConfiguration SimulatedAds::Configuration() const {
  return {settings_.consent_dialog_state, settings_.country_code};
}

void SimulatedAds::SetHasUserConsent(bool consent) {
  user_consent_ = consent;
  Call("SetHasUserConsent", {{"consent", consent}});
}

FullScreenAdEvents& SimulatedAds::Events(AdFormat format) {
  if (format == AdFormat::kInterstitial) return interstitial_;
  return rewarded_;
}

// Revenue is 0.0 unless paid is set, so a listener that adds up revenue over several events of one
// impression counts the amount once, from the paid event.
AdInfo SimulatedAds::Info(AdFormat format, const std::string& ad_unit, bool paid) const {
  const AdUnitSettings& unit = settings_.Unit(ad_unit);
  return {ad_unit, FormatName(format), unit.network, unit.placement, paid ? unit.revenue : 0.0};
}

void SimulatedAds::LoadInterstitial(const std::string& ad_unit) {
  Call("LoadInterstitial", {{"unit", ad_unit}});
  Load(AdFormat::kInterstitial, ad_unit);
}

void SimulatedAds::LoadRewardedAd(const std::string& ad_unit) {
  Call("LoadRewardedAd", {{"unit", ad_unit}});
  Load(AdFormat::kRewarded, ad_unit);
}

void SimulatedAds::Load(AdFormat format, const std::string& ad_unit) {
  if (!initialized_) {
    // The refusal reaches the game as a LoadFailed event on the next Pump. No slot is made, so the
    // unit can still be loaded later.
    const AdError error{AdErrorCode::kInternalError, "The SDK is not initialised"};
    Notify("LoadFailed", ErrorFields(ad_unit, error),
           [this, format, ad_unit, error] { Events(format).load_failed.Fire(ad_unit, error); });
    return;
  }
  // The first load creates the slot, idle. The format is part of the key, so one unit id can load
  // in both formats independently. A load ignored below sends no event of its own.
  Slot& slot = slots_[{format, ad_unit}];
  // A unit already loading, loaded or on screen is left as it is, as networks do.
  if (slot.state != SlotState::kIdle) return;
  slot.state = SlotState::kLoading;
  slot.load_left = settings_.Unit(ad_unit).load_seconds;
}

bool SimulatedAds::IsInterstitialReady(const std::string& ad_unit) const {
  return IsReady(AdFormat::kInterstitial, ad_unit);
}

bool SimulatedAds::IsRewardedAdReady(const std::string& ad_unit) const {
  return IsReady(AdFormat::kRewarded, ad_unit);
}

bool SimulatedAds::IsReady(AdFormat format, const std::string& ad_unit) const {
  const auto it = slots_.find({format, ad_unit});
  return initialized_ && it != slots_.end() && it->second.state == SlotState::kReady;
}

void SimulatedAds::ShowInterstitial(const std::string& ad_unit) {
  Call("ShowInterstitial", {{"unit", ad_unit}});
  Show(AdFormat::kInterstitial, ad_unit);
}

void SimulatedAds::ShowRewardedAd(const std::string& ad_unit) {
  Call("ShowRewardedAd", {{"unit", ad_unit}});
  Show(AdFormat::kRewarded, ad_unit);
}

// The order of the checks matters. A show refused as not ready, or because another ad is up,
// leaves the slot alone, so a ready ad can be shown later, and it uses up no random number.
void SimulatedAds::Show(AdFormat format, const std::string& ad_unit) {
  const AdInfo info = Info(format, ad_unit, false);
  auto fail = [&](AdErrorCode code, const char* text) {
    const AdError error{code, text};
    ordered_json fields = ErrorFields(ad_unit, error);
    Notify("DisplayFailed", std::move(fields), [this, format, ad_unit, error, info] {
      Events(format).display_failed.Fire(ad_unit, error, info);
    });
  };
  if (!IsReady(format, ad_unit))
    return fail(AdErrorCode::kAdNotReady, LoadFailureText(AdErrorCode::kAdNotReady));
  if (shown_) return fail(AdErrorCode::kDisplayFailed, "Another ad is on screen");
  Slot& slot = slots_[{format, ad_unit}];
  if (Uniform() < settings_.Unit(ad_unit).display_fail_rate) {
    slot.state = SlotState::kIdle;  // the creative is spent either way
    return fail(AdErrorCode::kDisplayFailed, LoadFailureText(AdErrorCode::kDisplayFailed));
  }
  slot.state = SlotState::kShowing;
  const AdInfo paid = Info(format, ad_unit, true);
  // The ad is on screen for the overlay from here on, while its events wait for Pump. Displayed is
  // queued before RevenuePaid, and only the latter carries the amount.
  shown_ = ShownAd{format, ad_unit, paid, 0.0, false};
  Notify("Displayed", InfoFields(info),
         [this, format, ad_unit, info] { Events(format).displayed.Fire(ad_unit, info); });
  Notify("RevenuePaid", InfoFields(paid),
         [this, format, ad_unit, paid] { Events(format).revenue_paid.Fire(ad_unit, paid); });
}

bool SimulatedAds::CanClose() const {
  if (!shown_) return false;
  return shown_->format == AdFormat::kRewarded ||
         shown_->seconds >= settings_.interstitial_close_seconds;
}

double SimulatedAds::SecondsLeft() const {
  if (!shown_) return 0.0;
  const double length = shown_->format == AdFormat::kRewarded
                            ? settings_.rewarded_watch_seconds
                            : settings_.interstitial_close_seconds;
  // With a watch length of 30, 12 seconds watched leave 18, and 31 give 0 instead of -1.
  return std::max(0.0, length - shown_->seconds);
}

void SimulatedAds::ClickShown() {
  if (!shown_) return;
  const AdFormat format = shown_->format;
  const std::string ad_unit = shown_->ad_unit;
  const AdInfo info = Info(format, ad_unit, false);
  Notify("Clicked", InfoFields(info),
         [this, format, ad_unit, info] { Events(format).clicked.Fire(ad_unit, info); });
}

void SimulatedAds::CloseShown() {
  if (CanClose()) AbandonShown();
}

void SimulatedAds::AbandonShown() {
  if (!shown_) return;
  // Copied first, because shown_.reset() destroys the originals. The slot turns idle at once, so
  // the unit can be loaded again before Hidden is delivered. A reward already queued still
  // arrives, ahead of Hidden.
  const AdFormat format = shown_->format;
  const std::string ad_unit = shown_->ad_unit;
  const AdInfo info = Info(format, ad_unit, false);
  slots_[{format, ad_unit}].state = SlotState::kIdle;
  shown_.reset();
  Notify("Hidden", InfoFields(info),
         [this, format, ad_unit, info] { Events(format).hidden.Fire(ad_unit, info); });
}

void SimulatedAds::FinishShown() {
  if (!shown_) return;
  // Raising the clock to the longer of the two lengths satisfies both GrantReward and CanClose,
  // whatever the format. The reward has to be granted before closing, since closing clears shown_
  // and GrantReward would then do nothing.
  shown_->seconds = std::max(shown_->seconds, settings_.rewarded_watch_seconds);
  shown_->seconds = std::max(shown_->seconds, settings_.interstitial_close_seconds);
  GrantReward();
  CloseShown();
}

// Once per rewarded video, when it has been watched to its end.
void SimulatedAds::GrantReward() {
  if (!shown_ || shown_->format != AdFormat::kRewarded || shown_->rewarded ||
      shown_->seconds < settings_.rewarded_watch_seconds) {
    return;
  }
  // Set when the reward is queued, not when it is delivered: Pump comes here on each frame the ad
  // stays open, and would otherwise queue another reward.
  shown_->rewarded = true;
  const std::string ad_unit = shown_->ad_unit;
  const AdInfo info = Info(AdFormat::kRewarded, ad_unit, false);
  const AdReward reward = settings_.reward;
  Notify("RewardReceived", {{"unit", ad_unit}, {"label", reward.label}, {"amount", reward.amount}},
         [this, ad_unit, reward, info] { rewarded_.reward_received.Fire(ad_unit, reward, info); });
}

void SimulatedAds::CreateBanner(const std::string& ad_unit, BannerPosition position) {
  Call("CreateBanner",
       {{"unit", ad_unit},
        {"position", position == BannerPosition::kBottomCenter ? "bottom_center" : "top_center"}});
  // Unlike a full-screen load, this sends no failure event. No banner exists afterwards, so
  // ShowBanner for the unit does nothing until it is created again after initialisation.
  if (!initialized_) return;
  SimulatedBanner& banner = banners_[ad_unit];
  banner.position = position;
  if (!banner.loaded && !banner.loading) {
    banner.loading = true;
    banner.load_left = settings_.Unit(ad_unit).load_seconds;
  }
}

void SimulatedAds::SetBannerBackgroundColor(const std::string& ad_unit, AdColor color) {
  Call("SetBannerBackgroundColor",
       {{"unit", ad_unit}, {"color", {color.r, color.g, color.b, color.a}}});
  if (auto it = banners_.find(ad_unit); it != banners_.end()) it->second.background = color;
}

void SimulatedAds::ShowBanner(const std::string& ad_unit) {
  Call("ShowBanner", {{"unit", ad_unit}});
  const auto it = banners_.find(ad_unit);
  // A banner that is already visible is not paid again; hiding and showing a loaded one pays a
  // second time. If it is still loading, AnswerBannerLoad pays when it fills.
  if (it == banners_.end() || it->second.visible) return;
  it->second.visible = true;
  if (it->second.loaded) PayBanner(ad_unit);
}

void SimulatedAds::HideBanner(const std::string& ad_unit) {
  Call("HideBanner", {{"unit", ad_unit}});
  if (auto it = banners_.find(ad_unit); it != banners_.end()) it->second.visible = false;
}

// Banners have no click notification; the log still shows what the player did.
void SimulatedAds::ClickBanner(const std::string& ad_unit) {
  recorder_->Record("ads", "player", "ClickBanner", {{"unit", ad_unit}});
}

// One paid impression each time a loaded banner comes on screen.
void SimulatedAds::PayBanner(const std::string& ad_unit) {
  // AdFormat has no banner value, so any format serves here and the name is overwritten on the
  // next line.
  AdInfo paid = Info(AdFormat::kInterstitial, ad_unit, true);
  paid.format = "BANNER";
  Notify("BannerRevenuePaid", InfoFields(paid),
         [this, ad_unit, paid] { banner_revenue_.Fire(ad_unit, paid); });
}

void SimulatedAds::ShowMediationDebugger() {
  Call("ShowMediationDebugger");
  debugger_open_ = true;
}

std::vector<std::string> SimulatedAds::DebuggerLines() const {
  // Indexed by the numeric value of SlotState, so the order must match the enum and a new state
  // needs an entry here.
  static constexpr const char* kStates[] = {"idle", "loading", "ready", "showing"};
  std::vector<std::string> lines;
  lines.push_back(std::string("SDK ") +
                  (initialized_    ? "ready"
                   : initializing_ ? "starting"
                                   : "not started") +
                  ", consent " + (user_consent_ ? "given" : "not given"));
  for (const auto& [key, slot] : slots_) {
    lines.push_back(key.second + "  " +
                    (key.first == AdFormat::kInterstitial ? "interstitial" : "rewarded") + "  " +
                    kStates[static_cast<int>(slot.state)]);
  }
  for (const auto& [ad_unit, banner] : banners_) {
    lines.push_back(ad_unit + "  banner  " + (banner.loaded ? "ready" : "loading"));
  }
  return lines;
}

void SimulatedAds::MakeReadyNow() {
  // Initialize has to come first, since it sets init_left_ to the full delay. Once initialised,
  // the value is no longer read and this changes nothing.
  if (!initializing_ && !initialized_) Initialize();
  init_left_ = 0.0;
}

void SimulatedAds::ForceNextLoad(const std::string& ad_unit, std::optional<AdError> failure) {
  // An entry holding nullopt forces a fill, while a missing entry leaves the load to chance. A
  // second call before the load is answered replaces the first.
  forced_[ad_unit] = std::move(failure);
}

std::optional<AdError> SimulatedAds::DecideLoad(const std::string& ad_unit) {
  // A forced answer is used once and draws no random number, so it does not advance the stream.
  // Otherwise, with a fill rate of 0.9, a draw of 0.35 fills and one of 0.95 fails with the unit's
  // load_error.
  if (auto it = forced_.find(ad_unit); it != forced_.end()) {
    std::optional<AdError> forced = std::move(it->second);
    forced_.erase(it);
    return forced;
  }
  const AdUnitSettings& unit = settings_.Unit(ad_unit);
  if (Uniform() < unit.fill_rate) return std::nullopt;
  return AdError{unit.load_error, LoadFailureText(unit.load_error)};
}

void SimulatedAds::AnswerLoad(AdFormat format, const std::string& ad_unit) {
  // The state must leave kLoading on both paths, or Pump would answer the same load again on the
  // next frame.
  Slot& slot = slots_[{format, ad_unit}];
  if (const std::optional<AdError> error = DecideLoad(ad_unit)) {
    slot.state = SlotState::kIdle;
    Notify("LoadFailed", ErrorFields(ad_unit, *error), [this, format, ad_unit, error = *error] {
      Events(format).load_failed.Fire(ad_unit, error);
    });
    return;
  }
  slot.state = SlotState::kReady;
  const AdInfo info = Info(format, ad_unit, false);
  Notify("Loaded", InfoFields(info),
         [this, format, ad_unit, info] { Events(format).loaded.Fire(ad_unit, info); });
}

// A banner that does not fill tries again by itself, as banners refresh.
void SimulatedAds::AnswerBannerLoad(const std::string& ad_unit, SimulatedBanner& banner) {
  if (const std::optional<AdError> error = DecideLoad(ad_unit)) {
    // loading stays true, so Pump keeps counting towards the retry. The floor of one second stops
    // a unit with a load time of 0 from retrying on every frame.
    banner.load_left = std::max(settings_.Unit(ad_unit).load_seconds, 1.0);
    return;
  }
  banner.loading = false;
  banner.loaded = true;
  if (banner.visible) PayBanner(ad_unit);
}

void SimulatedAds::Pump(float unscaled_seconds) {
  // A negative step counts as 0, so no clock runs backwards.
  const double dt = std::max(0.0f, unscaled_seconds);
  if (initializing_) {
    init_left_ -= dt;
    if (init_left_ <= 0.0) {
      initializing_ = false;
      initialized_ = true;
      const SdkConfiguration configuration = Configuration();
      Notify("Initialized",
             {{"consent_dialog_state", ToString(configuration.consent_dialog_state)},
              {"country", configuration.country_code}},
             [this, configuration] { initialized_event_.Fire(configuration); });
    }
  }
  // Answers only queue events, so no listener can start a load and change slots_ during this loop.
  // The same holds for the banners below.
  for (auto& [key, slot] : slots_) {
    if (slot.state != SlotState::kLoading) continue;
    slot.load_left -= dt;
    if (slot.load_left <= 0.0) AnswerLoad(key.first, key.second);
  }
  for (auto& [ad_unit, banner] : banners_) {
    if (!banner.loading) continue;
    banner.load_left -= dt;
    if (banner.load_left <= 0.0) AnswerBannerLoad(ad_unit, banner);
  }
  if (shown_) {
    shown_->seconds += dt;
    GrantReward();
  }
  std::vector<std::function<void()>> due;
  // The queue is emptied before anything runs. A listener that makes a request appends to due_,
  // not to the vector being walked, which could reallocate under the loop. This also ends the Pump
  // when a listener reloads after each failure.
  due.swap(due_);
  for (auto& fire : due) fire();
}

}  // namespace platform::sdk
