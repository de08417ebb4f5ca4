#pragma once

#include <string>
#include <vector>

#include "game/units/KRU_Unit_Specification.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjRef.h"

// One body type of a fighter template.
struct KRU_Body {
  std::string name;
  bool fire = false;  // ranged: stands and attacks from where it is
  platform::core::ObjRef<platform::core::GameObject> body;  // figure object (male fighters)
  std::vector<KRU_Unit_Specification> stats;                // index = level
};
