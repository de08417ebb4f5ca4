/*
 * Compares a figure's clips with the timings that the content gives for its body. The checks stop
 * at the first mismatch: idle, run and attack in turn must exist and have the right length, and
 * then the attack's hit event must come at the right time.
 */
#include "scene/FigureClipsCheck.h"

#include <cmath>
#include <sstream>

#include "scene/Content.h"
#include "scene/FigureLayouts.h"

namespace scene {

using platform::core::Error;
using platform::core::Status;

namespace {

constexpr float kTolerance = 1e-3f;

// The tolerance absorbs rounding in stored times: 0.5 and 0.5004 agree, 0.5 and 0.502 do not.
bool Near(float a, float b) { return std::fabs(a - b) <= kTolerance; }

template <class... Parts>
std::string Str(const Parts&... parts) {
  std::ostringstream out;
  (out << ... << parts);
  return out.str();
}

}  // namespace

Status CheckFigureClips(const platform::figure::FigureAsset& figure, const std::string& file,
                        const BodyClipsData& expected, bool enemy, std::size_t body,
                        const std::string& body_name) {
  const std::string who =
      Str(enemy ? "enemy" : "player", " body ", body, " '", body_name, "' in fighters.json");
  const struct {
    const char* name;
    float length;
  } clips[] = {
      {kIdleClip, expected.idle}, {kRunClip, expected.run}, {kAttackClip, expected.attack}};
  for (const auto& want : clips) {
    const platform::figure::FigureClip* clip = figure.FindClip(want.name);
    const std::string place = file + ": clip '" + want.name + "'";
    if (!clip) return Error{Str("expected the clip that ", who, " plays"), place};
    if (!Near(clip->length, want.length)) {
      return Error{
          Str("expected ", want.length, " s long as ", who, " gives, found ", clip->length, " s"),
          place};
    }
  }
  // Cannot be null here, since the loop above has already returned an error if the attack clip is
  // missing.
  const platform::figure::FigureClip* attack = figure.FindClip(kAttackClip);
  for (const platform::figure::FigureEvent& event : attack->events) {
    // The first hit event decides the result; later ones are not looked at.
    if (event.function != names::kHitFireEvent) continue;
    if (Near(event.time, expected.hit)) return {};
    return Error{Str("expected the hit at ", expected.hit, " s as ", who, " gives, found it at ",
                     event.time, " s"),
                 file + ": clip 'attack' event '" + names::kHitFireEvent + "'"};
  }
  // Reached only when the clip has no hit event at all.
  return Error{Str("expected a hit event at ", expected.hit, " s as ", who, " gives"),
               file + ": clip 'attack'"};
}

}  // namespace scene
