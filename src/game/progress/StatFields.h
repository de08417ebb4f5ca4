#pragma once

#include <string_view>

#include "game/units/KRU_Unit_Specification.h"

// One statistic of a fighter, for everything that reads, keeps or shows it: its name in
// fighters.json, its row in the tuning panel, its part of the store key, and the values a battle
// stays playable with. The loader, the panel and the store all keep to these bounds, so a data
// file or a damaged save cannot field what the panel could never make.
struct StatField {
  int KRU_Unit_Specification::*field;
  std::string_view name;  // in fighters.json
  std::string_view row;   // in the tuning panel
  std::string_view key;   // in the store: <prefix><key><type>_<level>
  int min;
  int max;
  bool tenths;  // kept in tenths of a second, shown in seconds

  constexpr int Clamp(int value) const { return value < min ? min : value > max ? max : value; }
};

// In the order of the tuning panel's rows. Life and attack start at 1: a fighter without life can
// never fall, and a board on which nobody strikes never ends its battle. The tops keep a battle
// finite and its sums of money far from the int limit: a blow earns at most about 1e8.
inline constexpr StatField kStatFields[] = {
    {&KRU_Unit_Specification::life, "life", "life", "_life_", 1, 100000, false},
    {&KRU_Unit_Specification::attack, "attack", "attack", "_attack_", 1, 100000, false},
    {&KRU_Unit_Specification::second_to_attack, "second_to_attack", "reload time",
     "_second_to_attack_", 0, 600, true},
    {&KRU_Unit_Specification::earn_per_attack, "earn_per_attack", "punch price",
     "_earn_per_attack_", 0, 10000, false},
    {&KRU_Unit_Specification::earn_per_hit, "earn_per_hit", "hit price", "_earn_per_hit_", 0, 1000,
     false},
};

// The statistic shown in the tuning panel's row `row`, or null for any other row.
constexpr const StatField* FindStatRow(std::string_view row) {
  for (const StatField& stat : kStatFields) {
    if (stat.row == row) return &stat;
  }
  return nullptr;
}
