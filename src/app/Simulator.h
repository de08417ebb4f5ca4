#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace app {

// `merge_battle simulate --levels A-B [--runs R] [--seed S] [--jobs J] [--assets DIR]
// [--out DIR] [--max-tries T]`: plays R whole games with the autoplay bot, each from a fresh
// store with its own seed, up to level B, and reports per level from A to B. Returns the exit
// code.
int RunSimulate(const std::vector<std::string>& args);

struct SimulateOptions {
  int first = 0, last = 0;
  int runs = 10;
  std::uint64_t seed = 1;
  int jobs = 1;
  int max_tries = 20;
  std::string assets;
  std::string out = ".";
};

/// Reads `args` (starting with "simulate"); the first problem is reported in one line.
platform::core::Result<SimulateOptions> ParseSimulateOptions(const std::vector<std::string>& args);

}  // namespace app
