/*
 * Picks the program's mode: a first argument of `simulate` goes to the simulator, and other
 * arguments are parsed as options for the game.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/CloseRequest.h"
#include "app/HeadlessRunner.h"
#include "app/RunOptions.h"
#include "app/Simulator.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "simulate") return app::RunSimulate(args);
  const auto parsed = app::ParseRunOptions(args);
  if (!parsed) {
    std::fprintf(stderr, "merge_battle: %s\n", parsed.error().Text().c_str());
    // Bad options end with 2 and a message on stderr, help with 0 on stdout.
    return 2;
  }
  const app::RunOptions& options = parsed.value();
  if (options.help) {
    std::fputs(app::Usage().c_str(), stdout);
    return 0;
  }
  const int code = app::RunGame(options);
  app::EndAsSignalled();  // a run closed by SIGTERM or SIGINT ends as that signal, once shut down
  return code;
}
