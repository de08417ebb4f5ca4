#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"
#include "platform/prefs/SqlitePrefStore.h"

namespace platform::prefs::test_support {

/// A new folder under the system temp folder, removed with its contents on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

/// `path` with `suffix` appended to its last component ("x.db" + "-wal").
std::filesystem::path WithSuffix(std::filesystem::path path, std::string_view suffix);

/// Whole file contents; empty when the file cannot be read.
std::string ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, std::string_view bytes);

/// Sorted names of the entries of `dir`.
std::vector<std::string> FileNames(const std::filesystem::path& dir);

/// Opens the store at `path`; a refusal fails the test and gives an empty memory store.
std::unique_ptr<PrefStore> OpenStore(const std::filesystem::path& path,
                                     const OpenOptions& options = {});

/// A plain connection for preparing and inspecting files behind the store's back. A failure
/// fails the test and returns null.
SqliteDatabase OpenRaw(const std::filesystem::path& path);
/// Runs `sql`; a failure fails the test.
void Exec(sqlite3* db, const std::string& sql);
/// First column of the first row as text; empty when there is no row.
std::string QueryText(sqlite3* db, const std::string& sql);

int CountLines(const core::LogCapture& log, core::LogLevel level);

}  // namespace platform::prefs::test_support
