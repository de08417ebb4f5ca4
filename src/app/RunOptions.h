#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace app {

struct RunOptions {
  bool headless = false;
  bool offscreen = false;  // drawn, with no display
  bool help = false;
  bool sdk_sample = false;  // the SDK layer's demonstration screen over the game
  // Set by the browser page, not the command line: see prefs::OpenOptions.
  bool rollback_journal = false;
  std::int64_t frames = 0;
  float dt = 1.0f / 60.0f;
  std::uint64_t seed = 1;
  std::string prefs_path;   // empty: the user's data directory
  std::string assets_dir;   // empty: the assets shipped with the game
  int autoplay_levels = 0;  // > 0: the bot plays this many levels
  std::string script_path;  // "-" reads standard input; empty runs --frames frames
  std::string log_path;
  std::string analytics_log;
  std::string ads_log;       // the ad and attribution SDKs' calls and notifications
  std::string ads_settings;  // empty: ads.json of the content folder, if there is one
  std::string record_path;   // the session is written there as it is played
  std::string replay_path;   // a recording to play instead of any other input
  bool force = false;        // replay a recording made by another build or on other content
  bool window = false;       // replay in a window, at the recorded pace
  // Headless runs keep the phone's full size; a window opens at half of it.
  int screen_width = 1080;
  int screen_height = 1920;
};

inline constexpr int kWindowWidth = 540;
inline constexpr int kWindowHeight = 960;

/// Parses the command line (without the program name). Every option must be known and every
/// value well formed; the first problem found is reported, in one line.
platform::core::Result<RunOptions> ParseRunOptions(const std::vector<std::string>& args);

std::string Usage();

/// Checks that every file named for output (--log, --analytics-log, --ads-log, --record) can be
/// written, without changing any. Fails with one line naming the file and what is wrong.
platform::core::Status CheckOutputFiles(const RunOptions& options);

/// Whether a picture (`shot FILE`) may be written to `path`: never over the save or its
/// companions, a log, the script, a content or asset file. Fails with one line naming the file
/// and the game's file it is.
platform::core::Status CheckPictureFile(const std::string& path, const RunOptions& options);

/// Where the preference store lives when --prefs is not given: under $XDG_DATA_HOME when that is
/// an absolute path, else under ~/.local/share ($HOME, else the account's home folder). Empty
/// when there is no home folder at all: the game then plays without saving.
std::string DefaultPrefsPath();

/// The assets shipped with the game: the first "assets" folder holding a scene.json found next
/// to the executable or up to three folders above it, else "assets" in the working directory.
std::string DefaultAssetsDir();

/// The store and the content folder a run uses: the ones named, else the defaults.
std::string PrefsPath(const RunOptions& options);
std::string AssetsDir(const RunOptions& options);
/// The simulated ad network's settings file: the one named, else ads.json of the content folder.
std::string AdsSettingsPath(const RunOptions& options);

}  // namespace app
