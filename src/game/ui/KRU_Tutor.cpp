/*
 * Drives the tutorial as a counter from 0 to 7, where each step switches one list of objects on
 * and another off. Game events call the OnStep handlers, and each acts only when the counter
 * stands at its own step, so events out of turn do nothing. NextStep is the single place that
 * applies the lists, advances the counter and saves it. Start rebuilds a saved position by
 * replaying the steps up to it.
 */
#include "game/ui/KRU_Tutor.h"

#include <string>

#include "game/field/KRU_Field.h"
#include "game/flow/GameParts.h"
#include "game/flow/KRU_Main.h"
#include "game/progress/KRU_Storage.h"
#include "platform/core/Activation.h"
#include "platform/core/Log.h"
#include "platform/core/RequireRefs.h"
#include "platform/core/Scene.h"

// Gives null while no tutorial is registered, so callers have to test the result.
KRU_Tutor* KRU_Tutor::Of(platform::core::Scene& scene) {
  return scene.Service<GameParts>().tutor.get();
}

void KRU_Tutor::Awake() {
  platform::core::RequireRefs(*this, {{"_MAIN", _MAIN},
                                      {"_FIELD", _FIELD},
                                      {"_STORAGE", _STORAGE},
                                      {"_STEP_0_TO_SHOW", _STEP_0_TO_SHOW},
                                      {"_STEP_0_TO_HIDE", _STEP_0_TO_HIDE},
                                      {"_STEP_1_TO_SHOW", _STEP_1_TO_SHOW},
                                      {"_STEP_1_TO_HIDE", _STEP_1_TO_HIDE},
                                      {"_STEP_2_TO_SHOW", _STEP_2_TO_SHOW},
                                      {"_STEP_2_TO_HIDE", _STEP_2_TO_HIDE},
                                      {"_STEP_3_TO_SHOW", _STEP_3_TO_SHOW},
                                      {"_STEP_3_TO_HIDE", _STEP_3_TO_HIDE},
                                      {"_STEP_4_TO_SHOW", _STEP_4_TO_SHOW},
                                      {"_STEP_4_TO_HIDE", _STEP_4_TO_HIDE},
                                      {"_STEP_5_TO_SHOW", _STEP_5_TO_SHOW},
                                      {"_STEP_5_TO_HIDE", _STEP_5_TO_HIDE},
                                      {"_STEP_6_TO_SHOW", _STEP_6_TO_SHOW},
                                      {"_STEP_6_TO_HIDE", _STEP_6_TO_HIDE},
                                      {"_STEP_7_TO_SHOW", _STEP_7_TO_SHOW},
                                      {"_STEP_7_TO_HIDE", _STEP_7_TO_HIDE}});
  scene().Service<GameParts>().tutor = this;
}

void KRU_Tutor::OnDestroy() {
  auto& parts = scene().Service<GameParts>();
  // Clears the entry only if it is still this object, so a tutorial registered later is not
  // dropped.
  if (parts.tutor == this) parts.tutor.reset();
}

void KRU_Tutor::OnEnable() {
  KRU_Main& main = *_MAIN;
  // The fail event feeds both OnStep_0 and OnStep_4. Their step checks differ, so one fail moves
  // the tutorial on by one step at most.
  main.evt_main_finish_fail.Add(this, &KRU_Tutor::OnStep_0);
  main.evt_main_unit_buyed.Add(this, &KRU_Tutor::OnStep_1);
  main.evt_main_unit_change_pos.Add(this, &KRU_Tutor::OnStep_3);
  main.evt_main_finish_win.Add(this, &KRU_Tutor::OnStep_4);
  main.evt_main_finish_fail.Add(this, &KRU_Tutor::OnStep_4);
}

void KRU_Tutor::OnDisable() {
  KRU_Main* main = _MAIN.get();
  if (!main) return;
  main->evt_main_finish_fail.Remove(this, &KRU_Tutor::OnStep_0);
  main->evt_main_unit_buyed.Remove(this, &KRU_Tutor::OnStep_1);
  main->evt_main_unit_change_pos.Remove(this, &KRU_Tutor::OnStep_3);
  main->evt_main_finish_win.Remove(this, &KRU_Tutor::OnStep_4);
  main->evt_main_finish_fail.Remove(this, &KRU_Tutor::OnStep_4);
}

// Requires k from 0 to 7, as the index is not checked. The order must match ToHide, since NextStep
// uses one k for both.
KRU_Tutor::List& KRU_Tutor::ToShow(int k) {
  List* lists[8] = {&_STEP_0_TO_SHOW, &_STEP_1_TO_SHOW, &_STEP_2_TO_SHOW, &_STEP_3_TO_SHOW,
                    &_STEP_4_TO_SHOW, &_STEP_5_TO_SHOW, &_STEP_6_TO_SHOW, &_STEP_7_TO_SHOW};
  return *lists[k];
}

KRU_Tutor::List& KRU_Tutor::ToHide(int k) {
  List* lists[8] = {&_STEP_0_TO_HIDE, &_STEP_1_TO_HIDE, &_STEP_2_TO_HIDE, &_STEP_3_TO_HIDE,
                    &_STEP_4_TO_HIDE, &_STEP_5_TO_HIDE, &_STEP_6_TO_HIDE, &_STEP_7_TO_HIDE};
  return *lists[k];
}

// Showing comes first, so an object named in both lists ends up hidden.
void KRU_Tutor::Apply(const List& to_show, const List& to_hide) {
  platform::core::SetActive(to_show, true);
  platform::core::SetActive(to_hide, false);
}

void KRU_Tutor::Start() {
  Apply(_STEP_0_TO_SHOW, _STEP_0_TO_HIDE);
  const int stored = _STORAGE->LoadTutor();
  // Keeps the loaded step while _tutor_step climbs towards it; OnStep_1 and OnStep_2 use it to
  // decide whether the field still needs its setup.
  _now_tutor_step = stored;
  if (_tutor_step == 0 && _tutor_step < stored) NextStep(1);
  if (_tutor_step < stored) OnStep_1();
  if (_tutor_step < stored) OnStep_2();
  // One upward pass is enough, as each turn readies the next. With 5 stored, s = 3 and s = 4 lead
  // to steps 4 and 5, and s = 5 stops because 5 < 5 is false.
  for (int s = 3; s <= 6; ++s) {
    if (_tutor_step == s && _tutor_step < stored) NextStep(s + 1);
  }
  // The merge's card is marked seen at once, but the step moves on only when its slide-in ends.
  // A game closed in between would wait at this step for a merge the board no longer offers.
  if (_tutor_step == 2 && _STORAGE->AnyOpened()) OnStep_2();
}

// Pass _tutor_step + 1: the counter is incremented, not set to k, and any other value would part
// it from the lists shown. The save follows the increment, so the store holds the step just
// entered.
void KRU_Tutor::NextStep(int k) {
  Apply(ToShow(k), ToHide(k));
  ++_tutor_step;
  _STORAGE->SaveTutor(_tutor_step);
  platform::core::Log::Info("Tutorial " + std::to_string(_tutor_step));
}

void KRU_Tutor::OnStep_0() {
  if (_tutor_step == 0) NextStep(1);
}

void KRU_Tutor::OnStep_1() {
  if (_tutor_step != 1) return;
  // Skipped when the loaded step is 3 or more, because the replay is then only passing through.
  // With 2 loaded, the field is set up again for the step being resumed.
  if (_now_tutor_step <= 2) _FIELD->StartTutorFirst();
  NextStep(2);
}

void KRU_Tutor::OnStep_2() {
  if (_tutor_step != 2) return;
  // Same rule one step later: a loaded 3 still runs this setup, a loaded 4 does not.
  if (_now_tutor_step <= 3) _FIELD->StartTutorNext();
  NextStep(3);
}

void KRU_Tutor::OnStep_3() {
  if (_tutor_step == 3) NextStep(4);
}

// Reached by a finished win or a finished fail alike, so the outcome of the battle does not hold
// the tutorial back.
void KRU_Tutor::OnStep_4() {
  if (_tutor_step == 4) NextStep(5);
}

// Expects id 1 or 3 at step 5, then id 2 at step 6. An id that comes out of turn, such as 2 at
// step 5, is logged and changes nothing.
void KRU_Tutor::FinishType(int id) {
  platform::core::Log::Info("Fin:" + std::to_string(id));
  if ((id == 1 || id == 3) && _tutor_step == 5) {
    NextStep(6);
  } else if (id == 2 && _tutor_step == 6) {
    NextStep(7);
  }
}
