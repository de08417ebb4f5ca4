#pragma once

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/render/Font.h"

namespace test_support {

// A font of assets/fonts, built once per test program. One that fails to load is a broken
// checkout, not a finding: the program stops with the loader's message.
inline const platform::render::Font& ShippedFont(const std::string& file) {
  static std::map<std::string, platform::render::Font> fonts;
  auto found = fonts.find(file);
  if (found == fonts.end()) {
    auto font = platform::render::Font::Load(std::string(MB_ASSETS_DIR) + "/fonts/" + file);
    if (!font) {
      std::fprintf(stderr, "cannot load the shipped font: %s\n", font.error().Text().c_str());
      std::abort();
    }
    found = fonts.emplace(file, std::move(font).value()).first;
  }
  return found->second;
}

}  // namespace test_support
