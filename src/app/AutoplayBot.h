#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "app/ScriptRunner.h"

namespace scene {
class GameSession;
}

namespace app {

// One level played to its close button.
struct LevelResult {
  int level = 0;  // the level counter the battle was fought at
  bool won = false;
  int paid = 0;      // earnings the screen paid into the money
  int money = 0;     // after the pay-out
  int price = 0;     // of the next fighter, after the pay-out
  int fighters = 0;  // the player's fighters that went into the battle
  float battle_seconds = 0;
};

// Plays the game the way a simple player would, through the same touches and buttons: follows
// the tutorial, buys while the money lasts, merges equal fighters, starts the battle and closes
// the screens.
class AutoplayBot {
 public:
  AutoplayBot(scene::GameSession& session, float dt);

  // Every frame the bot runs goes through `drawing.frame` from now on, as a drawn script's frames
  // do; without it the bot steps the session itself. The bot's choices are the same either way.
  void SetDrawing(ScriptRunner::Drawing drawing) { runner_.SetDrawing(std::move(drawing)); }
  void SetRecorder(Recorder* recorder) { runner_.SetRecorder(recorder); }

  // Shops, fights and closes the screen of one level; none when the game got stuck.
  std::optional<LevelResult> PlayLevel();

  static std::string Describe(const LevelResult& result);
  // Why the last PlayLevel gave up, when it did.
  const std::string& stuck_reason() const { return stuck_reason_; }

 private:
  // Whether the tap reached a button of that name.
  bool Press(std::string_view button);
  bool WaitFor(std::string_view button, int max_frames);
  void Shop();
  bool MergeOnce(std::set<std::array<int, 4>>& refused);
  void CloseCards();
  int Step() const;

  scene::GameSession& session_;
  float dt_;
  ScriptRunner runner_;
  std::string stuck_reason_;
};

// Plays `levels` levels, one line each on standard output and a closing line with the time taken;
// returns the exit code (2 when the bot got stuck, said on standard error). A close request ends
// it between two frames, with 0.
int PlayLevels(AutoplayBot& bot, int levels);

}  // namespace app
