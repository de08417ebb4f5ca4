/*
 * Drives a drawn game from a script, the bot, the real-time clock or a fixed count of offscreen
 * frames. RunWindowed checks the renderer first and then picks in that order, so a script wins
 * over the bot, and either wins over plain play. Each of these paths calls Finish on the game
 * before the exit code is returned.
 */
#include "app/WindowedRunner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/AutoplayBot.h"
#include "app/CloseRequest.h"
#include "app/DrawnGame.h"
#include "app/Screenshots.h"
#include "app/ScriptRunner.h"
#include "platform/core/Scene.h"
#include "platform/gles/GlRenderer.h"
#include "platform/render/Window.h"
#include "scene/GameSession.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;

// While paused the loop wakes about 20 times a second, which notices a return quickly without
// keeping a core busy.
constexpr auto kBackgroundNap = std::chrono::milliseconds(50);

int RunDrawnScript(scene::GameSession& session, DrawnGame& game, const RunOptions& options,
                   Recorder* recorder) {
  ScriptRunner runner(session, options.dt, stdout);
  runner.SetRecorder(recorder);
  runner.SetDrawing({[&game](float dt) { game.Frame(dt); },
                     [&game](const std::string& path) { return game.Shot(path); },
                     [&game] { game.ReadEvents(); }});
  const platform::core::Status ran = runner.RunFile(options.script_path);
  // Finish comes before the status is looked at, so a failed script ends the game the same way as
  // a good one.
  game.Finish();
  if (ran) return 0;
  std::fprintf(stderr, "merge_battle: %s\n", ran.error().Text().c_str());
  return 2;
}

// The bot at the fixed --dt, as fast as the frames are drawn, in a window as offscreen.
int RunDrawnAutoplay(scene::GameSession& session, DrawnGame& game, const RunOptions& options,
                     Recorder* recorder) {
  AutoplayBot bot(session, options.dt);
  bot.SetRecorder(recorder);
  bot.SetDrawing({[&game](float dt) { game.Frame(dt); }, nullptr});
  const int code = PlayLevels(bot, options.autoplay_levels);
  game.Finish();
  return code;
}

// Real time in a window: until closed, or for --frames frames when given.
void PlayInWindow(DrawnGame& game, const RunOptions& options) {
  auto last = Clock::now();
  // The loop header counts nothing: `frame` rises only after a step, so naps in the background do
  // not use up --frames. Zero means no limit.
  for (std::int64_t frame = 0; options.frames == 0 || frame < options.frames;) {
    game.BeforeFrame();
    if (game.quit()) break;
    const auto now = Clock::now();
    if (game.paused()) {
      std::this_thread::sleep_for(kBackgroundNap);
      // Restarting the clock after each nap keeps the time spent in the background out of the next
      // frame.
      last = Clock::now();
      continue;
    }
    const float elapsed = std::chrono::duration<float>(now - last).count();
    last = now;
    // The first frame has no earlier one to measure from, so it takes --dt. Later ones last at
    // least 0.0001 s, so time advances even if the clock reads the same twice, and a stall is cut
    // to kLongestFrame.
    game.Step(frame == 0 ? options.dt : std::clamp(elapsed, 1e-4f, kLongestFrame));
    ++frame;
  }
  game.Finish();
}

}  // namespace

int RunWindowed(scene::GameSession& session, platform::render::Window& window,
                const RunOptions& options, const std::filesystem::path& screenshots,
                Recorder* recorder) {
  const auto started = Clock::now();
  auto& renderer = session.scene().Service<platform::render::GlRenderer>();
  // Checked before the game is built, so this early return has nothing to finish.
  if (!renderer.status()) {
    std::fprintf(stderr, "merge_battle: cannot draw: %s\n",
                 renderer.status().error().Text().c_str());
    return 2;
  }
  DrawnGame game(session, window, renderer, options, screenshots);
  game.SetRecorder(recorder);
  if (!options.script_path.empty()) return RunDrawnScript(session, game, options, recorder);
  if (options.autoplay_levels > 0) return RunDrawnAutoplay(session, game, options, recorder);
  if (!options.offscreen) {
    PlayInWindow(game, options);
    return 0;
  }
  const std::int64_t wanted = std::max<std::int64_t>(options.frames, 1);
  std::int64_t frames = 0;
  for (; frames < wanted; ++frames) {
    game.BeforeFrame();
    if (game.quit()) break;
    game.Step(options.dt);
  }
  game.Finish();
  const auto elapsed = std::chrono::duration<double, std::milli>(Clock::now() - started);
  // The milliseconds run from entry and include setup and Finish. Game time is frames times --dt:
  // 60 frames at 0.02 give 1.20 s. After an early quit only the frames stepped are counted.
  std::printf("drew %lld frames (%.2f s of game time) in %.1f ms, %d draw calls a frame\n",
              static_cast<long long>(frames), static_cast<double>(frames) * options.dt,
              elapsed.count(), renderer.draw_calls());
  return 0;
}

}  // namespace app
