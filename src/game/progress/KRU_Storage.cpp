/*
 * Loads, changes and stores the player's progress, and queues unlock cards. SaveLayout is the one
 * table that both Load and Save walk, so key, default and bounds stay together; tuned statistics
 * go through SpecKey instead and are loaded straight into the fighter templates. The money and
 * level setters and the earnings change memory only, while SpendMoney and SetOpened also call
 * Save. TryShowCard queues a card, ShowNextCard prepares it, CR_ShowCard slides it in after a
 * pause, and OnCardClosed goes on to the next. The templates must be assigned before Load, which
 * reads their body lists.
 */
#include "game/progress/KRU_Storage.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <string>

#include "game/progress/KRU_Cards.h"
#include "game/progress/SafeMath.h"
#include "game/progress/StatFields.h"
#include "game/sdk/QuorvaneAnalyticsManager.h"
#include "game/units/KRU_Unit.h"
#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/core/RequireRefs.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/PrefsCommitSystem.h"

using platform::core::Log;

namespace {

// The next price follows from the current one and the count before this purchase. The first
// purchase ignores `cost` and gives 160; after that the factor falls as the price climbs, each
// limit belonging to the upper band: 160 becomes 288, then 518 (518.4 floored), while 2000 takes
// 1.6 and gives 3200.
int NextPrice(int cost_level_before, int cost) {
  if (cost_level_before == 0) return 160;
  float factor = 1.2f;
  if (cost < 2000) {
    factor = 1.8f;
  } else if (cost < 6000) {
    factor = 1.6f;
  } else if (cost < 10000) {
    factor = 1.4f;
  }
  // Single precision on purpose: the published price list follows it.
  const float next = static_cast<float>(cost) * factor;
  return FloorToIntSaturated(next);
}

// The price a new player sees after `purchases` fighters. The curve reaches the largest int in
// under a hundred purchases and stays there, so even a huge count ends the walk quickly.
int PriceAfter(int purchases, int first_price) {
  int cost = first_price;
  for (int p = 0; p < purchases && cost < std::numeric_limits<int>::max(); ++p) {
    cost = NextPrice(p, cost);
  }
  return cost;
}

template <class Row, std::size_t N>
constexpr bool InOrder(const Row (&rows)[N]) {
  for (std::size_t n = 0; n < N; ++n) {
    if (static_cast<std::size_t>(rows[n].id) != n) return false;
  }
  return true;
}

}  // namespace

platform::prefs::PrefStore& KRU_Storage::prefs() const {
  platform::prefs::PrefStore* store = scene().Service<platform::prefs::PrefsCommitSystem>().store();
  MB_ASSERT(store != nullptr, "the scene has no preference store");
  return *store;
}

std::string KRU_Storage::Key(std::string_view suffix) const {
  std::string key;
  KeyInto(key, suffix);
  return key;
}

void KRU_Storage::KeyInto(std::string& key, std::string_view suffix) const {
  key.assign(_game_ver);
  key += suffix;
}

void KRU_Storage::set_current_level(int value) {
  const int count = static_cast<int>(levels.size());
  if (value <= 0) {
    _current_level = 0;
  } else if (value >= count) {
    // With 10 levels, 12 becomes 9; with no levels at all the counter stays at 0.
    _current_level = count > 0 ? count - 1 : 0;
  } else {
    _current_level = value;
  }
}

void KRU_Storage::set_money(int value) {
  _money = value < 0 ? 0 : value;
  evt_storag_change_money.Fire();
}

void KRU_Storage::Awake() {
  platform::core::RequireRefs(*this, {{"_WOMAN", _WOMAN}, {"_ENEMY", _ENEMY}, {"_CARDS", _CARDS}});
}

std::span<const KRU_Storage::SaveField> KRU_Storage::SaveLayout() {
  using S = KRU_Storage;
  // The key strings are the saved format: a changed one makes the old value read as missing. Rows
  // bounded by INT_MIN and INT_MAX pass the clamp unchanged, and a null member keeps a row out of
  // both Load and Save.
  static constexpr SaveField kLayout[] = {
      {Saved::type_opened_0, "_type_opened_0", 0, INT_MIN, INT_MAX,
       [](S& s) -> int& { return s._types_opened[0]; }},
      {Saved::type_opened_1, "_type_opened_1", 0, INT_MIN, INT_MAX,
       [](S& s) -> int& { return s._types_opened[1]; }},
      {Saved::type_opened_2, "_type_opened_2", 0, INT_MIN, INT_MAX,
       [](S& s) -> int& { return s._types_opened[2]; }},
      {Saved::type_opened_3, "_type_opened_3", 0, INT_MIN, INT_MAX,
       [](S& s) -> int& { return s._types_opened[3]; }},
      {Saved::current_level, "_current_level", 0, 0, INT_MAX,
       [](S& s) -> int& { return s._current_level; }},
      {Saved::money, "_money", START_MONEY, 0, INT_MAX, [](S& s) -> int& { return s._money; }},
      {Saved::cost, "_cost", kFirstCost, INT_MIN, INT_MAX,
       [](S& s) -> int& { return s._current_cost; }},
      {Saved::cost_level, "_cost_level", 0, 0, INT_MAX, [](S& s) -> int& { return s._cost_level; }},
      {Saved::tutor, "_tutor", 0, INT_MIN, INT_MAX, nullptr},
  };
  static_assert(InOrder(kLayout), "Field() finds a row by its place");
  return kLayout;
}

void KRU_Storage::Load() {
  auto& store = prefs();
  for (const SaveField& field : SaveLayout()) {
    if (!field.member) continue;
    field.member(*this) =
        std::clamp(store.GetInt(Key(field.key), field.fallback), field.min, field.max);
  }
  // The table can't hold this upper bound, because it depends on how many levels the list has.
  set_current_level(_current_level);
  // Every purchase raises the price along one curve, so a damaged save may make fighters cheap
  // (or pay the buyer) but never dearer: a price under the curve's for the count reads as the
  // curve's, as a fresh game would have it.
  _current_cost = std::max(_current_cost, PriceAfter(_cost_level, kFirstCost));
  // Fired after the price correction, so a listener that reads GetUnitCost sees the final price.
  evt_storag_change_money.Fire();
  for (int t = 0; t < GetTypesCount(); ++t) {
    auto& specs = GetSpecification(t);
    for (int l = 0; l < static_cast<int>(specs.size()); ++l) LoadSpecification(specs[l], t, l);
  }
  evt_storag_loaded.Fire();
}

void KRU_Storage::Save() {
  for (const SaveField& field : SaveLayout()) {
    if (field.member) SaveInt(field.key, field.member(*this));
  }
}

void KRU_Storage::SaveInt(std::string_view suffix, int value) {
  KeyInto(_save_key, suffix);
  prefs().SetInt(_save_key, value);
}

void KRU_Storage::SpendMoney(int type) {
  (void)type;  // every body type costs the same
  // Widened to 64 bits so the subtraction can't overflow before it is saturated; a price above the
  // balance ends at 0.
  const int left = SaturateToInt(static_cast<std::int64_t>(_money) - _current_cost);
  _money = left < 0 ? 0 : left;
  evt_storag_change_money.Fire();
  // The old count picks the price: 0 selects the fixed second price of 160, a case the raised
  // count would skip.
  const int before = _cost_level;
  _cost_level = SaturatingAdd(before, 1);
  _current_cost = NextPrice(before, _current_cost);
  // At the first event the balance is already lower but GetUnitCost still gives the price just
  // paid; this one lets listeners see the new price.
  evt_storag_change_money.Fire();
  Save();
}

int KRU_Storage::GetUnitCost(int id) const {
  (void)id;
  return _current_cost;
}

const KRU_Level& KRU_Storage::GetMap() {
  MB_ASSERT(!levels.empty(), "no level layouts");
  Log::Info("Start level " + std::to_string(_current_level));
  QuorvaneSDK::QuorvaneAnalyticsManager::StartLevel(_current_level);
  return *levels[_current_level];
}

void KRU_Storage::NextLevel() {
  // The last level repeats: with 10 levels the counter stays at 9.
  if (_current_level < static_cast<int>(levels.size()) - 1) ++_current_level;
}

void KRU_Storage::Earn(int val) {
  _level_earned = SaturatingAdd(_level_earned, val);
  evt_storag_earned.Fire();
}

void KRU_Storage::MulLevelEarned(int val) { _level_earned = SaturatingMul(_level_earned, val); }

void KRU_Storage::TakeLevelEarned() {
  const int total = SaturatingAdd(_money, _level_earned);
  _money = total < 0 ? 0 : total;
  evt_storag_change_money.Fire();
  // Cleared after the event, so listeners can still read the amount handed over. A second call
  // then adds nothing.
  _level_earned = 0;
}

const platform::core::GameObject& KRU_Storage::GetPrototype(bool enemy) const {
  return Template(enemy).game_object();
}

KRU_Unit& KRU_Storage::Template(bool enemy) const {
  KRU_Unit* unit = enemy ? _ENEMY.get() : _WOMAN.get();
  MB_ASSERT(unit != nullptr, "fighter template missing");
  return *unit;
}

void KRU_Storage::TryShowCard(int type, int level, int life, int strange) {
  _cards_earned.push_back({type, level, life, strange});
  // Preparing a card now would overwrite the one waiting or on screen.
  if (!CardBusy()) ShowNextCard();
}

void KRU_Storage::OnCardClosed() {
  if (!CardBusy()) ShowNextCard();
}

bool KRU_Storage::CardBusy() const {
  const KRU_Cards* cards = _CARDS.get();
  // The flag covers the pause, when the card is prepared but its object is still inactive;
  // active_self takes over from the slide until the last page closes.
  return _card_pausing || (cards && cards->game_object().active_self());
}

void KRU_Storage::ShowNextCard() {
  KRU_Cards* cards = _CARDS.get();
  // Goes on past cards that ShowCard turns down: if two level 2 merges of one type are queued, the
  // first stores level 2 and the second is dropped here. At most one card is prepared per call.
  while (cards && !_cards_earned.empty()) {
    const EarnedCard card = _cards_earned.front();
    _cards_earned.pop_front();
    if (cards->ShowCard(card.type, card.level, card.life, card.strange)) {
      _card_pausing = true;
      StartCoroutine(CR_ShowCard());
      return;
    }
  }
}

platform::core::Routine KRU_Storage::CR_ShowCard() {
  co_await platform::core::WaitSeconds{_CARD_PAUSE};
  // StartShow activates the card in the same step, so there is no gap in which CardBusy is false
  // and another card could be prepared over this one.
  _card_pausing = false;
  if (KRU_Cards* cards = _CARDS.get()) cards->StartShow();
}

int KRU_Storage::GetOpened(int type) const {
  if (type < 0 || type >= static_cast<int>(_types_opened.size())) return 0;
  return _types_opened[type];
}

bool KRU_Storage::AnyOpened() const {
  return std::any_of(_types_opened.begin(), _types_opened.end(), [](int l) { return l > 0; });
}

void KRU_Storage::SetOpened(int type, int level) {
  if (type < 0 || type >= static_cast<int>(_types_opened.size())) return;
  _types_opened[type] = level;
  Save();
}

int KRU_Storage::LoadTutor() const {
  const SaveField& tutor = Field(Saved::tutor);
  return prefs().GetInt(Key(tutor.key), tutor.fallback);
}

void KRU_Storage::SaveTutor(int id) { prefs().SetInt(Key(Field(Saved::tutor).key), id); }

// Maps an index that runs over both templates to one side's list: with 4 player bodies, 3 is the
// last player body and 5 is enemy body 1. The reference leads into the template itself, so a write
// through it changes the template's statistics.
std::vector<KRU_Unit_Specification>& KRU_Storage::GetSpecification(int type) const {
  const int players = GetTypesCount(false);
  auto& bodies = type < players ? Template(false)._BODYES : Template(true)._BODYES;
  const int index = type < players ? type : type - players;
  MB_ASSERT(index >= 0 && index < static_cast<int>(bodies.size()),
            "body type outside the template");
  return bodies[index].stats;
}

// Here `type` counts within one side and `level` from 0, unlike the card methods, whose levels
// start at 1.
KRU_Unit_Specification& KRU_Storage::GetSpecification(int type, int level, bool enemy) const {
  auto& bodies = Template(enemy)._BODYES;
  MB_ASSERT(type >= 0 && type < static_cast<int>(bodies.size()), "body type outside the template");
  auto& stats = bodies[type].stats;
  MB_ASSERT(level >= 0 && level < static_cast<int>(stats.size()),
            "level outside the body's specifications");
  return stats[level];
}

int KRU_Storage::GetTypesCount() const { return GetTypesCount(false) + GetTypesCount(true); }

int KRU_Storage::GetTypesCount(bool enemy) const {
  return static_cast<int>(Template(enemy)._BODYES.size());
}

const std::string& KRU_Storage::GetUnitName(int type) const {
  const int players = GetTypesCount(false);
  auto& bodies = type < players ? Template(false)._BODYES : Template(true)._BODYES;
  const int index = type < players ? type : type - players;
  MB_ASSERT(index >= 0 && index < static_cast<int>(bodies.size()),
            "body type outside the template");
  return bodies[index].name;
}

std::string KRU_Storage::SpecKey(std::string_view stat, int type, int level) const {
  return Key(std::string(stat) + std::to_string(type) + "_" + std::to_string(level));
}

void KRU_Storage::SaveSpecification(int type, int level) {
  auto& store = prefs();
  if (type < GetTypesCount(false)) {
    store.SetInt(Key("_cost_" + std::to_string(type)), _current_cost);
  }
  const KRU_Unit_Specification& s = GetSpecification(type)[level];
  for (const StatField& stat : kStatFields) {
    store.SetInt(SpecKey(stat.key, type, level), s.*stat.field);
  }
}

void KRU_Storage::LoadSpecification(KRU_Unit_Specification& stats, int type, int level) {
  auto& store = prefs();
  for (const StatField& stat : kStatFields) {
    // The template's own value is the fallback, so a statistic never tuned keeps it, subject to
    // the clamp below. When Load calls, `stats` is this same entry, so each field is read before
    // it is overwritten.
    const int current = GetSpecification(type)[level].*stat.field;
    // A damaged save is read as the nearest value the tuning panel could have made.
    stats.*stat.field = stat.Clamp(store.GetInt(SpecKey(stat.key, type, level), current));
  }
}
