// Compares a frame drawn offscreen with its golden image. Each channel may be off by a little
// (a software GL update moves edges and shading a few steps), and a small share of pixels by
// more; a missing or moved object is far more. On failure the actual image stays where it was
// written and a difference image is written beside it. A third argument widens the share that
// may differ more, in percent, for pictures whose moving parts cannot be caught at one moment.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/render/RgbaImage.h"

namespace {

constexpr int kChannelTolerance = 40;
constexpr double kMostDifferingShare = 0.0025;

}  // namespace

int main(int argc, char** argv) {
  const double most_differing = argc == 4 ? std::atof(argv[3]) / 100 : kMostDifferingShare;
  if ((argc != 3 && argc != 4) || !(most_differing > 0 && most_differing < 1)) {
    std::fprintf(stderr, "usage: compare_golden GOLDEN.png ACTUAL.png [MOST_DIFFERING_PERCENT]\n");
    return 2;
  }
  const std::string golden_path = argv[1];
  const std::string actual_path = argv[2];
  auto golden = platform::render::ReadPng(golden_path);
  auto actual = platform::render::ReadPng(actual_path);
  if (!golden || !actual) {
    std::fprintf(stderr, "%s\n", (!golden ? golden : actual).error().Text().c_str());
    return 1;
  }
  if (golden->width != actual->width || golden->height != actual->height) {
    std::fprintf(stderr, "%s is %dx%d, the golden %s is %dx%d\n", actual_path.c_str(),
                 actual->width, actual->height, golden_path.c_str(), golden->width, golden->height);
    return 1;
  }
  const auto difference =
      platform::render::CompareImages(golden.value(), actual.value(), kChannelTolerance);
  std::printf("%lld pixels differ (%.3f%%, at most %.3f%% may), largest channel step %d\n",
              difference.differing, difference.share * 100, most_differing * 100,
              difference.largest);
  if (difference.share <= most_differing) return 0;
  const std::string diff_path = actual_path + ".diff.png";
  if (const auto written = platform::render::WritePng(diff_path, difference.picture); !written) {
    std::fprintf(stderr, "%s\n", written.error().Text().c_str());
  }
  std::fprintf(stderr, "differs from %s: see %s and %s\n", golden_path.c_str(), actual_path.c_str(),
               diff_path.c_str());
  return 1;
}
