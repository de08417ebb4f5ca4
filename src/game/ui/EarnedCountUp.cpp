/*
 * Raises a level's earnings on a label over a set time, then pays them out; the owner calls Step
 * once per frame while counting() holds, then Finish once.
 */
#include "game/ui/EarnedCountUp.h"

#include <algorithm>

#include "game/progress/KRU_Storage.h"
#include "game/progress/SafeMath.h"
#include "game/ui/KRU_GUI.h"
#include "platform/core/Activation.h"
#include "platform/core/Time.h"

EarnedCountUp::EarnedCountUp(const Ref<KRU_Storage>& storage,
                             const Ref<platform::core::GameObject>& earn_window,
                             const Ref<platform::ui::TextLabel>& earned_text,
                             const Ref<platform::core::GameObject>& exit_button, float time,
                             float earned)
    : storage_(storage),
      earn_window_(earn_window),
      earned_text_(earned_text),
      exit_button_(exit_button),
      max_time_(time),
      time_(time),
      earned_(earned) {
  platform::core::SetActive(exit_button_, false);
}

float EarnedCountUp::Step() {
  // Clamped at zero, so an overlong last frame still ends with a share of exactly 1.
  time_ = std::max(time_ - platform::core::Time::delta_time(), 0.0f);
  // With a time of 2 and 0.5 left the share is 0.75, so earnings of 101 show as "+ 75". A time of
  // 0 would divide by zero, but counting() is then false from the start.
  const float k = (max_time_ - time_) / max_time_;
  if (platform::core::IsActive(earn_window_)) {
    earned_text_->SetText("+ " + KRU_GUI::ToStr(FloorToIntSaturated(k * earned_)));
  }
  return k;
}

void EarnedCountUp::Finish() {
  platform::core::SetActive(exit_button_, true);
  storage_->TakeLevelEarned();
}
