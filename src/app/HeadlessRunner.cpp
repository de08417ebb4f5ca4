#include "app/HeadlessRunner.h"

#include <chrono>
#include <cstdio>

#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PrefsCommitSystem.h"
#include "platform/prefs/SqlitePrefStore.h"

namespace app {

int RunHeadless(const RunOptions& options) {
  platform::core::Random::Seed(options.seed);
  const std::string prefs_path =
      options.prefs_path.empty() ? DefaultPrefsPath() : options.prefs_path;
  std::unique_ptr<platform::prefs::PrefStore> prefs =
      platform::prefs::SqlitePrefStore::Open(prefs_path);

  const auto started = std::chrono::steady_clock::now();
  {
    platform::core::Scene scene;
    scene.Service<platform::prefs::PrefsCommitSystem>().Attach(prefs.get());
    for (std::int64_t frame = 0; frame < options.frames; ++frame) scene.Step(options.dt);
  }
  prefs->Commit();
  const auto elapsed =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started);
  std::printf("ran %lld frames (%.2f s of game time) in %.1f ms\n",
              static_cast<long long>(options.frames),
              static_cast<double>(options.frames) * options.dt, elapsed.count());
  return 0;
}

}  // namespace app
