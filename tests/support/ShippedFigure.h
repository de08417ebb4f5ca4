#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>

#include "platform/figure/FigureAsset.h"
#include "scene/FigureLayouts.h"

namespace test_support {

// The build's generated figure of a side's body, checked against its layout; empty on failure.
inline platform::figure::FigureAsset ShippedFigure(bool enemy, std::size_t body) {
  const auto layout = enemy ? scene::ManFigureLayout(body) : scene::WomanFigureLayout();
  auto figure = platform::figure::LoadFigure(
      std::filesystem::path(MB_FIGURES_DIR) / scene::FigureFileName(enemy, body), layout);
  EXPECT_TRUE(figure) << figure.error().Text();
  return figure ? std::move(figure).value() : platform::figure::FigureAsset{};
}

}  // namespace test_support
