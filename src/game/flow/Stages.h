#pragma once

enum class Stages { start = 0, run = 1, battle = 2, win = 3, fail = 4 };

inline const char* ToString(Stages stage) {
  switch (stage) {
    case Stages::start:
      return "start";
    case Stages::run:
      return "run";
    case Stages::battle:
      return "battle";
    case Stages::win:
      return "win";
    case Stages::fail:
      return "fail";
  }
  return "start";
}

// What the stage is doing: not begun before the first frame, playing, or paused while the
// statistics panel is open (the stage itself stays).
enum class SubState { not_begun, playing, paused };

// As the state line prints it; "strat" is the spelling the game has always printed before the
// first frame.
inline const char* ToString(SubState state) {
  switch (state) {
    case SubState::not_begun:
      return "strat";
    case SubState::playing:
      return "start";
    case SubState::paused:
      return "pause";
  }
  return "strat";
}
