#pragma once

#include <string>
#include <string_view>

// Names one part of the game gives an object and another part finds it by: the scene sets them,
// the game, the script runner, the bot and the tests look them up.
namespace names {

// The board halves a touch ray is checked against.
inline constexpr const char* kPlatformTag = "platform";
// The event an attack clip fires at its hit moment (the figure files name it so), and the
// number the game's clips carry it under.
inline constexpr const char* kHitFireEvent = "OnHitFire";
inline constexpr int kHitFireEventId = 1;

// Buttons, as `press NAME` finds them.
inline constexpr const char* kBattleButton = "Battle";
inline constexpr const char* kBuyTutorialButton = "Buy Tutorial";
inline constexpr const char* kStatsButton = "Stats";
inline constexpr const char* kSoundToggle = "Sound";
inline constexpr const char* kStatsCloseButton = "Stats Close";
inline constexpr const char* kWinCloseButton = "Win Close";
inline constexpr const char* kFailCloseButton = "Fail Close";
inline constexpr const char* kCardCloseButton = "Card Close";

// The shop's button for player body type `type`: "Buy 0".
inline std::string BuyButton(int type) { return "Buy " + std::to_string(type); }
// The picture of the fighter a buy button sells, a child of the button.
inline constexpr const char* kPortrait = "Portrait";
// The unlock card's picture of player body type `type` at level `level` (1 to 3): "Card Picture
// 0-1".
inline std::string CardPicture(int type, int level) {
  return "Card Picture " + std::to_string(type) + "-" + std::to_string(level);
}
// The tuning panel's steps of a statistic's row: "Plus life", "Minus reload time".
inline std::string PlusButton(std::string_view row) { return "Plus " + std::string(row); }
inline std::string MinusButton(std::string_view row) { return "Minus " + std::string(row); }

}  // namespace names
