/*
 * Owns one running game and ties its scene to the simulated SDK backends and the caller's
 * preference store. The constructor sets up the backends, then the scene's services, then builds
 * the scene and begins it. Step advances a frame and folds the result into the fingerprint;
 * ReloadScene goes through the same Build as the start. The destructor takes the scene down before
 * the backends it uses.
 */
#include "scene/GameSession.h"

#include "platform/core/Application.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/InstallId.h"
#include "platform/prefs/PrefsCommitSystem.h"
#include "platform/render/DrawList.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PortraitList.h"
#include "platform/render/Screen.h"
#include "platform/services/AnalyticsPumpSystem.h"
#include "platform/services/CallRecorder.h"
#include "platform/services/SdkPumpSystem.h"
#include "platform/services/SimulatedAds.h"
#include "platform/services/SimulatedAnalytics.h"
#include "platform/services/SimulatedAttribution.h"
#include "platform/widgets/TextList.h"
#include "scene/AdOverlay.h"
#include "scene/Content.h"
#include "scene/SampleScreen.h"
#include "scene/StateFingerprint.h"

namespace scene {

namespace {

platform::sdk::SimulatedAnalytics::Options AnalyticsOptions(const Content& content,
                                                            const SessionOptions& options) {
  platform::sdk::SimulatedAnalytics::Options result;
  result.events_file = options.analytics_log;
  result.remote_config_ready_frames = content.scene.remote_config_ready_frames;
  return result;
}

}  // namespace

// Members are initialised in the order the header declares them: the content comes first because
// the assets and the analytics options read it, and each backend comes before the scope that takes
// it. The ads and attribution backends share one call log. The previous device identifier source
// is kept, to be put back at the end.
GameSession::GameSession(std::unique_ptr<Content> content, platform::prefs::PrefStore& prefs,
                         const SessionOptions& options)
    : content_(std::move(content)),
      assets_(*content_),
      sdk_log_(std::make_shared<platform::sdk::CallRecorder>(options.ads_log)),
      ads_(std::make_unique<platform::sdk::SimulatedAds>(options.ads, sdk_log_)),
      ads_scope_(*ads_),
      attribution_(
          std::make_unique<platform::sdk::SimulatedAttribution>(options.ads.attribution, sdk_log_)),
      attribution_scope_(*attribution_),
      analytics_(std::make_unique<platform::sdk::SimulatedAnalytics>(
          AnalyticsOptions(*content_, options))),
      analytics_scope_(*analytics_),
      scene_(std::make_unique<platform::core::Scene>()),
      prefs_(prefs),
      sdk_sample_(options.sdk_sample),
      outer_device_identifier_(platform::core::Application::SetDeviceIdentifierSource(
          [&prefs] { return platform::prefs::InstallId(prefs); })) {
  scene_->set_name("Game");
  scene_->Service<platform::prefs::PrefsCommitSystem>().Attach(&prefs);
  scene_->Service<platform::render::Screen>().SetSize(options.screen_width, options.screen_height);
  scene_->Service<platform::sdk::AnalyticsPumpSystem>();
  scene_->Service<platform::sdk::SdkPumpSystem>();
  if (options.drawn) {
    scene_->Service<platform::render::DrawList>();
    scene_->Service<platform::render::ParticleSystem>();  // bursts are simulated only if drawn
    scene_->Service<platform::ui::TextList>().set_fonts(options.fonts);
    assets_.SetFigures(options.figures);
    // Added only when there are figures to draw; without the list a FigurePortrait stays idle.
    if (options.figures) scene_->Service<platform::render::PortraitList>();
  }
  Build(*scene_);
  // The only bodies are the fallen dolls, which decide nothing: 30 Hz is plenty for a fall.
  scene_->Service<platform::physics::PhysicsWorld>().SetStepsPerSimulation(2);
  scene_->Begin();
}

void GameSession::Build(platform::core::Scene& scene) {
  // Replaced on every reload too, so that Step folds the new scene's components and not ones
  // already torn down.
  refs_ = BuildGameScene(scene, *content_, assets_);
  if (sdk_sample_) ShowSampleScreen(scene);
  AdOverlay::Create(scene, *ads_);  // last, so it lies over the HUD
}

void GameSession::Step(float dt) {
  scene_->Step(dt);
  // Folded after the scene has moved and before the listener runs, so a listener that reads the
  // fingerprint sees this frame included. A reload does not reset it.
  FoldState(fingerprint_, refs_);
  if (frame_listener_) frame_listener_(dt);
}

void GameSession::ReloadScene() {
  // The old scene's writes land before it goes, and what its teardown wrote right after.
  prefs_.Commit();
  scene_->Reload([this](platform::core::Scene& scene) { Build(scene); });
  prefs_.Commit();
}

GameSession::~GameSession() {
  // The scene goes first: its components still talk to the backend and the store on the way out.
  scene_.reset();
  // Put back only after the scene is gone, so components that ask for the identifier during
  // teardown still get this session's. The source set by the constructor refers to the caller's
  // store and must not stay behind.
  platform::core::Application::SetDeviceIdentifierSource(std::move(outer_device_identifier_));
  // Comes last to store what the teardown itself wrote.
  prefs_.Commit();
}

}  // namespace scene
