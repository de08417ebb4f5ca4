/*
 * Turns game events into sound effects and carries the on/off setting from the store to the
 * toggle, the mute and the icon. Listen ties one small handler to each event while the component
 * is enabled. The setting is not cached: LoadSetting reads the store each time, and Apply pushes
 * the result to the audio service and the icon. The last seen balance is kept so that a gain can
 * be told from a spend.
 */
#include "game/ui/KRU_Sound.h"

#include <string>

#include "game/field/KRU_Field.h"
#include "game/flow/KRU_Main.h"
#include "game/progress/KRU_Storage.h"
#include "game/ui/SoundNames.h"
#include "platform/audio/Audio.h"
#include "platform/core/Log.h"
#include "platform/core/RequireRefs.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PrefStore.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Toggle.h"
#include "platform/widgets/UiInput.h"

namespace {

platform::audio::Audio& AudioOf(const platform::core::Component& component) {
  return component.scene().Service<platform::audio::Audio>();
}

}  // namespace

void KRU_Sound::Awake() {
  platform::core::RequireRefs(
      *this, {{"_MAIN", _MAIN}, {"_FIELD", _FIELD}, {"_STORAGE", _STORAGE}, {"_TOGGLE", _TOGGLE}});
}

void KRU_Sound::OnEnable() { Listen(true); }

void KRU_Sound::OnDisable() { Listen(false); }

// The same list adds and removes, so a new hook needs only one line here. Sources that are null
// are skipped.
void KRU_Sound::Listen(bool on) {
  auto hook = [on](auto& event, auto* target, auto method) {
    if (on) {
      event.Add(target, method);
    } else {
      event.Remove(target, method);
    }
  };
  hook(scene().Service<platform::ui::UiInput>().on_click(), this, &KRU_Sound::OnTap);
  if (auto* toggle = _TOGGLE.get()) hook(toggle->on_value_changed(), this, &KRU_Sound::OnToggle);
  if (auto* main = _MAIN.get()) {
    hook(main->evt_main_unit_buyed, this, &KRU_Sound::OnBuy);
    hook(main->evt_main_unit_picked, this, &KRU_Sound::OnPickUp);
    hook(main->evt_main_unit_change_pos, this, &KRU_Sound::OnDrop);
    hook(main->evt_main_win, this, &KRU_Sound::OnWin);
    hook(main->evt_main_fail, this, &KRU_Sound::OnFail);
  }
  if (auto* field = _FIELD.get()) {
    hook(field->evt_field_merge, this, &KRU_Sound::OnMerge);
    hook(field->evt_field_hit, this, &KRU_Sound::OnHit);
  }
  if (auto* storage = _STORAGE.get()) {
    hook(storage->evt_storag_earned, this, &KRU_Sound::OnCoin);
    hook(storage->evt_storag_change_money, this, &KRU_Sound::OnMoneyChange);
  }
}

void KRU_Sound::Start() {
  const bool on = LoadSetting();
  _TOGGLE->SetIsOn(on);  // no write: it matches the store
  // Called directly too, so the mute and the icon are set even if the toggle reported no change.
  // It comes before PlayMusic, so with the setting off the music starts already muted.
  Apply(on);
  // Until this line _money is -1 and OnMoneyChange stays silent, so a balance reported earlier is
  // not heard as a gain.
  _money = _STORAGE->money();
  AudioOf(*this).PlayMusic(sounds::kMusic);
}

bool KRU_Sound::sound_on() const { return LoadSetting(); }

// 0 is off, 1 on; anything else is read as on and left in the store until the player flips it.
bool KRU_Sound::LoadSetting() const {
  const std::string key = _STORAGE->Key(kKey);
  const platform::prefs::PrefStore& store = _STORAGE->prefs();
  if (!store.HasKey(key)) return true;
  const int value = store.GetInt(key, 1);
  if (value != 0 && value != 1) {
    // The setting is read again on each toggle and each sound_on() call; the flag keeps that to
    // one warning per component.
    if (!_told_bad_setting) {
      platform::core::Log::Warning("store key '" + key + "': expected 0 or 1, found " +
                                   std::to_string(value) + "; the sound stays on");
      _told_bad_setting = true;
    }
  }
  return value != 0;
}

void KRU_Sound::OnToggle(bool on) {
  // Compares with the setting as read, not with the raw number. A stored 7 reads as on, so
  // switching to on writes nothing, while switching to off replaces it with 0.
  if (on != LoadSetting()) _STORAGE->prefs().SetInt(_STORAGE->Key(kKey), on ? 1 : 0);
  Apply(on);
}

void KRU_Sound::Apply(bool on) {
  AudioOf(*this).SetMuted(!on);
  // The drawn toggle greys itself while off; the speaker shows it muted too.
  if (auto* icon = _ICON.get())
    icon->look.shape = on ? platform::ui::Shape::kSoundOn : platform::ui::Shape::kSoundOff;
}

// A rise from 100 to 150 plays the coin. A fall from 150 to 120 is silent but still recorded, so a
// later rise to 130 is heard.
void KRU_Sound::OnMoneyChange() {
  const int money = _STORAGE->money();
  if (_money >= 0 && money > _money) OnCoin();
  if (_money >= 0) _money = money;
}

// These handlers do not ask for the setting; the mute set by Apply is what silences them.
void KRU_Sound::OnTap() { AudioOf(*this).Play(sounds::kTap); }
void KRU_Sound::OnBuy() { AudioOf(*this).Play(sounds::kBuy); }
void KRU_Sound::OnPickUp() { AudioOf(*this).Play(sounds::kPickUp); }
void KRU_Sound::OnDrop() { AudioOf(*this).Play(sounds::kDrop); }
void KRU_Sound::OnMerge() { AudioOf(*this).Play(sounds::kMerge); }
void KRU_Sound::OnHit() { AudioOf(*this).Play(sounds::kHit); }
void KRU_Sound::OnCoin() { AudioOf(*this).Play(sounds::kCoin); }
void KRU_Sound::OnWin() { AudioOf(*this).Play(sounds::kWin); }
void KRU_Sound::OnFail() { AudioOf(*this).Play(sounds::kFail); }
