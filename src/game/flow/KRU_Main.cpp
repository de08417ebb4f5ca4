/*
 * Runs the game's loop: set up a level, shop, fight, show the outcome, and set up again. The field
 * reports a won or lost battle, the GUI reports that its outcome screen is done, and the methods
 * here answer by moving the camera, updating the storage and firing events of their own. The stage
 * is not stored here: KRU_Game_State derives it from those events, and OnWin and OnFail read it
 * back before acting.
 */
#include "game/flow/KRU_Main.h"

#include "game/field/KRU_Field.h"
#include "game/flow/KRU_Game_State.h"
#include "game/progress/KRU_Storage.h"
#include "game/sdk/QuorvaneAnalyticsManager.h"
#include "game/ui/KRU_GUI.h"
#include "platform/core/Log.h"
#include "platform/core/RequireRefs.h"
#include "platform/core/Time.h"
#include "platform/tween/Tweening.h"

using platform::core::Log;
using QuorvaneSDK::QuorvaneAnalyticsManager;

namespace {
constexpr float kCameraMoveSeconds = 1.65f;
}

void KRU_Main::Awake() {
  platform::core::RequireRefs(*this, {{"_STORAGE", _STORAGE},
                                      {"_FIELD", _FIELD},
                                      {"_GUI", _GUI},
                                      {"_CAM_0", _CAM_0},
                                      {"_CAM_1", _CAM_1}});
  // Progress has to be loaded before Start asks the storage for the level's map.
  _STORAGE->Load();
}

void KRU_Main::OnEnable() {
  _GUI->evt_win_fin.Add(this, &KRU_Main::OnFinishWin);
  _GUI->evt_fail_fin.Add(this, &KRU_Main::OnFinishFail);
  _FIELD->evt_field_fail.Add(this, &KRU_Main::OnFail);
  _FIELD->evt_field_win.Add(this, &KRU_Main::OnWin);
}

// What it listens to may be gone by the time it stops listening.
void KRU_Main::OnDisable() {
  if (auto* gui = _GUI.get()) {
    gui->evt_win_fin.Remove(this, &KRU_Main::OnFinishWin);
    gui->evt_fail_fin.Remove(this, &KRU_Main::OnFinishFail);
  }
  if (auto* field = _FIELD.get()) {
    field->evt_field_fail.Remove(this, &KRU_Main::OnFail);
    field->evt_field_win.Remove(this, &KRU_Main::OnWin);
  }
}

void KRU_Main::Start() { StartLevel(); }

void KRU_Main::StartLevel() {
  _STORAGE->ClearLevelEarned();
  const KRU_Level& layout = _STORAGE->GetMap();
  _FIELD->InitLevel(layout);
  // Fired once the board is filled, so listeners find the fighters in place.
  evt_main_level_started.Fire();
}

// Buying and starting a battle belong to shopping: in a battle or on a screen they would save a
// half with fallen fighters missing, or end the level twice.
void KRU_Main::OnBuyUnit(int type) {
  if (!InRun()) return;
  // Money is checked first, then room on the board, and only then is the price taken, so a full
  // board costs nothing. Saving comes after the birth so that the record includes the new fighter.
  if (_STORAGE->money() < _STORAGE->GetUnitCost(type)) return;
  if (!_FIELD->BornUnit(type)) return;
  Log::Info("Buy unit");
  _STORAGE->SpendMoney(type);
  _FIELD->SaveLevel();
  evt_main_unit_buyed.Fire();
}

void KRU_Main::OnBuyEnemy(int type) {
  Log::Info("Take enemy");
  _FIELD->BornEnemy(type);
  _STORAGE->Save();
}

void KRU_Main::OnStartBattle() {
  if (!InRun()) return;
  // The last save before fighters start to fall. InitLevel reads it back after the battle, which
  // returns the player's whole line-up.
  _FIELD->SaveLevel();
  evt_main_battle_started.Fire();
  GameView(kCameraMoveSeconds);
}

void KRU_Main::OnOpenStats() { evt_main_stats_open.Fire(); }

void KRU_Main::OnCloseStats() { evt_main_stats_close.Fire(); }

void KRU_Main::OnWin() {
  // The field repeats its outcome at each check while a side is empty. The first call moves the
  // stage out of battle through evt_main_win, so later ones stop here and the level is not
  // advanced twice.
  if (!KRU_Game_State::Is(scene(), Stages::battle)) return;
  // Reported before NextLevel runs, so the number is that of the level just played.
  QuorvaneAnalyticsManager::FinishLevel(_STORAGE->current_level(), 0);
  ShopView(kCameraMoveSeconds);
  _STORAGE->NextLevel();
  _STORAGE->MulLevelEarned(10);
  evt_main_win.Fire();
  _FIELD->RelaxAllUnits();
}

// Unlike a win, this neither calls NextLevel nor multiplies what was earned.
void KRU_Main::OnFail() {
  if (!KRU_Game_State::Is(scene(), Stages::battle)) return;
  QuorvaneAnalyticsManager::FailLevel(_STORAGE->current_level(), 0);
  ShopView(kCameraMoveSeconds);
  evt_main_fail.Fire();
  _FIELD->RelaxAllUnits();
}

void KRU_Main::OnFinishWin() {
  // The new level is set up first, so listeners to the finish event already see the fresh board.
  StartLevel();
  evt_main_finish_win.Fire();
}

void KRU_Main::OnFinishFail() {
  StartLevel();
  evt_main_finish_fail.Fire();
}

void KRU_Main::GameView(float time) { MoveCamera({0, -15, 0}, {-2, 82, -65}, time); }

void KRU_Main::ShopView(float time) { MoveCamera({0, 0, 0}, {0, 82, -65}, time); }

void KRU_Main::MoveCamera(glm::vec3 pivot_rotation, glm::vec3 carrier_position, float time) {
  platform::core::Transform& pivot = *_CAM_0;
  platform::core::Transform& carrier = *_CAM_1;
  // A short battle can end before the 1.65 second move does. Stopping the old tweens lets the
  // camera turn back from wherever it is.
  platform::tween::Kill(pivot);
  platform::tween::Kill(carrier);
  platform::tween::LocalRotate(pivot, pivot_rotation, time);
  platform::tween::LocalMove(carrier, carrier_position, time);
}

// Counts down the given seconds and then declares a win, which OnWin still ignores outside a
// battle. With 0.03 seconds and frames of 0.02, time goes to 0.01, then to 0, and the win comes on
// the third pass. A time of zero or less wins at once.
platform::core::Routine KRU_Main::CR_Game(float time) {
  while (true) {
    if (time > 0) {
      time -= platform::core::Time::delta_time();
      if (time < 0) time = 0;
      co_await platform::core::NextFrame{};
      continue;
    }
    OnWin();
    co_return;
  }
}
