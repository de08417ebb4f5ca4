/*
 * Plays the session in a window, frame by frame: show the previous picture, read the window's
 * events, then step and draw. Frame chains these with a close check in between. A drawn picture is
 * swapped at the start of the next frame or in Finish, and drawn_ marks that it is still waiting,
 * which is when Shot can read it.
 */
#include "app/DrawnGame.h"

#include <cstdio>

#include "app/CloseRequest.h"
#include "app/Recorder.h"
#include "platform/core/Scene.h"
#include "platform/gles/GlRenderer.h"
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
      screenshots_(screenshots),
      input_(session) {
  const glm::ivec2 size = window_.drawable_size();
  session_.scene().Service<platform::render::Screen>().SetSize(size.x, size.y);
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
  // Handle stands on the left so that it runs for every event; the other way round, the first
  // touch would make the rest of the events be skipped.
  for (const WindowEvent& event : events_) touched = Handle(event) || touched;
  if (!replaying_ && (touched || input_.lifting())) HandTouches();
}

void DrawnGame::HandTouches() {
  input_.HandTouches();
  if (recorder_) recorder_->Input("touches");
}

void DrawnGame::Step(float dt) {
  session_.Step(dt);
  drawn_ = true;
  if (shot_wanted_) {
    // Cleared before saving, so one click asks for one picture even when the save fails.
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
  // Comes after the events were read, so a close among them ends the run before another step.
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
  if (event.kind == WindowEvent::Kind::kQuit) {
    RequestClose();
    return false;
  }
  if (event.kind == WindowEvent::Kind::kSecondaryClick) {
    shot_wanted_ = true;
    return false;
  }
  // Closing and screenshots are dealt with above and so work during a replay too. Other events are
  // dropped here, neither recorded nor passed to the input.
  if (replaying_) return false;
  if (recorder_) {
    recorder_->Input(EventLine(event));
    // The system may end an app in the background without asking: what was played is kept.
    if (event.kind == WindowEvent::Kind::kBackground) recorder_->Flush();
  }
  return input_.Handle(event);
}

}  // namespace app
