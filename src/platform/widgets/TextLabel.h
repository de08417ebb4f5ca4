#pragma once

#include <string>
#include <utility>

#include "platform/core/Component.h"
#include "platform/render/FontSet.h"
#include "platform/render/TextLayout.h"
#include "platform/render/TextStyle.h"
#include "platform/widgets/Color.h"

namespace platform::ui {

/// Where a label is drawn: on the interface, centred on its LayoutRect (layout units), or in
/// the world on its object's xy plane at the object's position, turn and scale (world units).
enum class TextSpace { kScreen, kWorld };

/// A line of text with a colour (whose alpha fades). The colour is the text's fill; the style's
/// outline and shadow fade with it. Drawn only in a scene with a TextList.
class TextLabel : public core::Behaviour<TextLabel> {
 public:
  const std::string& text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  Color color() const { return color_; }
  void SetColor(Color color) { color_ = color; }
  float alpha() const { return color_.a; }
  void SetAlpha(float alpha) { color_.a = alpha; }

  TextSpace space = TextSpace::kScreen;
  float size = 48.0f;  // em size, in the units of its space
  render::HorizontalAlign horizontal = render::HorizontalAlign::kCentre;
  render::VerticalAlign vertical = render::VerticalAlign::kMiddle;
  render::FontFace face = render::FontFace::kBold;
  render::TextStyle style;  // its fill is the label's colour

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::string text_;
  Color color_{1.0f};
};

}  // namespace platform::ui
