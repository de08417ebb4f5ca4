#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/HeadlessRunner.h"
#include "app/RunOptions.h"
#include "support/FillingDisk.h"
#include "support/TempDir.h"

namespace {

// Three headless frames of the tiny content on the save at `save`.
app::RunOptions ThreeFrames(const std::string& save) {
  app::RunOptions options;
  options.headless = true;
  options.frames = 3;
  options.prefs_path = save;
  options.assets_dir = std::string(MB_TEST_DATA_DIR) + "/tiny";
  return options;
}

std::string ReadText(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A save whose table takes no row the game writes: every commit fails. A run that could not save
// its progress must not end as a success.
TEST(HeadlessRunner, ARunWhoseProgressCouldNotBeSavedExitsOne) {
  const test_support::TempDir dir("mb_runner_unsaved");
  const std::string save = (dir / "save.db").string();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(save.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER, "
                         "extra INTEGER NOT NULL)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  EXPECT_EQ(app::RunGame(ThreeFrames(save)), 1);
}

// A device that takes no byte passes the check before the run; the lines it loses still count.
TEST(HeadlessRunner, ARunWhoseLogLostLinesExitsOne) {
  const test_support::TempDir dir("mb_runner_full_log");
  app::RunOptions options = ThreeFrames((dir / "save.db").string());
  options.log_path = "/dev/full";
  EXPECT_EQ(app::RunGame(options), 1);
}

// A disk with no room left when the game starts: the save can still be read, so the game plays
// on it, but nobody chose to lose the session's progress, unlike with a write-protected save.
TEST(HeadlessRunner, ADiskThatRefusesWritesAtStartExitsOneAndSaysSo) {
  const test_support::TempDir dir("mb_runner_full_disk");
  const app::RunOptions options = ThreeFrames((dir / "save.db").string());
  ASSERT_EQ(app::RunGame(options), 0);
  const std::string before = ReadText(options.prefs_path);

  const auto run = test_support::RunOnAFillingDisk(1024, [&] { return app::RunGame(options); });
  EXPECT_EQ(run.code, 1) << run.err;
  EXPECT_NE(run.err.find("merge_battle: progress was not saved ('" + options.prefs_path +
                         "': disk I/O error)\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(ReadText(options.prefs_path), before);
}

}  // namespace
