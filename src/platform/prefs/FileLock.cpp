#include "platform/prefs/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace platform::prefs {

FileLock::FileLock(const std::filesystem::path& path) {
  // Read-only is enough to lock, and works on a lock file someone made read-only.
  // Without waiting: a pipe in the lock's place must not hold the game at its start.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd_ < 0) {
    error_ = std::system_category().message(errno);
    return;
  }
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    error_ = "it is not a regular file";
    Release();
    return;
  }
  int rc = 0;
  while ((rc = ::flock(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (rc == 0) {
    state_ = State::kHeld;
    return;
  }
  const int error = errno;
  state_ = error == EWOULDBLOCK ? State::kTakenByOther : State::kNotPossible;
  error_ = std::system_category().message(error);
  Release();
}

FileLock::~FileLock() { Release(); }

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      state_(std::exchange(other.state_, State::kNotPossible)),
      error_(std::move(other.error_)) {}

void FileLock::Release() noexcept {
  // Closing the only descriptor of the open file releases its lock.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace platform::prefs
