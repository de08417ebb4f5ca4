/*
 * Turns the main component's win and fail events into delayed closing events of its own. Each
 * result waits `_SCREEN_PAUSE`, takes the level's earnings from the storage and then fires
 * `evt_win_fin` or `evt_fail_fin`. The references are checked at each use, so a missing main or
 * storage skips its step.
 */
#include "ui/KRU_GUI.h"

#include "flow/KRU_Main.h"
#include "platform/core/GameObject.h"
#include "progress/KRU_Storage.h"

void KRU_GUI::Awake() { _main = gameObject().GetComponent<KRU_Main>(); }

void KRU_GUI::OnEnable() {
  KRU_Main* main = _main.get();
  if (!main) return;
  main->evt_main_win.Add(this, &KRU_GUI::OnStartWin);
  main->evt_main_fail.Add(this, &KRU_GUI::OnStartFail);
  if (auto* storage = main->_STORAGE.get()) {
    storage->evt_storag_change_money.Add(this, &KRU_GUI::OnChangeMoney);
  }
}

// Mirrors `OnEnable` line for line: a handler added there needs its removal here.
void KRU_GUI::OnDisable() {
  KRU_Main* main = _main.get();
  if (!main) return;
  main->evt_main_win.Remove(this, &KRU_GUI::OnStartWin);
  main->evt_main_fail.Remove(this, &KRU_GUI::OnStartFail);
  if (auto* storage = main->_STORAGE.get()) {
    storage->evt_storag_change_money.Remove(this, &KRU_GUI::OnChangeMoney);
  }
}

void KRU_GUI::OnChangeMoney() {
  if (auto* storage = _main ? _main->_STORAGE.get() : nullptr) storage->Save();
}

void KRU_GUI::OnStartWin() {
  Invoke([this] { OnFinishWin(); }, _SCREEN_PAUSE);
}

void KRU_GUI::OnStartFail() {
  Invoke([this] { OnFinishFail(); }, _SCREEN_PAUSE);
}

void KRU_GUI::OnFinishWin() {
  // Taken before the event fires, so its listeners find the earnings already settled.
  if (auto* storage = _main ? _main->_STORAGE.get() : nullptr) storage->TakeLevelEarned();
  evt_win_fin.Fire();
}

void KRU_GUI::OnFinishFail() {
  if (auto* storage = _main ? _main->_STORAGE.get() : nullptr) storage->TakeLevelEarned();
  evt_fail_fin.Fire();
}
