#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/ObjRef.h"
#include "platform/widgets/TextLabel.h"

class KRU_Storage;

// The win and fail screens' count-up: the level's earnings rise on the text (while the earnings
// window is active) within a time, the close button hidden meanwhile, then they are paid. Each
// screen's own routine drives it a frame at a time and keeps it on its frame: the parts it names
// are the screen's and outlive it. (A free coroutine shared by both trips a compiler fault under
// the fuzz build's function sanitizer; member routines do not.)
class EarnedCountUp {
 public:
  template <class T>
  using Ref = platform::core::ObjRef<T>;

  // Hides the close button.
  EarnedCountUp(const Ref<KRU_Storage>& storage, const Ref<platform::core::GameObject>& earn_window,
                const Ref<platform::ui::TextLabel>& earned_text,
                const Ref<platform::core::GameObject>& exit_button, float time, float earned);

  bool counting() const { return time_ > 0; }
  // Counts on by the frame's time and shows the earnings so far; the share counted so far.
  float Step();
  // Shows the close button and pays the earnings.
  void Finish();

 private:
  const Ref<KRU_Storage>& storage_;
  const Ref<platform::core::GameObject>& earn_window_;
  const Ref<platform::ui::TextLabel>& earned_text_;
  const Ref<platform::core::GameObject>& exit_button_;
  const float max_time_;
  float time_;
  const float earned_;
};
