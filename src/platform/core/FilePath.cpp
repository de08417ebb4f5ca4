#include "platform/core/FilePath.h"

namespace platform::core {

std::filesystem::path ResolveLinks(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path at = path;
  constexpr int kMostLinks = 40;  // where the system gives up on a loop of links
  for (int hop = 0; hop < kMostLinks && fs::is_symlink(at, ec); ++hop) {
    const fs::path target = fs::read_symlink(at, ec);
    if (ec) break;
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  // Absolute first: a relative path to nothing yet would stay relative, and so unlike the same
  // place named from the root.
  const fs::path absolute = fs::absolute(at, ec);
  if (ec) return at;
  const fs::path resolved = fs::weakly_canonical(absolute, ec);
  return ec ? absolute.lexically_normal() : resolved;
}

Status CheckRegularOrMissing(const std::filesystem::path& path, bool* exists) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (exists) *exists = fs::exists(status);
  if (!fs::exists(status) || fs::is_regular_file(status)) return {};
  if (fs::is_directory(status))
    return Error{std::make_error_code(std::errc::is_a_directory).message()};
  return Error{"not a regular file"};
}

}  // namespace platform::core
