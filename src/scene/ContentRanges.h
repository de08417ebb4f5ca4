#pragma once

#include <limits>
#include <string_view>

#include "platform/services/JsonReader.h"

namespace scene {

using platform::sdk::Range;

inline constexpr int kLayoutRows = 3;
inline constexpr int kMaxBodies = 4;

/// The bounds of some numbers of the content files, with the keys they bound as the content
/// docs list them (the docs' table of ranges is checked against kContentRanges).
struct ContentRange {
  std::string_view keys;
  Range range;

  constexpr operator Range() const { return range; }
};

// What a designer could mean, with room to spare. Beyond these a value is a typo or a mix-up of
// units, and some would stall the game: a grid of millions of cells, a board too long to walk
// across, a fighter nobody can hurt, sums of money near the int limit. Sizes are in board units
// (a fighter stands 9 high and 4.4 wide), times in seconds.
inline constexpr ContentRange kColumns{"`scene.json` `field/width`", {1, 16}};
inline constexpr ContentRange kRows{"`scene.json` `field/height`", {kLayoutRows, 16}};
inline constexpr ContentRange kCellSize{"`scene.json` `field/cell_width`, `cell_height`", {1, 50}};
inline constexpr ContentRange kCellGap{"`scene.json` `field/cell_dx`, `cell_dy`", {0, 20}};
inline constexpr ContentRange kFingerLift{"`scene.json` `finger_unit_up`", {0, 50}};
inline constexpr ContentRange kAngle{
    "`scene.json` `camera/pivot_rotation`, `camera_rotation` (degrees)", {-360, 360}};
inline constexpr ContentRange kCameraPosition{"`scene.json` `camera/carrier_position`",
                                              {-10000, 10000}};
inline constexpr ContentRange kFieldOfView{"`scene.json` `camera/field_of_view` (degrees)",
                                           {1, 179}};
inline constexpr ContentRange kNearClip{"`scene.json` `camera/near`", {0.01, 100}};
inline constexpr ContentRange kFarClip{"`scene.json` `camera/far` (above `near`)", {0.01, 100000}};
inline constexpr ContentRange kPause{"`scene.json` `card_pause`", {0, 60}};
inline constexpr ContentRange kReadyFrames{"`scene.json` `analytics/remote_config_ready_frames`",
                                           {0, 3600}};
inline constexpr ContentRange kLevels{"`levels.json` `levels` (layouts)", {1, 1000}};
inline constexpr ContentRange kLayoutLevel{
    "`levels.json` `levels_k`, `my_levels_k` (clamped to the body's levels in play)", {0, 99}};
inline constexpr ContentRange kBodies{"`fighters.json` `bodies` of each side", {1, kMaxBodies}};
inline constexpr ContentRange kStats{"`fighters.json` `stats` of each body (levels)", {1, 10}};
inline constexpr ContentRange kClipLength{"`fighters.json` `clips/idle`, `run`, `attack`",
                                          {0.05, 10}};
inline constexpr ContentRange kClipMoment{"`fighters.json` `clips/hit` (within the attack clip)",
                                          {0, 10}};
inline constexpr ContentRange kDieDestroy{"`fighters.json` `die_destroy`", {0, 60}};
inline constexpr ContentRange kLevelScale{"`fighters.json` `level_scale`", {0, 1}};
inline constexpr ContentRange kDieForce{"`fighters.json` `die_force`", {0, 10000}};
inline constexpr ContentRange kBlendWeight{
    "`presets.json` `boobs`, `buttocks`, `legs`, `hands`, `hair_blend`, `val`", {0, 100}};
inline constexpr ContentRange kWomanSlots{"`presets.json` `woman` `materials` (slots)", {8, 64}};
inline constexpr ContentRange kManSlots{"`presets.json` `man` `materials` (slots)", {10, 64}};
inline constexpr ContentRange kNamed{
    "`materials.json` `materials`, `presets.json` `woman`, `man` (entries)", {0, 1000}};
inline constexpr ContentRange kChannel{"`materials.json` `color` (each channel)", {0, 1}};

/// Every bound above, in the order the content docs list them. The fighters' statistics have
/// theirs in kStatFields.
inline constexpr ContentRange kContentRanges[] = {
    kColumns,     kRows,       kCellSize,   kCellGap,    kFingerLift,  kAngle,    kCameraPosition,
    kFieldOfView, kNearClip,   kFarClip,    kPause,      kReadyFrames, kLevels,   kLayoutLevel,
    kBodies,      kStats,      kClipLength, kClipMoment, kDieDestroy,  kDieForce, kLevelScale,
    kBlendWeight, kWomanSlots, kManSlots,   kNamed,      kChannel,
};

// Any negative type leaves its cell empty; the top is checked against the template's bodies.
inline constexpr Range kLayoutType{std::numeric_limits<int>::min(), kMaxBodies - 1};

}  // namespace scene
