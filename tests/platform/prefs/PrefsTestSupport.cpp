/*
 * Gives the store tests their folder, file and database helpers. Files are read and written whole
 * as bytes, or reached through a plain SQLite connection that bypasses the store. Helpers that
 * fail record a test failure and still return, so a caller that depends on the result has to check
 * it itself.
 */
#include "PrefsTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <system_error>
#include <utility>

#include "platform/prefs/MemoryPrefStore.h"

namespace platform::prefs::test_support {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (;;) {
    std::ostringstream name;
    name << "mb_prefs_" << std::hex << random();
    path_ = fs::temp_directory_path() / name.str();
    // create_directory returns false when the name is already taken, and the loop then tries
    // another random one; other errors throw.
    if (fs::create_directory(path_)) return;
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // The overload with an error code does not throw for a file that cannot be removed, which a
  // destructor must not do.
  fs::remove_all(path_, ec);
}

fs::path WithSuffix(fs::path path, std::string_view suffix) {
  // Operator += appends the characters as they are, where / would start a new path component.
  path += suffix;
  return path;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

std::vector<std::string> FileNames(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no fixed order, so sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

std::unique_ptr<PrefStore> OpenStore(const fs::path& path, const OpenOptions& options) {
  auto opened = SqlitePrefStore::Open(path, options);
  if (!opened) {
    ADD_FAILURE() << "opening " << path << " was refused: " << opened.error().message;
    return std::make_unique<MemoryPrefStore>();
  }
  return std::move(opened).value();
}

SqliteDatabase OpenRaw(const fs::path& path) {
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // SQLite usually hands out a handle even when opening fails, and it has to be closed, so it gets
  // its owner before rc is looked at.
  SqliteDatabase db(raw);
  if (rc != SQLITE_OK) {
    ADD_FAILURE() << "opening " << path << ": " << sqlite3_errstr(rc);
    return {};
  }
  return db;
}

void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << (error != nullptr ? error : "?");
  }
  sqlite3_free(error);
}

std::string QueryText(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    return {};
  }
  const SqliteStatement statement(raw);
  if (sqlite3_step(raw) != SQLITE_ROW) return {};
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
  // The length is asked for after the text, so it counts the bytes of the converted text and keeps
  // embedded zeros. An SQL NULL comes back as a null pointer and reads as empty.
  return text != nullptr ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(raw, 0)))
                         : std::string();
}

int CountLines(const core::LogCapture& log, core::LogLevel level) {
  return static_cast<int>(
      std::count_if(log.lines().begin(), log.lines().end(),
                    [&](const core::LogLine& line) { return line.level == level; }));
}

}  // namespace platform::prefs::test_support
