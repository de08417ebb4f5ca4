/*
 * Plays a recorded session again and checks that it comes out the same. RunReplay reads the
 * recording, passes it through Allowed, launches a game from the header's values and hands the
 * recorded lines to Replayer::Play. Play walks the lines in order and advances the game through a
 * callback, so one loop serves both the headless run, which just steps the session, and PlayDrawn,
 * which adds drawing and pace. The frame count kept by Play is what Matches reports when
 * fingerprints part.
 */
#include "app/Replayer.h"

#include <chrono>
#include <thread>

#include "app/CloseRequest.h"
#include "app/DrawnGame.h"
#include "app/HeadlessRunner.h"
#include "app/WindowInput.h"
#include "platform/core/Fnv1a.h"
#include "platform/core/Scene.h"
#include "platform/gles/GlRenderer.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"
#include "scene/GameSession.h"

namespace app {

using platform::core::Fnv1a;

// The session and the recording are held by reference and must outlive the replayer; the name is
// copied.
Replayer::Replayer(scene::GameSession& session, const Recording& recording, const std::string& name,
                   std::FILE* out)
    : session_(session),
      recording_(recording),
      name_(name),
      out_(out),
      runner_(session, recording.header.dt, out) {}

// last_match_ narrows the search for a difference. If the fingerprint after frame 60 agrees and
// the one after frame 120 does not, the message names 120 and 60, so the games parted somewhere in
// frames 61 to 120. It stays 0 until a first match.
bool Replayer::Matches(const RecordedLine& line) {
  if (session_.fingerprint() == line.value) {
    last_match_ = frames_;
    return true;
  }
  std::fprintf(stderr,
               "merge_battle: replay differs at frame %lld: fingerprint %s, the recording has %s "
               "(the same at frame %lld)\n",
               static_cast<long long>(frames_), Fnv1a::Hex(session_.fingerprint()).c_str(),
               Fnv1a::Hex(line.value).c_str(), static_cast<long long>(last_match_));
  return false;
}

int Replayer::Play(WindowInput& input, const std::function<void(float dt)>& frame) {
  using Kind = RecordedLine::Kind;
  try {
    for (const RecordedLine& line : recording_.lines) {
      switch (line.kind) {
        case Kind::kFrames:
          // frames_ rises after each frame returns, so a RunClosed thrown in the middle of a long
          // run still reports the number of frames completed.
          for (std::int64_t i = 0; i < line.count; ++i, ++frames_) frame(recording_.header.dt);
          break;
        case Kind::kFrame:
          frame(line.dt);
          ++frames_;
          break;
        case Kind::kFingerprint:
        case Kind::kEnd:
          if (!Matches(line)) return 1;
          break;
        case Kind::kWindow:
          input.Handle(line.event);
          break;
        case Kind::kTouches:
          input.HandTouches();
          break;
        case Kind::kScript:
          if (const platform::core::Status ran = runner_.Execute(line.text); !ran) {
            std::fprintf(stderr, "merge_battle: recording '%s' line %d: %s\n", name_.c_str(),
                         line.line, ran.error().Text().c_str());
            return 2;
          }
          break;
      }
    }
  } catch (const RunClosed&) {
    // A closed run ends with code 0, though the fingerprints after this point were not compared.
    std::fprintf(out_, "replay closed after %lld frames\n", static_cast<long long>(frames_));
    return 0;
  }
  // A cut-off recording gets a warning on standard error but still succeeds, since the
  // fingerprints it does hold have matched.
  if (!recording_.ended) {
    std::fprintf(stderr,
                 "merge_battle: the recording '%s' stops without its end line (the session was "
                 "cut off): replayed what it holds\n",
                 name_.c_str());
  }
  std::fprintf(out_, "replayed %lld frames: fingerprint %s\n", static_cast<long long>(frames_),
               Fnv1a::Hex(session_.fingerprint()).c_str());
  std::fflush(out_);
  return 0;
}

namespace {

// Whether the recording may be played here: the same build and content, or --force.
bool Allowed(const RecordingHeader& header, const RunOptions& options) {
  // The build is compared before the content, so when both differ the message names the build
  // alone.
  const std::string content = ContentFingerprint(AssetsDir(options), AdsSettingsPath(options));
  const std::string build = BuildIdentity();
  std::string why;
  if (header.build != build) {
    why = "was made by another build ('" + header.build + "', this is '" + build + "')";
  } else if (header.content != content) {
    why =
        "was played on other content (fingerprint " + header.content + ", this is " + content + ")";
  }
  if (why.empty()) return true;
  const std::string name = options.replay_path;
  if (!options.force) {
    std::fprintf(stderr, "merge_battle: the recording '%s' %s: --force plays it anyway\n",
                 name.c_str(), why.c_str());
    return false;
  }
  std::fprintf(stderr, "merge_battle: warning: the recording '%s' %s: it may play differently\n",
               name.c_str(), why.c_str());
  return true;
}

using Clock = std::chrono::steady_clock;

int PlayDrawn(LaunchedGame& launched, Replayer& replayer, const RunOptions& options,
              const RecordingHeader& header) {
  scene::GameSession& session = *launched.session;
  auto& renderer = session.scene().Service<platform::render::GlRenderer>();
  if (!renderer.status()) {
    std::fprintf(stderr, "merge_battle: cannot draw: %s\n",
                 renderer.status().error().Text().c_str());
    return 2;
  }
  DrawnGame game(session, *launched.window, renderer, options, {});
  game.SetReplaying();
  // The game decides on the recorded screen, whatever the window got.
  session.scene().Service<platform::render::Screen>().SetSize(header.screen_width,
                                                              header.screen_height);
  const bool paced = !options.offscreen;
  // The due time grows by the recorded frame times and is not reset to the current time, so
  // drawing time does not add up as delay. With frames of 0.1 s they are due at 0.1, 0.2 and 0.3
  // s; if the first runs until 0.25 s, the second does not sleep and the third is back on time.
  auto due = Clock::now();
  const int code = replayer.Play(game.input(), [&](float dt) {
    game.BeforeFrame();
    StopIfCloseRequested();
    if (paced) {
      // The cast is needed because a duration in float seconds does not convert implicitly to the
      // clock's whole ticks.
      due += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(dt));
      std::this_thread::sleep_until(due);
    }
    game.Step(dt);
  });
  game.Finish();
  return code;
}

}  // namespace

int RunReplay(const RunOptions& given) {
  auto read = ReadRecording(given.replay_path);
  if (!read) {
    std::fprintf(stderr, "merge_battle: %s\n", read.error().Text().c_str());
    return 2;
  }
  const Recording& recording = read.value();
  const RecordingHeader& header = recording.header;
  if (!Allowed(header, given)) return 2;
  // Works on a copy in which the header's seed, frame time and screen replace whatever the command
  // line gave, as other values would lead to a different game.
  RunOptions options = given;
  options.seed = header.seed;
  options.dt = header.dt;
  options.screen_width = header.screen_width;
  options.screen_height = header.screen_height;
  int code = 0;
  std::unique_ptr<LaunchedGame> game = LaunchGame(options, code, &header.store);
  // Without a game, the exit code is the one LaunchGame left in code.
  if (!game) return code;
  CatchCloseSignals();
  scene::GameSession& session = *game->session;
  Replayer replayer(session, recording, options.replay_path, stdout);
  if (game->window) {
    code = PlayDrawn(*game, replayer, options, header);
  } else {
    // Recorded window lines still need a receiver when there is no window, so the input is built
    // on the session alone.
    WindowInput input(session);
    code = replayer.Play(input, [&session](float dt) {
      StopIfCloseRequested();
      session.Step(dt);
    });
  }
  return game->Finish(code);
}

}  // namespace app
