#pragma once

namespace platform::render {

/// The interface's shader: shapes as distance fields from the rect's size, pictures inside them,
/// and signed-distance glyphs, told apart per quad by its kind.
extern const char* const kUiVertex;
extern const char* const kUiFragment;

// The kind's shape code of a glyph; lower codes are ui::Shape values.
inline constexpr unsigned kUiGlyph = 200;
// Kind flags.
inline constexpr unsigned kUiShadow = 1;
inline constexpr unsigned kUiRadial = 2;

}  // namespace platform::render
