/*
 * Turns the controller's events into the stage and sub-state that the rest of the game reads.
 * Awake puts this object into the scene's GameParts, where the static lookups find it, and takes
 * the controller from the same game object. While enabled, it holds one subscription per event,
 * and each handler passes its result through Enter.
 */
#include "game/flow/KRU_Game_State.h"

#include "game/flow/GameParts.h"
#include "game/flow/KRU_Main.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/haptics/Haptics.h"

KRU_Game_State* KRU_Game_State::Of(platform::core::Scene& scene) {
  return scene.Service<GameParts>().state.get();
}

bool KRU_Game_State::Is(platform::core::Scene& scene, Stages stage) {
  const KRU_Game_State* state = Of(scene);
  return state && state->Stage() == stage;
}

void KRU_Game_State::Awake() {
  scene().Service<GameParts>().state = this;
  _main = game_object().GetComponent<KRU_Main>();
}

void KRU_Game_State::OnDestroy() {
  auto& parts = scene().Service<GameParts>();
  // Another instance may have registered since, and its entry must stay.
  if (parts.state == this) parts.state.reset();
}

void KRU_Game_State::OnEnable() {
  KRU_Main* main = _main.get();
  // Without a controller there is nothing to follow, and the stage stays as it is.
  if (!main) return;
  _subscriptions = {
      main->evt_main_level_started.Subscribe(this, &KRU_Game_State::OnMainLevelStarted),
      main->evt_main_battle_started.Subscribe(this, &KRU_Game_State::OnMainBattleStarted),
      main->evt_main_win.Subscribe(this, &KRU_Game_State::OnMainWin),
      main->evt_main_fail.Subscribe(this, &KRU_Game_State::OnMainFail),
      main->evt_main_stats_open.Subscribe(this, &KRU_Game_State::OnMainStatsOpen),
      main->evt_main_stats_close.Subscribe(this, &KRU_Game_State::OnMainStatsClose),
  };
}

// The controller shares this object, so its events are still there while this one goes.
void KRU_Game_State::OnDisable() { _subscriptions = {}; }

void KRU_Game_State::Vibro() { scene().Service<platform::haptics::Haptics>().SoftImpact(); }

// Stage and sub-state change together, and the tag goes back to 0 on each event. Nothing is fired
// from here: readers ask for the stage when they need it.
void KRU_Game_State::Enter(const char* log_line, Stages stage, SubState state) {
  platform::core::Log::Info(log_line);
  _stage = stage;
  _state = state;
  _tag = 0;
}

void KRU_Game_State::OnMainLevelStarted() {
  Enter("Level started", Stages::run, SubState::playing);
}
void KRU_Game_State::OnMainBattleStarted() {
  Enter("Battle started", Stages::battle, SubState::playing);
}
void KRU_Game_State::OnMainWin() { Enter("Win", Stages::win, SubState::playing); }
void KRU_Game_State::OnMainFail() { Enter("Fail", Stages::fail, SubState::playing); }
// The current stage is passed back in, so opening the stats during a battle gives battle and
// paused, and closing them gives battle and playing.
void KRU_Game_State::OnMainStatsOpen() { Enter("Stats open", _stage, SubState::paused); }
void KRU_Game_State::OnMainStatsClose() { Enter("Stats close", _stage, SubState::playing); }
