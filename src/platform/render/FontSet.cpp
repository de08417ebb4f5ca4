/*
 * Starts one load per font file, then collects the results in face order, so the error returned is
 * that of the first failing face in that order, not of the first to fail.
 */
#include "platform/render/FontSet.h"

#include <future>
#include <utility>

#include "platform/core/Compat.h"

namespace platform::render {

core::Result<std::unique_ptr<FontSet>> FontSet::Load(const std::string& folder) {
  static constexpr const char* kFiles[kFontFaceCount] = {"Roboto-Regular.ttf", "Roboto-Bold.ttf",
                                                         "Roboto-Black.ttf"};
  // Each atlas takes a while to build: build them side by side where threads can start.
  constexpr auto kLaunch = core::kHasThreads ? std::launch::async : std::launch::deferred;
  std::array<std::future<core::Result<Font>>, kFontFaceCount> loads;
  // The index ties file to face: kFiles must keep the order of FontFace, which face() uses as its
  // index.
  for (int f = 0; f < kFontFaceCount; ++f) {
    loads[f] = std::async(kLaunch, [path = folder + "/" + kFiles[f]] { return Font::Load(path); });
  }
  auto set = std::make_unique<FontSet>();
  for (int f = 0; f < kFontFaceCount; ++f) {
    core::Result<Font> loaded = loads[f].get();
    // Leaving early still waits for loads already running on threads, since their futures block
    // when destroyed; deferred ones never run.
    if (!loaded) return loaded.error();
    set->faces_[f] = std::move(loaded).value();
  }
  return set;
}

}  // namespace platform::render
