#include "app/HeadlessRunner.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/AutoplayBot.h"
#include "app/CloseRequest.h"
#include "app/Recorder.h"
#include "app/Recording.h"
#include "app/Replayer.h"
#include "app/ScriptRunner.h"
#include "app/WindowedRunner.h"
#include "platform/audio/Audio.h"
#if defined(__EMSCRIPTEN__)
#include "platform/audio/WebAudioBackend.h"
#else
#include "platform/audio/MixerBackend.h"
#endif
#include "game/ui/SoundNames.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/gles/SdlWindow.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "platform/render/FontSet.h"
#include "platform/render/Window.h"
#include "platform/services/AdsSettings.h"
#include "scene/Content.h"
#include "scene/FigureSet.h"
#include "scene/GameSession.h"

namespace app {

// Appends every log line of this thread to a file, flushed per line.
class FileLogSink : public platform::core::LogSink {
 public:
  explicit FileLogSink(const std::string& path) : path_(path), file_(path, std::ios::app) {
    if (file_) platform::core::Log::AddSink(this);
  }
  ~FileLogSink() override { platform::core::Log::RemoveSink(this); }
  FileLogSink(const FileLogSink&) = delete;
  FileLogSink& operator=(const FileLogSink&) = delete;

  bool ok() const { return static_cast<bool>(file_); }
  const std::string& path() const { return path_; }
  void Write(platform::core::LogLevel level, std::string_view text) override {
    file_ << platform::core::ToString(level) << ": " << text << '\n';
    file_.flush();
  }

 private:
  std::string path_;
  std::ofstream file_;
};

namespace {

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

int RunScript(scene::GameSession& session, const RunOptions& options, Recorder* recorder) {
  ScriptRunner runner(session, options.dt, stdout);
  runner.SetRecorder(recorder);
  const platform::core::Status ran = runner.RunFile(options.script_path);
  return ran ? 0 : Refuse(ran);
}

int RunAutoplay(scene::GameSession& session, const RunOptions& options, Recorder* recorder) {
  AutoplayBot bot(session, options.dt);
  bot.SetRecorder(recorder);
  return PlayLevels(bot, options.autoplay_levels);
}

// A game in a window plays on the machine's audio device if it has one, else silently; in a
// page through the browser's Web Audio.
void StartSound(platform::core::Scene& scene) {
#if defined(__EMSCRIPTEN__)
  auto opened = platform::audio::OpenWebAudio();
#else
  auto opened = platform::audio::OpenMixerAudio();
#endif
  if (!opened) {
    platform::core::Log::Warning("no audio device: playing silently (" + opened.error().Text() +
                                 ")");
    return;
  }
  auto& audio = scene.Service<platform::audio::Audio>();
  audio.Attach(std::move(opened).value());
  audio.LoadAll(MB_SOUNDS_DIR, sounds::kAll);
}

// The store at `path`, or one in memory when there is no place for it; none, said on standard
// error, when the file named cannot hold the save.
platform::core::Result<std::unique_ptr<platform::prefs::PrefStore>> OpenStore(
    const std::string& path, const RunOptions& options) {
  if (path.empty()) {
    platform::core::Log::Error(
        "prefs: no home folder to keep the save in (HOME unset, XDG_DATA_HOME unset or relative, "
        "no home in the user database); progress will not be saved this session: name a store "
        "with --prefs");
    return std::unique_ptr<platform::prefs::PrefStore>(
        std::make_unique<platform::prefs::MemoryPrefStore>());
  }
  platform::prefs::OpenOptions prefs_options;
  prefs_options.origin = options.prefs_path.empty() ? platform::prefs::PathOrigin::kDefault
                                                    : platform::prefs::PathOrigin::kNamedByUser;
  prefs_options.rollback_journal = options.rollback_journal;
  auto opened = platform::prefs::SqlitePrefStore::Open(path, prefs_options);
  if (!opened) std::fprintf(stderr, "merge_battle: %s\n", opened.error().Text().c_str());
  return opened;
}

}  // namespace

LaunchedGame::~LaunchedGame() = default;

namespace {

// The store a replay starts from: the recording's rows, in memory or in a new file.
platform::core::Result<std::unique_ptr<platform::prefs::PrefStore>> OpenReplayStore(
    const std::string& path, const RunOptions& options,
    const std::vector<std::pair<std::string, int>>& rows) {
  if (options.prefs_path.empty()) {
    platform::prefs::PrefValues values(rows.begin(), rows.end());
    return std::unique_ptr<platform::prefs::PrefStore>(
        std::make_unique<platform::prefs::MemoryPrefStore>(std::move(values)));
  }
  std::error_code error;
  if (std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
    const std::string message = "a replay starts from the recording's store: '" + path +
                                "' exists; name a new file with --prefs, or none to replay in "
                                "memory";
    std::fprintf(stderr, "merge_battle: %s\n", message.c_str());
    return platform::core::Error{message};
  }
  auto opened = OpenStore(path, options);
  if (!opened) return opened;
  for (const auto& [key, value] : rows) opened.value()->SetInt(key, value);
  opened.value()->Commit();
  return opened;
}

}  // namespace

std::unique_ptr<LaunchedGame> LaunchGame(
    const RunOptions& options, int& code,
    const std::vector<std::pair<std::string, int>>* start_store) {
  code = 2;
  // A file we could not write would be found out only after the run: say so before anything runs.
  if (const platform::core::Status files = CheckOutputFiles(options); !files) {
    code = Refuse(files);
    return nullptr;
  }
  if (const platform::core::Status script = CheckScript(options.script_path); !script) {
    code = Refuse(script);
    return nullptr;
  }
  platform::core::Random::Seed(options.seed);
  auto game = std::make_unique<LaunchedGame>();
  LaunchedGame& g = *game;

  // Content first: a broken data file must stop us before the store is touched.
  const std::string assets = AssetsDir(options);
  auto loaded = scene::LoadContent(assets);
  if (!loaded) {
    std::fprintf(stderr, "merge_battle: %s\n", loaded.error().Text().c_str());
    return nullptr;
  }
  std::unique_ptr<scene::Content> content = std::move(loaded).value();

  // The ad network's settings are content too: a broken file stops the start the same way. A
  // content folder without one plays with the built-in settings; a file named must be there.
  platform::sdk::AdsSettings ads_settings;
  const std::string ads_path = AdsSettingsPath(options);
  if (!options.ads_settings.empty() || std::filesystem::exists(ads_path)) {
    auto read = platform::sdk::LoadAdsSettings(ads_path);
    if (!read) {
      code = Refuse(read.error());
      return nullptr;
    }
    ads_settings = std::move(read).value();
  }

  // A drawn game's figures, checked as strictly as the content; the headless one loads none.
  if (!options.headless) {
    auto read = scene::LoadFigures(MB_FIGURES_DIR, *content);
    if (!read) {
      code = Refuse(read.error());
      return nullptr;
    }
    g.figures = std::move(read).value();
  }

  // Sounds are asset files too: one that is no regular file would hang or stop the game later.
  if (!options.headless && !options.offscreen) {
    const auto sounds_checked = platform::audio::CheckSoundFiles(MB_SOUNDS_DIR, sounds::kAll);
    if (!sounds_checked) {
      code = Refuse(sounds_checked);
      return nullptr;
    }
  }

  // A game that cannot be drawn stops here, before the store is touched.
  if (!options.headless) {
    platform::render::WindowOptions window_options;
    window_options.width = options.screen_width;
    window_options.height = options.screen_height;
    window_options.offscreen = options.offscreen;
    auto opened = platform::render::OpenSdlWindow(window_options);
    if (!opened && !options.offscreen) {
      code = Refuse(platform::core::Error{opened.error().Text() +
                                          "; without a display, run with --offscreen (drawn, not "
                                          "shown) or --headless (not drawn)"});
      return nullptr;
    }
    if (!opened) {
      code = Refuse(opened.error());
      return nullptr;
    }
    g.window = std::move(opened).value();
  }
  // Only a drawn game sets text; a broken font stops it before the store is touched too.
  if (g.window) {
    auto loaded_fonts = platform::render::FontSet::Load(assets + "/fonts");
    if (!loaded_fonts) {
      code = Refuse(loaded_fonts.error());
      return nullptr;
    }
    g.fonts = std::move(loaded_fonts).value();
  }

  if (!options.log_path.empty()) {
    g.log_file = std::make_unique<FileLogSink>(options.log_path);
    if (!g.log_file->ok()) {
      std::fprintf(stderr, "merge_battle: cannot write the log file '%s'\n",
                   options.log_path.c_str());
      return nullptr;
    }
  }

  g.prefs_path = PrefsPath(options);
  auto opened = start_store ? OpenReplayStore(g.prefs_path, options, *start_store)
                            : OpenStore(g.prefs_path, options);
  if (!opened) return nullptr;
  g.prefs = std::move(opened).value();
  g.start_store = g.prefs->Values();
  g.unsaved = std::string(g.prefs->unsaved());

  scene::SessionOptions session_options;
  session_options.analytics_log = options.analytics_log;
  session_options.ads_log = options.ads_log;
  session_options.ads = std::move(ads_settings);
  session_options.screen_width = options.screen_width;
  session_options.screen_height = options.screen_height;
  session_options.drawn = g.window != nullptr;
  session_options.sdk_sample = options.sdk_sample;
  session_options.fonts = g.fonts.get();
  session_options.figures = g.figures.get();
  g.session = std::make_unique<scene::GameSession>(std::move(content), *g.prefs, session_options);
  if (g.window && !options.offscreen) StartSound(g.session->scene());
  code = 0;
  return game;
}

int LaunchedGame::Finish(int code) {
  session.reset();  // the session commits the store on its way out
  if (log_file && !log_file->ok()) {
    std::fprintf(stderr, "merge_battle: the log file '%s' could not take every line\n",
                 log_file->path().c_str());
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

std::unique_ptr<Recorder> StartRecording(LaunchedGame& game, const RunOptions& options) {
  RecordingHeader header;
  header.build = BuildIdentity();
  header.seed = options.seed;
  header.content = ContentFingerprint(AssetsDir(options), AdsSettingsPath(options));
  header.dt = options.dt;
  // A window plays at its drawable size, which the drawn game takes on from the start.
  const glm::ivec2 size = game.window ? game.window->drawable_size()
                                      : glm::ivec2(options.screen_width, options.screen_height);
  header.screen_width = size.x;
  header.screen_height = size.y;
  header.store = game.start_store;
  auto opened = Recorder::Open(options.record_path, header);
  if (!opened) {
    std::fprintf(stderr, "merge_battle: %s\n", opened.error().Text().c_str());
    return nullptr;
  }
  std::unique_ptr<Recorder> recorder = std::move(opened).value();
  scene::GameSession& session = *game.session;
  recorder->SetFinalFingerprint(session.fingerprint());
  session.SetFrameListener(
      [&session, &rec = *recorder](float dt) { rec.Frame(dt, session.fingerprint()); });
  return recorder;
}

int RunGame(const RunOptions& options) {
  if (!options.replay_path.empty()) return RunReplay(options);
  int code = 0;
  std::unique_ptr<LaunchedGame> game = LaunchGame(options, code);
  if (!game) return code;
  std::unique_ptr<Recorder> recorder;
  if (!options.record_path.empty()) {
    recorder = StartRecording(*game, options);
    if (!recorder) return game->Finish(2);
  }
  CatchCloseSignals();
  scene::GameSession& session = *game->session;
  platform::render::Window* window = game->window.get();
  const auto started = std::chrono::steady_clock::now();
  std::int64_t frames = 0;
  if (window) {
    code = RunWindowed(session, *window, options,
                       std::filesystem::path(game->prefs_path).parent_path() / "screenshots",
                       recorder.get());
  } else if (!options.script_path.empty()) {
    code = RunScript(session, options, recorder.get());
  } else if (options.autoplay_levels > 0) {
    code = RunAutoplay(session, options, recorder.get());
  } else {
    for (; frames < options.frames && !CloseRequested(); ++frames) session.Step(options.dt);
  }
  session.SetFrameListener(nullptr);
  recorder.reset();  // its end line, with the session's last fingerprint
  if (!window && options.script_path.empty() && options.autoplay_levels == 0) {
    game->session.reset();  // timed with the shutdown, as it always was
    const auto elapsed =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started);
    std::printf("ran %lld frames (%.2f s of game time) in %.1f ms\n",
                static_cast<long long>(frames), static_cast<double>(frames) * options.dt,
                elapsed.count());
  }
  return game->Finish(code);
}

}  // namespace app
