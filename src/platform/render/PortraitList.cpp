/*
 * Keeps one entry per portrait key, found by a linear scan.
 */
#include "platform/render/PortraitList.h"

#include <utility>

namespace platform::render {

const PortraitList::Entry* PortraitList::Find(const PortraitKey& key) const {
  for (const Entry& entry : entries_) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

void PortraitList::Ask(const PortraitKey& key, PortraitLook look) {
  if (Find(key)) return;
  // Growing the vector can move the entries, so a pointer from Find must not be kept across Ask.
  entries_.push_back({key, std::move(look), 0, false});
  pending_ = true;
}

}  // namespace platform::render
