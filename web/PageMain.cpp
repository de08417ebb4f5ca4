// The game in a web page: the same launch as the desktop window, with the frame loop handed to
// the browser's animation frame and the store kept in an IndexedDB-backed folder that the page
// (page.js) loads before main and copies back after each frame that committed a change.
#include <emscripten.h>
#include <emscripten/heap.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/AutoplayBot.h"
#include "app/CloseRequest.h"
#include "app/DrawnGame.h"
#include "app/HeadlessRunner.h"
#include "app/ParseNumber.h"
#include "app/Recorder.h"
#include "app/RunOptions.h"
#include "app/ScriptRunner.h"
#include "platform/core/Scene.h"
#include "platform/gles/GlRenderer.h"
#include "platform/prefs/PrefStore.h"
#include "scene/GameSession.h"

namespace {

// What lives from main() to the page's end: main returns long before the first frame.
struct Page {
  app::RunOptions options;  // the drawn game reads them for as long as it plays
  std::unique_ptr<app::LaunchedGame> game;
  std::unique_ptr<app::Recorder> recorder;  // ?record=1: the session as it is played
  std::unique_ptr<app::DrawnGame> drawn;
  std::unique_ptr<app::ScriptRunner> hook;
  // The bot of --autoplay, started by the hook: one level per animation frame, each of its
  // frames drawn.
  std::unique_ptr<app::AutoplayBot> bot;
  int autoplay_left = 0;
  int autoplayed = 0;
  std::FILE* hook_out = nullptr;
  char* hook_text = nullptr;
  std::size_t hook_size = 0;
  std::string answer;
  double last_ms = 0;
  std::uint64_t commits = 0;
  std::int64_t frames = 0;
  float dt = 1.0f / 60;
};

Page& ThePage() {
  static Page page;
  return page;
}

void StoreChanged(Page& page) {
  const std::uint64_t commits = page.game->prefs->writing_commits();
  if (commits != page.commits) {
    page.commits = commits;
    EM_ASM(Module.mergeBattle.storeChanged());
  }
}

void AutoplayLevel(Page& page) {
  std::optional<app::LevelResult> result;
  try {
    result = page.bot->PlayLevel();
  } catch (const app::RunClosed&) {
  }
  if (result) {
    std::printf("%s\n", app::AutoplayBot::Describe(*result).c_str());
    ++page.autoplayed;
    --page.autoplay_left;
  } else {
    std::fprintf(stderr, "merge_battle: autoplay stopped after %d levels: %s\n", page.autoplayed,
                 page.bot->stuck_reason().c_str());
    page.autoplay_left = 0;
  }
  std::fflush(stdout);
  page.last_ms = emscripten_get_now();
  StoreChanged(page);
}

void Frame(void*) {
  Page& page = ThePage();
  if (page.autoplay_left > 0 && !page.drawn->paused()) {
    AutoplayLevel(page);
    return;
  }
  page.drawn->BeforeFrame();
  const double now = emscripten_get_now();
  if (page.drawn->paused() || page.drawn->quit()) {
    page.last_ms = now;
    return;
  }
  const float elapsed = static_cast<float>((now - page.last_ms) / 1000.0);
  page.last_ms = now;
  page.drawn->Step(page.frames == 0 ? page.dt : std::clamp(elapsed, 1e-4f, app::kLongestFrame));
  ++page.frames;
  if (page.frames == 1) EM_ASM(Module.mergeBattle.firstFrame());
  StoreChanged(page);
}

// `why` names the page's sentence (page.js); the details go to the console before it.
void Fail(const char* why) {
  EM_ASM({ Module.mergeBattle.failed(UTF8ToString($0)); }, why);
}

bool ReadsOnly(std::string_view line) {
  return line == "state" || line == "ui" || line == "log" || line == "ads state" ||
         line.starts_with("cell ");
}

// "autoplay LEVELS [DT]": the bot plays on from the next animation frame, at DT seconds a frame
// (the game's step unless given).
std::string StartAutoplay(Page& page, std::string_view line) {
  std::string_view rest = line.substr(std::string_view("autoplay").size());
  while (rest.starts_with(' ')) rest.remove_prefix(1);
  const std::size_t space = rest.find(' ');
  int levels = 0;
  float dt = page.dt;
  const bool read = app::ParseNumber(rest.substr(0, space), levels) && levels > 0 &&
                    (space == std::string_view::npos ||
                     (app::ParseNumber(rest.substr(space + 1), dt) && dt > 0.0f && dt <= 1.0f));
  if (!read) return "{\"error\":\"autoplay expects LEVELS >= 1 and DT seconds in (0, 1]\"}";
  page.bot = std::make_unique<app::AutoplayBot>(*page.game->session, dt);
  page.bot->SetRecorder(page.recorder.get());
  page.bot->SetDrawing({[&page](float step) { page.drawn->Frame(step); }, nullptr});
  page.autoplay_left = levels;
  return "{\"autoplay\":" + std::to_string(levels) + "}";
}

// The wasm heap: what malloc has handed out and the memory the page holds.
std::string HeapJson(const Page& page) {
  const struct mallinfo info = mallinfo();
  return "{\"in_use\":" + std::to_string(info.uordblks) +
         ",\"heap_size\":" + std::to_string(emscripten_get_heap_size()) +
         ",\"autoplayed\":" + std::to_string(page.autoplayed) +
         ",\"autoplay_left\":" + std::to_string(page.autoplay_left) + "}";
}

}  // namespace

// The page's automation hook: the JSON lines `--script` prints for the reading commands.
extern "C" EMSCRIPTEN_KEEPALIVE const char* mb_command(const char* line) {
  Page& page = ThePage();
  if (!page.hook) return "{\"error\":\"the game is not running\"}";
  const std::string_view asked(line);
  if (asked == "heap" || asked.starts_with("autoplay ")) {
    page.answer = asked == "heap" ? HeapJson(page) : StartAutoplay(page, asked);
    return page.answer.c_str();
  }
  if (!ReadsOnly(line))
    return "{\"error\":\"only state, ui, log, ads state, cell, heap and autoplay are answered\"}";
  if (const platform::core::Status done = page.hook->Execute(line); !done) {
    page.answer = "{\"error\":\"" + done.error().Text() + "\"}";
    return page.answer.c_str();
  }
  // Each answer is written from the stream's start, so the stream holds one answer, not all.
  std::fflush(page.hook_out);
  page.answer.assign(page.hook_text, static_cast<std::size_t>(std::ftell(page.hook_out)));
  std::rewind(page.hook_out);
  return page.answer.c_str();
}

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = app::ParseRunOptions(args);
  if (!parsed) {
    std::fprintf(stderr, "merge_battle: %s\n", parsed.error().Text().c_str());
    Fail("stopped");
    return 2;
  }
  Page& page = ThePage();
  page.options = std::move(parsed).value();
  app::RunOptions& options = page.options;
  options.rollback_journal = true;
  page.dt = options.dt;
  int code = 0;
  page.game = app::LaunchGame(options, code);
  if (!page.game) {
    Fail("files");  // what was wrong with them is on the console already
    return code;
  }
  scene::GameSession& session = *page.game->session;
  auto& renderer = session.scene().Service<platform::render::GlRenderer>();
  if (!renderer.status()) {
    std::fprintf(stderr, "merge_battle: cannot draw: %s\n",
                 renderer.status().error().Text().c_str());
    Fail("drawing");
    return 2;
  }
  page.drawn = std::make_unique<app::DrawnGame>(session, *page.game->window, renderer, options,
                                                "/save/screenshots");
  if (!options.record_path.empty()) {
    page.recorder = app::StartRecording(*page.game, options);
    if (!page.recorder) {
      Fail("files");
      return 2;
    }
    page.drawn->SetRecorder(page.recorder.get());
  }
  page.hook_out = open_memstream(&page.hook_text, &page.hook_size);
  page.hook = std::make_unique<app::ScriptRunner>(session, options.dt, page.hook_out);
  page.commits = page.game->prefs->writing_commits();
  page.last_ms = emscripten_get_now();
  emscripten_set_main_loop_arg(Frame, nullptr, 0, 0);
  return 0;
}
