#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "app/HeadlessRunner.h"
#include "app/RunOptions.h"
#include "support/TempDir.h"

namespace {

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

  app::RunOptions options;
  options.headless = true;
  options.frames = 3;
  options.prefs_path = save;
  options.assets_dir = std::string(MB_TEST_DATA_DIR) + "/tiny";
  EXPECT_EQ(app::RunGame(options), 1);
}

}  // namespace
