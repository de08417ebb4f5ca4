#include "app/RunOptions.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace app {
namespace {

template <class Number>
bool ParseNumber(std::string_view text, Number& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

}  // namespace

std::string Usage() {
  return "usage: merge_battle --headless [--frames N] [--dt SECONDS] [--seed S] [--prefs PATH]\n"
         "  --headless     run without a window, at a fixed frame time\n"
         "  --frames N     frames to run, N >= 0 (default 0)\n"
         "  --dt SECONDS   frame time, 0 < SECONDS <= 1 (default 1/60)\n"
         "  --seed S       seed of the random generator, S >= 0 (default 1)\n"
         "  --prefs PATH   preference store file (default: " +
         DefaultPrefsPath() +
         ")\n"
         "  --help         print this text\n";
}

std::string DefaultPrefsPath() {
  namespace fs = std::filesystem;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    return (fs::path(xdg) / "merge_battle" / "prefs.db").string();
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return (fs::path(home) / ".local" / "share" / "merge_battle" / "prefs.db").string();
  }
  return "merge_battle_prefs.db";
}

ParseResult ParseRunOptions(const std::vector<std::string>& args) {
  RunOptions options;
  auto fail = [](std::string message) { return ParseResult{std::nullopt, std::move(message)}; };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--headless") {
      options.headless = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    const bool takes_value =
        arg == "--frames" || arg == "--dt" || arg == "--seed" || arg == "--prefs";
    if (!takes_value) return fail("unknown option '" + arg + "' (see --help)");
    if (i + 1 >= args.size()) return fail("option " + arg + " needs a value");
    const std::string& value = args[++i];
    if (arg == "--frames") {
      if (!ParseNumber(value, options.frames) || options.frames < 0) {
        return fail("--frames expects a whole number >= 0, got '" + value + "'");
      }
    } else if (arg == "--dt") {
      if (!ParseNumber(value, options.dt) || !std::isfinite(options.dt) || options.dt <= 0.0f ||
          options.dt > 1.0f) {
        return fail("--dt expects seconds in (0, 1], got '" + value + "'");
      }
    } else if (arg == "--seed") {
      if (!ParseNumber(value, options.seed)) {
        return fail("--seed expects a whole number >= 0, got '" + value + "'");
      }
    } else {
      if (value.empty()) return fail("--prefs expects a file path, got an empty one");
      options.prefs_path = value;
    }
  }
  return {options, {}};
}

}  // namespace app
