#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

// How a chart's values read on its axis ticks.
enum class ChartUnit { kPercent, kTries, kSeconds, kMoney };

struct ChartSeries {
  std::string name;                           // in the legend
  std::string colour;                         // a CSS colour
  std::vector<std::optional<double>> values;  // one per level; none: no games there
};

struct ChartPlan {
  std::string title, x_title, y_title;
  ChartUnit unit = ChartUnit::kTries;
  std::vector<int> levels;  // the x axis, rising
  std::vector<ChartSeries> series;
  std::vector<bool> marked;  // levels shaded behind the lines (none, or one per level)
  std::string marked_name;   // the shading's legend entry
};

// A line chart as an inline SVG element: title, both axes with titles and ticks in the unit, a
// legend, one line with points per series. Every text is escaped.
std::string SvgChart(const ChartPlan& plan);

// A tick or table value in the unit: "75 %", "1.5", "24 s", "1.2M".
std::string FormatValue(double value, ChartUnit unit);

}  // namespace app
