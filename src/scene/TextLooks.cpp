/*
 * Writes a fixed set of colours, sizes and offsets into a label its caller owns; the text and its
 * place in the scene are left to the caller.
 */
#include "scene/TextLooks.h"

#include "platform/widgets/TextLabel.h"

namespace scene {

void StyleMoneyText(platform::ui::TextLabel& label) {
  label.space = platform::ui::TextSpace::kWorld;
  label.size = 3.2f;
  label.face = platform::render::FontFace::kBlack;
  label.SetColor({1.0f, 0.86f, 0.22f, 1.0f});
  label.style.outline = {0.28f, 0.13f, 0.02f, 1.0f};
  label.style.outline_width = 0.12f;
  label.style.shadow = {0.05f, 0.02f, 0.0f, 0.5f};
  label.style.shadow_offset = {0.05f, -0.09f};
  label.style.shadow_softness = 0.08f;
}

}  // namespace scene
