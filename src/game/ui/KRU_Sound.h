#pragma once

#include "platform/core/Component.h"
#include "platform/core/ObjRef.h"

namespace platform::ui {
class Image;
class Toggle;
}  // namespace platform::ui
class KRU_Field;
class KRU_Main;
class KRU_Storage;

// Plays the game's sounds on its events (taps, buying, dragging, merging, blows, earnings, the
// end of a battle) and the music loop, and keeps the HUD's sound switch, the store and the
// scene's audio in step. Only listens: no game decision depends on it.
class KRU_Sound : public platform::core::Behaviour<KRU_Sound> {
 public:
  platform::core::ObjRef<KRU_Main> _MAIN;
  platform::core::ObjRef<KRU_Field> _FIELD;
  platform::core::ObjRef<KRU_Storage> _STORAGE;
  platform::core::ObjRef<platform::ui::Toggle> _TOGGLE;
  platform::core::ObjRef<platform::ui::Image>
      _ICON;  // a speaker, struck through while the sound is off

  // The store's key suffix; a missing key means on.
  static constexpr const char* kKey = "_sound";

  bool sound_on() const;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 private:
  void Listen(bool on);
  bool LoadSetting() const;
  void Apply(bool on);
  void OnToggle(bool on);
  void OnMoneyChange();

  void OnTap();
  void OnBuy();
  void OnPickUp();
  void OnDrop();
  void OnMerge();
  void OnHit();
  void OnCoin();
  void OnWin();
  void OnFail();

  int _money = -1;
  mutable bool _told_bad_setting = false;  // the balance last seen, -1 before the first look
};
