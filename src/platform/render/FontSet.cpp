/*
 * Loads the text faces side by side, one async task per file, and hands back a complete set or an
 * error.
 */
#include "platform/render/FontSet.h"

#include <future>
#include <utility>

namespace platform::render {

core::Result<std::unique_ptr<FontSet>> FontSet::Load(const std::string& folder) {
  // In FontFace order, because face() turns the enum straight into an index.
  static constexpr const char* kFiles[kFontFaceCount] = {"Roboto-Regular.ttf", "Roboto-Bold.ttf",
                                                         "Roboto-Black.ttf"};
  // Each atlas takes a while to build: build them side by side.
  std::array<std::future<core::Result<Font>>, kFontFaceCount> loads;
  for (int f = 0; f < kFontFaceCount; ++f) {
    loads[f] = std::async(std::launch::async,
                          [path = folder + "/" + kFiles[f]] { return Font::Load(path); });
  }
  auto set = std::make_unique<FontSet>();
  for (int f = 0; f < kFontFaceCount; ++f) {
    core::Result<Font> loaded = loads[f].get();
    // An early return still waits for the remaining loads, because futures from std::async block
    // when destroyed.
    if (!loaded) return loaded.error();
    set->faces_[f] = std::move(loaded).value();
  }
  return set;
}

}  // namespace platform::render
