/*
 * Checks how command-line arguments become run options, and which files a run may write to. The
 * parsing tests hand argument lists to ParseRunOptions and read back either the options or a
 * refusal on one line. The file tests lay out small temp folders with saves, links and a pipe,
 * then expect CheckOutputFiles and CheckPictureFile to refuse a clash; several also check that the
 * disk is left unchanged. The last fixture changes the process environment to steer the default
 * save path, and puts it back afterwards.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/RunOptions.h"
#include "support/TempDir.h"

using app::ParseRunOptions;

namespace {

TEST(RunOptions, ReadsEveryOption) {
  // The list starts at the first option, without the program's name. 0.25 is exact in binary, so
  // comparing it with == is fair.
  const auto parsed = ParseRunOptions(
      {"--headless", "--frames", "120", "--dt", "0.25", "--seed", "42", "--prefs", "save.db"});
  ASSERT_TRUE(parsed) << parsed.error().Text();
  EXPECT_TRUE(parsed->headless);
  EXPECT_EQ(parsed->frames, 120);
  EXPECT_EQ(parsed->dt, 0.25f);
  EXPECT_EQ(parsed->seed, 42u);
  EXPECT_EQ(parsed->prefs_path, "save.db");
}

TEST(RunOptions, ReadsTheAutomationOptions) {
  const auto parsed =
      ParseRunOptions({"--headless", "--script", "-", "--assets", "content", "--screen", "720x1280",
                       "--log", "run.log", "--analytics-log", "events.jsonl"});
  ASSERT_TRUE(parsed) << parsed.error().Text();
  EXPECT_EQ(parsed->script_path, "-");
  EXPECT_EQ(parsed->assets_dir, "content");
  EXPECT_EQ(parsed->screen_width, 720);
  EXPECT_EQ(parsed->screen_height, 1280);
  EXPECT_EQ(parsed->log_path, "run.log");
  EXPECT_EQ(parsed->analytics_log, "events.jsonl");
}

TEST(RunOptions, AReplayIsHeadlessUnlessDrawnOrWatched) {
  // Just one of the three modes is set in each row: --replay alone turns headless on without being
  // asked, and --offscreen or --window keeps it off. --force passes here because --replay is
  // present.
  const struct {
    std::vector<std::string> args;
    bool headless, offscreen, window;
  } cases[] = {{{"--replay", "r.txt"}, true, false, false},
               {{"--replay", "r.txt", "--offscreen"}, false, true, false},
               {{"--replay", "r.txt", "--window", "--force"}, false, false, true}};
  for (const auto& c : cases) {
    const auto parsed = ParseRunOptions(c.args);
    ASSERT_TRUE(parsed) << parsed.error().Text();
    EXPECT_EQ(parsed->replay_path, "r.txt");
    EXPECT_EQ(parsed->headless, c.headless);
    EXPECT_EQ(parsed->offscreen, c.offscreen);
    EXPECT_EQ(parsed->window, c.window);
  }
}

TEST(RunOptions, DefaultsToSixtyFramesPerSecond) {
  const auto parsed = ParseRunOptions({"--headless"});
  ASSERT_TRUE(parsed);
  // Both sides are the same float division, so exact equality holds. A frame count of 0 is what an
  // unset --frames gives.
  EXPECT_EQ(parsed->dt, 1.0f / 60.0f);
  EXPECT_EQ(parsed->frames, 0);
}

// Drawn runs open at half the phone's size unless told; headless ones keep the phone's.
TEST(RunOptions, TheScreenDefaultsByMode) {
  // 540x960 is half of 1080x1920 in both directions. The last row shows that an explicit --screen
  // wins over the default of its mode.
  const struct {
    std::vector<std::string> args;
    int width, height;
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
  // Numbers must be read to their end and lie in range: '12x' would pass a parser that stops at
  // the first odd character, and 'nan' one that looks for values outside the range, as NaN
  // compares false with every bound. For --dt, 0 is outside and 1 inside. '0x1920' is a width of
  // 0, not a hexadecimal number. The last rows hold options that exclude each other or, like
  // --force, need another one.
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
      {{"--force"}, "--force and --window go with --replay"},
      {{"--record", "a.txt", "--replay", "b.txt"}, "--record and --replay exclude each other"},
      {{"--replay", "b.txt", "--window", "--offscreen"},
       "--window replays in a window: leave out --headless and --offscreen"},
      {{"--replay", "b.txt", "--frames", "9"},
       "--replay plays the recording's own input, seed and screen: leave out --script, "
       "--autoplay, --frames and --screen"},
      {{"--replay", "b.txt", "--screen", "9x9"},
       "--replay plays the recording's own input, seed and screen: leave out --script, "
       "--autoplay, --frames and --screen"},
  };
  for (const BadCase& c : cases) {
    const auto parsed = ParseRunOptions(c.args);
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
  options.log_path = (dir / "run.log").string();
  options.analytics_log = (dir / "events.jsonl").string();

  // One log exists already and the other does not, so the check is tried for both harms: emptying
  // a file and creating one.
  EXPECT_TRUE(app::CheckOutputFiles(options));
  std::ostringstream kept;
  kept << std::ifstream(dir / "run.log").rdbuf();
  EXPECT_EQ(kept.str(), "info: earlier run\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "events.jsonl"));
}

// Log lines appended to the save, its journal, the script or the content would damage them; one
// file for both logs would mix text into the events.
TEST(OutputFiles, NeitherLogMayBeTheGamesOwnFilesOrTheOtherLog) {
  const test_support::TempDir dir("mb_output_save");
  { std::ofstream(dir / "save.db") << "progress"; }
  std::filesystem::create_symlink(dir / "save.db", dir / "link.db");
  const std::string save = (dir / "save.db").string();
  struct Case {
    std::string log, analytics;
  };
  // The save is reached by its own name, through a link, as its '-wal' and '.lock' companions and
  // through a path with a '.' in it. The script, both.log and the assets folder are not created
  // here, so those clashes must be found from the paths alone.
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
    EXPECT_NE(checked.error().Text().find("name "), std::string::npos) << checked.error().Text();
  }
  std::ostringstream kept;
  kept << std::ifstream(dir / "save.db").rdbuf();
  EXPECT_EQ(kept.str(), "progress");
}

}  // namespace

namespace {

// Outputs are compared by the file they reach, not by how they are spelled: a link to a save not
// made yet, the same new file named relatively and absolutely, a hard link to a content file, a
// font of the content folder. A pipe is refused unopened: it would hold the start until read.
TEST(OutputFiles, AreComparedByTheFileTheyReach) {
  namespace fs = std::filesystem;
  const test_support::TempDir dir("mb_output_identity");
  fs::create_directories(dir / "assets" / "fonts");
  { std::ofstream(dir / "assets" / "scene.json") << "{}"; }
  { std::ofstream(dir / "assets" / "fonts" / "Face.ttf") << "font"; }
  // The target does not exist yet, so the link must be followed by name; a test for the same
  // existing file would miss it.
  fs::create_symlink(dir / "save.db", dir / "to_save.log");
  // A hard link has a name of its own and nothing to follow, so it is recognised by the file's
  // identity, not by its path.
  fs::create_hard_link(dir / "assets" / "scene.json", dir / "scene_again.log");
  ASSERT_EQ(::mkfifo((dir / "pipe.log").c_str(), 0600), 0);
  // This name is resolved against the working directory, outside the temp folder, so the process
  // id keeps test runs side by side from meeting in it.
  const std::string relative = "mb_output_identity_" + std::to_string(::getpid()) + ".log";
  struct Case {
    std::string log, analytics, message;
  };
  const Case cases[] = {
      {(dir / "to_save.log").string(), "", "is the game's own file"},
      {relative, (fs::current_path() / relative).string(), "are both"},
      {(dir / "scene_again.log").string(), "", "is the game's own file"},
      {"", (dir / "assets" / "fonts" / "Face.ttf").string(), "is the game's own file"},
      {(dir / "pipe.log").string(), "", "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log + " | " + c.analytics);
    app::RunOptions options;
    options.prefs_path = (dir / "save.db").string();
    options.assets_dir = (dir / "assets").string();
    options.log_path = c.log;
    options.analytics_log = c.analytics;
    const platform::core::Status checked = app::CheckOutputFiles(options);
    ASSERT_FALSE(checked);
    EXPECT_NE(checked.error().Text().find(c.message), std::string::npos) << checked.error().Text();
  }
  // Nothing was made on the way: the link still leads nowhere, the font is as it was.
  EXPECT_TRUE(fs::is_symlink(dir / "to_save.log"));
  // The link is still there, yet its target was not made: opening the log for writing would have
  // created the save through it.
  EXPECT_FALSE(fs::exists(dir / "save.db"));
  EXPECT_FALSE(fs::exists(relative));
  EXPECT_EQ(fs::file_size(dir / "assets" / "fonts" / "Face.ttf"), 4u);
}

// A picture never goes over the save, its companions, a log, the script or an asset.
TEST(OutputFiles, APictureMayNotBeTheGamesOwnFile) {
  namespace fs = std::filesystem;
  const test_support::TempDir dir("mb_picture_file");
  fs::create_directories(dir / "assets" / "fonts");
  { std::ofstream(dir / "assets" / "fonts" / "Face.ttf") << "font"; }
  { std::ofstream(dir / "save.db") << "progress"; }
  // The same file as the save under a picture's name: neither the name nor the extension may let
  // it pass.
  fs::create_hard_link(dir / "save.db", dir / "save_again.png");
  app::RunOptions options;
  options.prefs_path = (dir / "save.db").string();
  options.assets_dir = (dir / "assets").string();
  // Script and log are named but not created, so they must be matched by path.
  options.script_path = (dir / "run.script").string();
  options.log_path = (dir / "run.log").string();
  for (const fs::path& path :
       {dir / "save.db", dir / "save.db-wal", dir / "save_again.png", dir / "run.log",
        dir / "run.script", dir / "assets" / "fonts" / "Face.ttf", dir / "assets" / "scene.json"}) {
    SCOPED_TRACE(path);
    const platform::core::Status checked = app::CheckPictureFile(path.string(), options);
    ASSERT_FALSE(checked);
    EXPECT_NE(checked.error().Text().find("is the game's own file"), std::string::npos)
        << checked.error().Text();
  }
  // A new name in the same folder passes, so the refusals above come from the files themselves,
  // not from where they lie.
  EXPECT_TRUE(app::CheckPictureFile((dir / "shot.png").string(), options));
}

// The save's default place follows the XDG rules: a relative XDG_DATA_HOME is ignored, and
// without HOME the account's home folder from the user database stands in.
class DefaultPrefs : public ::testing::Test {
 protected:
  // The environment belongs to the whole process, so tests that run later would see the changed
  // values if they were not put back, unset ones included.
  void TearDown() override {
    Restore("XDG_DATA_HOME", xdg_);
    Restore("HOME", home_);
  }
  // No value removes the variable, which differs from setting it to an empty string; the cases
  // below use both.
  static void Set(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }

 private:
  static std::optional<std::string> Saved(const char* name) {
    // The text is copied, since a later setenv may overwrite or free what getenv points to.
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  static void Restore(const char* name, const std::optional<std::string>& value) {
    Set(name, value);
  }
  // Filled while the fixture is constructed, before the test body runs, so they hold the values
  // from outside.
  std::optional<std::string> xdg_ = Saved("XDG_DATA_HOME");
  std::optional<std::string> home_ = Saved("HOME");
};

TEST_F(DefaultPrefs, FollowsTheXdgRules) {
  const passwd* account = ::getpwuid(::getuid());
  // getpwuid may return null, for example when the user id has no entry; the expected path is then
  // empty.
  const std::string account_home = account && account->pw_dir ? account->pw_dir : "";
  struct Case {
    std::optional<std::string> xdg, home;
    std::string expected;
  };
  // An empty XDG_DATA_HOME counts like an unset one. The last row takes its expectation from the
  // user database, so it changes with the account running the test.
  const Case cases[] = {
      {"/data/xdg", "/home/u", "/data/xdg/merge_battle/prefs.db"},
      {"relative/xdg", "/home/u", "/home/u/.local/share/merge_battle/prefs.db"},
      {"", "/home/u", "/home/u/.local/share/merge_battle/prefs.db"},
      {std::nullopt, std::nullopt,
       account_home.empty() ? "" : account_home + "/.local/share/merge_battle/prefs.db"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xdg.value_or("(unset)") + " | " + c.home.value_or("(unset)"));
    // Both variables are set for every case, so nothing carries over from the one before.
    Set("XDG_DATA_HOME", c.xdg);
    Set("HOME", c.home);
    EXPECT_EQ(app::DefaultPrefsPath(), c.expected);
  }
}

}  // namespace
