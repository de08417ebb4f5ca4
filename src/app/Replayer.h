#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "app/Recording.h"
#include "app/RunOptions.h"
#include "app/ScriptRunner.h"

namespace scene {
class GameSession;
}

namespace app {

class WindowInput;

// Plays a recording's lines on a session built from its header: its frames at their recorded
// times, its inputs before the frames they came before, and at each of its fingerprints compares
// the session's. `state` lines print as the session printed them, to `out`.
class Replayer {
 public:
  Replayer(scene::GameSession& session, const Recording& recording, const std::string& name,
           std::FILE* out);

  // `frame` plays one frame of the time given (a plain step, a drawn one, one at the recorded
  // pace); window lines go to `input`. Returns the process exit code: 0 when every fingerprint
  // matched (the last line printed says so), 1 at the first that did not ("replay differs at
  // frame N: ..."), 2 for a script line that failed.
  int Play(WindowInput& input, const std::function<void(float dt)>& frame);

 private:
  bool Matches(const RecordedLine& line);

  scene::GameSession& session_;
  const Recording& recording_;
  std::string name_;
  std::FILE* out_;
  ScriptRunner runner_;
  std::int64_t frames_ = 0;
  std::int64_t last_match_ = 0;
};

// --replay: reads the recording, refuses one of another build or other content (unless --force),
// starts the game from its header and plays it headless, offscreen or in a window at its pace.
// Returns the process exit code.
int RunReplay(const RunOptions& options);

}  // namespace app
