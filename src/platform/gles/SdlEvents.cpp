/*
 * Turns SDL events into the program's own window events, appended to the caller's list.
 * TranslateSdlEvent picks the case by event type and passes window events on to a helper;
 * positions are converted to drawable pixels with y running up. Events of other types add nothing,
 * so one SDL event yields at most one of ours. Finger and mouse positions take different
 * conversions because SDL reports the first normalized and the second in points.
 */
#include "platform/gles/SdlEvents.h"

#include <SDL2/SDL_mouse.h>
#include <SDL2/SDL_touch.h>

namespace platform::render {
namespace {

using Kind = WindowEvent::Kind;

// SDL's y runs down from the top; ours up from the bottom.
glm::vec2 FromPoints(int x, int y, const WindowScale& scale) {
  // With 400 by 800 points and 800 by 1600 pixels the ratio is 2, so the point (100, 200) becomes
  // (200, 1600 - 400) = (200, 1200). Both point sizes must be non-zero.
  const glm::vec2 ratio = glm::vec2(scale.pixels) / glm::vec2(scale.points);
  return {static_cast<float>(x) * ratio.x,
          static_cast<float>(scale.pixels.y) - static_cast<float>(y) * ratio.y};
}

glm::vec2 FromNormalized(float x, float y, const WindowScale& scale) {
  return {x * static_cast<float>(scale.pixels.x), (1.0f - y) * static_cast<float>(scale.pixels.y)};
}

// Finger ids are per touch device; two devices may both have a finger 0.
std::int64_t FingerId(const SDL_TouchFingerEvent& finger) {
  // The factor spreads the devices apart: finger 0 of device 1 becomes 1000003, finger 0 of device
  // 2 becomes 2000006.
  return static_cast<std::int64_t>(finger.touchId) * 1000003 +
         static_cast<std::int64_t>(finger.fingerId);
}

void AddWindowEvent(const SDL_WindowEvent& window, const WindowScale& scale,
                    std::vector<WindowEvent>& out) {
  switch (window.event) {
    // A browser tab that is hidden or shown again comes as hidden and shown.
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      out.push_back({Kind::kBackground});
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
      out.push_back({Kind::kForeground});
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // The size comes from the scale's pixels, not from the event's own data, which SDL gives in
      // points.
      out.push_back({Kind::kResized, 0, {}, scale.pixels});
      break;
    case SDL_WINDOWEVENT_CLOSE:
      out.push_back({Kind::kQuit});
      break;
    default:
      break;
  }
}

}  // namespace

void TranslateSdlEvent(const SDL_Event& event, const WindowScale& scale,
                       std::vector<WindowEvent>& out) {
  switch (event.type) {
    case SDL_QUIT:
      out.push_back({Kind::kQuit});
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      out.push_back({Kind::kBackground});
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      out.push_back({Kind::kForeground});
      break;
    case SDL_WINDOWEVENT:
      AddWindowEvent(event.window, scale, out);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // The three cases share one conversion, and a finger keeps the same id from down to up, so
      // its events can be matched.
      const Kind kind = event.type == SDL_FINGERDOWN ? Kind::kTouchDown
                        : event.type == SDL_FINGERUP ? Kind::kTouchUp
                                                     : Kind::kTouchMove;
      out.push_back(
          {kind, FingerId(event.tfinger), FromNormalized(event.tfinger.x, event.tfinger.y, scale)});
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_RIGHT) {
        out.push_back(
            {Kind::kSecondaryClick, 0, FromPoints(event.button.x, event.button.y, scale)});
      }
      break;
    default:
      break;
  }
}

}  // namespace platform::render
