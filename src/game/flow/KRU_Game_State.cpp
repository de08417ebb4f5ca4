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
  if (parts.state == this) parts.state.reset();
}

void KRU_Game_State::OnEnable() {
  KRU_Main* main = _main.get();
  if (!main) return;
  main->evt_main_level_started.Add(this, &KRU_Game_State::OnMainLevelStarted);
  main->evt_main_battle_started.Add(this, &KRU_Game_State::OnMainBattleStarted);
  main->evt_main_win.Add(this, &KRU_Game_State::OnMainWin);
  main->evt_main_fail.Add(this, &KRU_Game_State::OnMainFail);
  main->evt_main_stats_open.Add(this, &KRU_Game_State::OnMainStatsOpen);
  main->evt_main_stats_close.Add(this, &KRU_Game_State::OnMainStatsClose);
}

void KRU_Game_State::OnDisable() {
  KRU_Main* main = _main.get();
  if (!main) return;
  main->evt_main_level_started.Remove(this, &KRU_Game_State::OnMainLevelStarted);
  main->evt_main_battle_started.Remove(this, &KRU_Game_State::OnMainBattleStarted);
  main->evt_main_win.Remove(this, &KRU_Game_State::OnMainWin);
  main->evt_main_fail.Remove(this, &KRU_Game_State::OnMainFail);
  main->evt_main_stats_open.Remove(this, &KRU_Game_State::OnMainStatsOpen);
  main->evt_main_stats_close.Remove(this, &KRU_Game_State::OnMainStatsClose);
}

void KRU_Game_State::Vibro() { scene().Service<platform::haptics::Haptics>().SoftImpact(); }

void KRU_Game_State::Enter(const char* log_line, Stages stage, const char* state) {
  platform::core::Log::Info(log_line);
  _stage = stage;
  _state = state;
  _tag = 0;
}

void KRU_Game_State::OnMainLevelStarted() { Enter("Level started", Stages::run, "start"); }
void KRU_Game_State::OnMainBattleStarted() { Enter("Battle started", Stages::battle, "start"); }
void KRU_Game_State::OnMainWin() { Enter("Win", Stages::win, "start"); }
void KRU_Game_State::OnMainFail() { Enter("Fail", Stages::fail, "start"); }
void KRU_Game_State::OnMainStatsOpen() { Enter("Stats open", _stage, "pause"); }
void KRU_Game_State::OnMainStatsClose() { Enter("Stats close", _stage, "start"); }
