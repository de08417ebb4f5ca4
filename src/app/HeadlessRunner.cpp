#include "app/HeadlessRunner.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/AutoplayBot.h"
#include "app/ScriptRunner.h"
#include "app/WindowedRunner.h"
#include "platform/audio/Audio.h"
#include "platform/audio/MixerBackend.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "platform/render/FontSet.h"
#include "platform/render/Window.h"
#include "platform/render/gles/SdlWindow.h"
#include "platform/sdk/AdsSettings.h"
#include "scene/Content.h"
#include "scene/FigureSet.h"
#include "scene/GameSession.h"
#include "ui/SoundNames.h"

namespace app {
namespace {

// Appends every log line of this thread to a file, flushed per line.
class FileLogSink : public platform::core::LogSink {
 public:
  explicit FileLogSink(const std::string& path) : file_(path, std::ios::app) {
    if (file_) platform::core::Log::AddSink(this);
  }
  ~FileLogSink() override { platform::core::Log::RemoveSink(this); }
  FileLogSink(const FileLogSink&) = delete;
  FileLogSink& operator=(const FileLogSink&) = delete;

  bool ok() const { return static_cast<bool>(file_); }
  void Write(platform::core::LogLevel level, std::string_view text) override {
    file_ << platform::core::ToString(level) << ": " << text << '\n';
    file_.flush();
  }

 private:
  std::ofstream file_;
};

// Whether the script can be read, found before the game starts (standard input always can).
platform::core::Status CheckScript(const std::string& path) {
  if (path.empty() || path == "-") return {};
  const std::string place = "cannot read script '" + path + "'";
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    return platform::core::Error{"it is a folder"}.Within(place);
  }
  // Asked, not opened: opening a pipe would wait for whoever feeds it.
  if (::access(path.c_str(), R_OK) != 0) {
    return platform::core::Error{std::strerror(errno)}.Within(place);
  }
  return {};
}

int Refuse(const platform::core::Status& status) {
  std::fprintf(stderr, "merge_battle: %s\n", status.error().Text().c_str());
  return 2;
}

int RunScript(scene::GameSession& session, const RunOptions& options) {
  ScriptRunner runner(session, options.dt, stdout);
  const platform::core::Status ran = runner.RunFile(options.script_path);
  return ran ? 0 : Refuse(ran);
}

int RunAutoplay(scene::GameSession& session, const RunOptions& options) {
  AutoplayBot bot(session, options.dt);
  return PlayLevels(bot, options.autoplay_levels);
}

// A game in a window plays on the machine's audio device if it has one, else silently.
void StartSound(platform::core::Scene& scene) {
  auto opened = platform::audio::OpenMixerAudio();
  if (!opened) {
    platform::core::Log::Warning("no audio device: playing silently (" + opened.error().Text() +
                                 ")");
    return;
  }
  auto& audio = scene.Service<platform::audio::Audio>();
  audio.Attach(std::move(opened).value());
  audio.LoadAll(MB_SOUNDS_DIR, sounds::kAll);
}

}  // namespace

int RunGame(const RunOptions& options) {
  // A file we could not write would be found out only after the run: say so before anything runs.
  if (const platform::core::Status files = CheckOutputFiles(options); !files) return Refuse(files);
  if (const platform::core::Status script = CheckScript(options.script_path); !script) {
    return Refuse(script);
  }
  platform::core::Random::Seed(options.seed);

  // Content first: a broken data file must stop us before the store is touched.
  const std::string assets = AssetsDir(options);
  auto loaded = scene::LoadContent(assets);
  if (!loaded) {
    std::fprintf(stderr, "merge_battle: %s\n", loaded.error().Text().c_str());
    return 2;
  }
  std::unique_ptr<scene::Content> content = std::move(loaded).value();

  // The ad network's settings are content too: a broken file stops the start the same way. A
  // content folder without one plays with the built-in settings; a file named must be there.
  platform::sdk::AdsSettings ads_settings;
  const std::string ads_path = AdsSettingsPath(options);
  if (!options.ads_settings.empty() || std::filesystem::exists(ads_path)) {
    auto read = platform::sdk::LoadAdsSettings(ads_path);
    if (!read) return Refuse(read.error());
    ads_settings = std::move(read).value();
  }

  // A drawn game's figures, checked as strictly as the content; the headless one loads none.
  std::unique_ptr<scene::FigureSet> figures;
  if (!options.headless) {
    auto read = scene::LoadFigures(MB_FIGURES_DIR, *content);
    if (!read) return Refuse(read.error());
    figures = std::move(read).value();
  }

  // Sounds are asset files too: one that is no regular file would hang or stop the game later.
  if (!options.headless && !options.offscreen) {
    const auto sounds_checked = platform::audio::CheckSoundFiles(MB_SOUNDS_DIR, sounds::kAll);
    if (!sounds_checked) return Refuse(sounds_checked);
  }

  // A game that cannot be drawn stops here, before the store is touched.
  std::unique_ptr<platform::render::Window> window;
  if (!options.headless) {
    platform::render::WindowOptions window_options;
    window_options.width = options.screen_width;
    window_options.height = options.screen_height;
    window_options.offscreen = options.offscreen;
    auto opened = platform::render::OpenSdlWindow(window_options);
    if (!opened) return Refuse(opened.error());
    window = std::move(opened).value();
  }
  // Only a drawn game sets text; a broken font stops it before the store is touched too.
  std::unique_ptr<platform::render::FontSet> fonts;
  if (window) {
    auto loaded_fonts = platform::render::FontSet::Load(assets + "/fonts");
    if (!loaded_fonts) return Refuse(loaded_fonts.error());
    fonts = std::move(loaded_fonts).value();
  }

  std::unique_ptr<FileLogSink> log_file;
  if (!options.log_path.empty()) {
    log_file = std::make_unique<FileLogSink>(options.log_path);
    if (!log_file->ok()) {
      std::fprintf(stderr, "merge_battle: cannot write the log file '%s'\n",
                   options.log_path.c_str());
      return 2;
    }
  }

  const std::string prefs_path = PrefsPath(options);
  platform::prefs::OpenOptions prefs_options;
  prefs_options.origin = options.prefs_path.empty() ? platform::prefs::PathOrigin::kDefault
                                                    : platform::prefs::PathOrigin::kNamedByUser;
  platform::prefs::OpenResult opened =
      platform::prefs::SqlitePrefStore::Open(prefs_path, prefs_options);
  if (!opened.store) {
    std::fprintf(stderr, "merge_battle: %s\n", opened.error.c_str());
    return 2;
  }
  std::unique_ptr<platform::prefs::PrefStore> prefs = std::move(opened.store);
  const std::string unsaved = std::move(opened.unsaved);

  scene::SessionOptions session_options;
  session_options.analytics_log = options.analytics_log;
  session_options.ads_log = options.ads_log;
  session_options.ads = std::move(ads_settings);
  session_options.screen_width = options.screen_width;
  session_options.screen_height = options.screen_height;
  session_options.drawn = window != nullptr;
  session_options.sdk_sample = options.sdk_sample;
  session_options.fonts = fonts.get();
  session_options.figures = figures.get();

  const auto started = std::chrono::steady_clock::now();
  int code = 0;
  std::int64_t frames = 0;
  {
    scene::GameSession session(std::move(content), *prefs, session_options);
    if (window && !options.offscreen) StartSound(session.scene());
    if (window) {
      code = RunWindowed(session, *window, options,
                         std::filesystem::path(prefs_path).parent_path() / "screenshots");
    } else if (!options.script_path.empty()) {
      code = RunScript(session, options);
    } else if (options.autoplay_levels > 0) {
      code = RunAutoplay(session, options);
    } else {
      for (; frames < options.frames; ++frames) session.Step(options.dt);
    }
  }  // the session commits the store on its way out
  if (!window && options.script_path.empty() && options.autoplay_levels == 0) {
    const auto elapsed =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started);
    std::printf("ran %lld frames (%.2f s of game time) in %.1f ms\n",
                static_cast<long long>(frames), static_cast<double>(frames) * options.dt,
                elapsed.count());
  }
  if (log_file && !log_file->ok()) {
    std::fprintf(stderr, "merge_battle: the log file '%s' could not take every line\n",
                 options.log_path.c_str());
    if (code == 0) code = 1;
  }
  // A run whose progress did not all reach the save did not succeed, whatever it played.
  if (!unsaved.empty()) {
    std::fprintf(stderr, "merge_battle: progress was not saved (%s)\n", unsaved.c_str());
    if (code == 0) code = 1;
  }
  prefs->Commit();
  if (prefs->HasPending()) {
    std::fprintf(stderr, "merge_battle: the last changes could not be saved to '%s'\n",
                 prefs_path.c_str());
    if (code == 0) code = 1;
  }
  return code;
}

}  // namespace app
