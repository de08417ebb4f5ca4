/*
 * Checks a SQLite-backed store of integers from the outside: tests set and commit values, then
 * look at the file through a plain connection, at the captured log and at the bytes in a temporary
 * folder. Other tests build the file by hand first, damaged, foreign, read-only or oddly declared,
 * and see whether the store uses it, sets it aside, plays on unsaved or refuses. A store has to be
 * closed before its file is opened as a store again, which is why many live in an inner scope or
 * for one statement.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "PrefsTestSupport.h"
#include "platform/core/Log.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "support/FillingDisk.h"

namespace platform::prefs {
namespace {

namespace fs = std::filesystem;
using core::LogLevel;
using test_support::CountLines;
using test_support::Exec;
using test_support::OpenRaw;
using test_support::QueryText;
using test_support::ReadBytes;
using test_support::WithSuffix;
using test_support::WriteBytes;

constexpr char kSchema[] =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)";

// The quotes make a search in a message exact: '/tmp/a/progress.db' with its closing quote is not
// found inside '/tmp/a/progress.db.damaged-1', though the bare path would be.
std::string Quoted(const fs::path& path) {
  std::string quoted(1, '\'');
  quoted += path.string();
  quoted += '\'';
  return quoted;
}

// File name -> bytes of every file in `dir`.
using Files = std::map<std::string, std::string>;

Files Snapshot(const fs::path& dir) {
  Files files;
  for (const std::string& name : test_support::FileNames(dir)) files[name] = ReadBytes(dir / name);
  return files;
}

// Names the files that came, went or changed, instead of printing their bytes.
::testing::AssertionResult SameFiles(const Files& before, const Files& after) {
  // The differences add up in one string, so a file renamed from a to b reads as " gone:a new:b".
  std::string changed;
  for (const auto& [name, bytes] : before) {
    const auto it = after.find(name);
    if (it == after.end()) changed += " gone:" + name;
    if (it != after.end() && it->second != bytes) changed += " changed:" + name;
  }
  for (const auto& [name, bytes] : after) {
    if (!before.contains(name)) changed += " new:" + name;
  }
  if (changed.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "files" << changed;
}

class SqlitePrefStoreTest : public ::testing::Test {
 protected:
  std::unique_ptr<PrefStore> OpenStore(const OpenOptions& options = {}) const {
    return test_support::OpenStore(file_, options);
  }

  // The order matters: file_ is built from dir_, and as members are destroyed in reverse, the
  // folder is removed last.
  test_support::TempDir dir_;
  fs::path file_ = dir_ / "progress.db";
  core::LogCapture log_;
};

TEST_F(SqlitePrefStoreTest, ValuesSurviveReopening) {
  {
    const auto store = OpenStore();
    ASSERT_TRUE(store->IsPersistent());
    store->SetInt("KRU_merge_096_money", 500);
    // Two writes to one key before a commit: the later 750 is what has to reach the disk.
    store->SetInt("KRU_merge_096_money", 750);
    store->SetInt("lowest", INT_MIN);
    store->SetInt("highest", INT_MAX);
    store->SetInt("zero", 0);
    store->Commit();
    EXPECT_FALSE(store->HasPending());
  }
  const auto store = OpenStore();
  EXPECT_EQ(store->GetInt("KRU_merge_096_money"), 750);
  EXPECT_EQ(store->GetInt("lowest"), INT_MIN);
  EXPECT_EQ(store->GetInt("highest"), INT_MAX);
  // Zero is stored as a value of its own, so the key must be present and not merely read as a
  // default.
  EXPECT_TRUE(store->HasKey("zero"));
  EXPECT_FALSE(store->HasKey("KRU_merge_096_gems"));
  EXPECT_EQ(CountLines(log_, LogLevel::kError), 0);
}

// The browser copies changed files whole after a commit: with the rollback journal a commit
// leaves the database file alone beside the lock, and the commits that wrote are counted.
TEST_F(SqlitePrefStoreTest, RollbackJournalLeavesOnlyTheDatabaseChangedByACommit) {
  OpenOptions options;
  options.rollback_journal = true;
  {
    const auto store = OpenStore(options);
    store->SetInt("KRU_merge_096_money", 40);
    store->Commit();
    store->Commit();  // nothing pending: not a writing commit
    EXPECT_EQ(store->writing_commits(), 1u);
    store->SetInt("KRU_merge_096_money", 41);
    store->Commit();
    EXPECT_EQ(store->writing_commits(), 2u);
    // Looked at while the store is still open, since closing it could remove such files and hide
    // that a commit had left them.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
      EXPECT_FALSE(fs::exists(file_.string() + suffix)) << suffix;
    }
  }
  EXPECT_EQ(OpenStore(options)->GetInt("KRU_merge_096_money"), 41);
  // A store kept in the write-ahead log opens in either mode.
  OpenStore()->SetInt("KRU_merge_096_level", 3);
  // The store in the statement before was closed at its semicolon, which committed the 3; this one
  // reads it back in the other journal mode.
  EXPECT_EQ(OpenStore(options)->GetInt("KRU_merge_096_level"), 3);
  EXPECT_EQ(CountLines(log_, LogLevel::kWarning), 0);
}

TEST_F(SqlitePrefStoreTest, ClosingCommitsWhatIsPending) {
  // The temporary store dies at the end of the statement without a Commit call, so only its
  // closing can have saved the 12. It also frees the file for the next line, which would otherwise
  // be refused.
  OpenStore()->SetInt("KRU_merge_096_level", 12);
  EXPECT_EQ(OpenStore()->GetInt("KRU_merge_096_level"), 12);
}

TEST_F(SqlitePrefStoreTest, KeysAreDataNotSql) {
  // Quotes, comment marks and placeholders would break or change a statement that had the key
  // pasted into it. The last three keys differ only in case or a trailing space, so a lookup that
  // folds or trims would merge them.
  const std::vector<std::string> keys = {
      "",
      " ",
      "it's",
      "\"quoted\"",
      "a;b",
      "DROP TABLE prefs",
      "x'); DROP TABLE prefs; --",
      "' OR '1'='1",
      "?1",
      ":key",
      "%_*",
      "Münze 💰 金币",
      "key",
      "KRU_merge_096_money",
      "kru_merge_096_money",
      "KRU_merge_096_money ",
  };
  {
    const auto store = OpenStore();
    // Values start at 1 and follow the position, so two merged keys show up as a wrong number and
    // no value equals the -1 used as default below.
    for (int i = 0; i < static_cast<int>(keys.size()); ++i) store->SetInt(keys[i], i + 1);
    store->Commit();
  }
  const auto store = OpenStore();
  for (int i = 0; i < static_cast<int>(keys.size()); ++i) {
    EXPECT_EQ(store->GetInt(keys[i], -1), i + 1) << "key [" << keys[i] << "]";
  }
  const SqliteDatabase raw = OpenRaw(file_);
  // The row count shows that no two keys shared a row and that the table is still there.
  EXPECT_EQ(QueryText(raw.get(), "SELECT count(*) FROM prefs"), std::to_string(keys.size()));
  EXPECT_EQ(CountLines(log_, LogLevel::kError), 0);
}

TEST_F(SqlitePrefStoreTest, FailedCommitKeepsValuesAndRetries) {
  const auto store = OpenStore();
  store->SetInt("gold", 1);
  store->Commit();

  // A plain connection can open the file beside the store; it plays the other program that holds
  // SQLite's own lock.
  const SqliteDatabase other = OpenRaw(file_);
  Exec(other.get(), "BEGIN IMMEDIATE");  // someone else holds the write lock
  store->SetInt("gold", 2);
  store->Commit();
  EXPECT_TRUE(store->HasPending());
  // The first failed commit left gold pending; gems now joins it, so the next commit has two
  // values to carry over.
  store->SetInt("gems", 3);
  store->Commit();
  EXPECT_TRUE(store->HasPending());
  EXPECT_EQ(store->GetInt("gold"), 2);
  // One error for the whole run of failures, not one per frame.
  EXPECT_EQ(CountLines(log_, LogLevel::kError), 1);
  EXPECT_TRUE(log_.Contains("database is locked"));
  EXPECT_TRUE(log_.Contains(file_.string()));

  Exec(other.get(), "ROLLBACK");
  // With the lock gone, one commit writes what both failed ones left behind: gold 2 and gems 3.
  store->Commit();
  EXPECT_FALSE(store->HasPending());
  EXPECT_EQ(QueryText(other.get(), "SELECT value FROM prefs WHERE key = 'gold'"), "2");
  EXPECT_EQ(QueryText(other.get(), "SELECT value FROM prefs WHERE key = 'gems'"), "3");
  // Still the one error from before: the commit that succeeded has logged no further one.
  EXPECT_EQ(CountLines(log_, LogLevel::kError), 1);
}

TEST_F(SqlitePrefStoreTest, NonIntegerValuesReadAsAbsentAndStayOnDisk) {
  struct Case {
    const char* literal;
    const char* described_as;
  };
  // The last two literals lie one step outside the range of int: 2147483648 is INT_MAX + 1 and
  // -2147483649 is INT_MIN - 1.
  const Case cases[] = {
      {"'lots'", "the text 'lots'"},
      {"2.5", "the number 2.5"},
      {"x'0102'", "2 bytes"},
      {"2147483648", "the integer 2147483648"},
      {"-2147483649", "the integer -2147483649"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.literal);
    const fs::path file = dir_ / ("bad" + std::to_string(index++) + ".db");
    // Type and literal are joined so that a change of either shows: the number 2.5 gives "real2.5"
    // and the text gives "text'lots'".
    const std::string stored_form =
        "SELECT typeof(value) || quote(value) FROM prefs WHERE key = 'bad'";
    std::string before;
    {
      const SqliteDatabase raw = OpenRaw(file);
      Exec(raw.get(), kSchema);
      // The value column is declared INTEGER, but SQLite keeps a value that does not convert
      // without loss in its own type, so 'lots' stays text and 2.5 a real.
      Exec(raw.get(),
           std::string("INSERT INTO prefs VALUES('good', 7), ('bad', ") + c.literal + ")");
      before = QueryText(raw.get(), stored_form);
    }
    log_.Clear();
    {
      const auto store = test_support::OpenStore(file);
      ASSERT_TRUE(store->IsPersistent());
      EXPECT_FALSE(store->HasKey("bad"));
      EXPECT_EQ(store->GetInt("bad", -1), -1);
      EXPECT_EQ(store->GetInt("good"), 7);
      // Writing a neighbouring key forces a real commit, which must leave the bad row as it is.
      store->SetInt("good", 8);
      store->Commit();
    }
    // The log was cleared just before the store was opened, so this is the store's whole output:
    // one warning for the bad row, and nothing from the commit.
    ASSERT_EQ(log_.lines().size(), 1u);
    EXPECT_EQ(log_.lines()[0].level, LogLevel::kWarning);
    EXPECT_TRUE(log_.Contains("'bad'"));
    EXPECT_TRUE(log_.Contains(c.described_as)) << log_.lines()[0].text;
    const SqliteDatabase raw = OpenRaw(file);
    EXPECT_EQ(QueryText(raw.get(), stored_form), before);
    EXPECT_EQ(QueryText(raw.get(), "SELECT value FROM prefs WHERE key = 'good'"), "8");
  }
}

TEST_F(SqlitePrefStoreTest, UnusablePathFallsBackToMemory) {
  fs::create_directory(dir_ / "folder");
  WriteBytes(dir_ / "plain", "not a folder");
  ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  // A folder, a path that leads through a plain file, and a named pipe. Opening a pipe the plain
  // way can block until another process opens its other end, so here a hang would also be a
  // failure.
  const fs::path paths[] = {dir_ / "folder", dir_ / "plain" / "progress.db", dir_ / "pipe"};
  for (const fs::path& path : paths) {
    SCOPED_TRACE(path);
    log_.Clear();
    const auto store = test_support::OpenStore(path);
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->IsPersistent());
    ASSERT_EQ(log_.lines().size(), 1u);
    EXPECT_EQ(log_.lines()[0].level, LogLevel::kError);
    EXPECT_TRUE(log_.Contains(path.string()));

    // The fallback still works as a store: the value reads back, and Commit clears the pending
    // state although nothing goes to disk.
    store->SetInt("gold", 4);
    store->Commit();
    EXPECT_EQ(store->GetInt("gold"), 4);
    EXPECT_FALSE(store->HasPending());
  }
  // The refused places must be left as they were, with no file put into the folder and the plain
  // file's text intact.
  EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
  EXPECT_EQ(ReadBytes(dir_ / "plain"), "not a folder");
}

// A place the player named is theirs to correct: playing on would lose the session unseen.
TEST_F(SqlitePrefStoreTest, UnusableNamedPathIsRefused) {
  fs::create_directory(dir_ / "folder");
  WriteBytes(dir_ / "plain", "not a folder");
  ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  // Here the save itself does not exist; what stands in the way is a pipe under the name SQLite
  // uses for its rollback journal.
  ASSERT_EQ(mkfifo((dir_ / "piped.db-journal").c_str(), 0600), 0);
  const fs::path paths[] = {dir_ / "folder", dir_ / "plain" / "progress.db", dir_ / "pipe",
                            dir_ / "piped.db"};
  for (const fs::path& path : paths) {
    SCOPED_TRACE(path);
    // The braces fill the first option, where the path comes from. With it the same kinds of path
    // that fell back to memory before give an error.
    const auto opened = SqlitePrefStore::Open(path, {PathOrigin::kNamedByUser});
    ASSERT_FALSE(opened);
    EXPECT_NE(opened.error().message.find(path.string()), std::string::npos)
        << opened.error().message;
    // The message has to fit on one line.
    EXPECT_EQ(opened.error().message.find('\n'), std::string::npos);
  }
  EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
  EXPECT_EQ(ReadBytes(dir_ / "plain"), "not a folder");
}

TEST_F(SqlitePrefStoreTest, EmptyFileOrDatabaseWithoutTablesIsSimplyInitialised) {
  // The name of a case is also the name of its folder, so the two cases cannot see each other's
  // files.
  const std::map<std::string, std::function<void(const fs::path&)>> cases = {
      {"empty file", [](const fs::path& file) { WriteBytes(file, ""); }},
      {"database without tables",
       [](const fs::path& file) {
         const SqliteDatabase raw = OpenRaw(file);
         // Dropping the only table leaves a valid database file that has a header but no tables.
         Exec(raw.get(), "CREATE TABLE scratch(x); DROP TABLE scratch;");
       }},
  };
  for (const auto& [name, make_file] : cases) {
    SCOPED_TRACE(name);
    const fs::path folder = dir_ / name;
    fs::create_directory(folder);
    const fs::path file = folder / "progress.db";
    make_file(file);
    ASSERT_TRUE(fs::exists(file));

    test_support::OpenStore(file)->SetInt("gold", 9);
    EXPECT_EQ(test_support::OpenStore(file)->GetInt("gold"), 9);
    EXPECT_EQ(log_.lines().size(), 0u);
    // A file set aside as damaged carries that word in its name, so its absence shows that the
    // empty file was used in place.
    for (const std::string& entry : test_support::FileNames(folder)) {
      EXPECT_EQ(entry.find("damaged"), std::string::npos) << entry;
    }
  }
}

TEST_F(SqlitePrefStoreTest, CreatesMissingParentFolders) {
  // Two folder levels are missing, and one has a space in its name.
  const fs::path file = dir_ / "saves" / "slot 1" / "progress.db";
  test_support::OpenStore(file)->SetInt("gold", 5);
  EXPECT_EQ(test_support::OpenStore(file)->GetInt("gold"), 5);
  EXPECT_EQ(log_.lines().size(), 0u);
}

// Each case writes a damaged or foreign file (and maybe companions) at `file`.
struct DamagedCase {
  // It becomes part of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  std::function<void(const fs::path& file)> make;
  // Text that the log line must contain when the file is set aside.
  const char* reason;
  // False for files that are no database at all; at a path named by the user those are refused
  // instead of being set aside.
  bool is_sqlite = true;
};

// GoogleTest calls this to show a parameter; without it a failure would dump the bytes of the
// struct.
void PrintTo(const DamagedCase& c, std::ostream* out) { *out << c.name; }

void MakeRandomBytes(const fs::path& file) {
  // The fixed seed gives the same bytes on each run.
  std::mt19937 random(96);
  std::string bytes(8192, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  WriteBytes(file, bytes);
}

void MakeTextFile(const fs::path& file) { WriteBytes(file, "KRU_merge_096_money=500\n"); }

// A new database made by running `sql`.
std::function<void(const fs::path&)> DatabaseFrom(std::string sql) {
  // The returned function owns its text, because it runs long after this call has returned.
  return [sql = std::move(sql)](const fs::path& file) {
    const SqliteDatabase raw = OpenRaw(file);
    Exec(raw.get(), sql);
  };
}

// Cut in half, with recent frames still in its log: the log has to move along unchanged.
void MakeTruncatedDatabase(const fs::path& file) {
  {
    const SqliteDatabase raw = OpenRaw(file);
    Exec(raw.get(), "PRAGMA journal_mode=WAL");
    Exec(raw.get(), kSchema);
    Exec(raw.get(),
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
         "INSERT INTO prefs SELECT 'KRU_merge_' || i || '_money', i FROM n");
    // Moves the 3000 rows into the main file and empties the log, so that what follows is the
    // log's only content.
    Exec(raw.get(), "PRAGMA wal_checkpoint(TRUNCATE)");
    // Touches the rows with values 100, 200 and so on up to 3000, thirty in all, and these changes
    // stay in the log.
    Exec(raw.get(), "UPDATE prefs SET value = value + 1 WHERE value % 100 = 0");
    // The last connection to close would normally copy the log into the main file and delete it;
    // this setting leaves it there.
    sqlite3_db_config(raw.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  }
  // Done after the connection is closed, so that SQLite does not see the file shrink under it.
  fs::resize_file(file, fs::file_size(file) / 2);
}

// A key changed in the table but not in its index, as one damaged byte does: the quick check
// finds nothing wrong with that.
void MakeIndexOutOfStep(const fs::path& file) {
  constexpr std::string_view kKey = "KRU_merge_096_money";
  int page = 0;
  int page_size = 0;
  {
    const SqliteDatabase raw = OpenRaw(file);
    // A TEXT primary key gets an index of its own, so each key is stored twice: in the table and
    // in that index.
    Exec(raw.get(), "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER)");
    Exec(raw.get(), "INSERT INTO prefs VALUES('KRU_merge_096_money', 500), ('level', 3)");
    // The few rows fit on the table's root page, so its number says where to look for the table's
    // copy of the key.
    page = std::stoi(QueryText(raw.get(), "SELECT rootpage FROM sqlite_schema WHERE name='prefs'"));
    page_size = std::stoi(QueryText(raw.get(), "PRAGMA page_size"));
  }
  std::string bytes = ReadBytes(file);
  // Pages count from 1: page 2 of 4096 bytes covers offsets 4096 to 8191. Starting the search at
  // the page's first byte, and checking its end below, makes sure that the copy found is the
  // table's and not the index's.
  const std::size_t at = bytes.find(kKey, static_cast<std::size_t>((page - 1) * page_size));
  ASSERT_LT(at, static_cast<std::size_t>(page * page_size)) << "the key is on the table's page";
  // Turns the final y into x, giving "KRU_merge_096_monex". The length stays the same, so the row
  // itself is still well formed.
  bytes[at + kKey.size() - 1] = 'x';
  WriteBytes(file, bytes);
  const SqliteDatabase raw = OpenRaw(file);
  // Confirms that the file really passes the quick check; otherwise the case would not show that
  // the store looks further.
  ASSERT_EQ(QueryText(raw.get(), "PRAGMA quick_check"), "ok");
}

// A save whose last frames are only in its log, beside a main file that was emptied.
void MakeEmptiedFileWithLog(const fs::path& file) {
  {
    const SqliteDatabase raw = OpenRaw(file);
    Exec(raw.get(), "PRAGMA journal_mode=WAL");
    Exec(raw.get(), kSchema);
    Exec(raw.get(), "INSERT INTO prefs VALUES('KRU_merge_096_money', 500)");
    // Leave the log as a crash would.
    sqlite3_db_config(raw.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  }
  // The connection is closed by now, so the log beside the emptied file is the only place that
  // still holds the row.
  fs::resize_file(file, 0);
}

class DamagedFileTest : public SqlitePrefStoreTest,
                        public ::testing::WithParamInterface<DamagedCase> {
 protected:
  // The file is renamed with its companions, untouched, and a fresh store replaces it.
  void ExpectKeptAside(const OpenOptions& options);
};

void DamagedFileTest::ExpectKeptAside(const OpenOptions& options) {
  GetParam().make(file_);
  // Taken before the store opens the file, so it also holds companions such as a log that the case
  // left behind.
  const Files originals = Snapshot(dir_.path());
  ASSERT_TRUE(originals.contains("progress.db"));

  {
    const auto store = OpenStore(options);
    ASSERT_TRUE(store->IsPersistent());
    // Nothing is carried over from the damaged file; the fresh store starts without the key and
    // takes a new value.
    EXPECT_FALSE(store->HasKey("KRU_merge_096_money"));
    store->SetInt("KRU_merge_096_money", 42);
    store->Commit();
  }
  const fs::path kept = dir_ / "progress.db.damaged-1";
  ASSERT_EQ(log_.lines().size(), 1u);
  const core::LogLine& line = log_.lines()[0];
  EXPECT_EQ(line.level, LogLevel::kError);
  EXPECT_NE(line.text.find(Quoted(file_)), std::string::npos) << line.text;
  EXPECT_NE(line.text.find(Quoted(kept)), std::string::npos) << line.text;
  EXPECT_NE(line.text.find(GetParam().reason), std::string::npos) << line.text;

  // Every original file is there under the new base name with its bytes untouched; only the
  // -shm index may differ, as any reader of the log rebuilds it.
  for (const auto& [name, bytes] : originals) {
    // What follows the 11 characters of "progress.db" is kept: "progress.db-wal" becomes
    // "progress.db.damaged-1-wal", and the main file gets no ending. SQLite finds a log by that
    // name, so the set still belongs together.
    const std::string moved =
        "progress.db.damaged-1" + name.substr(file_.filename().string().size());
    ASSERT_TRUE(fs::exists(dir_ / moved)) << moved;
    if (!moved.ends_with("-shm")) {
      // Compared inside EXPECT_TRUE so that a failure does not print the binary contents.
      EXPECT_TRUE(ReadBytes(dir_ / moved) == bytes) << moved;
    }
  }

  // The second start must find the fresh store sound: the 42 is there, nothing is logged and no
  // second copy is made.
  log_.Clear();
  EXPECT_EQ(OpenStore(options)->GetInt("KRU_merge_096_money"), 42);
  EXPECT_EQ(log_.lines().size(), 0u);
  EXPECT_FALSE(fs::exists(dir_ / "progress.db.damaged-2"));
}

TEST_P(DamagedFileTest, IsKeptAsideAndPlayStartsFresh) { ExpectKeptAside({}); }

// A path the player typed may name any file of theirs; only a database there is a save.
TEST_P(DamagedFileTest, AtANamedPathOnlyASqliteFileIsKeptAside) {
  const OpenOptions named{PathOrigin::kNamedByUser};
  if (GetParam().is_sqlite) {
    ExpectKeptAside(named);
    return;
  }
  GetParam().make(file_);
  const Files originals = Snapshot(dir_.path());
  const auto opened = SqlitePrefStore::Open(file_, named);
  ASSERT_FALSE(opened);
  EXPECT_NE(opened.error().message.find(Quoted(file_)), std::string::npos)
      << opened.error().message;
  EXPECT_NE(opened.error().message.find("not a SQLite database"), std::string::npos)
      << opened.error().message;
  EXPECT_EQ(opened.error().message.find('\n'), std::string::npos) << opened.error().message;
  // The refused file keeps its bytes, and the attempt leaves no new file in the folder either.
  EXPECT_TRUE(SameFiles(originals, Snapshot(dir_.path())));
  EXPECT_EQ(log_.lines().size(), 0u);
}

// Each of the nine cases runs through both tests above, which makes 18. Only the first two are no
// SQLite files, so at a named path they are refused while the other seven are set aside. The
// reason strings are parts of the expected log line, such as the foreign table's name.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFileTest,
    ::testing::Values(DamagedCase{"RandomBytes", MakeRandomBytes, "not a SQLite database", false},
                      DamagedCase{"TextFile", MakeTextFile, "not a SQLite database", false},
                      DamagedCase{"ForeignDatabase",
                                  DatabaseFrom("CREATE TABLE accounts(id INTEGER PRIMARY KEY, name"
                                               " TEXT); INSERT INTO accounts(name) VALUES('x')"),
                                  "accounts"},
                      DamagedCase{"WrongColumns",
                                  DatabaseFrom("CREATE TABLE prefs(name TEXT, amount REAL);"
                                               "INSERT INTO prefs VALUES('money', 1.5)"),
                                  "name TEXT, amount REAL"},
                      // Declared so that what the game writes would not read back.
                      DamagedCase{"TextValues",
                                  DatabaseFrom("CREATE TABLE prefs(key TEXT, value TEXT);"
                                               "INSERT INTO prefs VALUES('money', '500')"),
                                  "value TEXT, which cannot"},
                      DamagedCase{"IntegerKeys",
                                  DatabaseFrom("CREATE TABLE prefs(key INTEGER, value INTEGER);"
                                               "INSERT INTO prefs VALUES(1, 500)"),
                                  "key INTEGER and"},
                      DamagedCase{"TruncatedDatabase", MakeTruncatedDatabase, "integrity check"},
                      DamagedCase{"IndexOutOfStep", MakeIndexOutOfStep, "missing from index"},
                      DamagedCase{"EmptiedFileWithLog", MakeEmptiedFileWithLog, "write-ahead log"}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

TEST_F(SqlitePrefStoreTest, KeepingAsideNeverOverwritesEarlierCopies) {
  WriteBytes(dir_ / "progress.db.damaged-1", "first copy");
  // Only the log of a second copy exists, not its main file. Taking number 2 would pair the new
  // copy with a foreign log, so the number counts as used and the file goes to 3.
  WriteBytes(dir_ / "progress.db.damaged-2-wal", "second copy's log");
  MakeTextFile(file_);

  EXPECT_TRUE(OpenStore()->IsPersistent());
  EXPECT_EQ(ReadBytes(dir_ / "progress.db.damaged-1"), "first copy");
  EXPECT_EQ(ReadBytes(dir_ / "progress.db.damaged-2-wal"), "second copy's log");
  EXPECT_FALSE(fs::exists(dir_ / "progress.db.damaged-2"));
  EXPECT_EQ(ReadBytes(dir_ / "progress.db.damaged-3"), "KRU_merge_096_money=500\n");
}

// Saves from other versions or edited by hand: any prefs table with key and value columns is the
// player's progress, read and written as it is declared.
TEST_F(SqlitePrefStoreTest, TablesDeclaredDifferentlyAreUsedAsTheyAre) {
  // These lack types, a unique key or NOT NULL, swap the columns, or differ in case and have a
  // third column. Writing must therefore depend neither on column order nor on a uniqueness rule
  // that replaces old rows.
  const char* const schemas[] = {
      "CREATE TABLE prefs(key, value)",
      "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER)",
      "CREATE TABLE prefs(value INTEGER NOT NULL, key TEXT NOT NULL)",
      "CREATE TABLE Prefs(Key VARCHAR(64) UNIQUE, Value NUMERIC, note TEXT DEFAULT 'kept')",
  };
  // The last schema spells the table Prefs, and comparing text in SQL minds case unless told
  // otherwise.
  const std::string schema_sql =
      "SELECT sql FROM sqlite_schema WHERE name = 'prefs' COLLATE NOCASE";
  int index = 0;
  for (const char* schema : schemas) {
    SCOPED_TRACE(schema);
    const fs::path file = dir_ / ("declared" + std::to_string(index++) + ".db");
    {
      const SqliteDatabase raw = OpenRaw(file);
      Exec(raw.get(), schema);
      Exec(raw.get(),
           "INSERT INTO prefs(key, value) VALUES('KRU_merge_096_money', 500), "
           "('KRU_merge_096_current_level', 3)");
    }
    log_.Clear();
    {
      const auto store = test_support::OpenStore(file);
      ASSERT_TRUE(store->IsPersistent());
      EXPECT_EQ(store->GetInt("KRU_merge_096_money"), 500);
      EXPECT_EQ(store->GetInt("KRU_merge_096_current_level"), 3);
      store->SetInt("KRU_merge_096_money", 750);
      store->SetInt("KRU_merge_096_tutor", 2);
      store->Commit();
      // A second commit to the same key in one session must change the row written before; the
      // count of rows below would show an added one.
      store->SetInt("KRU_merge_096_money", 900);
      store->Commit();
    }
    EXPECT_EQ(log_.lines().size(), 0u);
    const auto store = test_support::OpenStore(file);
    EXPECT_EQ(store->GetInt("KRU_merge_096_money"), 900);
    EXPECT_EQ(store->GetInt("KRU_merge_096_tutor"), 2);
    EXPECT_EQ(store->GetInt("KRU_merge_096_current_level"), 3);
    const SqliteDatabase raw = OpenRaw(file);
    EXPECT_EQ(QueryText(raw.get(), schema_sql), schema);
    // Money, current level and the new tutor key make three rows. In a table without a unique key
    // an insert in place of an update would give more.
    EXPECT_EQ(QueryText(raw.get(), "SELECT count(*) FROM prefs"), "3");
    EXPECT_FALSE(fs::exists(file.string() + ".damaged-1"));
  }
}

TEST_F(SqlitePrefStoreTest, RowsWithoutATextKeyAreSkippedAndKept) {
  {
    const SqliteDatabase raw = OpenRaw(file_);
    // The keys are NULL, the integer 5, a blob holding the byte of the letter m, and one real
    // text. The columns have no type, so SQLite stores each key as it was given.
    Exec(raw.get(),
         "CREATE TABLE prefs(key, value);"
         "INSERT INTO prefs VALUES(NULL, 1), (5, 2), (x'6d', 3), ('gold', 4);");
  }
  {
    const auto store = OpenStore();
    EXPECT_EQ(store->GetInt("gold"), 4);
    // A lookup that turned keys into text would find the integer as "5", the blob as "m" and
    // perhaps NULL as an empty key.
    EXPECT_FALSE(store->HasKey("5"));
    EXPECT_FALSE(store->HasKey("m"));
    EXPECT_FALSE(store->HasKey(""));
    // Adds a text key that looks like the integer one; it has to become a row of its own.
    store->SetInt("5", 9);
  }
  EXPECT_EQ(CountLines(log_, LogLevel::kWarning), 3);
  EXPECT_EQ(CountLines(log_, LogLevel::kError), 0);
  EXPECT_TRUE(log_.Contains("no value as its key"));
  EXPECT_TRUE(log_.Contains("the integer 5 as its key"));
  const SqliteDatabase raw = OpenRaw(file_);
  // quote shows the type of each key, so 5 and '5' stay distinct in the result, and sorting by
  // rowid puts the new row last.
  EXPECT_EQ(QueryText(raw.get(),
                      "SELECT group_concat(quote(key) || '=' || value, ' ') FROM "
                      "(SELECT * FROM prefs ORDER BY rowid)"),
            "NULL=1 5=2 X'6D'=3 'gold'=4 '5'=9");
}

// Played from the file's values, and the file is exactly as it was afterwards.
TEST_F(SqlitePrefStoreTest, ReadOnlySaveIsPlayedButNeverWritten) {
  struct Case {
    const char* name;
    bool write_protect;  // with chmod; otherwise opened read-only
  };
  for (const Case& c : {Case{"write-protected file", true}, Case{"read-only open", false}}) {
    SCOPED_TRACE(c.name);
    // File permissions do not hold root back, so this case would prove nothing there.
    if (c.write_protect && geteuid() == 0) {
      std::printf("skipping the write-protected case: root writes any file\n");
      continue;
    }
    // Both cases share the folder, so the second snapshot also covers the first case's file.
    const fs::path file = dir_ / (std::string(c.name) + ".db");
    {
      const auto store = test_support::OpenStore(file);
      store->SetInt("KRU_merge_096_money", 500);
      store->SetInt("KRU_merge_096_current_level", 4);
    }
    if (c.write_protect) fs::permissions(file, fs::perms::owner_read);
    const Files before = Snapshot(dir_.path());
    log_.Clear();
    {
      // Only the second case asks for a read-only store; in the first the store has to notice the
      // write protection by itself.
      const auto store = test_support::OpenStore(file, {.read_only = !c.write_protect});
      EXPECT_FALSE(store->IsPersistent());
      EXPECT_EQ(store->GetInt("KRU_merge_096_money"), 500);
      EXPECT_EQ(store->GetInt("KRU_merge_096_current_level"), 4);
      store->SetInt("KRU_merge_096_money", 900);
      store->Commit();
      // Commit settles the pending value although it is not written, and the 900 lives on only in
      // this session.
      EXPECT_FALSE(store->HasPending());
      EXPECT_EQ(store->GetInt("KRU_merge_096_money"), 900);
    }
    ASSERT_EQ(log_.lines().size(), 1u);
    EXPECT_EQ(log_.lines()[0].level, LogLevel::kError);
    EXPECT_TRUE(log_.Contains(Quoted(file)));
    EXPECT_TRUE(log_.Contains("nothing will be saved this session"));
    EXPECT_TRUE(SameFiles(before, Snapshot(dir_.path())));
  }
}

// A disk that refuses writes at start (no room left) is no choice of the player's, unlike a
// write-protected save: play goes on where it can, and the result says progress is not saved.
TEST_F(SqlitePrefStoreTest, ADiskThatRefusesWritesAtStartIsPlayedButSaysProgressIsNotSaved) {
  {
    const auto store = OpenStore();
    store->SetInt("KRU_merge_096_money", 500);
  }
  const std::string before = ReadBytes(file_);
  struct Case {
    const char* name;
    fs::path path;
    PathOrigin origin;
    char expected;  // 'P' played with its values and said so, 'E' played empty and said so,
                    // 'R' refused
  };
  const Case cases[] = {
      {"a save at the default place", file_, PathOrigin::kDefault, 'P'},
      {"a save the player named", file_, PathOrigin::kNamedByUser, 'P'},
      {"no save yet at the default place", dir_ / "new.db", PathOrigin::kDefault, 'E'},
      {"no save yet where the player named", dir_ / "new.db", PathOrigin::kNamedByUser, 'R'},
  };
  for (const Case& c : cases) {
    // The callback boils its outcome down to one letter, which comes back as run.code and is
    // compared with the case's expected letter.
    const auto run = ::test_support::RunOnAFillingDisk(1024, [&] {
      const auto opened = SqlitePrefStore::Open(c.path, {c.origin});
      if (!opened) return 'R';
      // A store that claims to save, or that gives another reason than the disk's error, matches
      // no expected letter and fails the case.
      if (opened.value()->IsPersistent() ||
          opened.value()->unsaved() != Quoted(c.path) + ": disk I/O error") {
        return '?';
      }
      // The 500 was saved beforehand, so reading it back tells a save that was loaded from a store
      // that started empty.
      return opened.value()->GetInt("KRU_merge_096_money") == 500 ? 'P' : 'E';
    });
    EXPECT_EQ(run.code, c.expected) << c.name << ": " << run.err;
    // Checked after each case, as three of the four expect play to go on and none may alter the
    // save.
    EXPECT_EQ(ReadBytes(file_), before) << c.name;
  }
  EXPECT_EQ(SqlitePrefStore::Open(file_, {.read_only = true}).value()->unsaved(), "")
      << "a save opened read-only is played by choice";
}

// A writable save in a folder the player may not write to: SQLite cannot set it up for saving,
// but its progress is still there to play on, even in a log a crash left beside it. Root writes
// everywhere, so a child process gives up root first.
TEST_F(SqlitePrefStoreTest, SaveInAWriteProtectedFolderIsPlayedFromItsProgress) {
  constexpr uid_t kNobody = 65534;
  if (geteuid() == 0) {
    // Others get the right to pass through the temporary folder, but not to list it; without that
    // the child could not reach the save once it has given up root.
    fs::permissions(dir_.path(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  }
  for (const bool with_log : {false, true}) {
    SCOPED_TRACE(with_log ? "with a log and no index" : "without a log");
    const fs::path folder = dir_ / (with_log ? "locked_log" : "locked");
    fs::create_directory(folder);
    const fs::path file = folder / "progress.db";
    // Written beside, then copied in while still open: the copy keeps its values in the log.
    const fs::path source = dir_ / (with_log ? "source_log.db" : "source.db");
    const SqliteDatabase raw = OpenRaw(source);
    Exec(raw.get(), "PRAGMA journal_mode=WAL");
    // Switches off automatic checkpoints, so the table and its row stay in the log until a
    // checkpoint is asked for.
    Exec(raw.get(), "PRAGMA wal_autocheckpoint=0");
    Exec(raw.get(), "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)");
    Exec(raw.get(), "INSERT INTO prefs VALUES ('KRU_merge_096_money', 500)");
    // Moves the row into the main file before the copy, so that the copy is complete without a
    // log.
    if (!with_log) Exec(raw.get(), "PRAGMA wal_checkpoint(TRUNCATE)");
    fs::copy_file(source, file);
    // The log is copied without its -shm index, which a reader would normally create in the folder
    // and here cannot.
    if (with_log) fs::copy_file(WithSuffix(source, "-wal"), WithSuffix(file, "-wal"));
    if (geteuid() == 0) {
      for (const auto& entry : fs::directory_iterator(folder)) {
        // The files go to the user the child will become, so they stay writable and only the
        // folder stands in the way.
        ASSERT_EQ(chown(entry.path().c_str(), kNobody, kNobody), 0);
      }
    }
    // Read and pass, but no write: files in the folder can be opened, yet none can be created or
    // removed.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    const Files before = Snapshot(folder);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The group has to go first, since after setuid the process no longer has the right to
      // change it.
      if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(3);
      const auto store = test_support::OpenStore(file);
      const bool played =
          store && !store->IsPersistent() && store->GetInt("KRU_merge_096_money") == 500;
      // Returning instead would run the fixture's destructors in the child and delete the folder
      // that the parent still uses.
      _exit(played ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Comes before the checks that can end the test, so that the temporary folder can be emptied
    // in either case.
    fs::permissions(folder, fs::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the progress was not played on; 3: setuid failed";
    EXPECT_TRUE(SameFiles(before, Snapshot(folder)));
  }
}

TEST_F(SqlitePrefStoreTest, SecondOpenOfAStoreInUseIsRefused) {
  auto first = OpenStore();
  first->SetInt("gold", 1);
  first->Commit();

  // The same file, however the second game names it: a hard link has a lock file of its own.
  const fs::path link = dir_ / "link.db";
  fs::create_symlink(file_, link);
  fs::create_directory(dir_ / "sub");
  const fs::path hard = dir_ / "sub" / "hard.db";
  fs::create_hard_link(file_, hard);
  // The plain path, a symbolic link, a detour through a subfolder and a hard link lead to the same
  // file, so comparing path texts would not be enough.
  for (const fs::path& path : {file_, link, dir_ / "sub" / ".." / file_.filename(), hard}) {
    SCOPED_TRACE(path);
    const auto second = SqlitePrefStore::Open(path, {PathOrigin::kNamedByUser});
    ASSERT_FALSE(second);
    EXPECT_NE(second.error().message.find(Quoted(path)), std::string::npos)
        << second.error().message;
    EXPECT_NE(second.error().message.find("in use by another running game"), std::string::npos)
        << second.error().message;
  }

  // The first store goes on as if nothing happened.
  first->SetInt("gold", 2);
  first->Commit();
  EXPECT_FALSE(first->HasPending());
  // Closing the first store gives up its hold on the file, and the open in the last line depends
  // on that.
  first.reset();
  // The four refusals came back as errors to the caller and left nothing in the log.
  EXPECT_EQ(log_.lines().size(), 0u);
  EXPECT_EQ(OpenStore()->GetInt("gold"), 2);
}

// The lock is a guard, not the save: a pipe in its place neither holds the start nor stops play.
TEST_F(SqlitePrefStoreTest, APipeInTheLocksPlaceOnlyCostsTheGuard) {
  // The lock file is named after the save with ".lock" added, so the pipe sits exactly where the
  // store looks for it.
  ASSERT_EQ(mkfifo(WithSuffix(file_, ".lock").c_str(), 0600), 0);
  const auto store = OpenStore();
  EXPECT_TRUE(store->IsPersistent());
  EXPECT_TRUE(log_.Contains("cannot lock"));
}

// A link to a save that does not exist yet: the first game creates the target, and a second one
// naming either, or a hard link made to it since, must find the first one's lock.
TEST_F(SqlitePrefStoreTest, AStoreOpenedThroughALinkToANewFileIsInUseUnderBothNames) {
  const fs::path target = dir_ / "new.db";
  const fs::path link = dir_ / "to_new.db";
  // The link holds a bare file name, which is resolved from the link's own folder and not from the
  // working directory.
  fs::create_symlink(target.filename(), link);
  const auto first = SqlitePrefStore::Open(link, {PathOrigin::kNamedByUser});
  ASSERT_TRUE(first) << first.error().message;
  // Shows that the store was created at the far end of the link.
  ASSERT_TRUE(fs::exists(target));
  const fs::path hard = dir_ / "hard_to_new.db";
  // Made only after the first store is open, so the first game cannot have known of this name when
  // it took its lock.
  fs::create_hard_link(target, hard);
  for (const fs::path& path : {target, link, hard}) {
    SCOPED_TRACE(path);
    const auto second = SqlitePrefStore::Open(path, {PathOrigin::kNamedByUser});
    ASSERT_FALSE(second);
    EXPECT_NE(second.error().message.find("in use by another running game"), std::string::npos)
        << second.error().message;
  }
}

}  // namespace
}  // namespace platform::prefs
