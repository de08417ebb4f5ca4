#pragma once

// The start the drawn-game benchmarks share: an offscreen window at the phone's 540 x 960 on
// this machine's software GL, the shipped fonts, content and figures, and the session options
// that draw with them.

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "OrExit.h"
#include "platform/core/Scene.h"
#include "platform/gles/GlRenderer.h"
#include "platform/gles/SdlWindow.h"
#include "platform/render/FontSet.h"
#include "platform/render/Window.h"
#include "scene/Content.h"
#include "scene/FigureSet.h"
#include "scene/GameSession.h"

namespace bench {

constexpr int kPhoneWidth = 540;
constexpr int kPhoneHeight = 960;

// What a drawn game holds besides its session, in the order it must be let go: the session
// ends first.
struct DrawnSetup {
  std::unique_ptr<platform::render::Window> window;
  std::unique_ptr<platform::render::FontSet> fonts;
  std::unique_ptr<scene::FigureSet> figures;
  std::unique_ptr<scene::Content> content;  // for a session to take, or only the figures'

  DrawnSetup() {
    platform::render::WindowOptions options;
    options.width = kPhoneWidth;
    options.height = kPhoneHeight;
    options.offscreen = true;
    window = OrExit(platform::render::OpenSdlWindow(options));
    fonts = OrExit(platform::render::FontSet::Load(MB_ASSETS_DIR "/fonts"));
    content = OrExit(scene::LoadContent(MB_ASSETS_DIR));
    figures = OrExit(scene::LoadFigures(MB_FIGURES_DIR, *content));
  }

  scene::SessionOptions Session() const {
    scene::SessionOptions session;
    session.screen_width = kPhoneWidth;
    session.screen_height = kPhoneHeight;
    session.drawn = true;
    session.fonts = fonts.get();
    session.figures = figures.get();
    return session;
  }
};

// The renderer of a drawn session, or the program ends with the reason it could not start.
inline platform::render::GlRenderer& RendererOrExit(scene::GameSession& session) {
  auto& renderer = session.scene().Service<platform::render::GlRenderer>();
  if (!renderer.status()) {
    std::fprintf(stderr, "benchmark set-up: %s\n", renderer.status().error().Text().c_str());
    std::exit(2);
  }
  return renderer;
}

}  // namespace bench
