#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Routine.h"
#include "platform/render/ParticleEffect.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/TextLabel.h"

class KRU_Storage;

// The win screen: counts the level's earnings up within a second, pays them into the money,
// moves the unlock progress bar a step on, then offers the close button.
class KRU_GUI_win : public platform::core::Behaviour<KRU_GUI_win> {
 public:
  template <class T>
  using Ref = platform::core::ObjRef<T>;

  static constexpr float kCountTime = 1;

  Ref<KRU_Storage> _STORAGE;
  // The bar moves only while this window is active.
  Ref<platform::core::GameObject> _ITEM_OPEN_WND;
  Ref<platform::ui::Image> _BAR_PROGRESS;
  Ref<platform::ui::TextLabel> _TXT_PERCENT;
  Ref<platform::render::ParticleEffect> _PARTS;
  // The earnings count up only while this window is active; without it they are paid at once.
  Ref<platform::core::GameObject> _EARN_WND;
  Ref<platform::ui::TextLabel> _TXT_EARNED;
  // Bound to the HUD's OnFinishWin.
  Ref<platform::core::GameObject> _BTN_EXIT;

  platform::core::Event<> evt_item_opened;

  void Show();
  void Hide();

  float start_percent() const { return _start_percent; }
  float add_percent() const { return _add_percent; }

 protected:
  void Awake() override;

 private:
  platform::core::Routine CR_Show(float time);
  void ShowProgress(float p);
  void AdvanceProgress();

  // Kept in memory only: every run starts the bar from 0.
  float _start_percent = 0;
  float _add_percent = 0.25f;
  float _earned = 0;
};
