#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/RunOptions.h"

namespace platform::prefs {
class PrefStore;
}
namespace platform::render {
class FontSet;
class Window;
}  // namespace platform::render
namespace scene {
struct FigureSet;
class GameSession;
}  // namespace scene

namespace app {

class FileLogSink;
class Recorder;

/// A game started as the options say and ready for frames: what the session needs, owned in an
/// order that tears the session down first.
struct LaunchedGame {
  ~LaunchedGame();
  /// Ends the session (which commits the store), then reports a log file that missed lines or
  /// changes that did not reach the store. Returns `code`, or 1 for either of those.
  int Finish(int code);

  std::unique_ptr<platform::render::Window> window;
  std::unique_ptr<platform::render::FontSet> fonts;
  std::unique_ptr<scene::FigureSet> figures;
  std::unique_ptr<FileLogSink> log_file;
  std::string prefs_path;
  std::unique_ptr<platform::prefs::PrefStore> prefs;
  // Every row the store held when it was opened, before the game touched it (a recording
  // starts from them).
  std::vector<std::pair<std::string, int>> start_store;
  // Why the store could not take writes from the start (a full disk, say); empty when it can.
  std::string unsaved;
  std::unique_ptr<scene::GameSession> session;
};

/// Checks the options' files, loads the content (and for a drawn game the figures, the window
/// and the fonts), opens the store and builds the session. Returns null after printing the one
/// line that says why, with `code` the process exit code (2); else `code` is 0. With
/// `start_store` (a replay) the store starts as those rows: in memory without --prefs, else in
/// a new file there (an existing one is refused, never overwritten).
std::unique_ptr<LaunchedGame> LaunchGame(
    const RunOptions& options, int& code,
    const std::vector<std::pair<std::string, int>>* start_store = nullptr);

/// Starts the recording of --record: writes its header (the seed, the content's fingerprint, the
/// screen, the store as opened) and from then on every frame the session plays. Null after
/// printing why the file could not be written.
std::unique_ptr<Recorder> StartRecording(LaunchedGame& game, const RunOptions& options);

/// Builds the scene and plays it as the options say: headless (the requested frames, a script or
/// the bot, at a fixed frame time), in a window, or drawn offscreen; then shuts down, committing
/// the preference store. Returns the process exit code.
int RunGame(const RunOptions& options);

}  // namespace app
