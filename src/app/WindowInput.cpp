/*
 * Sorts window events into touches, which gather in `fingers_`, and effects applied at once, such
 * as pausing, resizing and saving. Touches reach the game only through HandTouches, so the caller
 * has to call it after Handle returns true.
 */
#include "app/WindowInput.h"

#include "platform/core/Scene.h"
#include "platform/input/TouchInput.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/PrefsCommitSystem.h"
#include "platform/render/Screen.h"
#include "scene/GameSession.h"

namespace app {

using platform::render::WindowEvent;

bool WindowInput::Handle(const WindowEvent& event) {
  using Kind = WindowEvent::Kind;
  switch (event.kind) {
    case Kind::kBackground:
      // The system may end an app in the background without asking: save now.
      paused_ = true;
      CommitStore();
      // A finger's lift may not be reported while the app is away, so none may stay down.
      // Returning true gets the empty set handed over.
      fingers_.Clear();
      return true;
    case Kind::kForeground:
      paused_ = false;
      return false;
    case Kind::kResized:
      session_.scene().Service<platform::render::Screen>().SetSize(event.size.x, event.size.y);
      return false;
    case Kind::kTouchDown:
      fingers_.Down(event.finger, event.pixel);
      return true;
    case Kind::kTouchMove:
      fingers_.Move(event.finger, event.pixel);
      return true;
    case Kind::kTouchUp:
      fingers_.Up(event.finger);
      return true;
    case Kind::kQuit:
    case Kind::kSecondaryClick:
      break;
  }
  return false;
}

void WindowInput::HandTouches() {
  fingers_.ApplyTo(session_.scene().Service<platform::input::TouchInput>());
}

void WindowInput::CommitStore() {
  // Without a store there is nothing to commit.
  if (auto* store = session_.scene().Service<platform::prefs::PrefsCommitSystem>().store()) {
    store->Commit();
  }
}

}  // namespace app
