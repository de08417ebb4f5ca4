#pragma once

#include <array>
#include <climits>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/field/KRU_Level.h"
#include "game/units/KRU_Unit_Specification.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Routine.h"

namespace platform::prefs {
class PrefStore;
}
namespace platform::core {
class GameObject;
}
class KRU_Cards;
class KRU_Unit;

// What the player keeps between runs (money, level counter, price, opened types, tutorial
// step), the running level earnings, and the per-level fighter statistics with their tuned
// overrides. Every value lives in the scene's preference store under one key prefix.
class KRU_Storage : public platform::core::Behaviour<KRU_Storage> {
 public:
  std::vector<const KRU_Level*> levels;
  platform::core::ObjRef<KRU_Unit> _WOMAN;
  platform::core::ObjRef<KRU_Unit> _ENEMY;
  float _CARD_PAUSE = 1;
  platform::core::ObjRef<KRU_Cards> _CARDS;

  // evt_storag_*: the storage's events.
  platform::core::Event<> evt_storag_loaded;
  platform::core::Event<> evt_storag_change_money;
  // Money earned in a battle, before the level hands it over.
  platform::core::Event<> evt_storag_earned;

  static constexpr int START_MONEY = 0;

  // The values kept between runs, one row each of SaveLayout() in this order.
  enum class Saved {
    type_opened_0,
    type_opened_1,
    type_opened_2,
    type_opened_3,
    current_level,
    money,
    cost,
    cost_level,
    tutor,
  };
  // One of them as the store holds it, under "<prefix><key>": the value a missing key reads as,
  // the bounds a load keeps it in (the level counter and the price are then held to the levels
  // and the price curve too), and the member it lives in (none for the tutorial's step, which
  // the tutorial keeps).
  struct SaveField {
    Saved id;
    std::string_view key;
    int fallback;
    int min;
    int max;
    int& (*member)(KRU_Storage&);
  };
  static std::span<const SaveField> SaveLayout();
  static const SaveField& Field(Saved id) { return SaveLayout()[static_cast<std::size_t>(id)]; }

  int current_level() const { return _current_level; }
  void set_current_level(int value);
  int money() const { return _money; }
  void set_money(int value);

  void Load();
  void Save();
  void SpendMoney(int type);
  int GetUnitCost(int id) const;
  const KRU_Level& GetMap();
  void NextLevel();

  void Earn(int val);
  void MulLevelEarned(int val);
  void TakeLevelEarned();
  void ClearLevelEarned() { _level_earned = 0; }
  int GetLevelEarned() const { return _level_earned; }

  const platform::core::GameObject& GetPrototype(bool enemy) const;
  const std::string& GetStr() const { return _game_ver; }
  int LoadTutor() const;
  void SaveTutor(int id);

  // Statistics, by the index over both templates (player bodies first) or by side.
  std::vector<KRU_Unit_Specification>& GetSpecification(int type) const;
  KRU_Unit_Specification& GetSpecification(int type, int level, bool enemy) const;
  int GetTypesCount() const;
  int GetTypesCount(bool enemy) const;
  const std::string& GetUnitName(int type) const;
  void SaveSpecification(int type, int level);

  // After a merge: presents the new level on a card, once per player body type and level.
  // Cards earned while another one waits or shows follow it in the order earned.
  // `strange` is the fighter's strength (its attack).
  void TryShowCard(int type, int level, int life, int strange);
  // The presenter hid its last page: the next waiting card, if any, comes up.
  void OnCardClosed();
  // The highest level presented so far of player body type 0 to 3 (0 = none).
  int GetOpened(int type) const;
  // Whether a merge has unlocked any card yet.
  bool AnyOpened() const;
  void SetOpened(int type, int level);

  int cost_level() const { return _cost_level; }
  const std::array<int, 4>& types_opened() const { return _types_opened; }

  platform::prefs::PrefStore& prefs() const;
  std::string Key(std::string_view suffix) const;
  /// The same key written into `key`, whose storage a caller that saves often keeps.
  void KeyInto(std::string& key, std::string_view suffix) const;

 protected:
  void Awake() override;

 private:
  void LoadSpecification(KRU_Unit_Specification& stats, int type, int level);
  void SaveInt(std::string_view suffix, int value);
  std::string SpecKey(std::string_view stat, int type, int level) const;
  KRU_Unit& Template(bool enemy) const;
  platform::core::Routine CR_ShowCard();
  bool CardBusy() const;
  void ShowNextCard();

  struct EarnedCard {
    int type, level, life, strange;
  };

  std::string _game_ver = "KRU_merge_096_";
  std::string _save_key;  // kept: money changes save every time, the result screen's count-up too
  int _current_level = 0;
  int _money = 0;
  int _level_earned = 0;
  std::array<int, 4> _types_opened{0, 0, 0, 0};
  // Not yet prepared, so not yet stored as presented: that happens when each one comes up.
  std::deque<EarnedCard> _cards_earned;
  bool _card_pausing = false;
  static constexpr int kFirstCost = 4;
  int _current_cost = kFirstCost;
  int _cost_level = 0;
};
