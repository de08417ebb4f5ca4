#pragma once

#include <string_view>
#include <vector>

// One level's line-up: three rows per side, front row first. A negative type leaves the cell
// empty; otherwise it indexes that side's body list, with the paired entry as the level.
struct KRU_Level {
  std::vector<int> types_0{-1, -1, -1, -1, -1}, levels_0{0, 0, 0, 0, 0};
  std::vector<int> types_1{-1, -1, -1, -1, -1}, levels_1{0, 0, 0, 0, 0};
  std::vector<int> types_2{-1, -1, -1, -1, -1}, levels_2{0, 0, 0, 0, 0};
  std::vector<int> my_types_0{-1, -1, -1, -1, -1}, my_levels_0{0, 0, 0, 0, 0};
  std::vector<int> my_types_1{-1, -1, -1, -1, -1}, my_levels_1{0, 0, 0, 0, 0};
  std::vector<int> my_types_2{-1, -1, -1, -1, -1}, my_levels_2{0, 0, 0, 0, 0};
};

// One row of one side of a layout, with the names the level file gives its two lists.
struct LevelLine {
  std::vector<int> KRU_Level::*types;
  std::vector<int> KRU_Level::*levels;
  std::string_view types_key;
  std::string_view levels_key;
  int row;  // 0 = front
  bool enemy;
};

// The enemy's rows, then the player's, each front to back: the order the board fills in.
inline constexpr LevelLine kLevelLines[] = {
    {&KRU_Level::types_0, &KRU_Level::levels_0, "types_0", "levels_0", 0, true},
    {&KRU_Level::types_1, &KRU_Level::levels_1, "types_1", "levels_1", 1, true},
    {&KRU_Level::types_2, &KRU_Level::levels_2, "types_2", "levels_2", 2, true},
    {&KRU_Level::my_types_0, &KRU_Level::my_levels_0, "my_types_0", "my_levels_0", 0, false},
    {&KRU_Level::my_types_1, &KRU_Level::my_levels_1, "my_types_1", "my_levels_1", 1, false},
    {&KRU_Level::my_types_2, &KRU_Level::my_levels_2, "my_types_2", "my_levels_2", 2, false},
};
