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
