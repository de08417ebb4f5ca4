#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/ObjRef.h"

class KRU_Main;

// The HUD controller. For now it only plays the part of the win and fail screens: after a short
// pause it pays the level's earnings out and closes the screen by itself, and it saves the
// progress after every money change.
class KRU_GUI : public platform::core::Behaviour<KRU_GUI> {
 public:
  float _SCREEN_PAUSE = 2;

  platform::core::Event<> evt_win_fin;
  platform::core::Event<> evt_fail_fin;

  // Compact money text: the whole number below 1000, otherwise thousands, millions or billions
  // cut (not rounded) to one decimal below 100 and to a whole number from there ("12.3 K").
  static std::string ToStr(int num);

  void OnFinishWin();
  void OnFinishFail();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnStartWin();
  void OnStartFail();
  void OnChangeMoney();

  platform::core::ObjRef<KRU_Main> _main;
};
