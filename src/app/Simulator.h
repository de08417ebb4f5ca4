#pragma once

#include <string>
#include <vector>

namespace app {

// `merge_battle simulate --levels A-B [--runs R] [--seed S] [--jobs J] [--assets DIR]
// [--out DIR] [--max-tries T]`: plays R whole games with the autoplay bot, each from a fresh
// store with its own seed, up to level B, and reports per level from A to B. Returns the exit
// code.
int RunSimulate(const std::vector<std::string>& args);

}  // namespace app
