#pragma once

#include <string>
#include <vector>

#include "platform/render/Material.h"

// The look of a female figure at one body type and level: blend-shape weights (authored
// 0..100) and materials. A null eye, shoes or hair material leaves those meshes as they are.
struct KRU_Woman_Presets {
  std::string name;
  float boobs = 0;
  float buttocks = 0;
  float legs = 0;
  float hands = 0;
  float hair_blend = 0;
  std::vector<const platform::render::Material*> materials =
      std::vector<const platform::render::Material*>(8, nullptr);
  const platform::render::Material* eye = nullptr;
  const platform::render::Material* shoes = nullptr;
  const platform::render::Material* hair = nullptr;
};
