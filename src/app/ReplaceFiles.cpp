/*
 * Writes output texts so that a file is replaced by a complete new one. Destination resolves where
 * a text really goes, WriteSynced puts it in a ".partial" neighbour and syncs it, and ReplaceFiles
 * renames the neighbours once all of them are written. CheckReplaceable runs the first two steps
 * with an empty text, and PrepareOutFolder applies it to a list of names before long work starts.
 * Errors travel back as Status, with the path added on the way out.
 */
#include "app/ReplaceFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace app {
namespace {

namespace fs = std::filesystem;
using platform::core::Error;
using platform::core::Status;

// An errno of 0 becomes EIO, so a failure is not reported with the system's text for success.
Error SystemReason(int error) {
  return {std::error_code(error != 0 ? error : EIO, std::generic_category()).message()};
}

// The += operator extends the file name, where / would add a path level: "out/balance.csv" becomes
// "out/balance.csv.partial". Staying in the target's folder lets the later rename work within one
// file system.
fs::path WithSuffix(fs::path path, const char* suffix) {
  path += suffix;
  return path;
}

// Where the text goes: the file itself, or the file a link leads to.
Status Destination(const fs::path& path, fs::path& target) {
  std::error_code error;
  // Resolves links in the part that exists and accepts a missing tail. Without this the rename
  // would replace the link, not its target.
  target = fs::weakly_canonical(path, error);
  if (error) target = path;
  const fs::file_status status = fs::status(target, error);
  if (fs::exists(status) && !fs::is_regular_file(status)) return Error{"not a regular file"};
  return {};
}

// The whole text on the disk, or the reason it is not: a full disk may show only at the sync.
Status WriteSynced(const fs::path& file, const std::string& text) {
  std::error_code ignored;
  fs::remove(file, ignored);  // a leftover of a run that was stopped, or anything in its way
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return SystemReason(errno);
  std::size_t done = 0;
  int error = 0;
  while (done < text.size() && error == 0) {
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as a full disk; otherwise the loop would never advance.
    if (wrote <= 0) error = wrote < 0 ? errno : ENOSPC;
    if (wrote > 0) done += static_cast<std::size_t>(wrote);
  }
  struct stat info {};
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (error == 0 && ::fstat(fd, &info) != 0) error = errno;
  if (error == 0 && info.st_size != static_cast<off_t>(text.size())) error = EIO;
  // The descriptor is closed on failure too, and the first error is the one kept.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) return SystemReason(error);
  return {};
}

}  // namespace

Status CheckReplaceable(const fs::path& path) {
  fs::path target;
  Status checked = Destination(path, target);
  const fs::path partial = WithSuffix(target, ".partial");
  if (checked) checked = WriteSynced(partial, {});
  std::error_code ignored;
  fs::remove(partial, ignored);
  if (!checked) return checked.error().Within("cannot write '" + path.string() + "'");
  return {};
}

Status PrepareOutFolder(const fs::path& out, std::span<const char* const> names) {
  std::error_code error;
  fs::create_directories(out, error);
  if (!error && !fs::is_directory(out, error)) {
    error = std::make_error_code(std::errc::not_a_directory);
  }
  if (error) {
    return Error{error.message()}.Within("cannot make the output folder '" + out.string() + "'");
  }
  for (const char* name : names) {
    if (const Status why = CheckReplaceable(out / name); !why) return why;
  }
  return {};
}

Status ReplaceFiles(std::span<const FileText> files) {
  std::vector<fs::path> targets(files.size());
  std::vector<fs::path> partials;
  const auto give_up = [&](const fs::path& path, const Error& why) {
    std::error_code ignored;
    for (const fs::path& partial : partials) fs::remove(partial, ignored);
    return why.Within("cannot write '" + path.string() + "'");
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (const Status found = Destination(files[i].path, targets[i]); !found) {
      return give_up(files[i].path, found.error());
    }
    partials.push_back(WithSuffix(targets[i], ".partial"));
    if (const Status written = WriteSynced(partials.back(), files[i].text); !written) {
      return give_up(files[i].path, written.error());
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    std::error_code error;
    fs::rename(partials[i], targets[i], error);
    if (error) return give_up(files[i].path, Error{error.message()});
  }
  return {};
}

}  // namespace app
