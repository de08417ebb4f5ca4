#pragma once

#include <SDL2/SDL_events.h>

#include <glm/vec2.hpp>
#include <vector>

#include "platform/render/Window.h"

namespace platform::render {

/// The window's size in SDL's points and in drawable pixels; they differ on high-density screens.
struct WindowScale {
  glm::ivec2 points{1};
  glm::ivec2 pixels{1};
};

/// Appends our events for one SDL event. Touches come from finger events only: the desktop
/// mouse's left button arrives as a finger too (SDL_HINT_MOUSE_TOUCH_EVENTS), and mouse events
/// a touch made up (SDL_TOUCH_MOUSEID) are dropped, so nothing counts twice. The right button is
/// the secondary click.
void TranslateSdlEvent(const SDL_Event& event, const WindowScale& scale,
                       std::vector<WindowEvent>& out);

}  // namespace platform::render
