/*
 * Shows and edits the store's unit statistics through rows addressed by name. GetVal and Step both
 * sort the name into type, level, cost or a statistic found by FindStatRow, and both work on the
 * entry that _type and _level select. Changing the selection redraws all rows, while changing a
 * statistic returns new text for its own row only.
 */
#include "game/ui/KRU_Stat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "game/progress/KRU_Storage.h"
#include "game/progress/SafeMath.h"
#include "game/progress/StatFields.h"
#include "game/ui/KRU_Stat_Element.h"
#include "game/units/KRU_Unit_Specification.h"
#include "platform/core/GameObject.h"
#include "platform/core/RequireRefs.h"

namespace {

// Single precision on purpose: 84 tenths read "8.400001", as the HUD's numbers do. Up to seven
// significant digits and never an exponent.
std::string FormatTenths(int tenths) {
  const float v = static_cast<float>(tenths) * 0.1f;
  char text[64];
  if (std::fabs(v) < 1e7f) {
    // The C library writes the current locale's decimal separator.
    std::snprintf(text, sizeof text, "%.7g", static_cast<double>(v));
  } else {
    // From 1e7 up, %.7g would switch to an exponent, so the value is rounded to seven digits by
    // hand. For 12345679 the step is 10 and the text is "12345680".
    const double step = std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 6.0);
    std::snprintf(text, sizeof text, "%.0f", std::round(static_cast<double>(v) / step) * step);
  }
  return text;
}

}  // namespace

void KRU_Stat::Awake() {
  platform::core::RequireRefs(*this, {{"_STORAGE", _STORAGE}, {"_ELEMENTS", _ELEMENTS}});
}

std::string KRU_Stat::GetVal(const std::string& name) const {
  const KRU_Storage* storage = _STORAGE.get();
  if (!storage || storage->GetTypesCount() == 0) return {};
  if (name == kNameRow) return storage->GetUnitName(_type);
  if (name == kLevelRow) return "merge " + std::to_string(_level);
  if (name == kCostRow) {
    // Player types come first, so an index at or past their count is an enemy body, which has no
    // price.
    if (_type >= storage->GetTypesCount(false)) return "not use";
    return std::to_string(storage->GetUnitCost(_type)) + " $";
  }
  const StatField* stat = FindStatRow(name);
  const KRU_Unit_Specification* s = Current();
  if (!stat || !s) return {};
  const int value = s->*stat->field;
  return stat->tenths ? FormatTenths(value) : std::to_string(value);
}

std::string KRU_Stat::GetComment(const std::string& name) const {
  if (name == kLevelRow) return std::string(kLevelRow);
  return FindStatRow(name) ? name : std::string();
}

// The event fires after the change is stored, so listeners read the new value. The text is fetched
// last and shows the result after clamping.
std::string KRU_Stat::Add(const std::string& name) {
  Step(name, 1);
  evt_stat_change.Fire();
  return GetVal(name);
}

std::string KRU_Stat::Del(const std::string& name) {
  Step(name, -1);
  evt_stat_change.Fire();
  return GetVal(name);
}

void KRU_Stat::Refresh() {
  for (const auto& ref : _ELEMENTS) {
    if (auto* element = ref.get()) element->Refresh();
  }
}

// What the rows show may have moved on while the panel was closed (a purchase raises the price).
void KRU_Stat::Show() {
  Refresh();
  game_object().SetActive(true);
}

void KRU_Stat::Hide() { game_object().SetActive(false); }

void KRU_Stat::Step(const std::string& name, int delta) {
  KRU_Storage* storage = _STORAGE.get();
  if (!storage || storage->GetTypesCount() == 0) return;
  // Type and level are handled before Current() is asked for, so a type with an empty level list
  // can still be stepped away from.
  if (name == kNameRow) return StepType(delta);
  if (name == kLevelRow) return StepLevel(delta);
  KRU_Unit_Specification* s = Current();
  if (!s) return;
  if (name == kCostRow) {
    // Only the player's types have a price; saving stores it with the statistics.
    if (_type < storage->GetTypesCount(false)) storage->SaveSpecification(_type, _level);
    return;
  }
  const StatField* stat = FindStatRow(name);
  if (!stat) return;
  int& value = s->*stat->field;
  // Saturating first keeps the sum from overflowing before Clamp applies the field's own limits.
  // The reference points into the store's entry, so this edits it in place and the save follows.
  value = stat->Clamp(SaturatingAdd(value, delta));
  storage->SaveSpecification(_type, _level);
}

// Wraps at both ends: with five types, plus goes from 4 to 0 and minus from 0 to 4. The level
// returns to 0 because the new type may have fewer levels.
void KRU_Stat::StepType(int delta) {
  const int last = _STORAGE->GetTypesCount() - 1;
  if (delta > 0) {
    _type = _type >= last ? 0 : _type + 1;
  } else {
    _type = _type <= 0 ? last : _type - 1;
  }
  _level = 0;
  Refresh();
}

void KRU_Stat::StepLevel(int delta) {
  // Levels stop at the ends instead of wrapping. An empty list would make the upper bound -1, and
  // std::clamp needs it no lower than the 0 below it.
  const int last = std::max(LevelsCount() - 1, 0);
  _level = std::clamp(_level + delta, 0, last);
  Refresh();
}

int KRU_Stat::LevelsCount() const {
  return static_cast<int>(_STORAGE->GetSpecification(_type).size());
}

// Points into the store's own list, so fetch it anew for each use. Null means no store or no such
// level.
KRU_Unit_Specification* KRU_Stat::Current() const {
  KRU_Storage* storage = _STORAGE.get();
  if (!storage) return nullptr;
  auto& specs = storage->GetSpecification(_type);
  return _level < static_cast<int>(specs.size()) ? &specs[_level] : nullptr;
}
