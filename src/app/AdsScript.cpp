/*
 * Turns the script's ad commands into calls on the session's simulated ad network. The functions
 * keep no state of their own: each takes the network from the session, so what one command forces
 * or loads is there for the next. A command that can't be carried out returns an Error before it
 * changes the network. An empty Status means only that the call was passed on, not that an ad
 * loaded; StateJson reads back what came of it.
 */
#include "app/AdsScript.h"

#include "platform/services/Json.h"
#include "platform/services/SimulatedAds.h"
#include "scene/GameSession.h"

namespace app::ads_script {

using platform::core::Error;
using platform::core::Status;
using platform::sdk::AdError;
using platform::sdk::AdErrorCode;

Status Ready(scene::GameSession& session) {
  session.ads().MakeReadyNow();
  return {};
}

// args starts with the unit, so it must not be empty; a code after it is read only for a failure.
Status Next(scene::GameSession& session, bool fill, const std::vector<std::string_view>& args) {
  const std::string unit(args[0]);
  if (fill) {
    session.ads().ForceNextLoad(unit, std::nullopt);
    return {};
  }
  // `ads fail UNIT` alone gives NO_FILL. An unknown code returns before anything is forced.
  AdErrorCode code = AdErrorCode::kNoFill;
  if (args.size() > 1 && !platform::sdk::ParseAdErrorCode(std::string(args[1]), code)) {
    return Error{
        "ads fail expects an error code (NO_FILL, NETWORK_ERROR, NETWORK_TIMEOUT, "
        "INTERNAL_ERROR, AD_NOT_READY, DISPLAY_FAILED), got '" +
        std::string(args[1]) + "'"};
  }
  session.ads().ForceNextLoad(unit, AdError{code, "Forced by the script"});
  return {};
}

Status Request(scene::GameSession& session, bool show, std::string_view format,
               std::string_view unit_view) {
  platform::sdk::SimulatedAds& ads = session.ads();
  const std::string unit(unit_view);
  if (format == "interstitial") {
    show ? ads.ShowInterstitial(unit) : ads.LoadInterstitial(unit);
  } else if (format == "rewarded") {
    show ? ads.ShowRewardedAd(unit) : ads.LoadRewardedAd(unit);
  } else if (format == "banner") {
    // Showing creates nothing here: a script loads the banner first, then shows it.
    if (show) {
      ads.ShowBanner(unit);
    } else {
      ads.CreateBanner(unit, platform::sdk::BannerPosition::kBottomCenter);
      ads.SetBannerBackgroundColor(unit, {1, 1, 1, 1});
    }
  } else {
    return Error{std::string(show ? "ads show" : "ads load") +
                 " expects a format (interstitial, rewarded, banner), got '" + std::string(format) +
                 "'"};
  }
  return {};
}

Status EndShown(scene::GameSession& session, bool watched) {
  platform::sdk::SimulatedAds& ads = session.ads();
  if (!ads.shown()) {
    return Error{std::string(watched ? "ads finish" : "ads abandon") + " needs an ad on screen"};
  }
  watched ? ads.FinishShown() : ads.AbandonShown();
  return {};
}

std::string StateJson(scene::GameSession& session) {
  const platform::sdk::SimulatedAds& ads = session.ads();
  nlohmann::ordered_json state = {{"initialized", ads.IsInitialized()},
                                  {"consent", ads.HasUserConsent()}};
  if (const auto& shown = ads.shown()) {
    state["shown"] = {{"unit", shown->ad_unit},
                      {"format", shown->info.format},
                      {"seconds_left", ads.SecondsLeft()},
                      {"can_close", ads.CanClose()},
                      {"rewarded", shown->rewarded}};
  } else {
    // The key stays, as null, so a reader finds the same fields with or without an ad.
    state["shown"] = nullptr;
  }
  // Starts as an object, since a default json value would print null instead of {} without
  // banners.
  nlohmann::ordered_json banners = nlohmann::ordered_json::object();
  for (const auto& [unit, banner] : ads.banners()) {
    banners[unit] = {{"loaded", banner.loaded}, {"visible", banner.visible}};
  }
  state["banners"] = std::move(banners);
  state["debugger"] = ads.debugger_open();
  return platform::sdk::JsonText(state);
}

}  // namespace app::ads_script
