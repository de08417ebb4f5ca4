/*
 * Shrinks a button to 0.92 of full size on press and grows it back on release, each over 0.1
 * seconds.
 */
#include "game/flow/KRU_Btn.h"

#include "platform/tween/Tweening.h"
#include "platform/widgets/Button.h"

namespace {
constexpr float kPressedScale = 0.92f;
constexpr float kPressSeconds = 0.1f;

// Both flags must be on; without a button widget, the component's own flag decides alone.
bool Interactable(const KRU_Btn& feedback, const platform::core::GameObject& button) {
  const auto* widget = button.GetComponent<platform::ui::Button>();
  return feedback.interactable && (!widget || widget->interactable);
}
}  // namespace

void KRU_Btn::OnDown(platform::core::GameObject& button) {
  if (!Interactable(*this, button)) return;
  platform::tween::Kill(button.transform());
  button.transform().SetLocalScale(glm::vec3(1));
  platform::tween::Scale(button.transform(), kPressedScale, kPressSeconds);
}

void KRU_Btn::OnUp(platform::core::GameObject& button) {
  if (!Interactable(*this, button)) return;
  // The running shrink is stopped first, or two tweens would drive the same scale.
  platform::tween::Kill(button.transform());
  button.transform().SetLocalScale(glm::vec3(kPressedScale));
  platform::tween::Scale(button.transform(), 1, kPressSeconds);
}
