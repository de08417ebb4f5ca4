/*
 * Turns one or two balance tables into a single HTML page and decides for which levels the win
 * rate moved. ReportHtml gathers the sorted levels of all runs, then one WinRateChange per level;
 * the two vectors are passed on side by side and share their index, so changes[i] belongs to
 * levels[i]. Charts and Table both walk kFigures and get their numbers through FigureValue, so the
 * two cannot disagree on a value. A level without data travels as an empty optional, which the
 * table prints as a dash.
 */
#include "app/BalanceReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "app/HtmlText.h"
#include "app/SvgChart.h"

namespace app {
namespace {

using Value = std::optional<double>;

// One run's rows by level; a level no game reached has none.
class RunView {
 public:
  // Stores pointers into run.rows, so the run must outlive the view and its rows must not be added
  // to or moved meanwhile. If a level occurs twice, the later row wins.
  explicit RunView(const ReportRun& run) {
    for (const BalanceRow& row : run.rows) rows_[row.level] = &row;
  }
  const BalanceRow* At(int level) const {
    const auto found = rows_.find(level);
    return found != rows_.end() && found->second->games > 0 ? found->second : nullptr;
  }

 private:
  std::map<int, const BalanceRow*> rows_;
};

Value Field(const RunView& run, int level, double BalanceRow::*member) {
  const BalanceRow* row = run.At(level);
  return row ? Value(row->*member) : std::nullopt;
}

// What a level cost: the money brought in from the level before (none before the first), plus
// the win's pay-out, less the money on leaving. The table has no fail pay-outs, so they are
// netted out of it.
Value Spent(const RunView& run, int level) {
  const BalanceRow* row = run.At(level);
  const BalanceRow* before = level > 0 ? run.At(level - 1) : nullptr;
  // A gap in the levels leaves the money brought in unknown, so the answer is empty rather than a
  // figure counted from zero: a table that starts at level 5 has no spending for level 5.
  if (!row || (level > 0 && !before)) return std::nullopt;
  // With 120 brought in, a pay-out of 80 and 50 left on leaving, 150 was spent. A fail pay-out
  // makes the result smaller, and it can fall below zero.
  return (before ? before->money : 0.0) + row->earnings - row->money;
}

struct Figure {
  const char* title;  // of its chart; none: in the table only
  const char* y_title;
  const char* column;  // in the table
  ChartUnit unit;
  double BalanceRow::*member;  // none: worked out by Spent
};
// The order here is the order of the charts and of the table's columns. Charts recognises the win
// rate by its member pointer, not by its position, so entries can be moved without losing the
// marks.
constexpr Figure kFigures[] = {
    {"First-try win rate", "games won at the first try", "first-try wins", ChartUnit::kPercent,
     &BalanceRow::first_try},
    {"Tries per level", "tries per game", "tries", ChartUnit::kTries, &BalanceRow::tries},
    {"Battle length", "seconds per battle", "battle", ChartUnit::kSeconds, &BalanceRow::battle},
    {"Money earned", "the win's pay-out", "earned", ChartUnit::kMoney, &BalanceRow::earnings},
    {"Money spent", "spent, net of fail pay-outs", "spent", ChartUnit::kMoney, nullptr},
    {nullptr, nullptr, "money on leaving", ChartUnit::kMoney, &BalanceRow::money},
    {"Price curve", "price of the next fighter", "price", ChartUnit::kMoney, &BalanceRow::price},
};

Value FigureValue(const Figure& figure, const RunView& run, int level) {
  return figure.member ? Field(run, level, figure.member) : Spent(run, level);
}

// Blue, then orange: a pair colour-blind eyes tell apart too.
constexpr const char* kColours[] = {"#2563eb", "#ea580c"};

std::vector<int> AllLevels(const Report& report) {
  std::vector<int> levels;
  for (const ReportRun& run : report.runs) {
    for (const BalanceRow& row : run.rows) levels.push_back(row.level);
  }
  // unique drops equal neighbours and no others, so the sort has to come first. Runs with levels
  // 0, 1, 2 and 1, 2, 3 give 0, 1, 2, 3.
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  return levels;
}

std::vector<WinRateChange> Changes(const Report& report, const std::vector<int>& levels) {
  // Sized to the levels even when there is nothing to compare, because Table reads changes[i] for
  // every level without a check. The default entry means not moved.
  std::vector<WinRateChange> changes(levels.size());
  if (report.runs.size() != 2) return changes;
  const RunView before(report.runs[0]), after(report.runs[1]);
  for (std::size_t i = 0; i < levels.size(); ++i) {
    // A level that one of the runs never reached keeps its default entry and is not marked.
    if (before.At(levels[i]) && after.At(levels[i])) {
      changes[i] = CompareWinRates(*before.At(levels[i]), *after.At(levels[i]));
    }
  }
  return changes;
}

std::string Charts(const Report& report, const std::vector<int>& levels,
                   const std::vector<WinRateChange>& changes) {
  std::string out = "<div class=\"charts\">\n";
  for (const Figure& figure : kFigures) {
    if (!figure.title) continue;
    ChartPlan plan{figure.title, "level", figure.y_title, figure.unit, levels, {}, {}, {}};
    for (std::size_t r = 0; r < report.runs.size(); ++r) {
      const RunView run(report.runs[r]);
      ChartSeries series{report.runs[r].name, kColours[r % std::size(kColours)], {}};
      // Levels without data are pushed as empty values instead of being skipped; otherwise the
      // later values would slide onto the wrong levels.
      for (const int level : levels) series.values.push_back(FigureValue(figure, run, level));
      plan.series.push_back(std::move(series));
    }
    if (figure.member == &BalanceRow::first_try) {
      // One flag per level, in the order of the levels. Other figures get no marks, since the test
      // looks at the first-try win rate alone.
      for (const WinRateChange& change : changes) plan.marked.push_back(change.moved);
      plan.marked_name = "moved beyond the noise";
    }
    out += "<figure>" + SvgChart(plan) + "</figure>\n";
  }
  return out + "</div>\n";
}

// Money to the coin, in groups of three: "1 017 051".
std::string Coins(double value) {
  char digits[64];
  // The digits are printed without a sign so that the grouping below counts digits alone; the
  // minus is put in front at the end.
  std::snprintf(digits, sizeof digits, "%.0f", std::fabs(value));
  std::string text = digits;
  // Goes from right to left, so an insertion does not shift the places still to come. For 1017051
  // the separators go in at 4 and then at 1, and -2 ends the loop. The index is signed because it
  // drops below zero, and stopping at 0 keeps a separator from leading a number such as 250.
  for (auto at = static_cast<std::ptrdiff_t>(text.size()) - 3; at > 0; at -= 3) {
    text.insert(static_cast<std::size_t>(at), "\u2009");
  }
  // The sign follows the rounded value, so -0.4 prints as 0 without a minus.
  return (std::lround(value) < 0 ? "\u2212" : "") + text;
}

std::string Cell(const Value& value, ChartUnit unit) {
  if (!value) return "\u2013";
  return unit == ChartUnit::kMoney ? Coins(*value) : FormatValue(*value, unit);
}

// "a" for one run, "a → b" for two.
std::string Cells(const std::vector<std::string>& values) {
  std::string out;
  // The arrow is added once something precedes the value. That relies on the values not being
  // empty, which Cell ensures by giving a dash for a missing one.
  for (const std::string& value : values) out += (out.empty() ? "" : " \u2192 ") + value;
  return "<td>" + EscapeHtml(out) + "</td>";
}

std::string MovedCell(const WinRateChange& change) {
  // An empty cell rather than none keeps the row as wide as the header.
  if (!change.moved) return "<td></td>";
  char text[64];
  std::snprintf(text, sizeof text, "%s (z = %.1f)", change.z > 0 ? "up" : "down", change.z);
  return "<td>" + EscapeHtml(text) + "</td>";
}

std::string Table(const Report& report, const std::vector<int>& levels,
                  const std::vector<WinRateChange>& changes) {
  // Decides on the last header cell here and on the last cell of each row below; the two must
  // follow the same condition or the columns no longer line up.
  const bool compare = report.runs.size() == 2;
  std::string out =
      "<div class=\"table\"><table class=\"levels\">\n<thead><tr><th>level</th><th>games</th>";
  for (const Figure& figure : kFigures) out += "<th>" + EscapeHtml(figure.column) + "</th>";
  out += compare ? "<th>win rate moved</th></tr></thead>\n<tbody>\n" : "</tr></thead>\n<tbody>\n";
  // Built once for the whole table. The views point into the report's rows, which stay put while
  // this function runs.
  std::vector<RunView> runs(report.runs.begin(), report.runs.end());
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const int level = levels[i];
    out += changes[i].moved ? "<tr class=\"moved\">" : "<tr>";
    out += "<td>" + std::to_string(level) + "</td>";
    std::vector<std::string> games;
    for (const RunView& run : runs) {
      games.push_back(std::to_string(run.At(level) ? run.At(level)->games : 0));
    }
    out += Cells(games);
    for (const Figure& figure : kFigures) {
      std::vector<std::string> values;
      for (const RunView& run : runs)
        values.push_back(Cell(FigureValue(figure, run, level), figure.unit));
      out += Cells(values);
    }
    out += (compare ? MovedCell(changes[i]) : "") + "</tr>\n";
  }
  return out + "</tbody>\n</table></div>\n";
}

std::string Settings(const Report& report) {
  std::string out = "<table class=\"settings\">\n";
  for (const ReportSetting& setting : report.settings) {
    out += "<tr><th>" + EscapeHtml(setting.name) + "</th><td>" + EscapeHtml(setting.value) +
           "</td></tr>\n";
  }
  return out + "</table>\n";
}

// The rule for moved rows has to stay after the one for even rows: both selectors weigh the same
// in CSS, so the later one wins, and in the other order an even row that moved would lose its
// highlight.
constexpr const char* kStyle =
    "body{font-family:sans-serif;color:#222;background:#fff;margin:24px auto;max-width:1180px;"
    "padding:0 16px}\n"
    "h1{font-size:22px;margin:0 0 12px}\n"
    "p{max-width:900px;line-height:1.4}\n"
    ".settings th{text-align:left;padding:2px 16px 2px 0;font-weight:600}\n"
    ".settings td{font-family:monospace}\n"
    ".charts{display:grid;grid-template-columns:repeat(auto-fit,minmax(480px,1fr));gap:12px}\n"
    "figure{margin:0;border:1px solid #ddd;border-radius:4px}\n"
    "svg{display:block;width:100%;height:auto}\n"
    ".table{overflow-x:auto;margin-top:16px}\n"
    ".levels{border-collapse:collapse;font-size:12px}\n"
    ".levels th,.levels td{padding:3px 7px;text-align:right;border-bottom:1px solid #e5e5e5;"
    "white-space:nowrap}\n"
    ".levels thead th{border-bottom:2px solid #444}\n"
    ".levels tbody tr:nth-child(even){background:#f6f6f6}\n"
    ".levels tbody tr.moved{background:#fde68a}\n";

// This text is HTML already and does not go through EscapeHtml, so an apostrophe or a greater-than
// sign is written as an entity by hand.
std::string Notes(const Report& report) {
  std::string out =
      "<p>Each figure is the mean over the games that reached the level; the money and the price "
      "over the games that won it. Spent is the money brought from the level before, plus the "
      "win&#39;s pay-out, less the money on leaving: fail pay-outs are not in the table, so they "
      "are netted out of it.</p>\n";
  if (report.runs.size() == 2) {
    out +=
        "<p>A level is marked when its first-try win rate moved beyond the noise of the run "
        "count: a pooled two-proportion z-test, two-sided at the 5 % level (|z| &gt; 1.96).</p>\n";
  }
  return out;
}

}  // namespace

// Divides the difference of the two rates by the spread expected if both runs shared one rate. For
// 40 and 60 wins in 100 games each, the pooled rate is 0.5, the spread about 0.071 and z about
// 2.83, so the level moved. The same rates over 20 games each give a spread of about 0.158 and z
// of about 1.26, which is within the noise.
WinRateChange CompareWinRates(const BalanceRow& before, const BalanceRow& after) {
  if (before.games <= 0 || after.games <= 0) return {};
  // Held as double because the spread needs 1 / n1: between whole numbers that would be 0 for more
  // than one game.
  const double n1 = before.games, n2 = after.games;
  // The rates are rounded in the file: the nearest whole count of wins is the one it came from.
  const double won1 = std::round(before.first_try * n1), won2 = std::round(after.first_try * n2);
  const double pooled = (won1 + won2) / (n1 + n2);
  const double spread = std::sqrt(pooled * (1 - pooled) * (1 / n1 + 1 / n2));
  if (spread <= 0) return {};  // all won or all lost on both sides: nothing moved
  // The rates are taken again from the whole counts, so the rounding in the file does not leak
  // into z: 0.429 over 7 games counts as 3 wins, that is 3/7.
  const double z = (won2 / n2 - won1 / n1) / spread;
  return {z, std::fabs(z) > kMovedZ};
}

std::string ReportHtml(const Report& report) {
  const std::vector<int> levels = AllLevels(report);
  const std::vector<WinRateChange> changes = Changes(report, levels);
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
         EscapeHtml(report.title) + "</title>\n<style>\n" + kStyle +
         "</style>\n</head>\n<body>\n<h1>" + EscapeHtml(report.title) + "</h1>\n" +
         Settings(report) + Notes(report) + Charts(report, levels, changes) +
         Table(report, levels, changes) + "</body>\n</html>\n";
}

}  // namespace app
