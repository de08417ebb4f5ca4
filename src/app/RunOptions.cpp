/*
 * Turns the command line into RunOptions and settles which files a run reads and writes.
 * ParseRunOptions reads the arguments one by one through ReadValue, then checks combinations and
 * fills in defaults that depend on the mode. The path functions answer with the option given or
 * else a default found from the environment or the program's own place. CheckOutputFiles and
 * CheckPictureFile use those same answers to keep logs, recordings and pictures away from the
 * game's own files.
 */
#include "app/RunOptions.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include "app/OutputFile.h"
#include "app/ParseNumber.h"
#include "app/ScriptRunner.h"
#include "platform/services/AdsSettings.h"
#include "scene/Content.h"

namespace app {
namespace {

// Splits at the first 'x': "1080x1920" gives the texts "1080" and "1920". Both sides must lie in 1
// to 16384, and width and height are written only when both pass, so a refused text leaves them as
// they were.
bool ParseScreen(std::string_view text, int& width, int& height) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  int w = 0;
  int h = 0;
  if (!ParseNumber(text.substr(0, x), w) || !ParseNumber(text.substr(x + 1), h)) return false;
  constexpr int kMaxSide = 16384;
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return false;
  width = w;
  height = h;
  return true;
}

// $HOME, else the account's home in the user database; empty when neither names a folder.
std::string HomeFolder() {
  // An empty HOME counts as unset and falls through to the user database.
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r returns 0 with a null result when the user has no entry, so both are tested. The
  // entry's strings lie in buffer, which is why the folder is returned as a copy. A folder that is
  // not absolute is refused.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
      !found->pw_dir || found->pw_dir[0] != '/') {
    return {};
  }
  return found->pw_dir;
}

// A name not matched above the last line lands on the analytics log, so this may be called only
// with options known to take a path. ParseRunOptions ensures that with its takes_value list. A new
// path option needs a line here as well, or its value would overwrite the analytics path.
std::string& PathOption(RunOptions& options, const std::string& arg) {
  if (arg == "--prefs") return options.prefs_path;
  if (arg == "--assets") return options.assets_dir;
  if (arg == "--script") return options.script_path;
  if (arg == "--log") return options.log_path;
  if (arg == "--ads-log") return options.ads_log;
  if (arg == "--ads-settings") return options.ads_settings;
  if (arg == "--record") return options.record_path;
  if (arg == "--replay") return options.replay_path;
  return options.analytics_log;
}

// Reads the value of option `arg` into `options`.
platform::core::Status ReadValue(const std::string& arg, const std::string& value,
                                 RunOptions& options) {
  using platform::core::Error;
  const std::string got = ", got '" + value + "'";
  if (arg == "--frames") {
    // The number is parsed straight into the options. A value out of range is therefore stored
    // before it is refused, which does no harm because ParseRunOptions then returns the error and
    // drops the options.
    if (!ParseNumber(value, options.frames) || options.frames < 0) {
      return Error{"--frames expects a whole number >= 0" + got};
    }
  } else if (arg == "--dt") {
    // The finite test is needed for NaN, which would pass both range comparisons because each of
    // them is false for it.
    if (!ParseNumber(value, options.dt) || !std::isfinite(options.dt) || options.dt <= 0.0f ||
        options.dt > 1.0f) {
      return Error{"--dt expects seconds in (0, 1]" + got};
    }
  } else if (arg == "--seed") {
    if (!ParseNumber(value, options.seed)) return Error{"--seed expects a whole number >= 0" + got};
  } else if (arg == "--autoplay") {
    if (!ParseNumber(value, options.autoplay_levels) || options.autoplay_levels < 1) {
      return Error{"--autoplay expects a number of levels >= 1" + got};
    }
  } else if (arg == "--screen") {
    if (!ParseScreen(value, options.screen_width, options.screen_height)) {
      return Error{"--screen expects WIDTHxHEIGHT in pixels (1 to 16384)" + got};
    }
  } else {
    if (value.empty()) return Error{arg + " expects a path, got an empty one"};
    PathOption(options, arg) = value;
  }
  return {};
}

std::string DefaultPrefsText() {
  const std::string path = DefaultPrefsPath();
  return path.empty() ? "none without a home folder: nothing is saved" : path;
}

// Aligns the effects in one column, two spaces after the longest usage. With a longest usage of 14
// characters, one of 5 gets 14 + 2 - 5 = 11 spaces. The list comes from ScriptRunner, so the help
// follows the commands it reports.
std::string ScriptCommandsHelp() {
  const std::vector<ScriptCommandHelp> commands = ScriptRunner::Commands();
  std::size_t width = 0;
  for (const ScriptCommandHelp& command : commands) width = std::max(width, command.usage.size());
  std::string text = "script commands (--script, one a line; '#' starts a comment):\n";
  for (const ScriptCommandHelp& command : commands) {
    text.append("  ").append(command.usage).append(width + 2 - command.usage.size(), ' ');
    text.append(command.effect).append("\n");
  }
  return text;
}

// A replay plays the recording's own start and input: nothing else may steer it.
platform::core::Status CheckReplayOptions(const RunOptions& options, bool screen_given) {
  using platform::core::Error;
  // Without a recording, --force and --window have nothing to act on and are refused, not ignored.
  if (options.replay_path.empty()) {
    if (options.force || options.window) return Error{"--force and --window go with --replay"};
    return {};
  }
  if (options.window && (options.headless || options.offscreen)) {
    return Error{"--window replays in a window: leave out --headless and --offscreen"};
  }
  if (!options.record_path.empty()) return Error{"--record and --replay exclude each other"};
  // The screen needs its own flag because its size has a default and cannot show whether it was
  // given. The others are judged by value, so "--frames 0" passes just like leaving the option
  // out.
  if (!options.script_path.empty() || options.autoplay_levels > 0 || options.frames > 0 ||
      screen_given) {
    return Error{
        "--replay plays the recording's own input, seed and screen: leave out --script, "
        "--autoplay, --frames and --screen"};
  }
  return {};
}

}  // namespace

// Built at run time, since it holds the preference path for this user and the script commands.
std::string Usage() {
  return "usage: merge_battle [--headless | --offscreen] [options]\n"
         "  (no mode)             play in a window; the mouse's left button is the finger,\n"
         "                        the right one saves a screenshot\n"
         "  --headless            run without drawing, at a fixed frame time\n"
         "  --offscreen           draw without a display, at a fixed frame time\n"
         "  --frames N            frames to run when there is no script, N >= 0 (default 0;\n"
         "                        a window then plays until closed, --offscreen draws one)\n"
         "  --script FILE         run the commands of FILE ('-' = standard input)\n"
         "  --autoplay N          let the bot play N levels from the stored progress\n"
         "  --dt SECONDS          fixed frame time, 0 < SECONDS <= 1 (default 1/60)\n"
         "  --seed S              seed of the random generator, S >= 0 (default 1)\n"
         "  --prefs PATH          preference store file (default: " +
         DefaultPrefsText() +
         ")\n"
         "  --assets DIR          content folder (default: the game's assets)\n"
         "  --screen WxH          screen size in pixels (default 1080x1920 headless, else "
         "540x960)\n"
         "  --log FILE            also append every log line to FILE\n"
         "  --analytics-log FILE  append every analytics call to FILE as a JSON line\n"
         "  --ads-log FILE        append every ad and attribution SDK call and notification\n"
         "                        to FILE as a JSON line (keys masked)\n"
         "  --ads-settings FILE   the simulated ad network's settings (default: ads.json of\n"
         "                        the content folder, else built-in defaults)\n"
         "  --record FILE         write the session to FILE as it is played: a text file\n"
         "                        that --replay plays again exactly\n"
         "  --replay FILE         play the recording FILE: headless as fast as it goes,\n"
         "                        drawn with --offscreen, at its own pace in a window\n"
         "  --force               replay a recording of another build or other content\n"
         "  --window              replay in a window, at the recorded pace\n"
         "  --sdk-sample          open the SDK layer's sample screen over the game: ads,\n"
         "                        analytics events and privacy settings, one button each\n"
         "  --help                print this text\n"
         "\n" +
         ScriptCommandsHelp() +
         "\n"
         "usage: merge_battle simulate --levels A-B [options]\n"
         "  --levels A-B          levels to report, 0 <= A <= B <= 999\n"
         "  --runs R              games to play, 1 to 100000 (default 10)\n"
         "  --seed S              seed of the first game, S >= 0 (default 1)\n"
         "  --jobs J              threads, 1 to 256 (default: all cores)\n"
         "  --max-tries T         tries at one level before a game gives up, 1 to 1000 "
         "(default 20)\n"
         "  --out DIR             folder for balance.csv and balance.svg (default .)\n"
         "  --assets DIR          content folder (default: the game's assets)\n"
         "\n"
         "A bad option, a broken content file or an output file that cannot be written stops\n"
         "the start with one line on standard error and exit code 2.\n";
}

namespace {

// The files in `folder` itself, where the game reads its assets.
void AddFilesOf(const std::filesystem::path& folder, std::vector<std::string>& files) {
  // Errors go to the error code, so a folder that is missing or unreadable adds no files, and one
  // that fails midway keeps those already found. Subfolders are not entered, though their own
  // paths are added.
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    files.push_back(it->path().string());
  }
}

// What the run's output must never go into: the save and its companions, the script, the content
// and asset files, and with `logs` the logs. Files not there yet count by name.
std::vector<std::string> GameFiles(const RunOptions& options, bool logs) {
  std::vector<std::string> files;
  if (const std::string store = PrefsPath(options); !store.empty()) {
    // The empty suffix stands for the store itself. The "-wal", "-shm" and "-journal" names are
    // those SQLite gives the files beside a database; they come and go while it is in use, so they
    // are listed whether or not they exist now.
    for (const char* suffix : {"", "-wal", "-shm", "-journal", ".lock"})
      files.push_back(store + suffix);
  }
  // "-" means standard input, so there is no script file to protect.
  if (!options.script_path.empty() && options.script_path != "-") {
    files.push_back(options.script_path);
  }
  if (!options.replay_path.empty()) files.push_back(options.replay_path);
  const std::filesystem::path assets = AssetsDir(options);
  // Content files are added by name because the folder listing below finds just those already
  // there. One that is present may appear twice, which is harmless for a lookup.
  for (const char* name : scene::kContentFiles) files.push_back((assets / name).string());
  files.push_back(AdsSettingsPath(options));
  for (const std::filesystem::path& folder :
       {assets, assets / "fonts", std::filesystem::path(MB_FIGURES_DIR),
        std::filesystem::path(MB_SOUNDS_DIR)}) {
    AddFilesOf(folder, files);
  }
  if (logs) {
    for (const std::string* log :
         {&options.log_path, &options.analytics_log, &options.ads_log, &options.record_path}) {
      if (!log->empty()) files.push_back(*log);
    }
  }
  return files;
}

// The game's own file that `path` is, if it is one.
const std::string* GameFileAt(const std::string& path, const std::vector<std::string>& files) {
  // The pointer returned leads into files, so it is valid only while that vector lives and is
  // unchanged.
  for (const std::string& file : files) {
    if (SameFile(path, file)) return &file;
  }
  return nullptr;
}

}  // namespace

// Checks the outputs that are appended to in two passes: first each one given against the game's
// files and for being writable, then the outputs against each other. The first problem found is
// the one returned.
platform::core::Status CheckOutputFiles(const RunOptions& options) {
  using platform::core::Error;
  const std::pair<const std::string*, const char*> files[] = {
      {&options.log_path, "the log file"},
      {&options.analytics_log, "the analytics log"},
      {&options.ads_log, "the ads log"},
      {&options.record_path, "the recording"}};
  // The logs are left out of this list, since each output would otherwise be found to be the same
  // as itself.
  const std::vector<std::string> inputs = GameFiles(options, false);
  for (const auto& [path, what] : files) {
    if (path->empty()) continue;
    // Lines appended to the save, the script or the content would damage them.
    if (const std::string* input = GameFileAt(*path, inputs)) {
      return Error{std::string(what) + " '" + *path + "' is the game's own file '" + *input +
                   "'; name another file"};
    }
    if (const platform::core::Status why = CheckAppendable(*path); !why) {
      return why.error().Within(std::string("cannot write ") + what + " '" + *path + "'");
    }
  }
  for (std::size_t i = 0; i < std::size(files); ++i) {
    // Starting at i + 1 compares each pair once and no file with itself; the four outputs make six
    // pairs.
    for (std::size_t j = i + 1; j < std::size(files); ++j) {
      if (!files[i].first->empty() && SameFile(*files[i].first, *files[j].first)) {
        return Error{std::string(files[i].second) + " and " + files[j].second + " are both '" +
                     *files[i].first + "'; name two files"};
      }
    }
  }
  return {};
}

platform::core::Status CheckPictureFile(const std::string& path, const RunOptions& options) {
  const std::string place = "cannot write '" + path + "'";
  // Here the logs and the recording are included, so a picture cannot take the place of one
  // either.
  const std::vector<std::string> files = GameFiles(options, true);
  if (const std::string* file = GameFileAt(path, files)) {
    return platform::core::Error{"it is the game's own file '" + *file + "'; name another file"}
        .Within(place);
  }
  return {};
}

std::string PrefsPath(const RunOptions& options) {
  return options.prefs_path.empty() ? DefaultPrefsPath() : options.prefs_path;
}

std::string AssetsDir(const RunOptions& options) {
  return options.assets_dir.empty() ? DefaultAssetsDir() : options.assets_dir;
}

// An explicit path wins. Otherwise the file is looked for in the content folder in use, so
// --assets moves it along with the rest of the content.
std::string AdsSettingsPath(const RunOptions& options) {
  if (!options.ads_settings.empty()) return options.ads_settings;
  return (std::filesystem::path(AssetsDir(options)) / platform::sdk::kAdsSettingsFile).string();
}

std::string DefaultAssetsDir() {
  namespace fs = std::filesystem;
  std::error_code error;
  // Starts from the real place of the running program, so the result does not depend on the
  // working folder. If the link cannot be read, error is set and the loop below does not run.
  fs::path dir = fs::read_symlink("/proc/self/exe", error).parent_path();
  // Looks in the program's folder and up to three above it. For /w/build/bin/game it tries
  // /w/build/bin, /w/build, /w and then /. The count also ends the climb at the root, whose parent
  // path is the root again and never empty.
  for (int up = 0; !error && up <= 3 && !dir.empty(); ++up, dir = dir.parent_path()) {
    // scene.json must be there too, so an unrelated folder named "assets" does not stop the
    // search.
    if (fs::exists(dir / "assets" / "scene.json", error)) return (dir / "assets").string();
  }
  // The last resort is relative to the working folder.
  return "assets";
}

// With XDG_DATA_HOME set to /data this gives /data/merge_battle/prefs.db; without it, a home of
// /home/u gives /home/u/.local/share/merge_battle/prefs.db. An empty result means there is no
// place to save, and callers must allow for it, as GameFiles and DefaultPrefsText do.
std::string DefaultPrefsPath() {
  namespace fs = std::filesystem;
  const fs::path in_data_folder = fs::path("merge_battle") / "prefs.db";
  // A relative data folder would move with the working folder: the rules say to ignore it.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute()) {
    return (fs::path(xdg) / in_data_folder).string();
  }
  const std::string home = HomeFolder();
  if (home.empty()) return {};
  return (fs::path(home) / ".local" / "share" / in_data_folder).string();
}

// Reads all arguments before judging how they combine, so their order does not matter. A value
// option given twice keeps the last value. An unknown option or a bad value stops at once with its
// error, even if --help comes later.
platform::core::Result<RunOptions> ParseRunOptions(const std::vector<std::string>& args) {
  using platform::core::Error;
  RunOptions options;
  bool screen_given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--headless") {
      options.headless = true;
      continue;
    }
    if (arg == "--offscreen") {
      options.offscreen = true;
      continue;
    }
    if (arg == "--sdk-sample") {
      options.sdk_sample = true;
      continue;
    }
    if (arg == "--force" || arg == "--window") {
      (arg == "--force" ? options.force : options.window) = true;
      continue;
    }
    // Remembered apart from the size itself, for two later uses: a replay refuses --screen, and a
    // drawn run must not replace a size the user chose.
    screen_given = screen_given || arg == "--screen";
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      continue;
    }
    // This list must agree with ReadValue and PathOption: an option missing here is reported as
    // unknown even if they handle it.
    const bool takes_value = arg == "--frames" || arg == "--autoplay" || arg == "--dt" ||
                             arg == "--seed" || arg == "--prefs" || arg == "--assets" ||
                             arg == "--script" || arg == "--log" || arg == "--analytics-log" ||
                             arg == "--ads-log" || arg == "--ads-settings" || arg == "--screen" ||
                             arg == "--record" || arg == "--replay";
    if (!takes_value) return Error{"unknown option '" + arg + "' (see --help)"};
    if (i + 1 >= args.size()) return Error{"option " + arg + " needs a value"};
    // Takes the next argument as the value whatever it looks like, and moves past it so that it is
    // not read as an option. "--log --headless" therefore names a log file "--headless".
    const std::string& value = args[++i];
    if (const platform::core::Status read = ReadValue(arg, value, options); !read) {
      return read.error();
    }
  }
  // Help comes back before the combination checks, so it can be shown even with modes that exclude
  // each other.
  if (options.help) return options;
  if (options.headless && options.offscreen) {
    return Error{"--headless and --offscreen exclude each other: pick one"};
  }
  // Must come before the replay default below, which sets headless itself; the check has to see
  // what the user asked for.
  if (const platform::core::Status replay = CheckReplayOptions(options, screen_given); !replay) {
    return replay.error();
  }
  // A replay is headless unless it is to be drawn or watched.
  if (!options.replay_path.empty() && !options.offscreen && !options.window)
    options.headless = true;
  // Comes after the replay default, so a replay without a drawing mode counts as headless here. A
  // drawn run without --screen gets the window's size; a headless one keeps the default in
  // RunOptions.
  if (!options.headless && !screen_given) {
    options.screen_width = kWindowWidth;
    options.screen_height = kWindowHeight;
  }
  return options;
}

}  // namespace app
