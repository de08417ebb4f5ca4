#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Routine.h"
#include "platform/widgets/TextLabel.h"

class KRU_Storage;

// The fail screen: counts the level's earnings up within a second, pays them into the money
// (once, without the win's factor) and offers the close button.
class KRU_GUI_fail : public platform::core::Behaviour<KRU_GUI_fail> {
 public:
  template <class T>
  using Ref = platform::core::ObjRef<T>;

  static constexpr float kCountTime = 1;

  Ref<KRU_Storage> _STORAGE;
  // The earnings count up only while this window is active; without it they are paid at once.
  Ref<platform::core::GameObject> _EARN_WND;
  Ref<platform::ui::TextLabel> _TXT_EARNED;
  // Bound to the HUD's OnFinishFail.
  Ref<platform::core::GameObject> _BTN_EXIT;

  void Show();
  void Hide();

 protected:
  void Awake() override;

 private:
  platform::core::Routine CR_Show(float time);

  float _earned = 0;
};
