#pragma once

#include <string_view>

#include "units/KRU_Unit_Specification.h"

// One statistic that is tuned and kept in the store: its key and the values a battle stays
// playable with. The tuning panel steps inside these bounds and the store reads saved values
// into them, so a damaged save cannot field what the panel could never make.
struct StatRange {
  int KRU_Unit_Specification::*field;
  std::string_view key;
  int min;
  int max;

  constexpr int Clamp(int value) const { return value < min ? min : value > max ? max : value; }
};

// In the order the store writes them. Life and attack start at 1: a fighter without life can
// never fall, and a board on which nobody strikes never ends its battle. The tops keep a battle
// finite and its sums of money far from the int limit: a blow earns at most about 1e8.
inline constexpr StatRange kStatRanges[] = {
    {&KRU_Unit_Specification::attack, "_attack_", 1, 100000},
    {&KRU_Unit_Specification::life, "_life_", 1, 100000},
    {&KRU_Unit_Specification::earn_per_hit, "_earn_per_hit_", 0, 1000},
    {&KRU_Unit_Specification::earn_per_attack, "_earn_per_attack_", 0, 10000},
    {&KRU_Unit_Specification::second_to_attack, "_second_to_attack_", 0,
     600},  // tenths of a second
};

// The range of `field`, or null for a field that is not tuned.
constexpr const StatRange* FindStatRange(int KRU_Unit_Specification::*field) {
  for (const StatRange& range : kStatRanges) {
    if (range.field == field) return &range;
  }
  return nullptr;
}
