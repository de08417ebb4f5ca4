#pragma once

#include <cstdio>
#include <functional>
#include <glm/vec2.hpp>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "game/flow/Stages.h"
#include "platform/core/Log.h"
#include "platform/core/Result.h"

namespace scene {
class GameSession;
}

namespace app {

class Recorder;

// A cell of the board: column x from the left, row z from the centre line outwards.
struct Cell {
  int x = 0;
  int z = 0;
};

// One script command as `--help` and the automation docs show it.
// Where a finger handles the fighter of a cell, in screen pixels (origin bottom-left): `grab`
// picks it up by its middle, and letting go at `drop` stands a carried fighter on the cell.
struct CellPoints {
  glm::vec2 grab{0.0f};
  glm::vec2 drop{0.0f};
};

struct ScriptCommandHelp {
  std::string usage;  // "drag X1 Z1 X2 Z2"
  std::string_view effect;
};

// Drives a running game through the operations below: the autoplay bot calls them directly, a
// script names them one a line (the command table in ScriptRunner.cpp reads each line, and
// `--help` prints it). Blank lines and lines starting with '#' are skipped; `ui`, `state` and
// `log` print one line of JSON to `out`.
class ScriptRunner : public platform::core::LogSink {
 public:
  ScriptRunner(scene::GameSession& session, float dt, std::FILE* out);
  ~ScriptRunner() override;
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  // Runs every line; the first bad one stops the run, placed at "script line N".
  platform::core::Status Run(std::istream& in);
  // The same for the file at `path`; "-" reads standard input. A close request (the window's
  // close button, SIGTERM, SIGINT) ends it between two frames, as a script that went well.
  platform::core::Status RunFile(const std::string& path);
  // One line of a script.
  platform::core::Status Execute(std::string_view line);
  // Every command of a script, in the order of the table.
  static std::vector<ScriptCommandHelp> Commands();

  void Frames(long long count);
  // Screen pixels, origin at the bottom-left corner.
  void TouchDown(glm::vec2 pixel);
  void TouchMove(glm::vec2 pixel);
  void TouchUp();
  // Drags the player's fighter with real touches, running frames in between; onto its own cell
  // it is a tap. Needs the finger up.
  platform::core::Status Drag(Cell from, Cell to);
  void Buy(int type);
  void Enemy(int type);
  void Battle();
  // Reloads the game scene (GameSession::ReloadScene) between two frames.
  void Reload();
  // Runs frames until the game reaches `stage`, at most `max_frames` of them.
  platform::core::Status Until(Stages stage, long long max_frames);
  // Taps the active button or toggle of that name on its middle. Needs the finger up.
  platform::core::Status Press(std::string_view name);
  void PrintUi();
  void PrintState();
  // A player cell's grab and drop points, from the top-left corner as window systems count.
  platform::core::Status PrintCell(Cell cell);
  // The log lines since the last PrintLog.
  void PrintLog();

  // The ad network's state (ads_script::StateJson) as a line.
  void PrintAds();
  // The SDK managers' state (sdk_script::StateJson) as a line.
  void PrintSdk();
  scene::GameSession& session() { return session_; }

  // Whether Press would find an active button or toggle of that name.
  bool IsPressable(std::string_view name) const;
  std::string StateJson() const;
  std::string UiJson() const;

  void Write(platform::core::LogLevel level, std::string_view text) override;

  // What a drawn game adds: `frame` runs each frame in place of a plain step (it shows the last
  // frame, reads the window and draws the next), `shot` writes the frame drawn last to a PNG
  // file. Without them `shot` is refused. `idle` runs while a script waits for its next line,
  // so the window keeps answering and its close button is heard.
  struct Drawing {
    std::function<void(float dt)> frame;
    std::function<platform::core::Status(const std::string& path)> shot;
    std::function<void()> idle = nullptr;
  };
  void SetDrawing(Drawing drawing) { drawing_ = std::move(drawing); }
  platform::core::Status Shot(std::string_view path);

  // Writes every command that changes the game (touches, buy, battle...) and every `state` to
  // `recorder` (null: none), which must outlive the runner. Frames are the session's to record.
  void SetRecorder(Recorder* recorder) { recorder_ = recorder; }

 private:
  platform::core::Status FingerUp(std::string_view command) const;
  platform::core::Result<CellPoints> PointsOf(Cell cell, std::string_view command) const;
  void Print(const std::string& line);
  void Record(const std::string& line);
  void Step();

  scene::GameSession& session_;
  float dt_;
  std::FILE* out_;
  std::vector<std::string> log_lines_;
  Drawing drawing_;
  Recorder* recorder_ = nullptr;
};

}  // namespace app
