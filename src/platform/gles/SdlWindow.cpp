#include "platform/gles/SdlWindow.h"

#include <GLES3/gl3.h>
#include <SDL2/SDL.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdlib>
#include <string>

#include "platform/gles/SdlEvents.h"

namespace platform::render {
namespace {

class SdlWindow : public Window {
 public:
  SdlWindow(SDL_Window* window, SDL_GLContext context, bool offscreen)
      : window_(window), context_(context), offscreen_(offscreen) {}
  ~SdlWindow() override {
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
  }
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  void PollEvents(std::vector<WindowEvent>& events) override {
    SDL_Event event;
    while (SDL_PollEvent(&event)) TranslateSdlEvent(event, scale(), events);
  }

  // An offscreen surface's swap does nothing, so the driver would queue frame after frame,
  // undrawn, holding every frame's buffers: finish each one instead.
  void Swap() override {
    if (offscreen_) {
      glFinish();
      return;
    }
    SDL_GL_SwapWindow(window_);
  }

  glm::ivec2 drawable_size() const override { return scale().pixels; }

 private:
  WindowScale scale() const {
    WindowScale result;
    SDL_GetWindowSize(window_, &result.points.x, &result.points.y);
    SDL_GL_GetDrawableSize(window_, &result.pixels.x, &result.pixels.y);
    if (result.pixels.x <= 0 || result.pixels.y <= 0 || offscreen_) result.pixels = result.points;
    return result;
  }

  SDL_Window* window_;
  SDL_GLContext context_;
  bool offscreen_;
};

core::Error Failed(const std::string& what) { return core::Error{what + ": " + SDL_GetError()}; }

// SDL falls back to these where there is no display: a window there would play unseen.
bool ShowsNothing(const char* driver) {
  const std::string name = driver ? driver : "";
  return name == "offscreen" || name == "dummy" || name == "evdev";
}

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

// No display named and no driver chosen: SDL would try one driver after another (the Wayland
// library complaining on stderr) and end on one that shows nothing.
// A web page always has one: its canvas.
bool NoDisplay() {
#if defined(__EMSCRIPTEN__)
  constexpr bool kInPage = true;
#else
  constexpr bool kInPage = false;
#endif
  return !kInPage && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY") && !IsSet("SDL_VIDEODRIVER");
}

core::Error ShowsNothingError(const std::string& why) {
  return core::Error{"cannot show a window: " + why};
}

// The software GL driver frees a few megabytes of bins at the end of every frame and takes them
// again in the next; the heap handed them back to the system each time and the main thread paid
// the page faults anew, half its time in a frame. Keep that much at the heap's top instead.
void KeepFrameHeap() {
#if defined(__GLIBC__)
  constexpr int kKeptBytes = 64 << 20;
  mallopt(M_TRIM_THRESHOLD, kKeptBytes);
#endif
}

}  // namespace

core::Result<std::unique_ptr<Window>> OpenSdlWindow(const WindowOptions& options) {
  KeepFrameHeap();
  // The offscreen driver draws through EGL with no display at all.
  if (options.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "1");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // The application decides what SIGINT and SIGTERM do, in every mode alike.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (!options.offscreen && NoDisplay()) {
    return ShowsNothingError("there is no display (DISPLAY and WAYLAND_DISPLAY are unset)");
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return Failed("cannot start the video system");
  if (const char* driver = SDL_GetCurrentVideoDriver();
      !options.offscreen && ShowsNothing(driver)) {
    SDL_Quit();
    return ShowsNothingError(std::string("SDL's video driver '") + driver + "' shows nothing");
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (!options.offscreen) flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  SDL_Window* window =
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       options.width, options.height, flags);
  if (!window) {
    core::Error error = Failed("cannot open a window");
    SDL_Quit();
    return error;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    core::Error error = Failed("cannot create an OpenGL ES 3.0 context");
    SDL_DestroyWindow(window);
    SDL_Quit();
    return error;
  }
  // Vsync paces a window; offscreen frames run as fast as they are drawn.
  SDL_GL_SetSwapInterval(options.offscreen ? 0 : 1);
  return std::unique_ptr<Window>(std::make_unique<SdlWindow>(window, context, options.offscreen));
}

}  // namespace platform::render
