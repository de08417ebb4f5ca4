#pragma once

#include <array>
#include <string_view>

// The game's sounds, as the generator names their files (NAME.wav) and the game plays them.
namespace sounds {

inline constexpr std::string_view kTap = "tap";
inline constexpr std::string_view kBuy = "buy";
inline constexpr std::string_view kPickUp = "pickup";
inline constexpr std::string_view kDrop = "drop";
inline constexpr std::string_view kMerge = "merge";
inline constexpr std::string_view kHit = "hit";
inline constexpr std::string_view kCoin = "coin";
inline constexpr std::string_view kWin = "win";
inline constexpr std::string_view kFail = "fail";
inline constexpr std::string_view kMusic = "music";

inline constexpr std::array<std::string_view, 10> kAll = {kTap, kBuy,  kPickUp, kDrop, kMerge,
                                                          kHit, kCoin, kWin,    kFail, kMusic};

}  // namespace sounds
