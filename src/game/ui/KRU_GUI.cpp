/*
 * Redraws the HUD in answer to events from the store, the battle flow and the field, and passes
 * the closing of a win or fail screen on as events of its own. Awake finds the KRU_Main that
 * Subscribe hooks into, so it has to run before the hooks are attached. Shop visibility is worked
 * out afresh from the tutorial step, the stage and the open panel rather than remembered. The
 * money handler is also the point where progress is saved.
 */
#include "game/ui/KRU_GUI.h"

#include "game/field/KRU_Field.h"
#include "game/flow/KRU_Game_State.h"
#include "game/flow/KRU_Main.h"
#include "game/progress/KRU_Storage.h"
#include "game/ui/KRU_GUI_fail.h"
#include "game/ui/KRU_GUI_win.h"
#include "game/ui/KRU_Stat.h"
#include "game/ui/KRU_Tutor.h"
#include "platform/core/Activation.h"
#include "platform/core/Log.h"
#include "platform/core/RequireRefs.h"

using platform::core::Log;
using platform::core::SetActive;

namespace {

const platform::ui::Color kWhite{1, 1, 1, 1};
const platform::ui::Color kRed{1, 0, 0, 1};
// Up to this step the tutorial's own lists show and hide the shop and the battle button.
constexpr int kTutorOwnsShopping = 4;

// A scene without a tutorial gives false, so the HUD's own rules apply there. With one, step 4
// still gives true and step 5 is the first to give false.
bool TutorOwnsShopping(platform::core::Scene& scene) {
  const KRU_Tutor* tutor = KRU_Tutor::Of(scene);
  return tutor && tutor->step() <= kTutorOwnsShopping;
}

}  // namespace

void KRU_GUI::Awake() {
  platform::core::RequireRefs(*this, {{"_STORAGE", _STORAGE},
                                      {"_FIELD", _FIELD},
                                      {"_WIN", _WIN},
                                      {"_FAIL", _FAIL},
                                      {"_SHOP", _SHOP},
                                      {"_SETKA", _SETKA},
                                      {"_STATS", _STATS},
                                      {"_MONEY", _MONEY},
                                      {"_COSTS", _COSTS},
                                      {"_TUTOR_COSTS", _TUTOR_COSTS},
                                      {"_WIN_PARTS", _WIN_PARTS},
                                      {"_BTN_BATTLE", _BTN_BATTLE}});
  // Taken from the same object rather than wired in; while it is null, Subscribe skips the battle
  // and panel hooks.
  _main = game_object().GetComponent<KRU_Main>();
  const int price = _STORAGE->GetUnitCost(0);
  for (auto& label : _COSTS) {
    label->SetText(ToStr(price));
    label->SetColor(kWhite);
  }
  _TUTOR_COSTS->SetText(ToStr(price));
}

void KRU_GUI::OnEnable() { Subscribe(true); }

void KRU_GUI::OnDisable() { Subscribe(false); }

// One list serves both directions, so each hook added on enable has its matching removal on
// disable. A null source is passed over and the others are still handled.
void KRU_GUI::Subscribe(bool on) {
  auto hook = [on](auto& event, auto* target, auto method) {
    if (on) {
      event.Add(target, method);
    } else {
      event.Remove(target, method);
    }
  };
  // The money subscription comes after the store's load: the handler saves the whole store.
  if (auto* storage = _STORAGE.get())
    hook(storage->evt_storag_change_money, this, &KRU_GUI::OnMoneyRefresh);
  if (auto* main = _main.get()) {
    hook(main->evt_main_win, this, &KRU_GUI::OnStartWin);
    hook(main->evt_main_fail, this, &KRU_GUI::OnStartFail);
    hook(main->evt_main_level_started, this, &KRU_GUI::OnStartLevel);
    hook(main->evt_main_battle_started, this, &KRU_GUI::OnStartBattle);
    hook(main->evt_main_stats_open, this, &KRU_GUI::OnStatsOpen);
    hook(main->evt_main_stats_close, this, &KRU_GUI::OnStatsClose);
  }
  if (auto* field = _FIELD.get())
    hook(field->evt_field_change_units, this, &KRU_GUI::OnChangeUnitsCount);
}

void KRU_GUI::Start() {
  _STATS->Refresh();
  _STATS->game_object().SetActive(false);
  // Called by hand so that the balance and price colours are right before any money event arrives;
  // it also writes a save at startup.
  OnMoneyRefresh();
}

void KRU_GUI::OnMoneyRefresh() {
  KRU_Storage& storage = *_STORAGE;
  const int money = storage.money();
  const int price = storage.GetUnitCost(0);
  const std::string price_text = ToStr(price);
  // Only a price above the balance turns red: with 100 in hand, a price of 100 stays white and 101
  // is red.
  const platform::ui::Color price_color = price > money ? kRed : kWhite;
  _MONEY->SetText(ToStr(money));
  for (auto& label : _COSTS) {
    label->SetText(price_text);
    label->SetColor(price_color);
  }
  _TUTOR_COSTS->SetText(price_text);
  _TUTOR_COSTS->SetColor(price_color);
  storage.Save();
}

// A level start must not bring back a shop the tutorial hid, nor one under the open panel.
void KRU_GUI::ShowShop(bool shown) {
  SetActive(_SHOP, shown && !TutorOwnsShopping(scene()) && !StatsOpen());
  // _SETKA follows the argument alone; the tutorial and the open panel hold back only the shop.
  SetActive(_SETKA, shown);
}

bool KRU_GUI::StatsOpen() const { return _STATS->game_object().active_self(); }

void KRU_GUI::OnStartLevel() { ShowShop(true); }

void KRU_GUI::OnStartBattle() { ShowShop(false); }

void KRU_GUI::OnStatsOpen() {
  _STATS->Show();
  // Goes past ShowShop, because ShowShop(false) would switch _SETKA off as well.
  SetActive(_SHOP, false);
}

void KRU_GUI::OnStatsClose() {
  _STATS->Hide();
  // The panel opens in any stage; closing it shows what that stage shows.
  SetActive(_SHOP, KRU_Game_State::Is(scene(), Stages::run) && !TutorOwnsShopping(scene()));
}

void KRU_GUI::OnChangeUnitsCount() {
  // TutorOwnsShopping is also false when there is no tutorial, hence the separate null test: in
  // that case the battle button is left as it is.
  if (!KRU_Tutor::Of(scene()) || TutorOwnsShopping(scene())) return;
  SetActive(_BTN_BATTLE, _FIELD->GetUnitsCount() > 0);
}

void KRU_GUI::OnStartWin() {
  Log::Info("Start win");
  StartCoroutine(CR_ShowPause());
}

// Starts the particles at once and holds the win screen back for _WIN_PAUSE seconds; the fail
// screen has no such wait.
platform::core::Routine KRU_GUI::CR_ShowPause() {
  for (auto& parts : _WIN_PARTS) parts->Play();
  co_await platform::core::WaitSeconds{_WIN_PAUSE};
  _WIN->Show();
}

void KRU_GUI::OnStartFail() {
  Log::Info("Start fail");
  _FAIL->Show();
}

void KRU_GUI::OnFinishWin() {
  Log::Info("Finish win");
  // The screen is hidden before the event fires, so listeners already find it closed. OnFinishFail
  // keeps the same order.
  _WIN->Hide();
  evt_win_fin.Fire();
}

void KRU_GUI::OnFinishFail() {
  Log::Info("Finish fail");
  _FAIL->Hide();
  evt_fail_fin.Fire();
}
