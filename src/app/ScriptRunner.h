#pragma once

#include <cstdio>
#include <istream>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace scene {
class GameSession;
}

namespace app {

// Drives a running game from a script, one command per line:
//   frames N | touch down X Y | touch move X Y | touch up | drag X1 Z1 X2 Z2
//   buy T | enemy T | battle | until STAGE [MAX_FRAMES] | press NAME | ui | state | log
// Blank lines and lines starting with '#' are skipped. `state` and `log` print one line of
// JSON to `out`. The first bad line stops the run.
class ScriptRunner : public platform::core::LogSink {
 public:
  ScriptRunner(scene::GameSession& session, float dt, std::FILE* out);
  ~ScriptRunner() override;
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  // 0 when every line ran; 2 after a bad line, with "script line N: ..." in `error`.
  int Run(std::istream& in, std::string& error);

  // One command; an empty string when it ran, else what was wrong with it.
  std::string Execute(const std::string& line);

  std::string StateJson() const;
  // Whether `press NAME` would find an active button or toggle of that name.
  bool IsPressable(const std::string& name) const;
  std::string UiJson() const;

  void Write(platform::core::LogLevel level, std::string_view text) override;

 private:
  void Frames(long long count);
  std::string Drag(int x1, int z1, int x2, int z2);
  std::string Press(const std::string& name);

  scene::GameSession& session_;
  float dt_;
  std::FILE* out_;
  std::vector<std::string> log_lines_;
};

}  // namespace app
