#pragma once

#include <vector>

#include "platform/core/PointerList.h"
#include "platform/core/SceneSystem.h"

namespace platform::core {
class Scene;
}
namespace platform::render {
class FontSet;
}

namespace platform::ui {

class TextLabel;

/// Every enabled text label of a drawn scene and the fonts to draw them with, for the renderer.
/// It must exist before the scene begins (scene.Service<TextList>()); a scene without one draws
/// no text and its labels register nowhere. Order is not kept.
class TextList : public core::SceneSystem {
 public:
  explicit TextList(core::Scene&) {}

  const std::vector<TextLabel*>& labels() const { return labels_.items(); }
  /// Null until set: then nothing is drawn.
  const render::FontSet* fonts() const { return fonts_; }
  void set_fonts(const render::FontSet* fonts) { fonts_ = fonts; }

  void Add(TextLabel& label) { labels_.Add(label); }
  void Remove(TextLabel& label) { labels_.Remove(label); }

  void Run(core::FramePhase) override {}

 private:
  core::PointerList<TextLabel> labels_;
  const render::FontSet* fonts_ = nullptr;
};

}  // namespace platform::ui
