#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/sdk/GameAnalyticsSdk.h"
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
class SimulatedAnalytics;
}

namespace scene {

struct Content;

struct SessionOptions {
  std::filesystem::path analytics_log;  // empty: calls are kept in memory only
  int screen_width = 1080;
  int screen_height = 1920;
  // Keeps a draw list for a renderer; a headless game keeps none and builds no draw data.
  bool drawn = false;
  // What a drawn game sets its texts in; without it no text is drawn. Must outlive the session.
  const platform::render::FontSet* fonts = nullptr;
  // The figures a drawn game shows; the caller's, outliving the session. Null draws stand-ins.
  const FigureSet* figures = nullptr;
};

// One running game: the content it was built from, the scene, and the analytics backend it
// reports to. The preference store is the caller's and must outlive the session.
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

  void Step(float dt);

  // Reloads the game scene between frames: the store is committed, every object that is not
  // kept across loads is torn down and the scene is built again from the same content, waking
  // as at start-up (the level restarts from what is stored). refs() then names the new scene's
  // components; pointers taken from the old ones are gone.
  void ReloadScene();

 private:
  std::unique_ptr<Content> content_;
  GameAssets assets_;
  std::unique_ptr<platform::sdk::SimulatedAnalytics> analytics_;
  platform::sdk::ScopedAnalyticsBackend analytics_scope_;
  std::unique_ptr<platform::core::Scene> scene_;
  GameRefs refs_;
  platform::prefs::PrefStore& prefs_;
  std::function<std::string()> outer_device_identifier_;  // put back when the session ends
};

}  // namespace scene
