#pragma once

#include <string>

namespace QuorvaneSDK {

// The player's identifier: the device's unique identifier, asked of the engine once per run.
class PlayerID {
 public:
  static const std::string& ID();
  // A new run on the same thread (a simulator's next game, a test) asks the engine again.
  static void Forget();
};

}  // namespace QuorvaneSDK
