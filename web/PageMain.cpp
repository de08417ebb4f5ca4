// The game in a web page: the same launch as the desktop window, with the frame loop handed to
// the browser's animation frame and the store kept in an IndexedDB-backed folder that the page
// (page.js) loads before main and copies back after each frame that committed a change.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/DrawnGame.h"
#include "app/HeadlessRunner.h"
#include "app/RunOptions.h"
#include "app/ScriptRunner.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/gles/GlRenderer.h"
#include "scene/GameSession.h"

namespace {

// What lives from main() to the page's end: main returns long before the first frame.
struct Page {
  app::RunOptions options;  // the drawn game reads them for as long as it plays
  std::unique_ptr<app::LaunchedGame> game;
  std::unique_ptr<app::DrawnGame> drawn;
  std::unique_ptr<app::ScriptRunner> hook;
  std::FILE* hook_out = nullptr;
  char* hook_text = nullptr;
  std::size_t hook_size = 0;
  std::size_t hook_read = 0;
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

void Frame(void*) {
  Page& page = ThePage();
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
  const std::uint64_t commits = page.game->prefs->writing_commits();
  if (commits != page.commits) {
    page.commits = commits;
    EM_ASM(Module.mergeBattle.storeChanged());
  }
}

// `why` names the page's sentence (page.js); the details go to the console before it.
void Fail(const char* why) {
  EM_ASM({ Module.mergeBattle.failed(UTF8ToString($0)); }, why);
}

bool ReadsOnly(std::string_view line) {
  return line == "state" || line == "ui" || line == "log" || line == "ads state" ||
         line.starts_with("cell ");
}

}  // namespace

// The page's automation hook: the JSON lines `--script` prints for the reading commands.
extern "C" EMSCRIPTEN_KEEPALIVE const char* mb_command(const char* line) {
  Page& page = ThePage();
  if (!page.hook) return "{\"error\":\"the game is not running\"}";
  if (!ReadsOnly(line))
    return "{\"error\":\"only state, ui, log, ads state and cell are answered\"}";
  if (const platform::core::Status done = page.hook->Execute(line); !done) {
    page.answer = "{\"error\":\"" + done.error().Text() + "\"}";
    return page.answer.c_str();
  }
  std::fflush(page.hook_out);
  page.answer.assign(page.hook_text + page.hook_read, page.hook_size - page.hook_read);
  page.hook_read = page.hook_size;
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
  page.hook_out = open_memstream(&page.hook_text, &page.hook_size);
  page.hook = std::make_unique<app::ScriptRunner>(session, options.dt, page.hook_out);
  page.commits = page.game->prefs->writing_commits();
  page.last_ms = emscripten_get_now();
  emscripten_set_main_loop_arg(Frame, nullptr, 0, 0);
  return 0;
}
