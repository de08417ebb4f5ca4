#pragma once

#include <cstddef>
#include <string>

#include "platform/anim/Clip.h"

namespace scene {

struct Content;
struct TemplateData;

// The figures' animation clips made from the loaded content. Lives as long as the scene that
// points into it.
struct FigureSet;

class GameAssets {
 public:
  explicit GameAssets(const Content& content);
  GameAssets(const GameAssets&) = delete;
  GameAssets& operator=(const GameAssets&) = delete;

  // Where the figures' clips come from; named "<side>/<body>/<idle|run|attack>".
  const platform::anim::ClipSource& clips() const { return clips_; }
  static std::string ClipName(bool enemy, std::size_t body, const char* kind);

  // The loaded figures of a drawn game; null when there are none (headless, or a test's scene).
  const FigureSet* figures() const { return figures_; }
  void SetFigures(const FigureSet* figures) { figures_ = figures; }

 private:
  void AddClips(const TemplateData& data, bool enemy);

  platform::anim::MemoryClipSource clips_;
  const FigureSet* figures_ = nullptr;
};

}  // namespace scene
