#pragma once

#include <algorithm>

#include "game/progress/KRU_Storage.h"
#include "game/progress/SafeMath.h"
#include "game/ui/KRU_GUI.h"
#include "platform/core/Activation.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"

// The win and fail screens' count-up: the level's earnings rise on `_TXT_EARNED` (while
// `_EARN_WND` is active) within `time`, the close button hidden meanwhile, then they are paid.
// After every frame the screen's CountStep gets the share counted so far, and Counted runs once
// the earnings are paid.
template <class Screen>
platform::core::Routine CountUpEarned(Screen* screen, float time, float earned) {
  using platform::core::IsActive;
  const float max_time = time;
  platform::core::SetActive(screen->_BTN_EXIT, false);
  while (time > 0) {
    time = std::max(time - platform::core::Time::delta_time(), 0.0f);
    const float k = (max_time - time) / max_time;
    if (IsActive(screen->_EARN_WND)) {
      screen->_TXT_EARNED->SetText("+ " + KRU_GUI::ToStr(FloorToIntSaturated(k * earned)));
    }
    screen->CountStep(k);
    co_await platform::core::NextFrame{};
  }
  platform::core::SetActive(screen->_BTN_EXIT, true);
  screen->_STORAGE->TakeLevelEarned();
  screen->Counted();
}
