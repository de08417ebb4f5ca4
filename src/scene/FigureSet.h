#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/core/Result.h"
#include "platform/figure/FigureAsset.h"

namespace scene {

struct Content;

/// The loaded figures of both sides, one per body, for a drawn game. Pinned in place: the
/// renderers point at its meshes.
struct FigureSet {
  std::vector<platform::figure::FigureAsset> player, enemy;  // index = body

  /// Null for a body past the loaded ones.
  const platform::figure::FigureAsset* Find(bool enemy, std::size_t body) const;
};

/// Reads every body's figure from `folder` and checks it against its layout and its clips in
/// the content. The first fault ends it, named by its file.
platform::core::Result<std::unique_ptr<FigureSet>> LoadFigures(const std::filesystem::path& folder,
                                                               const Content& content);

}  // namespace scene
