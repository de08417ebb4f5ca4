/*
 * Holds the selected object through an ObjRef, so current() can become null without Clear.
 */
#include "platform/widgets/Selection.h"

namespace platform::ui {

core::GameObject* UiSelection::current() const { return current_.get(); }

void UiSelection::Select(core::GameObject& element) { current_ = &element; }

void UiSelection::Clear() { current_.reset(); }

}  // namespace platform::ui
