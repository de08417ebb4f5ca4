/*
 * Parses the comparison's options and turns two balance tables into one report page. Both tables
 * are read before the output folder is touched, and the first error met is returned to the caller.
 */
#include "app/CompareRuns.h"

#include <filesystem>

#include "app/BalanceReport.h"
#include "app/BalanceTable.h"
#include "app/ReplaceFiles.h"

namespace app {

using platform::core::Error;
using platform::core::Result;

Result<CompareOptions> ParseCompareOptions(const std::vector<std::string>& args) {
  CompareOptions o;
  bool compare = false;
  for (std::size_t i = 1; i < args.size();) {
    const std::string& arg = args[i];
    // How many arguments the option takes, with 0 doubling as the sign of an unknown option.
    const std::size_t values = arg == "--compare" ? 2 : arg == "--out" ? 1 : 0;
    if (values == 0) return Error{"unknown option '" + arg + "' for simulate --compare"};
    // i + values is the place of the last value needed. "simulate --compare a.csv" has three
    // arguments, and 1 + 2 reaches past the end.
    if (i + values >= args.size()) {
      return Error{arg == "--compare" ? "--compare needs two tables: before.csv after.csv"
                                      : "option --out needs a value"};
    }
    if (arg == "--compare") {
      o.before = args[i + 1];
      o.after = args[i + 2];
      compare = true;
    } else if (args[i + 1].empty()) {
      return Error{"--out expects a folder, got an empty one"};
    } else {
      o.out = args[i + 1];
    }
    i += values + 1;
  }
  if (!compare) return Error{"simulate needs --compare before.csv after.csv"};
  return o;
}

Result<std::string> WriteComparison(const CompareOptions& o) {
  Report report{"Balance: before and after", {}, {}};
  // The order counts: the report compares its runs by position, the first as before and the second
  // as after.
  for (const auto& [name, file] : {std::pair{"before", o.before}, std::pair{"after", o.after}}) {
    auto rows = ReadBalanceCsv(file);
    if (!rows) return rows.error();
    report.settings.push_back({name, file});
    report.runs.push_back({std::string(name) + ": " + file, std::move(rows).value()});
  }
  report.settings.push_back(
      {"win rate moved", "two-proportion z-test, two-sided, 5 % level (|z| > 1.96)"});
  constexpr const char* kNames[] = {kReportName};
  if (const auto prepared = PrepareOutFolder(o.out, kNames); !prepared) return prepared.error();
  const std::filesystem::path path = std::filesystem::path(o.out) / kNames[0];
  const FileText files[] = {{path, ReportHtml(report)}};
  if (const auto written = ReplaceFiles(files); !written) return written.error();
  return path.string();
}

}  // namespace app
