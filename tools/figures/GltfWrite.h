#pragma once

#include <string>
#include <vector>

#include "Clips.h"

namespace figures {

/// Writes the figure with its skeleton and clips as a glTF 2.0 binary file; false on failure.
bool WriteFigure(const Figure& figure, const std::vector<BuiltClip>& clips, const std::string& path,
                 std::string& error);

}  // namespace figures
