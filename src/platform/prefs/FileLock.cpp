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

// Opens and locks `path` into `fd`.
core::Status TakeLock(const std::filesystem::path& path, int flags, int& fd) {
  // Read-only is enough to lock, and works on a file someone made read-only.
  // Without waiting: a pipe in the lock's place must not hold the game at its start.
  fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | flags, 0644);
  if (fd < 0) return core::Error{std::system_category().message(errno)};
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    Close(fd);
    return core::Error{"it is not a regular file"};
  }
  int rc = 0;
  while ((rc = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (rc == 0) return {};
  // Only flock's code is kept: it alone tells a lock held elsewhere apart.
  const int reason = errno;
  Close(fd);
  return core::Error{std::system_category().message(reason), {}, reason};
}

bool IsFileOf(int fd, const std::filesystem::path& path) {
  struct stat held {};
  struct stat named {};
  return fd >= 0 && ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

core::Result<FileLock> FileLock::Take(const std::filesystem::path& path) {
  FileLock lock;
  if (core::Status taken = TakeLock(path, O_CREAT, lock.fd_); !taken) return taken.error();
  return lock;
}

bool FileLock::IsTaken(const core::Error& error) { return error.code == EWOULDBLOCK; }

FileLock::~FileLock() { Release(); }

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), also_fd_(std::exchange(other.also_fd_, -1)) {}

core::Status FileLock::AlsoLock(const std::filesystem::path& other) {
  if (IsFileOf(also_fd_, other)) return {};
  Close(also_fd_);
  return TakeLock(other, 0, also_fd_);
}

void FileLock::Release() noexcept {
  Close(also_fd_);
  Close(fd_);
}

}  // namespace platform::prefs
