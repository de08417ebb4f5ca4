#pragma once

#include <string>
#include <vector>

#include "platform/render/Material.h"

// The look of a male figure at one level: one blend-shape weight and the body's materials;
// slots 7 to 9 also dress the figure's second mesh.
struct KRU_Man_Presets {
  std::string name;
  float val = 0;
  std::vector<const platform::render::Material*> materials =
      std::vector<const platform::render::Material*>(10, nullptr);
};
