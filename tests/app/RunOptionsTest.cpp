/*
 * Checks what happens to the command line before a game runs. Parsing turns a list of arguments
 * into options or a one-line error, so most of its tests are tables of arguments and results. The
 * later tests pass options to the check of the two log paths, which must refuse files the game
 * itself uses and leave the disk as it was. They work on real files in a temporary directory,
 * because links and existing contents matter there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/RunOptions.h"
#include "support/TempDir.h"

using app::ParseRunOptions;

namespace {

TEST(RunOptions, ReadsEveryOption) {
  const auto parsed = ParseRunOptions(
      {"--headless", "--frames", "120", "--dt", "0.25", "--seed", "42", "--prefs", "save.db"});
  ASSERT_TRUE(parsed) << parsed.error().Text();
  EXPECT_TRUE(parsed->headless);
  EXPECT_EQ(parsed->frames, 120);
  // Exact comparison holds because 0.25 has an exact binary form.
  EXPECT_EQ(parsed->dt, 0.25f);
  EXPECT_EQ(parsed->seed, 42u);
  EXPECT_EQ(parsed->prefs_path, "save.db");
}

TEST(RunOptions, ReadsTheAutomationOptions) {
  const auto parsed =
      ParseRunOptions({"--headless", "--script", "-", "--assets", "content", "--screen", "720x1280",
                       "--log", "run.log", "--analytics-log", "events.jsonl"});
  ASSERT_TRUE(parsed) << parsed.error().Text();
  // The dash is kept as given; parsing attaches no meaning to it.
  EXPECT_EQ(parsed->script_path, "-");
  EXPECT_EQ(parsed->assets_dir, "content");
  EXPECT_EQ(parsed->screen_width, 720);
  EXPECT_EQ(parsed->screen_height, 1280);
  EXPECT_EQ(parsed->log_path, "run.log");
  EXPECT_EQ(parsed->analytics_log, "events.jsonl");
}

TEST(RunOptions, DefaultsToSixtyFramesPerSecond) {
  const auto parsed = ParseRunOptions({"--headless"});
  ASSERT_TRUE(parsed);
  // Both sides come from the same float division, so they may be compared exactly.
  EXPECT_EQ(parsed->dt, 1.0f / 60.0f);
  EXPECT_EQ(parsed->frames, 0);
}

// Drawn runs open at half the phone's size unless told; headless ones keep the phone's.
TEST(RunOptions, TheScreenDefaultsByMode) {
  const struct {
    std::vector<std::string> args;
    int width, height;
    // The last row shows that a given size replaces the default without changing the mode.
    bool offscreen;
  } cases[] = {{{"--headless"}, 1080, 1920, false},
               {{}, 540, 960, false},
               {{"--offscreen"}, 540, 960, true},
               {{"--offscreen", "--screen", "720x1280"}, 720, 1280, true}};
  for (const auto& c : cases) {
    const auto parsed = ParseRunOptions(c.args);
    ASSERT_TRUE(parsed) << c.width;
    EXPECT_EQ(parsed->screen_width, c.width);
    EXPECT_EQ(parsed->screen_height, c.height);
    EXPECT_EQ(parsed->offscreen, c.offscreen);
  }
}

struct BadCase {
  std::vector<std::string> args;
  std::string error;
};

TEST(RunOptions, RejectsUnknownAndMalformedOptionsWithOneLine) {
  // The rows sit at the edges of what is accepted. Zero is outside the range for --dt but allowed
  // for --frames; "12x" shows that the whole text must be a number, not just its beginning; "nan"
  // fails every ordered comparison, so a test for too small or too large would let it through.
  const BadCase cases[] = {
      {{"--fullscreen"}, "unknown option '--fullscreen' (see --help)"},
      {{"--headless", "--frames"}, "option --frames needs a value"},
      {{"--frames", "ten"}, "--frames expects a whole number >= 0, got 'ten'"},
      {{"--frames", "-1"}, "--frames expects a whole number >= 0, got '-1'"},
      {{"--frames", "12x"}, "--frames expects a whole number >= 0, got '12x'"},
      {{"--dt", "0"}, "--dt expects seconds in (0, 1], got '0'"},
      {{"--dt", "nan"}, "--dt expects seconds in (0, 1], got 'nan'"},
      {{"--dt", "2"}, "--dt expects seconds in (0, 1], got '2'"},
      {{"--seed", "-3"}, "--seed expects a whole number >= 0, got '-3'"},
      {{"--prefs", ""}, "--prefs expects a path, got an empty one"},
      {{"--screen", "1080"}, "--screen expects WIDTHxHEIGHT in pixels (1 to 16384), got '1080'"},
      {{"--screen", "0x1920"},
       "--screen expects WIDTHxHEIGHT in pixels (1 to 16384), got '0x1920'"},
      {{"--script", ""}, "--script expects a path, got an empty one"},
      {{"--headless", "--offscreen"}, "--headless and --offscreen exclude each other: pick one"},
  };
  for (const BadCase& c : cases) {
    const auto parsed = ParseRunOptions(c.args);
    // Asserted first, since there is an error to read only when parsing failed.
    ASSERT_FALSE(parsed) << c.error;
    EXPECT_EQ(parsed.error().Text(), c.error);
    EXPECT_EQ(parsed.error().Text().find('\n'), std::string::npos);
  }
}

// Log files are appended to: checking one leaves it as it was and makes none that was not there.
TEST(OutputFiles, CheckingThemChangesNothing) {
  const test_support::TempDir dir("mb_output_files");
  { std::ofstream(dir / "run.log") << "info: earlier run\n"; }
  app::RunOptions options;
  // One log exists and the other does not, so the check is tried on both kinds.
  options.log_path = (dir / "run.log").string();
  options.analytics_log = (dir / "events.jsonl").string();

  EXPECT_TRUE(app::CheckOutputFiles(options));
  std::ostringstream kept;
  kept << std::ifstream(dir / "run.log").rdbuf();
  EXPECT_EQ(kept.str(), "info: earlier run\n");
  // Opening the path for writing to test it would have created this file.
  EXPECT_FALSE(std::filesystem::exists(dir / "events.jsonl"));
}

// Log lines appended to the save, its journal, the script or the content would damage them; one
// file for both logs would mix text into the events.
TEST(OutputFiles, NeitherLogMayBeTheGamesOwnFilesOrTheOtherLog) {
  const test_support::TempDir dir("mb_output_save");
  { std::ofstream(dir / "save.db") << "progress"; }
  // A second name for the save, which comparing path texts would miss.
  std::filesystem::create_symlink(dir / "save.db", dir / "link.db");
  const std::string save = (dir / "save.db").string();
  struct Case {
    std::string log, analytics;
  };
  // Besides the save itself, its companions are refused: "-wal" is the suffix of SQLite's
  // write-ahead log. The extra "." step must not hide a match. The script, the assets folder and
  // both.log do not exist here, so the comparison cannot depend on finding the files, and
  // scene.json shows that a path inside the assets folder is refused as well.
  const Case cases[] = {
      {save, ""},
      {(dir / "link.db").string(), ""},
      {"", save + "-wal"},
      {"", (dir / "." / "save.db.lock").string()},
      {(dir / "both.log").string(), (dir / "both.log").string()},
      {(dir / "script.txt").string(), ""},
      {"", (dir / "assets" / "scene.json").string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log + " | " + c.analytics);
    app::RunOptions options;
    options.prefs_path = save;
    options.script_path = (dir / "script.txt").string();
    options.assets_dir = (dir / "assets").string();
    options.log_path = c.log;
    options.analytics_log = c.analytics;
    const platform::core::Status checked = app::CheckOutputFiles(options);
    ASSERT_FALSE(checked);
    // Looks for a fragment of the advice, leaving the rest of the wording free.
    EXPECT_NE(checked.error().Text().find("name "), std::string::npos) << checked.error().Text();
  }
  // Read after the whole table, so none of the refused paths led to a write into the save.
  std::ostringstream kept;
  kept << std::ifstream(dir / "save.db").rdbuf();
  EXPECT_EQ(kept.str(), "progress");
}

}  // namespace
