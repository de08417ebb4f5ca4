#include "app/AutoplayBot.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <set>
#include <vector>

#include "app/CloseRequest.h"
#include "game/field/KRU_Field.h"
#include "game/flow/KRU_Game_State.h"
#include "game/flow/KRU_Main.h"
#include "game/flow/Names.h"
#include "game/progress/KRU_Storage.h"
#include "game/ui/KRU_Tutor.h"
#include "game/units/KRU_Unit.h"
#include "scene/GameSession.h"

namespace app {
namespace {

// Ten minutes of game time: a battle that has not ended by then never will.
constexpr int kMaxBattleFrames = 36'000;
constexpr int kMaxWaitFrames = 600;
constexpr int kMaxMerges = 64;

}  // namespace

AutoplayBot::AutoplayBot(scene::GameSession& session, float dt)
    : session_(session), dt_(dt), runner_(session, dt, nullptr) {}

bool AutoplayBot::Press(std::string_view button) { return runner_.Press(button).ok(); }

int AutoplayBot::Step() const { return session_.refs().tutor->step(); }

bool AutoplayBot::WaitFor(std::string_view button, int max_frames) {
  for (int frame = 0; frame < max_frames; ++frame) {
    if (runner_.IsPressable(button)) return true;
    runner_.Frames(1);
  }
  return runner_.IsPressable(button);
}

void AutoplayBot::CloseCards() {
  // A card slides in a moment after a merge; a top level may add a second page.
  for (int page = 0; page < 2; ++page) {
    if (!WaitFor(names::kCardCloseButton, 90)) return;
    runner_.Frames(20);
    Press(names::kCardCloseButton);
  }
}

// Drags one fighter onto an equal one; false when no pair is left. A drag the board refused
// (a button over the cell, say) is remembered, so the bot does not try it again and again.
bool AutoplayBot::MergeOnce(std::set<std::array<int, 4>>& refused) {
  KRU_Field& field = *session_.refs().field;
  std::vector<KRU_Unit*> mine;
  for (const auto& ref : field.units_stack()) {
    if (ref && !ref->enemy) mine.push_back(ref.get());
  }
  for (std::size_t a = 0; a < mine.size(); ++a) {
    for (std::size_t b = a + 1; b < mine.size(); ++b) {
      KRU_Unit* from = mine[a];
      KRU_Unit* to = mine[b];
      if (from->type() != to->type() || from->level() != to->level()) continue;
      const int levels = static_cast<int>(to->GetBodyes()[to->type()].stats.size());
      if (to->level() >= to->max_level() || to->level() + 1 >= levels) continue;
      const std::array<int, 4> cells{from->map_x, from->map_z, to->map_x, to->map_z};
      if (refused.contains(cells)) continue;
      const int before = field.GetUnitsCount();
      const bool dragged = runner_.Drag({cells[0], cells[1]}, {cells[2], cells[3]}).ok();
      if (!dragged || field.GetUnitsCount() == before) {
        refused.insert(cells);
        return true;  // the board may have changed all the same: look again
      }
      CloseCards();
      return true;
    }
  }
  return false;
}

void AutoplayBot::Shop() {
  KRU_Storage& storage = *session_.refs().storage;
  const int bodies = storage.GetTypesCount(false);
  std::set<std::array<int, 4>> refused;
  for (int guard = 0; guard < 64; ++guard) {
    for (int merges = 0; merges < kMaxMerges && MergeOnce(refused); ++merges) {
    }
    if (storage.money() < storage.GetUnitCost(0)) return;
    // The type most likely to find a partner: the one of the newest lone level-0 fighter.
    int type = storage.cost_level() % bodies;
    for (const auto& ref : session_.refs().field->units_stack()) {
      if (ref && !ref->enemy && ref->level() == 0) type = ref->type();
    }
    const int before = session_.refs().field->GetUnitsCount();
    if (!Press(names::BuyButton(type))) return;
    if (session_.refs().field->GetUnitsCount() == before) return;  // no free cell
  }
}

std::optional<LevelResult> AutoplayBot::PlayLevel() {
  auto& refs = session_.refs();
  for (int frame = 0; frame < kMaxWaitFrames && refs.state->Stage() != Stages::run; ++frame) {
    runner_.Frames(1);
  }
  if (refs.state->Stage() != Stages::run) {
    stuck_reason_ = "the level never started";
    return std::nullopt;
  }

  // The tutorial leads the first levels: its own buy button, the merge it points at, a drag.
  if (Step() == 1) Press(names::kBuyTutorialButton);
  if (Step() == 2 && refs.field->MapAt(2, 2, false) && refs.field->MapAt(3, 2, false)) {
    (void)runner_.Drag({2, 2}, {3, 2});  // the card after a merge tells whether it took
    CloseCards();
  }
  if (Step() == 3) {
    for (const auto& ref : refs.field->units_stack()) {
      if (!ref || ref->enemy) continue;
      const Cell own{ref->map_x, ref->map_z};
      (void)runner_.Drag(own, own);  // a tap: the tutorial's step says whether it took
      break;
    }
  }
  if (Step() >= 5) Shop();

  LevelResult result;
  result.level = refs.storage->current_level();
  for (const auto& ref : refs.field->units_stack()) result.fighters += ref && !ref->enemy ? 1 : 0;
  // The tutorial's lists may hide the button: start the battle without it.
  if (!Press(names::kBattleButton)) runner_.Battle();
  int frames = 0;
  while (refs.state->Stage() == Stages::battle && frames < kMaxBattleFrames) {
    runner_.Frames(1);
    ++frames;
  }
  if (refs.state->Stage() != Stages::win && refs.state->Stage() != Stages::fail) {
    stuck_reason_ =
        "the battle did not end in " + std::to_string(kMaxBattleFrames) + " frames of play";
    return std::nullopt;
  }
  result.won = refs.state->Stage() == Stages::win;
  result.battle_seconds = static_cast<float>(frames) * dt_;
  const int money_before = refs.storage->money();
  const std::string close = result.won ? names::kWinCloseButton : names::kFailCloseButton;
  if (!WaitFor(close, kMaxWaitFrames)) {
    stuck_reason_ = "no " + close + " button came up";
    return std::nullopt;
  }
  runner_.Frames(2);  // the pay-out lands the frame after the count-up's last step
  result.paid = refs.storage->money() - money_before;
  Press(close);
  result.money = refs.storage->money();
  result.price = refs.storage->GetUnitCost(0);
  return result;
}

std::string AutoplayBot::Describe(const LevelResult& r) {
  char line[200];
  std::snprintf(line, sizeof line,
                "level %d: %s, paid %d, money %d, price %d, fighters %d, battle %.1f s", r.level,
                r.won ? "win" : "fail", r.paid, r.money, r.price, r.fighters,
                static_cast<double>(r.battle_seconds));
  return line;
}

int PlayLevels(AutoplayBot& bot, int levels) {
  const auto started = std::chrono::steady_clock::now();
  for (int level = 0; level < levels; ++level) {
    std::optional<LevelResult> result;
    try {
      result = bot.PlayLevel();
    } catch (const RunClosed&) {
      return 0;  // closed: the level is left where it stands, as a player would leave it
    }
    if (!result) {
      std::fprintf(stderr, "merge_battle: autoplay got stuck after %d levels: %s\n", level,
                   bot.stuck_reason().c_str());
      return 2;
    }
    std::printf("%s\n", AutoplayBot::Describe(*result).c_str());
    std::fflush(stdout);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("played %d levels in %.2f s (%.1f levels per second)\n", levels, seconds,
              levels / seconds);
  return 0;
}

}  // namespace app
