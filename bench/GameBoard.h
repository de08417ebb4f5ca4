#pragma once

// What the game benchmarks share: a game on the shipped content with every cell of both halves
// taken, on the shipped grid or a larger one, and whole battles fought on it.

#include <chrono>
#include <memory>

#include "game/field/KRU_Field.h"
#include "game/field/KRU_Level.h"
#include "game/flow/KRU_Game_State.h"
#include "game/flow/KRU_Main.h"
#include "game/units/KRU_Unit.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PrefStore.h"
#include "scene/Content.h"
#include "scene/GameSession.h"

namespace bench {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kTutorialDone = 7;
constexpr int kBodyTypes = 4;
// A battle that has not ended in ten minutes of play never will.
constexpr int kMaxBattleFrames = 36'000;

struct GridSize {
  int width = 0;   // 0: the shipped content's
  int height = 0;  // rows per half; beyond the layout's three they are filled one by one
};

// Every cell of both halves taken, the types and levels cycling along each row.
class FullBoard {
 public:
  explicit FullBoard(platform::prefs::PrefStore& prefs, int variant = 0, GridSize grid = {},
                     const scene::SessionOptions& options = {}) {
    platform::core::Log::SetStderrEnabled(false);
    platform::core::Random::Seed(1);
    prefs.SetInt("KRU_merge_096__tutor", kTutorialDone);
    auto content = scene::LoadContent(MB_ASSETS_DIR).value();
    if (grid.width > 0) content->scene.field.width = grid.width;
    if (grid.height > 0) content->scene.field.height = grid.height;
    session_ = std::make_unique<scene::GameSession>(std::move(content), prefs, options);
    session_->Step(kDt);
    Fill(variant);
  }

  // Every cell taken again, as at the start: the fighters standing are replaced.
  void Refill(int variant = 0) { Fill(variant); }

  scene::GameSession& session() { return *session_; }
  KRU_Field& field() { return *session_->refs().field; }

  struct Battle {
    int frames = 0;
    long long fighter_frames = 0;  // fighters still standing, summed over the frames
    bool ended = false;            // with an outcome
  };

  // Presses battle and steps to the outcome, or for `max_frames` frames at most.
  Battle Fight(int max_frames = kMaxBattleFrames) {
    const auto& refs = session_->refs();
    refs.main->OnStartBattle();
    Battle battle;
    while (refs.state->Stage() == Stages::battle && battle.frames < max_frames) {
      battle.fighter_frames += refs.field->GetUnitsCount();
      session_->Step(kDt);
      ++battle.frames;
    }
    battle.ended = refs.state->Stage() != Stages::battle;
    return battle;
  }

 private:
  void Fill(int variant) {
    KRU_Field& board = field();
    const int width = board._FIELD_WIDTH;
    KRU_Level level;
    for (auto* row :
         {&level.types_0, &level.types_1, &level.types_2, &level.my_types_0, &level.my_types_1,
          &level.my_types_2, &level.levels_0, &level.levels_1, &level.levels_2, &level.my_levels_0,
          &level.my_levels_1, &level.my_levels_2}) {
      row->resize(static_cast<std::size_t>(width));
    }
    for (auto* row : {&level.types_0, &level.types_1, &level.types_2, &level.my_types_0,
                      &level.my_types_1, &level.my_types_2}) {
      for (int x = 0; x < width; ++x) (*row)[x] = (x + variant) % kBodyTypes;
    }
    for (auto* row : {&level.levels_0, &level.levels_1, &level.levels_2}) {
      for (int x = 0; x < width; ++x) (*row)[x] = 0;
    }
    for (auto* row : {&level.my_levels_0, &level.my_levels_1, &level.my_levels_2}) {
      for (int x = 0; x < width; ++x) (*row)[x] = (x + variant) % kBodyTypes;
    }
    board.InitLevel(level);
    // Rows past the layout's: new fighters drop into the free cells.
    const int extra = width * (board._FIELD_HEIGHT - 3);
    for (int i = 0; i < extra; ++i) {
      board.BornUnit((i + variant) % kBodyTypes);
      board.BornEnemy((i + variant) % kBodyTypes);
    }
  }

  std::unique_ptr<scene::GameSession> session_;
};

}  // namespace bench
