/*
 * Builds the one-line JSON report on the SDK managers. StateJson walks kSections in order and
 * calls one function per entry, which reads its manager or simulated backend from the session and
 * returns a JSON value stored under that entry's key. The functions keep no state and don't depend
 * on one another, so their order matters only for the printed output. A section whose manager is
 * absent comes out as JSON null, so the key stays in the line whatever the scene holds.
 */
#include "app/SdkScript.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "game/sdk/QuorvaneAdvertisingManager.h"
#include "game/sdk/QuorvaneAnalyticsManager.h"
#include "game/sdk/QuorvanePrivacyManager.h"
#include "game/sdk/QuorvanePrivacyUIManager.h"
#include "game/sdk/QuorvaneSampleManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/PrefsCommitSystem.h"
#include "platform/services/Json.h"
#include "platform/services/SimulatedAds.h"
#include "platform/services/SimulatedAnalytics.h"
#include "platform/services/SimulatedAttribution.h"
#include "scene/GameSession.h"

namespace app::sdk_script {
namespace {

using nlohmann::ordered_json;
using QuorvaneSDK::QuorvaneAdvertisingManager;
using QuorvaneSDK::QuorvanePrivacyManager;
using QuorvaneSDK::QuorvanePrivacyUIManager;

// Only an unset optional prints as null; one that holds false, zero or an empty string prints that
// value.
template <class T>
ordered_json OrNull(const std::optional<T>& value) {
  // Both branches are wrapped because the conditional needs one common type, which T and nullptr
  // don't give.
  return value ? ordered_json(*value) : ordered_json(nullptr);
}

// By the types' values, 0 to 4.
constexpr const char* kRewardNames[] = {"ExtraCoins", "CustomizationDiscount", "SkipLevel",
                                        "ShopCoins", "Other"};

// The type's value indexes the array unchecked, so it must lie in 0 to 4; a new type needs its
// name added at the matching position.
const char* RewardName(QuorvaneAdvertisingManager::RewardedVideoAdType type) {
  return kRewardNames[static_cast<int>(type)];
}

// Asks the ads backend about the manager's unit. Without a unit the answer is false and the
// backend isn't asked, as there is nothing to dereference.
bool InterstitialReady(scene::GameSession& session, const QuorvaneAdvertisingManager& manager) {
  const auto& unit = manager.interstitial_unit();
  return unit && session.ads().IsInterstitialReady(*unit);
}

ordered_json AdsJson(scene::GameSession& session) {
  const QuorvaneAdvertisingManager* manager = QuorvaneAdvertisingManager::Instance();
  if (!manager) return nullptr;
  // Made an array from the start: a default-constructed value would print null instead of [] when
  // no reward is listed.
  ordered_json rewards = ordered_json::array();
  for (const auto& [type, pending] : manager->rewards()) {
    rewards.push_back({{"type", RewardName(type)}, {"pending", pending}});
  }
  // A tenth of a second is finer than anything the interval decides on.
  const double since = std::round(manager->timeSinceLastInterstitialAd() * 10.0) / 10.0;
  // Braces holding only pairs that start with a string become JSON objects, and ordered_json
  // prints their keys in the order written here. The seconds are rounded just above: 12.34 becomes
  // 123.4, then 123, and prints as 12.3.
  return {{"initialized", session.ads().IsInitialized()},
          {"units",
           {{"interstitial", OrNull(manager->interstitial_unit())},
            {"rewarded", OrNull(manager->rewarded_unit())},
            {"banner", OrNull(manager->banner_unit())}}},
          {"interstitial_ready", InterstitialReady(session, *manager)},
          {"rewarded_ready", manager->IsRewardedVideoAdReady()},
          {"should_show_interstitial", manager->ShouldShowInterstitialAd()},
          {"seconds_since_interstitial", since},
          {"interstitial_retry_attempt", manager->interstitial_retry_attempt()},
          {"rewarded_retry_attempt", manager->rewarded_retry_attempt()},
          {"rewards", std::move(rewards)}};
}

// Null stands for a key that was never stored, or for no store at all, which keeps it apart from a
// stored 0.
ordered_json Stored(const platform::prefs::PrefStore* store, const char* key) {
  if (!store || !store->HasKey(key)) return nullptr;
  return store->GetInt(key);
}

// A reference that gives no object counts as not shown, so the output doesn't tell a missing panel
// from a hidden one.
bool Shown(const platform::core::ObjRef<platform::core::GameObject>& panel) {
  const platform::core::GameObject* object = panel.get();
  return object && object->active_self();
}

// A missing toggle reads as off, in the same way as a missing panel in Shown.
bool IsOn(const platform::core::ObjRef<platform::ui::Toggle>& toggle) {
  return toggle && toggle->is_on();
}

// Looked up in the scene rather than through the screen's Instance, which would make one.
ordered_json ScreenJson(scene::GameSession& session) {
  const auto* screen = session.scene().FindObjectOfType<QuorvanePrivacyUIManager>();
  // Only the "screen" value becomes null here; the rest of the privacy section still prints.
  if (!screen) return nullptr;
  return {{"backdrop", Shown(screen->BG)},
          {"prompt", Shown(screen->ConsentForm)},
          {"settings", Shown(screen->ManageDataSettings)},
          {"fix", Shown(screen->FixSettings)},
          {"analytics_toggle", IsOn(screen->analyticsToggle)},
          {"advertising_toggle", IsOn(screen->advertisingToggle)}};
}

ordered_json PrivacyJson(scene::GameSession& session) {
  const QuorvanePrivacyManager* manager = QuorvanePrivacyManager::Instance();
  if (!manager) return nullptr;
  // This pointer may be null; Stored checks it before reading a key.
  const platform::prefs::PrefStore* store =
      session.scene().Service<platform::prefs::PrefsCommitSystem>().store();
  // The manager's live flags and the stored values are printed side by side, so a choice that is
  // active but not stored, or the reverse, shows up.
  return {{"analytics", manager->isAnalyticsTrackingActive},
          {"advertising", manager->isAdvertisingTrackingActive},
          {"stored",
           {{"analytics", Stored(store, QuorvanePrivacyManager::analyticsTrackingKey)},
            {"advertising", Stored(store, QuorvanePrivacyManager::advertisingTrackingKey)}}},
          {"screen", ScreenJson(session)}};
}

ordered_json AnalyticsJson(scene::GameSession& session) {
  // The manager is looked up only to see that it exists; the values below come from the session's
  // simulated backend. Null therefore means no manager, not a backend that hasn't started.
  if (!session.scene().FindObjectOfType<QuorvaneSDK::QuorvaneAnalyticsManager>()) return nullptr;
  const platform::sdk::SimulatedAnalytics& analytics = session.analytics();
  return {{"initialized", analytics.initialized()},
          {"submitting", analytics.submission_enabled()},
          {"remote_config_ready", analytics.IsRemoteConfigsReady()}};
}

// The developer key is a secret: its length says whether one was given, and no more.
ordered_json AttributionJson(scene::GameSession& session) {
  // Read straight from the session with no manager lookup, so this section is an object even when
  // nothing was initialized.
  const platform::sdk::SimulatedAttribution& attribution = session.attribution();
  return {{"initialized", attribution.initialized()},
          {"starts", attribution.starts()},
          {"collect_android_id", OrNull(attribution.collects_android_id())},
          {"collect_imei", OrNull(attribution.collects_imei())},
          {"debug", attribution.debug_log()},
          {"listener", attribution.has_listener()},
          {"dev_key_length", attribution.dev_key_length()},
          {"app_id", attribution.app_id()}};
}

// The status lines as written, markup included, oldest first.
ordered_json SampleJson(scene::GameSession& session) {
  const auto* sample = session.scene().FindObjectOfType<QuorvaneSDK::QuorvaneSampleManager>();
  if (!sample) return nullptr;
  // Stays an empty array when the sample has no status text, so a reader can loop over it without
  // a null check.
  ordered_json status = ordered_json::array();
  if (sample->StatusText) {
    for (std::string_view line :
         QuorvaneSDK::QuorvaneSampleManager::SplitStatus(sample->StatusText->text()))
      status.push_back(std::string(line));
  }
  // A missing button counts as not offered, just like one that can't be pressed.
  const bool offered = sample->RewardedVideoButton && sample->RewardedVideoButton->interactable;
  return {{"rewarded_offered", offered}, {"status", std::move(status)}};
}

// One entry per manager, in the order printed; a new one is a line here and a function above.
struct Section {
  // Must be unique in the table: StateJson assigns by key, so a second entry of the same name
  // would overwrite the first.
  const char* key;
  // Returns JSON null when there is nothing to report on, rather than failing the whole line.
  ordered_json (*json)(scene::GameSession& session);
};

constexpr Section kSections[] = {
    {"ads", AdsJson},
    {"privacy", PrivacyJson},
    {"analytics", AnalyticsJson},
    {"attribution", AttributionJson},
    {"sample", SampleJson},
};

}  // namespace

std::string StateJson(scene::GameSession& session) {
  ordered_json state = ordered_json::object();
  for (const Section& section : kSections) state[section.key] = section.json(session);
  return platform::sdk::JsonText(state);
}

}  // namespace app::sdk_script
