#pragma once

#include <string>

#include "platform/core/Result.h"

namespace app {

// Files the user names for output. Both fail with the system's reason ("Not a directory", "No
// space left on device") for a one-line message.

// Whether `path` can be appended to, found without changing anything: an existing regular file
// is opened for appending and closed untouched, a missing one is created and removed again.
// Anything else (a folder, a pipe, a device) is refused unopened: a pipe would hold the game
// until someone reads it.
platform::core::Status CheckAppendable(const std::string& path);

// Replaces the file with `text`. A write counts only once the file is closed: a full disk may
// show only then.
platform::core::Status WriteWholeFile(const std::string& path, const std::string& text);

// Whether the two paths reach one file: the same file (device and inode) by whatever names and
// links, or, for one that does not exist yet, the same place once links are followed. An empty
// path is no file.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace app
