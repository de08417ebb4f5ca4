/*
 * Checks the balance report as text: the HTML page, its SVG charts and the test that tells a real
 * change of win rate from noise. `ThreeLevels` supplies one small report with known figures, and
 * `Pieces` and `Count` cut the page apart without an HTML parser. The expected strings therefore
 * depend on the exact markup, such as class names and attribute order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/BalanceReport.h"
#include "app/SvgChart.h"

namespace {

// Every piece of `text` from an opening `open` to the next `close`, both included.
std::vector<std::string> Pieces(const std::string& text, const std::string& open,
                                const std::string& close) {
  std::vector<std::string> pieces;
  // Goes on one character after the last opening, not after its close, so nested pieces are
  // returned as well. An opening without a close ends the search.
  for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at + 1)) {
    const std::size_t end = text.find(close, at);
    if (end == std::string::npos) break;
    pieces.push_back(text.substr(at, end + close.size() - at));
  }
  return pieces;
}

int Count(const std::string& text, const std::string& needle) {
  int count = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + 1)) {
    ++count;
  }
  return count;
}

// Three levels; no game reached the last. Money from the rules: level 0 starts with none.
app::Report ThreeLevels() {
  // A row holds the level, games, tries, first-try win rate, battle seconds, money earned, money
  // on leaving and price. The last level has zero games, to show how a level without data is
  // drawn.
  return {"Balance",
          {{"seed", "7"}, {"content fingerprint", "0123456789abcdef"}},
          {{"seed 7, 200 runs",
            {{0, 200, 2, 0, 12.84, 2000, 2057, 160},
             {1, 200, 1.055, 0.95, 16.84, 11236, 11441, 1684},
             {2, 0, 0, 0, 0, 0, 0, 0}}}}};
}

TEST(BalanceReport, EveryFigureIsAChartWithTitledAxesTicksInItsUnitAndALegend) {
  const std::string html = app::ReportHtml(ThreeLevels());
  const std::vector<std::string> charts = Pieces(html, "<svg", "</svg>");
  // One tick label per chart, in page order, proves the unit and the scale: battles of up to 16.84
  // seconds need a tick at 20 s, and earnings of up to 11236 one at 12.5k.
  const std::pair<const char*, const char*> expected[] = {
      {"First-try win rate", ">100 %</text>"}, {"Tries per level", ">2</text>"},
      {"Battle length", ">20 s</text>"},       {"Money earned", ">12.5k</text>"},
      {"Money spent", ">2k</text>"},           {"Price curve", ">1.5k</text>"}};
  // Must hold before the loop, which uses the chart's index to read `expected`.
  ASSERT_EQ(charts.size(), std::size(expected));
  for (std::size_t i = 0; i < charts.size(); ++i) {
    const std::string& chart = charts[i];
    const auto [title, tick] = expected[i];
    EXPECT_NE(chart.find(std::string(">") + title + "</text>"), std::string::npos) << title;
    EXPECT_NE(chart.find(tick), std::string::npos) << title << " has no tick " << tick;
    EXPECT_EQ(Count(chart, "class=\"axis-title\""), 2) << title;
    EXPECT_NE(chart.find("class=\"axis-title\">level</text>"), std::string::npos) << title;
    EXPECT_EQ(Count(chart, "class=\"series\""), 1) << title;
    // `at(0)` throws when a chart has no legend, which fails the test too.
    EXPECT_NE(Pieces(chart, "<g class=\"legend\">", "</g>").at(0).find(">seed 7, 200 runs<"),
              std::string::npos)
        << title;
    // Three ticks, so the level that no game reached keeps its place on the axis.
    EXPECT_EQ(Count(chart, "class=\"level-tick\""), 3) << title;
  }
}

TEST(BalanceReport, HasTheSettingsAndARowPerLevelAndNeedsNoOtherFile) {
  const std::string html = app::ReportHtml(ThreeLevels());
  EXPECT_NE(html.find("<th>seed</th><td>7</td>"), std::string::npos);
  EXPECT_NE(html.find("<th>content fingerprint</th><td>0123456789abcdef</td>"), std::string::npos);
  const std::string body = Pieces(html, "<tbody>", "</tbody>").at(0);
  const std::vector<std::string> rows = Pieces(body, "<tr", "</tr>");
  ASSERT_EQ(rows.size(), 3u);
  for (int level = 0; level < 3; ++level) {
    // The level has to be the row's first cell: its text is found where the first cell starts.
    EXPECT_EQ(rows[static_cast<std::size_t>(level)].find("<td>" + std::to_string(level) + "</td>"),
              rows[static_cast<std::size_t>(level)].find("<td>"));
  }
  // Spent: the money brought in, plus the win's pay-out, less the money on leaving.
  EXPECT_NE(rows[0].find("<td>\u221257</td>"), std::string::npos) << rows[0];
  // Row 0 is 0 + 2000 - 2057 = -57, written with a true minus sign. Row 1 brings in the 2057 that
  // level 0 left: 2057 + 11236 - 11441 = 1852, with a thin space between the thousands.
  EXPECT_NE(rows[1].find("<td>1\u2009852</td>"), std::string::npos) << rows[1];
  EXPECT_NE(rows[2].find("<td>\u2013</td>"), std::string::npos) << "no games, no figures";
  // Any of these would make the page load something or run a script.
  for (const char* outside : {"http:", "https:", "<script", "<link", "src=", "url("}) {
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;
  }
}

TEST(BalanceReport, EscapesEveryTextItShows) {
  // Holds all five characters that need escaping: both angle brackets, the ampersand and both
  // kinds of quote.
  const std::string markup = "<script>alert(\"x\")</script> & 'q'";
  const std::string escaped = "&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39;q&#39;";
  app::Report report = ThreeLevels();
  report.title = markup;
  report.settings.push_back({markup, markup});
  report.runs[0].name = markup;
  // A second run with the same name gives each of the six charts two series.
  report.runs.push_back(report.runs[0]);
  const std::string html = app::ReportHtml(report);
  EXPECT_EQ(html.find(markup), std::string::npos);
  EXPECT_EQ(html.find("<script"), std::string::npos);
  // The title twice, the setting's name and value, and per chart two legend entries and a
  // data-name per series.
  EXPECT_GE(Count(html, escaped), 4 + 6 * 4);
}

// z of a pooled two-proportion test, worked out by hand from the counts of wins.
TEST(BalanceReport, AWinRateMovesWhenItsChangeIsBeyondTheNoiseOfItsGames) {
  struct Case {
    int games_before;
    double before;
    int games_after;
    double after;
    double z;
    bool moved;
  };
  // For 35 and 40 wins of 50, the pooled rate is 0.75 and the standard error is sqrt(0.75 * 0.25 *
  // 2 / 50) = 0.0866, so z is 0.1 / 0.0866 = 1.155. A change counts as moved beyond 1.96 in either
  // direction. Where every game is won on both sides the error is zero, and z is expected to be 0
  // instead of a division by zero.
  const Case cases[] = {
      {200, 0.63, 200, 0.78, 3.289, true},   // 126 and 156 wins of 200
      {200, 0.70, 200, 0.80, 2.309, true},   // the same ten points...
      {50, 0.70, 50, 0.80, 1.155, false},    // ...are noise over 50 games
      {200, 0.80, 200, 0.70, -2.309, true},  // down
      {20, 0.50, 20, 0.80, 1.989, true},     // just past 1.96...
      {20, 0.50, 20, 0.75, 1.633, false},    // ...and short of it
      {5, 0.0, 5, 1.0, 3.162, true},         // none won, then all
      {200, 1.0, 200, 1.0, 0, false},        // all won on both sides
      {0, 0.0, 200, 0.9, 0, false},          // no games before
      {199, 0.714, 199, 0.714, 0, false},    // rounded rates give whole counts back
      {199, 0.714, 188, 0.729, 0.332, false},
  };
  for (const Case& c : cases) {
    // Only the games and the win rate differ between the rows; the other figures are fillers.
    app::BalanceRow before{0, c.games_before, 1, c.before, 0, 0, 0, 0};
    app::BalanceRow after{0, c.games_after, 1, c.after, 0, 0, 0, 0};
    const app::WinRateChange change = app::CompareWinRates(before, after);
    EXPECT_NEAR(change.z, c.z, 0.001) << c.before << " -> " << c.after << " of " << c.games_after;
    EXPECT_EQ(change.moved, c.moved) << c.before << " -> " << c.after << " of " << c.games_after;
  }
}

// Level labels never run into each other, however many levels the axis holds.
TEST(BalanceReport, LevelTicksKeepApartAtAnyNumberOfLevels) {
  // One level alone, 24 that all get a label, and two counts too large for that.
  for (const int last : {0, 23, 150, 999}) {
    app::ChartPlan plan{"Tries", "level", "tries", app::ChartUnit::kTries, {}, {}, {}, {}};
    for (int level = 0; level <= last; ++level) plan.levels.push_back(level);
    plan.series.push_back(
        {"run", "#2563eb", std::vector<std::optional<double>>(plan.levels.size(), 1.0)});
    const std::string svg = app::SvgChart(plan);
    std::vector<double> xs;
    const std::string tick = "class=\"level-tick\"", x = "<text x=\"";
    for (auto at = svg.find(tick); at != std::string::npos; at = svg.find(tick, at + 1)) {
      // Steps back from the class attribute to the start of its text element; `std::stod` then
      // reads the x value and stops at the closing quote.
      xs.push_back(std::stod(svg.substr(svg.rfind(x, at) + x.size())));
    }
    ASSERT_GE(xs.size(), last == 0 ? 1u : 5u) << last;
    // Allows 6.5 units per digit of the longest label: 13 for "23" and 19.5 for "999".
    const double widest = 6.5 * static_cast<double>(std::to_string(last).size());
    for (std::size_t i = 1; i < xs.size(); ++i) {
      EXPECT_GE(xs[i] - xs[i - 1], widest) << last << " levels, ticks " << i - 1 << " and " << i;
    }
    // Compares two truths, so it checks both ways: up to 23 each level has its tick, and beyond
    // that some must be left out.
    EXPECT_EQ(last <= 23, xs.size() == plan.levels.size()) << "every level labelled while they fit";
  }
}

}  // namespace
