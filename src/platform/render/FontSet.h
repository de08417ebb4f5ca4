#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/core/Result.h"
#include "platform/render/Font.h"

namespace platform::render {

/// The faces a text can be set in.
enum class FontFace { kRegular, kBold, kBlack };
inline constexpr int kFontFaceCount = 3;

/// Every face the game draws with, each one distance atlas. Loaded only by a drawn game.
class FontSet {
 public:
  /// Reads Roboto-Regular.ttf, Roboto-Bold.ttf and Roboto-Black.ttf from `folder`; the message
  /// names the first file that could not be used and why.
  static core::Result<std::unique_ptr<FontSet>> Load(const std::string& folder);

  const Font& face(FontFace face) const { return faces_[static_cast<int>(face)]; }

 private:
  std::array<Font, kFontFaceCount> faces_;
};

}  // namespace platform::render
