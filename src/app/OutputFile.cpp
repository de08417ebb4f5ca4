/*
 * Checks and writes output files through C stdio, where errno tells why a step failed. Reason
 * turns that number into the Error returned for a failed open, write or close. The functions share
 * no state.
 */
#include "app/OutputFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/core/FilePath.h"

namespace app {
namespace {

// An errno still at 0 becomes EIO, because the message for 0 would read as success. Callers clear
// errno first so that an older error is not reported.
platform::core::Error Reason(int error) {
  return {std::error_code(error ? error : EIO, std::generic_category()).message()};
}

}  // namespace

platform::core::Status CheckAppendable(const std::string& path) {
  bool existed = false;
  // `existed` has to be known before the open, since mode "a" creates a missing file.
  if (const auto kind = platform::core::CheckRegularOrMissing(path, &existed); !kind) return kind;
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "a");
  if (!file) return Reason(errno);
  std::fclose(file);
  // The file made is the one a link points at: the link itself stays the user's.
  std::error_code ignored;
  if (!existed) std::filesystem::remove(platform::core::ResolveLinks(path), ignored);
  return {};
}

platform::core::Status WriteWholeFile(const std::string& path, const std::string& text) {
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) return Reason(errno);
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  int error = errno;
  // Closing flushes the buffer and can fail after a full fwrite. An earlier write error keeps its
  // own errno.
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) return Reason(error);
  return {};
}

bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  struct stat left {};
  struct stat right {};
  const bool left_exists = ::stat(a.c_str(), &left) == 0;
  const bool right_exists = ::stat(b.c_str(), &right) == 0;
  if (left_exists && right_exists) {
    return left.st_dev == right.st_dev && left.st_ino == right.st_ino;
  }
  return left_exists == right_exists &&
         platform::core::ResolveLinks(a) == platform::core::ResolveLinks(b);
}

}  // namespace app
