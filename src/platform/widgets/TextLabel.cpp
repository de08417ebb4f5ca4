#include "platform/widgets/TextLabel.h"

#include "platform/core/Scene.h"
#include "platform/widgets/TextList.h"

namespace platform::ui {

// Only a drawn scene keeps a text list: elsewhere enabling a label is one lookup.
void TextLabel::OnEnable() {
  if (TextList* list = scene().FindService<TextList>()) list->Add(*this);
}

void TextLabel::OnDisable() {
  if (TextList* list = scene().FindService<TextList>()) list->Remove(*this);
}

}  // namespace platform::ui
