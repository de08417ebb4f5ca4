// A store file: the bytes are written where the store lives, then opened the way a start opens
// it (keep-aside rules and all), its progress loaded into the shipped game and a few frames
// played, each committing to the file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <system_error>

#include "FuzzSupport.h"
#include "platform/core/Random.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "scene/Content.h"
#include "scene/GameSession.h"

namespace {

constexpr int kFrames = 5;

// The store's folder emptied, so files kept aside by one input do not pile up.
std::filesystem::path FreshStoreDir() {
  const std::filesystem::path dir = fuzz::Scratch() / "store";
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  std::filesystem::create_directories(dir);
  return dir;
}

void Play(const std::filesystem::path& file, platform::prefs::PathOrigin origin) {
  platform::prefs::OpenOptions options;
  options.origin = origin;
  auto opened = platform::prefs::SqlitePrefStore::Open(file, options);
  if (!opened) return;
  auto content = scene::LoadContent(MB_ASSETS_DIR);
  if (!content) std::abort();  // a broken checkout, not a finding
  platform::core::Random::Seed(1);
  {
    scene::GameSession session(std::move(content).value(), *opened.value());
    for (int frame = 0; frame < kFrames; ++frame) session.Step(1.0f / 60);
  }
  opened.value()->Commit();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A file the player named is refused when foreign; the game's own place keeps it aside.
  for (const auto origin :
       {platform::prefs::PathOrigin::kNamedByUser, platform::prefs::PathOrigin::kDefault}) {
    const std::filesystem::path file = FreshStoreDir() / "prefs.db";
    fuzz::WriteFile(file, fuzz::Bytes(data, size));
    Play(file, origin);
  }
  return 0;
}
