#pragma once

#include <cstddef>
#include <string>

#include "platform/core/Result.h"
#include "platform/figure/FigureAsset.h"

namespace scene {

struct BodyClipsData;

/// Whether a figure's clips are the ones fighters.json gives for this body: idle, run and attack
/// of the same lengths, the attack's hit event at its hit moment (to a millisecond). The error's
/// place is `file` and the clip; its message names the body ("player body 1 'Talon'").
platform::core::Status CheckFigureClips(const platform::figure::FigureAsset& figure,
                                        const std::string& file, const BodyClipsData& expected,
                                        bool enemy, std::size_t body, const std::string& body_name);

}  // namespace scene
