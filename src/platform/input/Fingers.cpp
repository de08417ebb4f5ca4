/*
 * Collects finger events by id between frames and hands the positions over as one list. Down, Move
 * and Up edit the stored fingers; ApplyTo passes them to the touches, then drops those whose lift
 * was held back. The fresh and lifted marks carry a quick tap from one call to the next, so
 * ApplyTo has to run once per frame, after that frame's events.
 */
#include "platform/input/Fingers.h"

#include <algorithm>

#include "platform/input/TouchInput.h"

namespace platform::input {

// Returns null for an unknown id. The pointer goes stale once a finger is added or erased, so
// callers use it at once.
Fingers::Finger* Fingers::Find(std::int64_t id) {
  for (Finger& finger : fingers_) {
    if (finger.id == id) return &finger;
  }
  return nullptr;
}

// A repeated id keeps its place in the order instead of adding a second entry. Clearing the lifted
// mark means a finger that lifts and returns before ApplyTo is handed over as still down.
void Fingers::Down(std::int64_t id, glm::vec2 pixel) {
  if (Finger* finger = Find(id)) {
    finger->pixel = pixel;
    finger->lifted = false;
    return;
  }
  fingers_.push_back({id, pixel});
}

// A lifted finger waiting to be handed over stays where it was, so a late move cannot shift the
// tap.
void Fingers::Move(std::int64_t id, glm::vec2 pixel) {
  Finger* finger = Find(id);
  if (finger && !finger->lifted) finger->pixel = pixel;
}

// A finger not yet handed over is only marked, because erasing it here would lose the tap. One
// already handed over goes at once, and an unknown id erases nothing.
void Fingers::Up(std::int64_t id) {
  if (Finger* finger = Find(id); finger && finger->fresh) {
    finger->lifted = true;
    return;
  }
  std::erase_if(fingers_, [id](const Finger& finger) { return finger.id == id; });
}

// For a tap inside one frame, Down leaves the finger fresh and Up marks it lifted. The first
// ApplyTo hands over one touch, erases the finger and sets lifting_; the second hands over an
// empty list and clears lifting_.
void Fingers::ApplyTo(TouchInput& touches) {
  scratch_.clear();
  for (const Finger& finger : fingers_) scratch_.push_back(finger.pixel);
  // SetTouches takes its list by value, so scratch_ is copied and keeps its capacity for the next
  // frame.
  touches.SetTouches(scratch_);
  // Must follow the hand-over, or the lifted fingers would never reach the touches. Any erased
  // here are still listed there until the next call.
  lifting_ = std::erase_if(fingers_, [](const Finger& finger) { return finger.lifted; }) > 0;
  // The fingers that remain have now been seen down, so their next Up can erase them directly.
  for (Finger& finger : fingers_) finger.fresh = false;
}

}  // namespace platform::input
