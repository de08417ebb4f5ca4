#pragma once

#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace app {

// `merge_battle simulate --compare A.csv B.csv [--out DIR]`: the report of two balance tables side
// by side, A before and B after.
struct CompareOptions {
  std::string before, after;
  std::string out = ".";
};

/// Reads `args` (starting with "simulate"); the first problem is reported in one line.
platform::core::Result<CompareOptions> ParseCompareOptions(const std::vector<std::string>& args);

/// Reads both tables and writes `out`/report.html; returns its path. A table that does not read
/// fails with its file, line and what was expected, and nothing is written.
platform::core::Result<std::string> WriteComparison(const CompareOptions& options);

}  // namespace app
