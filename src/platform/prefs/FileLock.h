#pragma once

#include <filesystem>

#include "platform/core/Result.h"

namespace platform::prefs {

/// An exclusive advisory lock (flock) on one file, held for this object's life. Every open of
/// the file takes its own lock, so two locks on the same file conflict even inside one process.
/// The system drops the lock when the process ends, however it ends.
class FileLock {
 public:
  /// Creates `path` if it is missing and tries once, without waiting, to lock it. Fails when
  /// another open of the file holds the lock (IsTaken says so of the error) or when the file
  /// cannot be created or locked (the error says why).
  static core::Result<FileLock> Take(const std::filesystem::path& path);
  /// Whether `error`, from Take or AlsoLock, says another open of the file holds the lock.
  static bool IsTaken(const core::Error& error);

  /// Holds no lock.
  FileLock() = default;
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&&) = delete;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  /// Also locks the existing file `other` itself, found by the file rather than its name, so a
  /// second name for it (a hard link) meets this lock too. Keeps a lock already held on that
  /// file; one on a file `other` no longer names is dropped. Fails as Take does; a missing file
  /// is not created.
  core::Status AlsoLock(const std::filesystem::path& other);

 private:
  void Release() noexcept;

  int fd_ = -1;
  int also_fd_ = -1;
};

}  // namespace platform::prefs
