#include "app/WindowedRunner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/AutoplayBot.h"
#include "app/CloseRequest.h"
#include "app/Screenshots.h"
#include "app/ScriptRunner.h"
#include "platform/core/Scene.h"
#include "platform/input/Fingers.h"
#include "platform/input/TouchInput.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/PrefsCommitSystem.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"
#include "platform/render/gles/GlRenderer.h"
#include "scene/GameSession.h"

namespace app {
namespace {

using Clock = std::chrono::steady_clock;
using platform::render::WindowEvent;

// A stall (a debugger, a dragged window) must not move the game a long way in one frame.
constexpr float kLongestFrame = 0.1f;
constexpr auto kBackgroundNap = std::chrono::milliseconds(50);

class DrawnGame {
 public:
  DrawnGame(scene::GameSession& session, platform::render::Window& window,
            platform::render::GlRenderer& renderer, const RunOptions& options,
            const std::filesystem::path& screenshots)
      : session_(session),
        window_(window),
        renderer_(renderer),
        options_(options),
        screenshots_(screenshots) {
    FollowDrawableSize(window_.drawable_size());
  }

  // The close button, SIGTERM or SIGINT.
  bool quit() const { return CloseRequested(); }
  bool paused() const { return paused_; }

  // Shows the frame drawn last, then reads what the window reports.
  void BeforeFrame() {
    if (drawn_) window_.Swap();
    drawn_ = false;
    ReadEvents();
  }

  // What the window reported since: touches for the next frame, the close button, a resize.
  void ReadEvents() {
    events_.clear();
    window_.PollEvents(events_);
    bool touched = false;
    for (const WindowEvent& event : events_) touched = Handle(event) || touched;
    if (touched) fingers_.ApplyTo(session_.scene().Service<platform::input::TouchInput>());
  }

  void Step(float dt) {
    session_.Step(dt);
    drawn_ = true;
    if (shot_wanted_) {
      shot_wanted_ = false;
      const auto saved = screenshots_.Save(renderer_.ReadFrame());
      if (saved) {
        std::printf("saved %s\n", saved.value().c_str());
      } else {
        std::fprintf(stderr, "merge_battle: %s\n", saved.error().Text().c_str());
      }
      std::fflush(stdout);
    }
  }

  // A frame at a fixed time step, as a script or the bot runs it; none once the window closed.
  void Frame(float dt) {
    BeforeFrame();
    StopIfCloseRequested();
    Step(dt);
  }

  void Finish() {
    if (drawn_) window_.Swap();
    drawn_ = false;
  }

  platform::core::Status Shot(const std::string& path) const {
    if (!drawn_) return platform::core::Error{"shot needs a frame drawn first: 'frames 1'"};
    if (const platform::core::Status allowed = CheckPictureFile(path, options_); !allowed) {
      return allowed;
    }
    return platform::render::WritePng(path, renderer_.ReadFrame());
  }

 private:
  // Whether the fingers changed.
  bool Handle(const WindowEvent& event) {
    using Kind = WindowEvent::Kind;
    switch (event.kind) {
      case Kind::kQuit:
        RequestClose();
        return false;
      case Kind::kBackground:
        // The system may end an app in the background without asking: save now.
        paused_ = true;
        CommitStore();
        fingers_.Clear();
        return true;
      case Kind::kForeground:
        paused_ = false;
        return false;
      case Kind::kResized:
        FollowDrawableSize(event.size);
        return false;
      case Kind::kTouchDown:
        fingers_.Down(event.finger, event.pixel);
        return true;
      case Kind::kTouchMove:
        fingers_.Move(event.finger, event.pixel);
        return true;
      case Kind::kTouchUp:
        fingers_.Up(event.finger);
        return true;
      case Kind::kSecondaryClick:
        shot_wanted_ = true;
        return false;
    }
    return false;
  }

  void FollowDrawableSize(glm::ivec2 size) {
    session_.scene().Service<platform::render::Screen>().SetSize(size.x, size.y);
  }

  void CommitStore() {
    if (auto* store = session_.scene().Service<platform::prefs::PrefsCommitSystem>().store()) {
      store->Commit();
    }
  }

  scene::GameSession& session_;
  platform::render::Window& window_;
  platform::render::GlRenderer& renderer_;
  const RunOptions& options_;
  Screenshots screenshots_;
  platform::input::Fingers fingers_;
  std::vector<WindowEvent> events_;
  bool drawn_ = false;
  bool paused_ = false;
  bool shot_wanted_ = false;
};

int RunDrawnScript(scene::GameSession& session, DrawnGame& game, const RunOptions& options) {
  ScriptRunner runner(session, options.dt, stdout);
  runner.SetDrawing({[&game](float dt) { game.Frame(dt); },
                     [&game](const std::string& path) { return game.Shot(path); },
                     [&game] { game.ReadEvents(); }});
  const platform::core::Status ran = runner.RunFile(options.script_path);
  game.Finish();
  if (ran) return 0;
  std::fprintf(stderr, "merge_battle: %s\n", ran.error().Text().c_str());
  return 2;
}

// The bot at the fixed --dt, as fast as the frames are drawn, in a window as offscreen.
int RunDrawnAutoplay(scene::GameSession& session, DrawnGame& game, const RunOptions& options) {
  AutoplayBot bot(session, options.dt);
  bot.SetDrawing({[&game](float dt) { game.Frame(dt); }, nullptr});
  const int code = PlayLevels(bot, options.autoplay_levels);
  game.Finish();
  return code;
}

// Real time in a window: until closed, or for --frames frames when given.
void PlayInWindow(DrawnGame& game, const RunOptions& options) {
  auto last = Clock::now();
  for (std::int64_t frame = 0; options.frames == 0 || frame < options.frames;) {
    game.BeforeFrame();
    if (game.quit()) break;
    const auto now = Clock::now();
    if (game.paused()) {
      std::this_thread::sleep_for(kBackgroundNap);
      last = Clock::now();
      continue;
    }
    const float elapsed = std::chrono::duration<float>(now - last).count();
    last = now;
    game.Step(frame == 0 ? options.dt : std::clamp(elapsed, 1e-4f, kLongestFrame));
    ++frame;
  }
  game.Finish();
}

}  // namespace

int RunWindowed(scene::GameSession& session, platform::render::Window& window,
                const RunOptions& options, const std::filesystem::path& screenshots) {
  const auto started = Clock::now();
  auto& renderer = session.scene().Service<platform::render::GlRenderer>();
  if (!renderer.status()) {
    std::fprintf(stderr, "merge_battle: cannot draw: %s\n",
                 renderer.status().error().Text().c_str());
    return 2;
  }
  DrawnGame game(session, window, renderer, options, screenshots);
  if (!options.script_path.empty()) return RunDrawnScript(session, game, options);
  if (options.autoplay_levels > 0) return RunDrawnAutoplay(session, game, options);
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
  std::printf("drew %lld frames (%.2f s of game time) in %.1f ms, %d draw calls a frame\n",
              static_cast<long long>(frames), static_cast<double>(frames) * options.dt,
              elapsed.count(), renderer.draw_calls());
  return 0;
}

}  // namespace app
