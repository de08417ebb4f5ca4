#pragma once

struct KRU_Woman_Presets;
struct KRU_Man_Presets;

// Statistics and look of one body type at one level. Money rates are per blow and per point of
// life taken; the reload is in tenths of a second.
struct KRU_Unit_Specification {
  const KRU_Woman_Presets* woman_preset = nullptr;
  const KRU_Man_Presets* man_preset = nullptr;
  float speed = 0;
  int life = 0;
  int attack = 0;
  int earn_per_attack = 0;
  int earn_per_hit = 0;
  int second_to_attack = 0;
};
