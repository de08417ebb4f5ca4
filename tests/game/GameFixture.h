/*
 * Lets a test start, step and restart a whole game in process, and plant or read its saved values.
 * A test first writes values with SetPref or SaveLayout, then calls Start, which builds a new
 * session over the same prefs, and Frames, which steps it. The accessors dereference session_, so
 * they need a Start before them.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/field/KRU_Field.h"
#include "game/flow/KRU_Game_State.h"
#include "game/flow/KRU_Main.h"
#include "game/progress/KRU_Storage.h"
#include "game/ui/KRU_GUI.h"
#include "game/ui/KRU_Tutor.h"
#include "game/units/KRU_Unit.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/input/TouchInput.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/render/Camera.h"
#include "scene/Content.h"
#include "scene/GameSession.h"
#include "support/LoadedContent.h"

// A headless game on the tiny content set (a 4 x 3 grid, two bodies per side), over an
// in-memory store that survives Restart().
class GameFixture : public ::testing::Test {
 protected:
  static std::string TinyDir() { return std::string(MB_TEST_DATA_DIR) + "/tiny"; }
  static std::string AssetsDir() { return MB_ASSETS_DIR; }
  static constexpr const char* kPrefix = "KRU_merge_096_";
  static constexpr float kDt = 1.0f / 60.0f;

  // Builds the scene; its first frame (Frames) starts the level.
  void Start(const std::string& dir = TinyDir(), const scene::SessionOptions& options = {}) {
    // The old session goes first; plain assignment would build the new one while the old one still
    // existed. Seeding comes after that, so the new session's random draws begin from the same
    // state at each Start with the same seed.
    session_.reset();
    platform::core::Random::Seed(seed);
    session_ =
        std::make_unique<scene::GameSession>(test_support::LoadedContent(dir), prefs, options);
  }
  void StartAndRun(const std::string& dir = TinyDir()) {
    Start(dir);
    Frames(1);
  }
  void Frames(int count = 1) {
    for (int i = 0; i < count; ++i) session_->Step(kDt);
  }

  // The reference holds only until the next Start, which destroys this session; fetch it again
  // after a restart.
  scene::GameSession& session() { return *session_; }
  KRU_Main& main() { return *session_->refs().main; }
  KRU_Field& field() { return *session_->refs().field; }
  KRU_Storage& storage() { return *session_->refs().storage; }
  KRU_Game_State& state() { return *session_->refs().state; }
  KRU_GUI& gui() { return *session_->refs().gui; }
  KRU_Tutor& tutor() { return *session_->refs().tutor; }
  platform::input::TouchInput& touch() {
    return session_->scene().Service<platform::input::TouchInput>();
  }

  void SetPref(const std::string& suffix, int value) { prefs.SetInt(kPrefix + suffix, value); }
  // The odd default for an absent key keeps a missing value from passing as a stored 0.
  int Pref(const std::string& suffix, int missing = -12345) const {
    return prefs.GetInt(kPrefix + suffix, missing);
  }
  bool HasPref(const std::string& suffix) const { return prefs.HasKey(kPrefix + suffix); }
  // The values the storage keeps, by their row of its save layout.
  using Saved = KRU_Storage::Saved;
  static std::string SavedKey(Saved id) { return std::string(KRU_Storage::Field(id).key); }
  void SetPref(Saved id, int value) { SetPref(SavedKey(id), value); }
  int Pref(Saved id, int missing = -12345) const { return Pref(SavedKey(id), missing); }
  bool HasPref(Saved id) const { return HasPref(SavedKey(id)); }

  // Keeps the order of units_stack and skips its empty entries. The pointers are borrowed from the
  // field.
  std::vector<KRU_Unit*> Units(bool enemy) {
    std::vector<KRU_Unit*> units;
    for (const auto& ref : field().units_stack()) {
      if (ref && ref->enemy == enemy) units.push_back(ref.get());
    }
    return units;
  }
  KRU_Unit* At(int x, int z, bool enemy = false) { return field().MapAt(x, z, enemy); }

  // A saved layout of the player's fighters, which the next Start puts on the board.
  struct Record {
    int type, level, x, z;
  };
  void SaveLayout(const std::vector<Record>& records) {
    // Two records write a _cnt of 2 and keys ending in 0 and 1. A shorter layout saved later
    // lowers _cnt but leaves the higher-numbered keys in prefs.
    SetPref("_cnt", static_cast<int>(records.size()));
    for (std::size_t n = 0; n < records.size(); ++n) {
      const std::string i = std::to_string(n);
      SetPref("_enemy_" + i, 1);  // 1 marks the player's side
      SetPref("_type_" + i, records[n].type);
      SetPref("_level_" + i, records[n].level);
      SetPref("_x_" + i, records[n].x);
      // The z cell goes under the _y_ key.
      SetPref("_y_" + i, records[n].z);
    }
  }

  // Screen pixel of a world point through the main camera.
  glm::vec2 Screen(glm::vec3 world) {
    const glm::vec3 p =
        platform::render::Camera::main(session_->scene())->WorldToScreenPoint(world);
    return {p.x, p.y};
  }

  // Ends the session while prefs and log still exist.
  void TearDown() override { session_.reset(); }

  std::uint64_t seed = 7;
  platform::core::LogCapture log;
  platform::prefs::MemoryPrefStore prefs;

 private:
  std::unique_ptr<scene::GameSession> session_;
};
