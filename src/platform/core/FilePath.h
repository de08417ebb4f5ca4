#pragma once

#include <filesystem>

#include "platform/core/Result.h"

namespace platform::core {

/// Where `path` leads through its symbolic links, made absolute and free of "." and "..": the
/// file a write through it would reach, even one that does not exist yet (the target of a
/// dangling link). A loop of links stops where the system would give up.
std::filesystem::path ResolveLinks(const std::filesystem::path& path);

/// Whether a file written by the game may take the place of what is at `path` (through its
/// links): nothing yet, or a regular file. A folder fails with "Is a directory", a pipe, socket
/// or device with "not a regular file": a pipe would hold the writer until read, and a device
/// is not ours to replace. `exists` says whether something is there.
Status CheckRegularOrMissing(const std::filesystem::path& path, bool* exists = nullptr);

}  // namespace platform::core
