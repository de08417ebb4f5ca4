#include "game/ui/KRU_GUI_fail.h"

#include <algorithm>

#include "game/progress/KRU_Storage.h"
#include "game/progress/SafeMath.h"
#include "game/ui/EarnedCountUp.h"
#include "game/ui/KRU_GUI.h"
#include "platform/core/Activation.h"
#include "platform/core/RequireRefs.h"
#include "platform/core/Time.h"

using platform::core::IsActive;
using platform::core::SetActive;

void KRU_GUI_fail::Awake() {
  platform::core::RequireRefs(*this, {{"_STORAGE", _STORAGE},
                                      {"_EARN_WND", _EARN_WND},
                                      {"_TXT_EARNED", _TXT_EARNED},
                                      {"_BTN_EXIT", _BTN_EXIT}});
}

void KRU_GUI_fail::Show() {
  game_object().SetActive(true);
  _earned = static_cast<float>(_STORAGE->GetLevelEarned());
  // One count-up at a time, so the earnings are paid once.
  StopAllCoroutines();
  if (IsActive(_EARN_WND)) {
    StartCoroutine(CR_Show(kCountTime));
  } else {
    // Nothing to count on: the earnings are paid all the same, or the next level clears them.
    _STORAGE->TakeLevelEarned();
  }
}

void KRU_GUI_fail::Hide() { game_object().SetActive(false); }

platform::core::Routine KRU_GUI_fail::CR_Show(float time) {
  EarnedCountUp count(_STORAGE, _EARN_WND, _TXT_EARNED, _BTN_EXIT, time, _earned);
  while (count.counting()) {
    count.Step();
    co_await platform::core::NextFrame{};
  }
  count.Finish();
}
