#include "platform/prefs/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace platform::prefs {

namespace {

void Close(int& fd) noexcept {
  // Closing the only descriptor of the open file releases its lock.
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Opens and locks `path` into `fd`; the error is empty once held.
FileLock::State TakeLock(const std::filesystem::path& path, int flags, int& fd,
                         std::string& error) {
  // Read-only is enough to lock, and works on a file someone made read-only.
  // Without waiting: a pipe in the lock's place must not hold the game at its start.
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | flags, 0644);
  if (fd < 0) {
    error = std::system_category().message(errno);
    return FileLock::State::kNotPossible;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = "it is not a regular file";
    Close(fd);
    return FileLock::State::kNotPossible;
  }
  int rc = 0;
  while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (rc == 0) return FileLock::State::kHeld;
  const int reason = errno;
  error = std::system_category().message(reason);
  Close(fd);
  return reason == EWOULDBLOCK ? FileLock::State::kTakenByOther : FileLock::State::kNotPossible;
}

bool IsFileOf(int fd, const std::filesystem::path& path) {
  struct stat held {};
  struct stat named {};
  return fd >= 0 && ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

FileLock::FileLock(const std::filesystem::path& path) {
  state_ = TakeLock(path, O_CREAT, fd_, error_);
}

FileLock::~FileLock() { Release(); }

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      also_fd_(std::exchange(other.also_fd_, -1)),
      state_(std::exchange(other.state_, State::kNotPossible)),
      error_(std::move(other.error_)) {}

FileLock::State FileLock::AlsoLock(const std::filesystem::path& other) {
  if (IsFileOf(also_fd_, other)) return State::kHeld;
  Close(also_fd_);
  std::string ignored;
  return TakeLock(other, 0, also_fd_, ignored);
}

void FileLock::Release() noexcept {
  Close(also_fd_);
  Close(fd_);
}

}  // namespace platform::prefs
