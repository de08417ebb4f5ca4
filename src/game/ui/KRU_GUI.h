#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Routine.h"
#include "platform/render/ParticleEffect.h"
#include "platform/widgets/TextLabel.h"

class KRU_Field;
class KRU_GUI_fail;
class KRU_GUI_win;
class KRU_Main;
class KRU_Stat;
class KRU_Storage;

// The HUD controller: money and prices in the compact format, coloured by what the player can
// afford; the shop and the tuning panel following the stages; the battle button once the
// tutorial lets go of it; the win and fail screens; and a save of the progress after every
// money change.
class KRU_GUI : public platform::core::Behaviour<KRU_GUI> {
 public:
  template <class T>
  using Ref = platform::core::ObjRef<T>;
  using LabelRef = Ref<platform::ui::TextLabel>;

  Ref<KRU_Storage> _STORAGE;
  Ref<KRU_Field> _FIELD;
  Ref<KRU_GUI_win> _WIN;
  Ref<platform::core::GameObject> _SHOP;
  Ref<KRU_Stat> _STATS;
  Ref<KRU_GUI_fail> _FAIL;
  LabelRef _MONEY;
  std::vector<LabelRef> _COSTS = std::vector<LabelRef>(4);
  LabelRef _TUTOR_COSTS;
  Ref<platform::core::GameObject> _SETKA;
  float _WIN_PAUSE = 1;
  std::vector<Ref<platform::render::ParticleEffect>> _WIN_PARTS;
  Ref<platform::core::GameObject> _BTN_BATTLE;

  platform::core::Event<> evt_fail_fin;
  platform::core::Event<> evt_win_fin;

  static std::string ToStr(int num);

  void OnFinishWin();
  void OnFinishFail();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 private:
  void Subscribe(bool on);
  void OnMoneyRefresh();
  void OnStartLevel();
  void OnStartBattle();
  void OnStatsOpen();
  void OnStatsClose();
  void OnChangeUnitsCount();
  void OnStartWin();
  void OnStartFail();
  platform::core::Routine CR_ShowPause();
  void ShowShop(bool shown);
  bool StatsOpen() const;

  Ref<KRU_Main> _main;
};
