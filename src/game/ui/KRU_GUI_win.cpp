/*
 * Runs the end-of-win count-up as a coroutine in which one value per frame drives both the
 * earnings and the unlock bar. Show reads the level's earnings and starts CR_Show, which draws
 * interim bar positions and commits the step only after the count has finished. A count cut short
 * by another Show therefore leaves the kept progress unmoved.
 */
#include "game/ui/KRU_GUI_win.h"

#include <algorithm>
#include <string>

#include "game/progress/KRU_Storage.h"
#include "game/progress/SafeMath.h"
#include "game/ui/EarnedCountUp.h"
#include "game/ui/KRU_GUI.h"
#include "platform/core/Activation.h"
#include "platform/core/Log.h"
#include "platform/core/RequireRefs.h"
#include "platform/core/Time.h"

using platform::core::IsActive;
using platform::core::SetActive;

void KRU_GUI_win::Awake() {
  platform::core::RequireRefs(*this, {{"_STORAGE", _STORAGE},
                                      {"_ITEM_OPEN_WND", _ITEM_OPEN_WND},
                                      {"_BAR_PROGRESS", _BAR_PROGRESS},
                                      {"_TXT_PERCENT", _TXT_PERCENT},
                                      {"_PARTS", _PARTS},
                                      {"_EARN_WND", _EARN_WND},
                                      {"_TXT_EARNED", _TXT_EARNED},
                                      {"_BTN_EXIT", _BTN_EXIT}});
}

void KRU_GUI_win::Show() {
  game_object().SetActive(true);
  _earned = static_cast<float>(_STORAGE->GetLevelEarned());
  // One count-up at a time: a second one would step the bar twice for one win.
  StopAllCoroutines();
  // Either window is reason enough to count: the bar can move while the earnings window is off.
  if (IsActive(_EARN_WND) || IsActive(_ITEM_OPEN_WND)) {
    StartCoroutine(CR_Show(kCountTime));
  } else {
    // Nothing to count on: the earnings are paid all the same, or the next level clears them.
    _STORAGE->TakeLevelEarned();
  }
}

void KRU_GUI_win::Hide() { game_object().SetActive(false); }

platform::core::Routine KRU_GUI_win::CR_Show(float time) {
  EarnedCountUp count(_STORAGE, _EARN_WND, _TXT_EARNED, _BTN_EXIT, time, _earned);
  while (count.counting()) {
    const float k = count.Step();
    if (IsActive(_ITEM_OPEN_WND)) ShowProgress(_start_percent + k * _add_percent);
    co_await platform::core::NextFrame{};
  }
  count.Finish();
  if (IsActive(_ITEM_OPEN_WND)) AdvanceProgress();
}

// Takes a share, with 1 as full. Halfway through a step of 0.25 from 0.25, p is 0.375: the text
// reads 37 % and the bar is filled to 0.375.
void KRU_GUI_win::ShowProgress(float p) {
  _TXT_PERCENT->SetText(std::to_string(FloorToIntSaturated(p * 100)) + " %");
  _BAR_PROGRESS->SetFillAmount(p);
}

// With steps of 0.25 the fourth one reaches exactly 1 and opens an item. Anything above 1 is
// dropped, not carried over. The reset comes before the event, so a listener reading
// start_percent() gets 0.
void KRU_GUI_win::AdvanceProgress() {
  _start_percent += _add_percent;
  if (_start_percent < 1) return;
  platform::core::Log::Info("New item opened");
  _start_percent = 0;
  _PARTS->Play();
  evt_item_opened.Fire();
}
