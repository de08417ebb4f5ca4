// A figure file through the figure loader, checked against every body's layout the way a drawn
// game checks its figures, and each one that loads through the clip check of that body.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "platform/figure/FigureAsset.h"
#include "scene/Content.h"
#include "scene/FigureClipsCheck.h"
#include "scene/FigureLayouts.h"

namespace {

const scene::Content& Shipped() {
  static const std::unique_ptr<scene::Content> content =
      std::move(scene::LoadContent(MB_ASSETS_DIR)).value();
  return *content;
}

// The clip check of every body of `enemy`'s side whose layout is `layout`.
void CheckBodies(const std::vector<unsigned char>& bytes, bool enemy, std::size_t first,
                 std::size_t last, const platform::figure::FigureLayout& layout) {
  const scene::TemplateData& side = enemy ? Shipped().enemy : Shipped().player;
  const std::string file = scene::FigureFileName(enemy, first);
  const auto figure = platform::figure::LoadFigureFromMemory(bytes, file, layout);
  if (!figure) return;
  for (std::size_t body = first; body <= last && body < side.clips.size(); ++body) {
    (void)scene::CheckFigureClips(figure.value(), file, side.clips[body], enemy, body,
                                  side.bodies[body].name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  (void)Shipped();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<unsigned char> bytes(data, data + size);
  // Every player body wears the same layout; each enemy body has its own.
  CheckBodies(bytes, false, 0, Shipped().player.bodies.size() - 1, scene::WomanFigureLayout());
  for (std::size_t body = 0; body < Shipped().enemy.bodies.size(); ++body) {
    CheckBodies(bytes, true, body, body, scene::ManFigureLayout(body));
  }
  return 0;
}
