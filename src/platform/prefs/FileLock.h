#pragma once

#include <filesystem>
#include <string>

namespace platform::prefs {

/// An exclusive advisory lock (flock) on one file, held for this object's life. Every open of
/// the file takes its own lock, so two locks on the same file conflict even inside one process.
/// The system drops the lock when the process ends, however it ends.
class FileLock {
 public:
  enum class State {
    kHeld,          ///< this object holds the lock
    kTakenByOther,  ///< another open of the file holds it
    kNotPossible,   ///< the file cannot be created or locked; see error()
  };

  /// Creates `path` if it is missing and tries once, without waiting, to lock it.
  explicit FileLock(const std::filesystem::path& path);
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&&) = delete;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  State state() const { return state_; }
  /// Why the lock is not held; empty when it is.
  const std::string& error() const { return error_; }

  /// Also locks the existing file `other` itself, found by the file rather than its name, so a
  /// second name for it (a hard link) meets this lock too. Keeps a lock already held on that
  /// file; one on a file `other` no longer names is dropped. A missing file gives kNotPossible
  /// and is not created.
  State AlsoLock(const std::filesystem::path& other);

 private:
  void Release() noexcept;

  int fd_ = -1;
  int also_fd_ = -1;
  State state_ = State::kNotPossible;
  std::string error_;
};

}  // namespace platform::prefs
