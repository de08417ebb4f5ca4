/*
 * Animates a button's scale on press and release. Both handlers stop the running tween and set the
 * starting scale themselves, so quick taps do not add up.
 */
#include "flow/KRU_Btn.h"

#include "platform/tween/Tweening.h"

namespace {
constexpr float kPressedScale = 0.92f;
constexpr float kPressSeconds = 0.1f;
}  // namespace

void KRU_Btn::OnDown(platform::core::GameObject& button) {
  if (!interactable) return;
  platform::tween::Kill(button.transform());
  button.transform().SetLocalScale(glm::vec3(1));
  platform::tween::Scale(button.transform(), kPressedScale, kPressSeconds);
}

void KRU_Btn::OnUp(platform::core::GameObject& button) {
  if (!interactable) return;
  platform::tween::Kill(button.transform());
  // A release during the shrink jumps to 0.92 before growing back.
  button.transform().SetLocalScale(glm::vec3(kPressedScale));
  platform::tween::Scale(button.transform(), 1, kPressSeconds);
}
