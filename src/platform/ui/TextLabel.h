#pragma once

#include <string>
#include <utility>

#include "platform/core/Component.h"
#include "platform/ui/Color.h"

namespace platform::ui {

/// A line of text with a colour (whose alpha fades).
class TextLabel : public core::Behaviour<TextLabel> {
 public:
  const std::string& text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  Color color() const { return color_; }
  void SetColor(Color color) { color_ = color; }
  float alpha() const { return color_.a; }
  void SetAlpha(float alpha) { color_.a = alpha; }

 private:
  std::string text_;
  Color color_{1.0f};
};

}  // namespace platform::ui
