/*
 * Reads and tunes fighter statistics by row name, for the type and level held in `_type` and
 * `_level`. `Add` and `Del` go through `Step`, which either moves that selection or writes one
 * clamped statistic into the storage and saves it. The change event fires after that, so its
 * listeners read the new value. Reading and writing both find their specification through
 * `Current`.
 */
#include "ui/KRU_Stat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/core/GameObject.h"
#include "platform/core/RequireRefs.h"
#include "progress/KRU_Storage.h"
#include "progress/SafeMath.h"
#include "progress/StatRanges.h"
#include "ui/KRU_Stat_Element.h"
#include "units/KRU_Unit_Specification.h"

namespace {

constexpr std::string_view kNameRow = "name";
constexpr std::string_view kLevelRow = "level";
constexpr std::string_view kCostRow = "cost";

// The rows that tune one statistic of the selected type and level, within the range the store
// also reads it in. Naming a field without a range fails to compile.
struct StatRow {
  std::string_view name;
  StatRange stat;
  bool tenths;  // shown in seconds
};

constexpr StatRow kStatRows[] = {
    {"life", *FindStatRange(&KRU_Unit_Specification::life), false},
    {"attack", *FindStatRange(&KRU_Unit_Specification::attack), false},
    {"reload time", *FindStatRange(&KRU_Unit_Specification::second_to_attack), true},
    {"punch price", *FindStatRange(&KRU_Unit_Specification::earn_per_attack), false},
    {"hit price", *FindStatRange(&KRU_Unit_Specification::earn_per_hit), false},
};

// Null for an unknown name and also for the name, level and cost rows, which the callers handle
// before they look here.
const StatRow* FindStatRow(std::string_view name) {
  for (const StatRow& row : kStatRows) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// Single precision on purpose: 84 tenths read "8.400001", as the HUD's numbers do. Up to seven
// significant digits and never an exponent.
std::string FormatTenths(int tenths) {
  const float v = static_cast<float>(tenths) * 0.1f;
  char text[64];
  if (std::fabs(v) < 1e7f) {
    // The C library writes the current locale's decimal separator.
    std::snprintf(text, sizeof text, "%.7g", static_cast<double>(v));
  } else {
    // The step is the place value of the seventh significant digit. For 214748368 the logarithm's
    // floor is 8, the step is 100 and the text reads "214748400".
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
    // Types from `GetTypesCount(false)` up exist in the full count but have no price to show.
    if (_type >= storage->GetTypesCount(false)) return "not use";
    return std::to_string(storage->GetUnitCost(_type)) + " $";
  }
  const StatRow* row = FindStatRow(name);
  const KRU_Unit_Specification* s = Current();
  if (!row || !s) return {};
  const int value = s->*row->stat.field;
  return row->tenths ? FormatTenths(value) : std::to_string(value);
}

std::string KRU_Stat::GetComment(const std::string& name) const {
  if (name == kLevelRow) return std::string(kLevelRow);
  return FindStatRow(name) ? name : std::string();
}

std::string KRU_Stat::Add(const std::string& name) {
  Step(name, 1);
  // Fires even when the value was already at its limit or the name is unknown.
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

void KRU_Stat::Show() { gameObject().SetActive(true); }

void KRU_Stat::Hide() { gameObject().SetActive(false); }

void KRU_Stat::Step(const std::string& name, int delta) {
  KRU_Storage* storage = _STORAGE.get();
  if (!storage || storage->GetTypesCount() == 0) return;
  if (name == kNameRow) return StepType(delta);
  if (name == kLevelRow) return StepLevel(delta);
  KRU_Unit_Specification* s = Current();
  if (!s) return;
  if (name == kCostRow) {
    // Only the player's types have a price; saving stores it with the statistics.
    if (_type < storage->GetTypesCount(false)) storage->SaveSpecification(_type, _level);
    return;
  }
  const StatRow* row = FindStatRow(name);
  if (!row) return;
  int& value = s->*row->stat.field;
  // The sum saturates before the clamp, so a value at the end of the int range can't overflow on
  // its way to the row's limits.
  value = row->stat.Clamp(SaturatingAdd(value, delta));
  storage->SaveSpecification(_type, _level);
}

// Wraps round at both ends: with five types, a step up from 4 gives 0 and a step down from 0 gives
// 4. `Step` has already made sure that there is a storage with at least one type.
void KRU_Stat::StepType(int delta) {
  const int last = _STORAGE->GetTypesCount() - 1;
  if (delta > 0) {
    _type = _type >= last ? 0 : _type + 1;
  } else {
    _type = _type <= 0 ? last : _type - 1;
  }
  // The new type may have fewer levels than the old one, so the old level can't be kept.
  _level = 0;
  Refresh();
}

void KRU_Stat::StepLevel(int delta) {
  // Levels stop at the ends instead of wrapping. A type without levels would give -1 here, and
  // `std::clamp` needs an upper bound not below its lower one.
  const int last = std::max(LevelsCount() - 1, 0);
  _level = std::clamp(_level + delta, 0, last);
  Refresh();
}

int KRU_Stat::LevelsCount() const {
  return static_cast<int>(_STORAGE->GetSpecification(_type).size());
}

// Points into the storage's own list, so a write through it changes the stored statistic directly.
// Null when there is no storage or the type has no such level.
KRU_Unit_Specification* KRU_Stat::Current() const {
  KRU_Storage* storage = _STORAGE.get();
  if (!storage) return nullptr;
  auto& specs = storage->GetSpecification(_type);
  return _level < static_cast<int>(specs.size()) ? &specs[_level] : nullptr;
}
