/*
 * Holds each label once. Remove fills the gap with the last label, so nothing else moves but the
 * order changes.
 */
#include "platform/ui/TextList.h"

#include <algorithm>

namespace platform::ui {

void TextList::Add(TextLabel& label) {
  if (std::find(labels_.begin(), labels_.end(), &label) == labels_.end()) {
    labels_.push_back(&label);
  }
}

void TextList::Remove(TextLabel& label) {
  const auto found = std::find(labels_.begin(), labels_.end(), &label);
  if (found == labels_.end()) return;
  *found = labels_.back();
  labels_.pop_back();
}

}  // namespace platform::ui
