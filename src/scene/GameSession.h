#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Fnv1a.h"
#include "platform/services/AdMediationSdk.h"
#include "platform/services/AdsSettings.h"
#include "platform/services/AttributionSdk.h"
#include "platform/services/GameAnalyticsSdk.h"
#include "scene/GameAssets.h"
#include "scene/SceneBuilder.h"

namespace platform::core {
class Scene;
}
namespace platform::prefs {
class PrefStore;
}
namespace platform::render {
class FontSet;
}
namespace platform::sdk {
class CallRecorder;
class SimulatedAds;
class SimulatedAnalytics;
class SimulatedAttribution;
}  // namespace platform::sdk

namespace scene {

struct Content;

struct SessionOptions {
  std::filesystem::path analytics_log;  // empty: calls are kept in memory only
  std::filesystem::path ads_log;        // the ad and attribution SDKs' calls; empty: in memory
  platform::sdk::AdsSettings ads;       // how the simulated ad network and attribution answer
  int screen_width = 1080;
  int screen_height = 1920;
  // Keeps a draw list for a renderer; a headless game keeps none and builds no draw data.
  bool drawn = false;
  // Lays the SDK layer's sample screen over the game.
  bool sdk_sample = false;
  // What a drawn game sets its texts in; without it no text is drawn. Must outlive the session.
  const platform::render::FontSet* fonts = nullptr;
  // The figures a drawn game shows; the caller's, outliving the session. Null draws stand-ins.
  const FigureSet* figures = nullptr;
};

// One running game: the content it was built from, the scene, and the SDK backends it talks
// to (analytics, ads, attribution), with the overlay that shows the ads. The preference store is
// the caller's and must outlive the session.
class GameSession {
 public:
  GameSession(std::unique_ptr<Content> content, platform::prefs::PrefStore& prefs,
              const SessionOptions& options = {});
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;
  ~GameSession();

  platform::core::Scene& scene() { return *scene_; }
  const GameRefs& refs() const { return refs_; }
  const Content& content() const { return *content_; }
  platform::sdk::SimulatedAnalytics& analytics() { return *analytics_; }
  platform::sdk::SimulatedAds& ads() { return *ads_; }
  platform::sdk::SimulatedAttribution& attribution() { return *attribution_; }

  // Plays one frame, then folds the game's state into the fingerprint and tells the listener.
  void Step(float dt);
  // Every frame played so far, boiled down to one number (scene::FoldState): two sessions that
  // decided the same have the same value at the same frame.
  std::uint64_t fingerprint() const { return fingerprint_.value(); }
  // Called after every frame with its time, whoever plays it (a recording listens here).
  void SetFrameListener(std::function<void(float dt)> listener) {
    frame_listener_ = std::move(listener);
  }

  // Reloads the game scene between frames: the store is committed, every object that is not
  // kept across loads is torn down and the scene is built again from the same content, waking
  // as at start-up (the level restarts from what is stored). refs() then names the new scene's
  // components; pointers taken from the old ones are gone.
  void ReloadScene();

 private:
  // The game scene and the ad overlay over it, at start and on every reload.
  void Build(platform::core::Scene& scene);

  std::unique_ptr<Content> content_;
  GameAssets assets_;
  // The ad backend outlives the analytics one, which listens to its impressions.
  std::shared_ptr<platform::sdk::CallRecorder> sdk_log_;
  std::unique_ptr<platform::sdk::SimulatedAds> ads_;
  platform::sdk::ScopedAdsBackend ads_scope_;
  std::unique_ptr<platform::sdk::SimulatedAttribution> attribution_;
  platform::sdk::ScopedAttributionBackend attribution_scope_;
  std::unique_ptr<platform::sdk::SimulatedAnalytics> analytics_;
  platform::sdk::ScopedAnalyticsBackend analytics_scope_;
  std::unique_ptr<platform::core::Scene> scene_;
  GameRefs refs_;
  platform::prefs::PrefStore& prefs_;
  bool sdk_sample_ = false;
  std::function<std::string()> outer_device_identifier_;  // put back when the session ends
  platform::core::Fnv1a fingerprint_;
  std::function<void(float dt)> frame_listener_;
};

}  // namespace scene
