#pragma once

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
