#pragma once

#include "platform/widgets/Color.h"
#include "platform/widgets/ImageLook.h"

namespace platform::ui {
class Image;
class TextLabel;
}  // namespace platform::ui

namespace scene {

// The interface's palette: warm, saturated buttons on deep violet windows, white text with dark
// rims so that it reads over the bright board in daylight.
namespace hud_colors {
inline const platform::ui::Color kWindow{0.22f, 0.16f, 0.46f, 1.0f};
inline const platform::ui::Color kWindowRim{1.0f, 0.84f, 0.3f, 1.0f};
inline const platform::ui::Color kInk{0.12f, 0.06f, 0.2f, 1.0f};
inline const platform::ui::Color kGold{1.0f, 0.84f, 0.2f, 1.0f};
inline const platform::ui::Color kGreen{0.36f, 0.82f, 0.2f, 1.0f};
inline const platform::ui::Color kOrange{1.0f, 0.6f, 0.12f, 1.0f};
inline const platform::ui::Color kBlue{0.22f, 0.56f, 1.0f, 1.0f};
inline const platform::ui::Color kRed{0.93f, 0.26f, 0.3f, 1.0f};
inline const platform::ui::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
// Body text on a window, softer than the titles.
inline const platform::ui::Color kSoftText{0.88f, 0.86f, 1.0f, 1.0f};
}  // namespace hud_colors

// A rounded, glossy button face with a dark rim and a drop shadow.
void StyleButtonFace(platform::ui::Image& image, platform::ui::Color color, float radius);
// A window: deep violet, a gold rim, a soft shadow round it, the screen behind it dimmed.
void StyleWindow(platform::ui::Image& image);
// A flat rounded panel of one colour, no rim.
void StyleFlat(platform::ui::Image& image, platform::ui::Color color, float radius);
// An icon in `fill`, with a dark rim so that it reads on any ground.
void StyleIcon(platform::ui::Image& image, platform::ui::Shape shape,
               platform::ui::Color fill = hud_colors::kWhite, float rim = 4.0f);
// Bold white (or `color`) text of em size `size` with a dark outline and a small drop shadow.
void StyleText(platform::ui::TextLabel& label, float size,
               platform::ui::Color color = hud_colors::kWhite);
// Dark text without an outline, for light panels.
void StyleInk(platform::ui::TextLabel& label, float size);

}  // namespace scene
