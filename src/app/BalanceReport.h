#pragma once

#include <string>
#include <vector>

#include "app/BalanceTable.h"

namespace app {

// The report's file name, beside balance.csv.
inline constexpr const char* kReportName = "report.html";

// One simulation's table and the name it goes by in the legend.
struct ReportRun {
  std::string name;
  std::vector<BalanceRow> rows;
};

struct ReportSetting {
  std::string name, value;
};

struct Report {
  std::string title;
  std::vector<ReportSetting> settings;
  std::vector<ReportRun> runs;  // one, or two: before and after
};

// A page that needs nothing but itself: the settings, one chart per figure with a line per run,
// and the table beneath. With two runs, the levels whose win rate moved are marked.
std::string ReportHtml(const Report& report);

// |z| of a two-proportion test beyond which a win rate moved: two-sided at the 5 % level.
inline constexpr double kMovedZ = 1.959964;

struct WinRateChange {
  double z = 0;  // positive: the after run wins more often
  bool moved = false;
};

// Whether the first-try win rate of a level moved beyond what its games explain: a pooled
// two-proportion z-test on the wins counted back from the rates. A side without games moves
// nothing.
WinRateChange CompareWinRates(const BalanceRow& before, const BalanceRow& after);

}  // namespace app
