/*
 * Builds a chart as SVG text by appending tags to one string. A single Scale, worked out once from
 * all the series, places both the grid lines and the data points, so they agree. Horizontal places
 * come from an entry's index in `levels`, not from the level number. SVG paints in document order,
 * so the shaded bands are written before the grid, and the grid before the series.
 */
#include "app/SvgChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "app/HtmlText.h"

namespace app {
namespace {

// The drawing's own units; the page scales it to its column.
constexpr double kWidth = 560, kHeight = 330;
// The margins hold the title and legend above, the tick texts and axis titles to the left and
// below. They leave a plot of 480 by 212 units, with x from 64 to 544 and y from 62 to 274.
constexpr double kLeft = 64, kRight = 16, kTop = 62, kBottom = 56;
constexpr double kPlotWidth = kWidth - kLeft - kRight;
constexpr double kPlotHeight = kHeight - kTop - kBottom;
constexpr double kDigitWidth = 6.5;      // of the 11-unit sans-serif the ticks use
constexpr std::size_t kMostPoints = 60;  // dots beyond this would only blur the line
constexpr const char* kAxisColour = "#444";
constexpr const char* kGridColour = "#e3e3e3";
constexpr const char* kMarkColour = "#fde68a";

// `format` must take exactly one double. Text beyond 63 characters is cut off.
std::string Number(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// 1, 2, 2.5 or 5 times a power of ten, at least `rough`.
double NiceStep(double rough) {
  // For 30 the power is 10; 10, 20 and 25 are too small, so the step is 50. For 60 no factor
  // reaches and the result is 100. `rough` must be above zero for the logarithm, which ValueScale
  // ensures.
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (const double factor : {1.0, 2.0, 2.5, 5.0}) {
    // The tolerance keeps a value that rounding put a hair above a round step from jumping to the
    // next one.
    if (factor * power >= rough * (1 - 1e-9)) return factor * power;
  }
  return 10 * power;
}

// "1.5M", "250k", "-57".
std::string Compact(double value) {
  constexpr std::pair<double, const char*> kScales[] = {{1e9, "G"}, {1e6, "M"}, {1e3, "k"}};
  for (const auto& [scale, suffix] : kScales) {
    // The first scale that fits wins, so they must stay in falling order. Three significant digits
    // remain: 1234 becomes "1.23k".
    if (std::fabs(value) >= scale) return Number("%.3g", value / scale) + suffix;
  }
  return Number("%.3g", value);
}

// Ticks drop trailing zeros, where FormatValue has fixed decimals: a share of 0.2 reads "20 %"
// here and "20.0 %" there.
std::string TickText(double value, ChartUnit unit) {
  if (std::fabs(value) < 1e-12) value = 0;  // no "-0" from a sum that missed zero
  switch (unit) {
    case ChartUnit::kPercent:
      return Number("%g", value * 100) + " %";
    case ChartUnit::kSeconds:
      return Number("%g", value) + " s";
    case ChartUnit::kMoney:
      return Compact(value);
    case ChartUnit::kTries:
      break;
  }
  return Number("%g", value);
}

// SVG's y grows downward, so Y measures from `high`: that value lands at 62 and `low` at 274. The
// two must differ, or Y divides by zero.
struct Scale {
  double low = 0, high = 1, step = 1;
  double Y(double value) const { return kTop + kPlotHeight * (high - value) / (high - low); }
};

// From zero (or the lowest value below it) to a round number over the highest, in about five
// steps; a share always spans 0 to 100 %.
Scale ValueScale(const ChartPlan& plan) {
  if (plan.unit == ChartUnit::kPercent) return {0, 1, 0.2};
  // Starting both at zero keeps zero in the range: values from 12 to 37 still give 0 to 37.
  double low = 0, high = 0;
  for (const ChartSeries& series : plan.series) {
    for (const auto& value : series.values) {
      if (!value) continue;
      low = std::min(low, *value);
      high = std::max(high, *value);
    }
  }
  // With no values, or only zeros, a range of 0 to 1 keeps NiceStep and Y defined.
  if (high - low <= 0) high = 1;
  Scale scale;
  scale.step = NiceStep((high - low) / 5);
  // A highest value of 37 over zero asks for steps of 7.4, gets 10 and ends at 40. The 1e-9 stops
  // rounding from adding a step when the highest value is already a multiple.
  scale.high = std::ceil(high / scale.step - 1e-9) * scale.step;
  // A dip below zero too small to see gets no tick of its own: a whole step of empty plot
  // would squeeze the rest.
  scale.low = -low < 0.05 * (high - low) ? low : std::floor(low / scale.step) * scale.step;
  return scale;
}

// 20 levels get 24 units each. The lower bound of one avoids dividing by zero when there are none.
double SlotWidth(const ChartPlan& plan) {
  return kPlotWidth / static_cast<double>(std::max<std::size_t>(1, plan.levels.size()));
}

// The half centres a point in its slot, which keeps the first and last off the plot's edges. With
// 20 levels, index 0 lies at 64 + 12 = 76.
double X(const ChartPlan& plan, std::size_t index) {
  return kLeft + SlotWidth(plan) * (static_cast<double>(index) + 0.5);
}

// Only `text` is escaped. `anchor` and `extra` go in as they are, so pass only markup built here,
// and begin `extra` with a space to part it from the attribute before it.
void Text(std::string& out, double x, double y, std::string_view anchor, std::string_view text,
          std::string_view extra = {}) {
  out += "<text x=\"" + Number("%.1f", x) + "\" y=\"" + Number("%.1f", y) + "\" text-anchor=\"" +
         std::string(anchor) + "\"" + std::string(extra) + ">" + EscapeHtml(text) + "</text>\n";
}

// `colour` is not escaped, unlike in Swatch: callers pass the constants above, not colours from
// the plan.
void Line(std::string& out, double x1, double y1, double x2, double y2, std::string_view colour) {
  out += "<line x1=\"" + Number("%.1f", x1) + "\" y1=\"" + Number("%.1f", y1) + "\" x2=\"" +
         Number("%.1f", x2) + "\" y2=\"" + Number("%.1f", y2) + "\" stroke=\"" +
         std::string(colour) + "\"/>\n";
}

void Swatch(std::string& out, double x, std::string_view colour) {
  out += "<rect x=\"" + Number("%.1f", x) + "\" y=\"37\" width=\"12\" height=\"12\" fill=\"" +
         EscapeHtml(colour) + "\"/>\n";
}

// Entries side by side under the title, each a swatch and its name.
void Legend(std::string& out, const ChartPlan& plan) {
  out += "<g class=\"legend\">\n";
  double x = kLeft;
  const auto entry = [&](std::string_view colour, std::string_view name) {
    Swatch(out, x, colour);
    Text(out, x + 17, 47.5, "start", name);
    // The width is estimated, not measured: 17 for the swatch and its gap, 6.5 per byte of the
    // name, 22 up to the next entry. A three-letter name moves x by 58.5.
    x += 17 + kDigitWidth * static_cast<double>(name.size()) + 22;
  };
  for (const ChartSeries& series : plan.series) entry(series.colour, series.name);
  if (std::find(plan.marked.begin(), plan.marked.end(), true) != plan.marked.end()) {
    entry(kMarkColour, plan.marked_name);
  }
  out += "</g>\n";
}

// Each band fills its level's whole slot, so neighbouring marked levels join into one. The double
// bound allows `marked` to be empty or of another length than `levels`.
void Marks(std::string& out, const ChartPlan& plan) {
  const double slot = SlotWidth(plan);
  for (std::size_t i = 0; i < plan.marked.size() && i < plan.levels.size(); ++i) {
    if (!plan.marked[i]) continue;
    out += "<rect class=\"mark\" x=\"" + Number("%.1f", X(plan, i) - slot / 2) + "\" y=\"" +
           Number("%.1f", kTop) + "\" width=\"" + Number("%.1f", slot) + "\" height=\"" +
           Number("%.1f", kPlotHeight) + "\" fill=\"" + kMarkColour + "\"/>\n";
  }
}

void ValueAxis(std::string& out, const ChartPlan& plan, const Scale& scale) {
  // Ticks are multiples of the step, though `low` need not be one: with `low` at -1 and a step of
  // 10 the first tick is 0. Multiplying a whole count avoids the drift that adding the step
  // repeatedly would build up.
  const double first = std::ceil(scale.low / scale.step - 1e-9);
  const int steps = static_cast<int>(std::lround(scale.high / scale.step - first));
  for (int i = 0; i <= steps; ++i) {
    const double value = scale.step * (first + i);
    const double y = scale.Y(value);
    // The zero line gets the darker axis colour, which shows where zero is when values fall below
    // it; the tolerance finds it despite rounding.
    Line(out, kLeft, y, kLeft + kPlotWidth, y, std::abs(value) < 1e-12 ? kAxisColour : kGridColour);
    Text(out, kLeft - 6, y + 4, "end", TickText(value, plan.unit));
  }
  Text(out, 14, kTop + kPlotHeight / 2, "middle", plan.y_title,
       " class=\"axis-title\" transform=\"rotate(-90 14 " + Number("%.1f", kTop + kPlotHeight / 2) +
           ")\"");
}

// A label under every level while they fit, else under every 2nd, 5th, 10th... level.
void LevelAxis(std::string& out, const ChartPlan& plan) {
  if (plan.levels.empty()) return;
  // The levels rise, so the last one stands for the widest label. For levels 1 to 100, three
  // digits need 24.5 units and a slot has 4.8: a step of 5 gives only 24, so 10 is chosen.
  const int widest = static_cast<int>(std::to_string(plan.levels.back()).size());
  const double needed = kDigitWidth * widest + 5;
  int step = 1;
  for (const int each : {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000}) {
    step = each;
    if (SlotWidth(plan) * step >= needed) break;
  }
  const double bottom = kTop + kPlotHeight;
  Line(out, kLeft, kTop, kLeft, bottom, kAxisColour);
  for (std::size_t i = 0; i < plan.levels.size(); ++i) {
    // The test uses the level's number, not its index, so labels fall on round levels: a chart
    // from 3 to 40 with a step of 5 starts its labels at 5.
    if (plan.levels[i] % step != 0) continue;
    Line(out, X(plan, i), bottom, X(plan, i), bottom + 4, kAxisColour);
    Text(out, X(plan, i), bottom + 16, "middle", std::to_string(plan.levels[i]),
         " class=\"level-tick\"");
  }
  Text(out, kLeft + kPlotWidth / 2, kHeight - 12, "middle", plan.x_title, " class=\"axis-title\"");
}

// Lines between neighbouring levels that both have a value; a gap where one has none.
// `under`: series drawn over this one; each is drawn wider than those over it, so where two
// runs agree the one beneath still shows round the one on top.
void Series(std::string& out, const ChartPlan& plan, const ChartSeries& series, const Scale& scale,
            std::size_t under) {
  // Of two series the first has one over it, so its line is 4 wide and its dots have radius 5,
  // against 2 and 3 for the second.
  const double widen = 2.0 * static_cast<double>(under);
  out += "<g class=\"series\" data-name=\"" + EscapeHtml(series.name) + "\" stroke=\"" +
         EscapeHtml(series.colour) + "\" fill=\"" + EscapeHtml(series.colour) + "\">\n";
  std::string points;
  const auto flush = [&] {
    // Points are separated by spaces, so text without one holds at most a single point, which
    // cannot form a line. It can still show as a dot below.
    if (points.find(' ') != std::string::npos) {
      out += "<polyline fill=\"none\" stroke-width=\"" + Number("%g", 2 + widen) + "\" points=\"" +
             points + "\"/>\n";
    }
    points.clear();
  };
  // The shorter length counts, so a series with more values than there are levels never reads past
  // `levels`.
  const std::size_t count = std::min(series.values.size(), plan.levels.size());
  for (std::size_t i = 0; i < count; ++i) {
    if (!series.values[i]) {
      flush();
      continue;
    }
    const std::string point =
        Number("%.1f", X(plan, i)) + "," + Number("%.1f", scale.Y(*series.values[i]));
    points += (points.empty() ? "" : " ") + point;
  }
  flush();
  // Dots are all or nothing: with more than 60 entries the condition fails at once and only the
  // lines remain. Each dot's title carries the exact value.
  for (std::size_t i = 0; count <= kMostPoints && i < count; ++i) {
    if (!series.values[i]) continue;
    out += "<circle cx=\"" + Number("%.1f", X(plan, i)) + "\" cy=\"" +
           Number("%.1f", scale.Y(*series.values[i])) + "\" r=\"" + Number("%g", 3 + widen) +
           "\"><title>" +
           EscapeHtml(series.name + ", level " + std::to_string(plan.levels[i]) + ": " +
                      FormatValue(*series.values[i], plan.unit)) +
           "</title></circle>\n";
  }
  out += "</g>\n";
}

}  // namespace

// Decimals are fixed per unit: 0.753 reads "75.3 %" and 1.5 tries read "1.50". Money keeps the
// short form the ticks use.
std::string FormatValue(double value, ChartUnit unit) {
  switch (unit) {
    case ChartUnit::kPercent:
      return Number("%.1f", value * 100) + " %";
    case ChartUnit::kSeconds:
      return Number("%.1f", value) + " s";
    case ChartUnit::kMoney:
      return Compact(value);
    case ChartUnit::kTries:
      break;
  }
  return Number("%.2f", value);
}

std::string SvgChart(const ChartPlan& plan) {
  const Scale scale = ValueScale(plan);
  std::string out = "<svg class=\"chart\" viewBox=\"0 0 " + Number("%g", kWidth) + " " +
                    Number("%g", kHeight) +
                    "\" role=\"img\" font-family=\"sans-serif\" font-size=\"11\" fill=\"#222\">\n";
  Text(out, kLeft, 22, "start", plan.title, " class=\"chart-title\" font-size=\"15\"");
  Legend(out, plan);
  Marks(out, plan);
  ValueAxis(out, plan, scale);
  LevelAxis(out, plan);
  for (std::size_t i = 0; i < plan.series.size(); ++i) {
    // The last series is drawn on top, so `under` counts down to 0 and that one keeps the base
    // width.
    Series(out, plan, plan.series[i], scale, plan.series.size() - 1 - i);
  }
  out += "</svg>\n";
  return out;
}

}  // namespace app
