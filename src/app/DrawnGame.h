#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/RunOptions.h"
#include "app/Screenshots.h"
#include "app/WindowInput.h"
#include "platform/core/Result.h"
#include "platform/render/Window.h"

namespace platform::render {
class GlRenderer;
}
namespace scene {
class GameSession;
}

namespace app {

class Recorder;

/// The longest real frame time played: a stall (a debugger, a dragged window, a busy browser)
/// must not move the game a long way in one frame.
inline constexpr float kLongestFrame = 0.1f;

/// A session drawn into a window, one frame at a time: the window's events (fingers, resizes,
/// going to the background and back, closing) reach the game before each frame, and a right
/// click saves a numbered screenshot after it. Whoever owns the frame loop (a blocking loop on
/// the desktop, the browser's animation frame in a page) drives it.
class DrawnGame {
 public:
  DrawnGame(scene::GameSession& session, platform::render::Window& window,
            platform::render::GlRenderer& renderer, const RunOptions& options,
            const std::filesystem::path& screenshots);

  /// The close button, SIGTERM or SIGINT.
  bool quit() const;
  bool paused() const { return input_.paused(); }

  /// Shows the frame drawn last, then reads what the window reports.
  void BeforeFrame();
  /// What the window reported since: touches for the next frame, the close button, a resize.
  void ReadEvents();
  /// Plays and draws one frame of `dt` seconds.
  void Step(float dt);
  /// A frame at a fixed time step, as a script or the bot runs it; none once the window closed.
  void Frame(float dt);
  /// Shows the last frame drawn, if any.
  void Finish();
  /// Writes the last frame drawn to `path` as PNG.
  platform::core::Status Shot(const std::string& path) const;

  /// Writes every input the window gives to `recorder` (null: none), which must outlive this.
  void SetRecorder(Recorder* recorder) { recorder_ = recorder; }
  /// A replay plays the recorded input through input(): the window's own is left unread, except
  /// its close button and screenshot click.
  void SetReplaying() { replaying_ = true; }
  WindowInput& input() { return input_; }

 private:
  bool Handle(const platform::render::WindowEvent& event);
  void HandTouches();

  scene::GameSession& session_;
  platform::render::Window& window_;
  platform::render::GlRenderer& renderer_;
  const RunOptions& options_;
  Screenshots screenshots_;
  WindowInput input_;
  std::vector<platform::render::WindowEvent> events_;
  Recorder* recorder_ = nullptr;
  bool drawn_ = false;
  bool replaying_ = false;
  bool shot_wanted_ = false;
};

}  // namespace app
