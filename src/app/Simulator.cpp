/*
 * Plays many independent bot games and reports how each level went, as a table, a CSV file and an
 * SVG chart. RunSimulate parses the options, checks the output folder and the content, and only
 * then lets PlayAll spread the runs over threads. PlayGame fills one record per level for its run,
 * Summarise turns those into one row per level, and the printers and writers work from the rows.
 * The threads share only the run counter and the two result vectors, in which a run writes to its
 * own index.
 */
#include "app/Simulator.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <thread>

#include "app/AutoplayBot.h"
#include "app/ParseNumber.h"
#include "app/ReplaceFiles.h"
#include "app/RunOptions.h"
#include "game/progress/KRU_Storage.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Result.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "scene/Content.h"
#include "scene/GameSession.h"

namespace app {
namespace {

using platform::core::Error;
using platform::core::Result;
using platform::core::Status;

// Bounds a designer could mean: far more levels than any content has, runs enough for a steady
// mean in minutes, threads well past any machine's cores.
constexpr int kMaxLevel = 999;
// Also keeps PlayAll's int counter far from overflow, since that runs past the number of runs by
// no more than one per thread.
constexpr int kMaxRuns = 100'000;
// Caps the default taken from the machine as well as the --jobs value.
constexpr int kMaxJobs = 256;
constexpr int kMaxTries = 1000;
// These names are joined to the output folder in both the early check and the final write, so the
// files checked are the files written.
constexpr const char* kCsvName = "balance.csv";
constexpr const char* kSvgName = "balance.svg";

// What one game did on one level.
struct LevelRecord {
  // Zero means that this game did not reach the level; Summarise then leaves the game out of that
  // level's row.
  int tries = 0;
  bool first_try_win = false;
  bool left = false;  // won and moved on
  // Summed over all tries at the level, lost ones included.
  float battle_seconds = 0;
  // Taken from the winning battle, so they mean something only when `left` is set.
  long long earnings = 0, money = 0, price = 0;
};

// An option that takes a whole number from 1 to `most`, both included. The member pointer names
// the field to fill, so ParseOption handles all of these with one piece of code.
struct Bound {
  const char* option;
  int SimulateOptions::*value;
  int most;
};
constexpr Bound kBounds[] = {{"--runs", &SimulateOptions::runs, kMaxRuns},
                             {"--jobs", &SimulateOptions::jobs, kMaxJobs},
                             {"--max-tries", &SimulateOptions::max_tries, kMaxTries}};

// Splits at the first dash: "3-10" gives first 3 and last 10, while a lone "5" is refused. The
// range is compared only after both numbers were read. A refused value may leave `o` partly
// written, which is harmless because the caller drops the options on an error.
bool ParseLevels(const std::string& v, SimulateOptions& o) {
  const auto dash = v.find('-');
  return dash != std::string::npos && ParseNumber(v.substr(0, dash), o.first) &&
         ParseNumber(v.substr(dash + 1), o.last) && o.first >= 0 && o.first <= o.last &&
         o.last <= kMaxLevel;
}

// Asked before the value is looked for, so a mistyped name at the end of the line is reported as
// unknown rather than as lacking a value. A name ParseOption handles must be listed here too, or
// it is refused first.
bool IsOption(const std::string& arg) {
  for (const Bound& bound : kBounds) {
    if (arg == bound.option) return true;
  }
  return arg == "--levels" || arg == "--seed" || arg == "--assets" || arg == "--out";
}

Error UnknownOption(const std::string& arg) {
  return Error{"unknown option '" + arg + "' for simulate"};
}

// Reads option `arg` and its value `v` into `o`.
Status ParseOption(const std::string& arg, const std::string& v, SimulateOptions& o) {
  // Shared tail of the messages: "--runs" with "0" gives "--runs expects a number from 1 to
  // 100000, got '0'".
  const std::string got = ", got '" + v + "'";
  for (const Bound& bound : kBounds) {
    if (arg != bound.option) continue;
    int& value = o.*bound.value;
    if (ParseNumber(v, value) && value >= 1 && value <= bound.most) return {};
    return Error{arg + " expects a number from 1 to " + std::to_string(bound.most) + got};
  }
  if (arg == "--levels") {
    if (ParseLevels(v, o)) return {};
    return Error{"--levels expects A-B with 0 <= A <= B <= " + std::to_string(kMaxLevel) + got};
  }
  if (arg == "--seed") {
    if (ParseNumber(v, o.seed)) return {};
    return Error{"--seed expects a whole number >= 0" + got};
  }
  if (arg == "--assets") {
    // An empty folder passes here; RunSimulate replaces it with the default one.
    o.assets = v;
  } else if (arg == "--out") {
    if (v.empty()) return Error{"--out expects a folder, got an empty one"};
    o.out = v;
  } else {
    return UnknownOption(arg);
  }
  return {};
}

}  // namespace

// Reads name and value pairs, starting after the first argument. A repeated option takes its last
// value, and the first bad one ends the parse.
Result<SimulateOptions> ParseSimulateOptions(const std::vector<std::string>& args) {
  SimulateOptions o;
  // hardware_concurrency may return 0 when the count is unknown, so it is raised to at least 1.
  // Set before the loop so that --jobs can override it.
  o.jobs = static_cast<int>(
      std::clamp(std::thread::hardware_concurrency(), 1u, static_cast<unsigned>(kMaxJobs)));
  // Tracks whether the range was given, since the default fields alone can't show that.
  bool levels = false;
  for (std::size_t i = 1; i < args.size(); i += 2) {
    if (!IsOption(args[i])) return UnknownOption(args[i]);
    if (i + 1 >= args.size()) return Error{"option " + args[i] + " needs a value"};
    if (const Status read = ParseOption(args[i], args[i + 1], o); !read) return read.error();
    levels = levels || args[i] == "--levels";
  }
  if (!levels) {
    return Error{"simulate needs --levels A-B (0 <= A <= B <= " + std::to_string(kMaxLevel) + ")"};
  }
  return o;
}

namespace {

// Makes the output folder and checks both files can be written, before the run spends its time.
Status PrepareOutFolder(const std::filesystem::path& out) {
  std::error_code error;
  std::filesystem::create_directories(out, error);
  // Covers a path that exists but is not a folder, where create_directories need not report an
  // error.
  if (!error && !std::filesystem::is_directory(out, error)) {
    error = std::make_error_code(std::errc::not_a_directory);
  }
  if (error) {
    return Error{error.message()}.Within("cannot make the output folder '" + out.string() + "'");
  }
  for (const char* name : {kCsvName, kSvgName}) {
    if (const Status why = CheckReplaceable(out / name); !why) return why;
  }
  return {};
}

// One whole game from a fresh store, up to and including level `last`. `stuck` gets the bot's
// reason when it gave up.
std::vector<LevelRecord> PlayGame(const SimulateOptions& o, std::uint64_t seed,
                                  std::string& stuck) {
  platform::core::Log::SetStderrEnabled(false);
  // Seeded before the content is loaded and the session built, so that any random draw made there
  // belongs to this run's seed as well.
  platform::core::Random::Seed(seed);
  // Declared before the session that is given it, so it is destroyed after the session.
  platform::prefs::MemoryPrefStore store;
  auto content = scene::LoadContent(o.assets);
  if (!content) {  // changed on disk since the check before the games started
    // The empty result makes Summarise skip this run on all levels, and the reason is printed
    // under the table.
    stuck = content.error().Text();
    return {};
  }
  scene::GameSession session(std::move(content).value(), store);
  AutoplayBot bot(session, 1.0f / 60.0f);
  // Bounds the records below: with --levels 0-20 and 15 layouts there are min(20, 14) + 1 = 15
  // records, for levels 0 to 14.
  const int layouts = static_cast<int>(session.refs().storage->levels.size());
  // The level counter stops at the last layout, so no game gets past it.
  std::vector<LevelRecord> records(static_cast<std::size_t>(std::min(o.last, layouts - 1) + 1));
  // One turn is one battle. Levels before o.first are played and recorded too, since the game has
  // to pass through them; Summarise picks out the range asked for.
  while (true) {
    const auto result = bot.PlayLevel();
    // Giving up ends the game but keeps the records gathered so far, which still count in the
    // summary.
    if (!result) stuck = bot.stuck_reason();
    if (!result || result->level > o.last) break;
    // Guards the index below, also when there are no layouts and so no records.
    if (static_cast<std::size_t>(result->level) >= records.size()) break;
    LevelRecord& r = records[static_cast<std::size_t>(result->level)];
    ++r.tries;
    r.battle_seconds += result->battle_seconds;
    if (result->won) {
      // The try was counted just above, so 1 means that this win was the first battle on the
      // level.
      r.first_try_win = r.tries == 1;
      r.left = true;
      r.earnings = result->paid;
      r.money = result->money;
      r.price = result->price;
      // Without the check for the last layout, a range reaching past it would replay that level
      // without end, because the counter no longer moves.
      if (result->level == o.last || result->level == layouts - 1) break;
    } else if (r.tries >= o.max_tries) {
      break;
    }
  }
  return records;
}

// Averages for one level. Summarise first uses the doubles as sums, then divides them by three
// different counts: games, battles and games that won.
struct Row {
  int level = 0, games = 0;
  double tries = 0, first_try = 0, battle = 0, earnings = 0, money = 0, price = 0;
};

// Two games with 1 and 3 tries, the first won at once, and 10 and 50 battle seconds give 2 tries,
// a first-try rate of 0.5 and 60 / 4 = 15 seconds per battle.
std::vector<Row> Summarise(const SimulateOptions& o,
                           const std::vector<std::vector<LevelRecord>>& games) {
  std::vector<Row> rows;
  for (int level = o.first; level <= o.last; ++level) {
    Row row;
    row.level = level;
    int left = 0, battles = 0;
    for (const auto& game : games) {
      // A game's records can be shorter than the range: empty when its content failed to load, or
      // cut at the last layout.
      if (static_cast<std::size_t>(level) >= game.size()) continue;
      const LevelRecord& r = game[static_cast<std::size_t>(level)];
      if (r.tries == 0) continue;
      ++row.games;
      row.tries += r.tries;
      row.first_try += r.first_try_win ? 1 : 0;
      row.battle += r.battle_seconds;
      battles += r.tries;
      // Money figures come only from games that won the level; the zeros of the others would pull
      // the averages down.
      if (r.left) {
        ++left;
        row.earnings += static_cast<double>(r.earnings);
        row.money += static_cast<double>(r.money);
        row.price += static_cast<double>(r.price);
      }
    }
    // A level that no game reached keeps its zeros instead of dividing by zero.
    if (row.games > 0) {
      row.tries /= row.games;
      row.first_try /= row.games;
    }
    if (battles > 0) row.battle /= battles;
    if (left > 0) {
      row.earnings /= left;
      row.money /= left;
      row.price /= left;
    }
    // Added even when no game got here, so the result has one row per level asked for and SvgText
    // can divide by the number of rows.
    rows.push_back(row);
  }
  return rows;
}

// The win rate is written as a fraction from 0 to 1, whereas PrintTable shows it as a percentage.
std::string CsvText(const std::vector<Row>& rows) {
  std::string text =
      "level,games,tries,first_try_win_rate,battle_seconds,earnings,money_on_leaving,"
      "price_on_leaving\n";
  char line[256];
  for (const Row& r : rows) {
    std::snprintf(line, sizeof line, "%d,%d,%.3f,%.3f,%.2f,%.0f,%.0f,%.0f\n", r.level, r.games,
                  r.tries, r.first_try, r.battle, r.earnings, r.money, r.price);
    text += line;
  }
  return text;
}

// Tries per level as bars, the first-try win rate as a line over them.
std::string SvgText(const std::vector<Row>& rows) {
  constexpr double kWidth = 900, kHeight = 420, kLeft = 60, kBottom = 360, kTop = 40;
  // The scale covers at least 3 tries, so a range of easy levels doesn't draw its single tries as
  // full-height bars.
  double max_tries = 3;
  for (const Row& r : rows) max_tries = std::max(max_tries, r.tries);
  // Width given to one level: ten rows get (900 - 60 - 20) / 10 = 82 pixels each.
  const double slot = (kWidth - kLeft - 20) / static_cast<double>(rows.size());
  std::ostringstream out;
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\"" << kHeight
      << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
      << "<text x=\"" << kLeft
      << "\" y=\"22\" font-size=\"15\">Tries per level (bars) and "
         "first-try win rate (line)</text>\n";
  std::string line;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    const double x = kLeft + slot * static_cast<double>(i);
    // SVG's y grows downwards, so heights are taken off kBottom. With a scale of 3, a level at 1.5
    // tries gets a bar 160 high that starts at y = 200.
    const double h = (kBottom - kTop) * r.tries / max_tries;
    char buffer[320];
    std::snprintf(buffer, sizeof buffer,
                  "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"#f59e2e\"/>"
                  "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">%d</text>\n",
                  x + slot * 0.15, kBottom - h, slot * 0.7, h, x + slot * 0.5, kBottom + 16,
                  r.level);
    out << buffer;
    // The point sits over the middle of the bar; a rate of 1 reaches kTop and 0.5 lies at y = 200.
    // Points are separated by a space, with none before the first.
    std::snprintf(buffer, sizeof buffer, "%s%.1f,%.1f", line.empty() ? "" : " ", x + slot * 0.5,
                  kBottom - (kBottom - kTop) * r.first_try);
    line += buffer;
  }
  // Written after the bars because later SVG elements are painted over earlier ones. The label at
  // the top serves both scales.
  out << "<polyline fill=\"none\" stroke=\"#2563eb\" stroke-width=\"2\" points=\"" << line
      << "\"/>\n<line x1=\"" << kLeft << "\" y1=\"" << kBottom << "\" x2=\"" << kWidth - 20
      << "\" y2=\"" << kBottom << "\" stroke=\"black\"/>\n<text x=\"8\" y=\"" << kTop + 4 << "\">"
      << max_tries << " tries / 100 %</text>\n</svg>\n";
  return out.str();
}

// The return value is the exit status, so a caller can write `return Fail(...)`.
int Fail(const std::string& message) {
  std::fprintf(stderr, "merge_battle: %s\n", message.c_str());
  return 2;
}

// Plays every run on up to o.jobs threads; returns the threads used. A thread the system will
// not give only means fewer of them: the ones running take its share.
int PlayAll(const SimulateOptions& o, std::vector<std::vector<LevelRecord>>& games,
            std::vector<std::string>& stuck) {
  // Hands out run numbers so that no two threads take the same one.
  std::atomic<int> next{0};
  auto work = [&] {
    for (int run = next++; run < o.runs; run = next++) {
      const auto index = static_cast<std::size_t>(run);
      // No lock is needed: a thread writes only to the slots of the run it drew, and the vectors
      // don't change size meanwhile. The seed depends on the run number alone, not on which thread
      // plays it.
      games[index] = PlayGame(o, o.seed + static_cast<std::uint64_t>(run), stuck[index]);
    }
  };
  std::vector<std::thread> workers;
  // Starting a thread may throw system_error. No more are started than there are runs, as the
  // extra ones would find nothing to do.
  try {
    while (static_cast<int>(workers.size()) < std::min(o.jobs, o.runs)) workers.emplace_back(work);
  } catch (const std::system_error&) {
    // With not even one thread started, the calling thread plays all the runs itself.
    if (workers.empty()) work();
  }
  // The caller reads the results right after this, and destroying a thread that was not joined
  // would end the program.
  for (auto& worker : workers) worker.join();
  return std::max(1, static_cast<int>(workers.size()));
}

void PrintTable(const SimulateOptions& o, const std::vector<Row>& rows,
                const std::vector<std::string>& stuck) {
  std::printf("%5s %6s %6s %9s %9s %12s %14s %12s\n", "level", "games", "tries", "first-try",
              "battle s", "earnings", "money leaving", "price");
  for (const Row& r : rows) {
    std::printf("%5d %6d %6.2f %8.0f%% %9.1f %12.0f %14.0f %12.0f\n", r.level, r.games, r.tries,
                r.first_try * 100, r.battle, r.earnings, r.money, r.price);
  }
  // Goes by run number, so the order doesn't depend on which thread finished first. The seed shown
  // is the run's own: with --seed 10, run 5 prints 15, and --seed 15 --runs 1 starts from it
  // again.
  for (int run = 0; run < o.runs; ++run) {
    const std::string& why = stuck[static_cast<std::size_t>(run)];
    if (!why.empty())
      std::printf("run %d (seed %llu) got stuck: %s\n", run,
                  static_cast<unsigned long long>(o.seed + run), why.c_str());
  }
}

// Both files written in full and in place, or one line naming the one that was not, the old
// pair left as it was.
Status WriteOutputs(const std::filesystem::path& out, const std::vector<Row>& rows) {
  // Both texts are complete before ReplaceFiles touches the disk.
  const FileText files[] = {{out / kCsvName, CsvText(rows)}, {out / kSvgName, SvgText(rows)}};
  return ReplaceFiles(files);
}

}  // namespace

// Returns 0 on success and 2 on a failure, with the reason on stderr. The cheap checks come before
// the games, so a bad option or folder doesn't cost a long run.
int RunSimulate(const std::vector<std::string>& args) {
  Result<SimulateOptions> parsed = ParseSimulateOptions(args);
  if (!parsed) return Fail(parsed.error().Text());
  SimulateOptions& o = parsed.value();
  if (const Status prepared = PrepareOutFolder(o.out); !prepared) {
    return Fail(prepared.error().Text());
  }
  if (o.assets.empty()) o.assets = DefaultAssetsDir();
  // One clear message before any thread starts.
  if (const auto loaded = scene::LoadContent(o.assets); !loaded) {
    return Fail(loaded.error().Text());
  }

  // Sized in full before the threads start, as growing a vector later would move the slots they
  // write to.
  std::vector<std::vector<LevelRecord>> games(static_cast<std::size_t>(o.runs));
  std::vector<std::string> stuck(static_cast<std::size_t>(o.runs));
  const auto started = std::chrono::steady_clock::now();
  const int jobs = PlayAll(o, games, stuck);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  const std::vector<Row> rows = Summarise(o, games);
  // Printed before the files are written, so the results are on screen even if writing fails.
  PrintTable(o, rows, stuck);
  if (const Status written = WriteOutputs(o.out, rows); !written) {
    return Fail(written.error().Text());
  }
  std::printf("simulated %d runs in %.2f s (%.2f runs per second on %d threads); wrote %s\n",
              o.runs, seconds, o.runs / seconds, jobs,
              (std::filesystem::path(o.out) / kCsvName).string().c_str());
  return 0;
}

}  // namespace app
