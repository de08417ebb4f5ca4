#pragma once

#include <filesystem>
#include <span>
#include <string>

#include "platform/core/Result.h"

namespace app {

struct FileText {
  std::filesystem::path path;
  std::string text;
};

// Replaces several output files as one: each text is written beside its file
// ("<name>.partial"), flushed to the disk and checked for its full length, and only when every
// one held are they renamed into place. Otherwise what was written is removed and each file
// stays as it was. A file that is there must be a regular file; through a link, the link stays
// and its target is replaced. Fails with "cannot write '<path>': <the system's reason>".
platform::core::Status ReplaceFiles(std::span<const FileText> files);

// Whether ReplaceFiles could write `path`, found before the work that makes its text: the file
// is a regular one or not there, and one can be made beside it (and is removed again).
platform::core::Status CheckReplaceable(const std::filesystem::path& path);

// Makes the folder `out` and checks each of `names` in it with CheckReplaceable, before the work
// that makes their texts. Fails with "cannot make the output folder '<out>': <reason>" or
// CheckReplaceable's line.
platform::core::Status PrepareOutFolder(const std::filesystem::path& out,
                                        std::span<const char* const> names);

}  // namespace app
