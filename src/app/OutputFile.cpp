/*
 * Probes, writes and compares the output paths a user names; a failed open or write goes through
 * Reason, which turns the saved errno into the system's message.
 */
#include "app/OutputFile.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace app {
namespace {

// A zero errno would read as success, so it is reported as EIO.
platform::core::Error Reason(int error) {
  return {std::error_code(error ? error : EIO, std::generic_category()).message()};
}

}  // namespace

platform::core::Status CheckAppendable(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ignored;
  // A dangling link counts as there: removing it would lose the user's link.
  const bool existed = fs::exists(fs::symlink_status(path, ignored));
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "a");
  if (!file) return Reason(errno);
  std::fclose(file);
  if (!existed) fs::remove(path, ignored);
  return {};
}

platform::core::Status WriteWholeFile(const std::string& path, const std::string& text) {
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) return Reason(errno);
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  int error = errno;
  // The first failure's errno wins: a close that fails after a short write does not replace it.
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) return Reason(error);
  return {};
}

bool SameFile(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  if (a.empty() || b.empty()) return false;
  std::error_code error;
  // This can be true only for files that exist; otherwise the resolved paths decide, and only if
  // both could be resolved.
  if (fs::equivalent(a, b, error)) return true;
  std::error_code other;
  const fs::path left = fs::weakly_canonical(a, error);
  const fs::path right = fs::weakly_canonical(b, other);
  return !error && !other && left == right;
}

}  // namespace app
