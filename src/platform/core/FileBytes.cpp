#include "platform/core/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace platform::core {
namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string Size(std::uintmax_t bytes) {
  constexpr std::uintmax_t kMiB = 1u << 20;
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

Error SystemReason(int error) {
  return {std::error_code(error != 0 ? error : EIO, std::generic_category()).message()};
}

}  // namespace

Result<std::string> ReadFileBytes(const std::filesystem::path& file, std::uintmax_t max_bytes) {
  // Opened without waiting, so a pipe with no writer is refused below instead of hanging; the
  // type is asked of what was opened, so nothing can be swapped in between.
  const Descriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) {
    if (errno == ENOENT) return Error{"it does not exist"};
    // A pipe or device we may open for reading only blocks or fails later; say what it is.
    return SystemReason(errno);
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return SystemReason(errno);
  if (!S_ISREG(info.st_mode)) return Error{"not a regular file"};
  const auto size = static_cast<std::uintmax_t>(info.st_size);
  if (size > max_bytes) {
    return Error{std::to_string(size) + " bytes, over the limit of " + Size(max_bytes)};
  }
  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return SystemReason(errno);
    if (got == 0) break;  // shrank while we read: take what is there
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace platform::core
