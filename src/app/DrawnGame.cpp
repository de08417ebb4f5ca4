#include "app/DrawnGame.h"

#include <cstdio>

#include "app/CloseRequest.h"
#include "platform/core/Scene.h"
#include "platform/gles/GlRenderer.h"
#include "platform/input/TouchInput.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/PrefsCommitSystem.h"
#include "platform/render/Screen.h"
#include "scene/GameSession.h"

namespace app {

using platform::render::WindowEvent;

DrawnGame::DrawnGame(scene::GameSession& session, platform::render::Window& window,
                     platform::render::GlRenderer& renderer, const RunOptions& options,
                     const std::filesystem::path& screenshots)
    : session_(session),
      window_(window),
      renderer_(renderer),
      options_(options),
      screenshots_(screenshots) {
  FollowDrawableSize(window_.drawable_size());
}

bool DrawnGame::quit() const { return CloseRequested(); }

void DrawnGame::BeforeFrame() {
  if (drawn_) window_.Swap();
  drawn_ = false;
  ReadEvents();
}

void DrawnGame::ReadEvents() {
  events_.clear();
  window_.PollEvents(events_);
  bool touched = false;
  for (const WindowEvent& event : events_) touched = Handle(event) || touched;
  if (touched || fingers_.lifting())
    fingers_.ApplyTo(session_.scene().Service<platform::input::TouchInput>());
}

void DrawnGame::Step(float dt) {
  session_.Step(dt);
  drawn_ = true;
  if (shot_wanted_) {
    shot_wanted_ = false;
    const auto saved = screenshots_.Save(renderer_.ReadFrame());
    if (saved) {
      std::printf("saved %s\n", saved.value().c_str());
    } else {
      std::fprintf(stderr, "merge_battle: %s\n", saved.error().Text().c_str());
    }
    std::fflush(stdout);
  }
}

void DrawnGame::Frame(float dt) {
  BeforeFrame();
  StopIfCloseRequested();
  Step(dt);
}

void DrawnGame::Finish() {
  if (drawn_) window_.Swap();
  drawn_ = false;
}

platform::core::Status DrawnGame::Shot(const std::string& path) const {
  if (!drawn_) return platform::core::Error{"shot needs a frame drawn first: 'frames 1'"};
  if (const platform::core::Status allowed = CheckPictureFile(path, options_); !allowed) {
    return allowed;
  }
  return platform::render::WritePng(path, renderer_.ReadFrame());
}

// Whether the fingers changed.
bool DrawnGame::Handle(const WindowEvent& event) {
  using Kind = WindowEvent::Kind;
  switch (event.kind) {
    case Kind::kQuit:
      RequestClose();
      return false;
    case Kind::kBackground:
      // The system may end an app in the background without asking: save now.
      paused_ = true;
      CommitStore();
      fingers_.Clear();
      return true;
    case Kind::kForeground:
      paused_ = false;
      return false;
    case Kind::kResized:
      FollowDrawableSize(event.size);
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
    case Kind::kSecondaryClick:
      shot_wanted_ = true;
      return false;
  }
  return false;
}

void DrawnGame::FollowDrawableSize(glm::ivec2 size) {
  session_.scene().Service<platform::render::Screen>().SetSize(size.x, size.y);
}

void DrawnGame::CommitStore() {
  if (auto* store = session_.scene().Service<platform::prefs::PrefsCommitSystem>().store()) {
    store->Commit();
  }
}

}  // namespace app
