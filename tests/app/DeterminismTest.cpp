#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "app/AutoplayBot.h"
#include "app/ScriptRunner.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/prefs/PrefStore.h"
#include "scene/GameSession.h"
#include "support/LoadedContent.h"

// What the game decided, boiled down to one number each: a change of behaviour anywhere (a
// different roll, a fighter one frame late, a log line more) changes the number. When a change of
// behaviour is meant, print the new value and pin it here in the same commit.
namespace {

// FNV-1a, 64 bits: the same number on every compiler and machine.
class Fingerprint {
 public:
  void Add(std::string_view text) {
    for (const unsigned char byte : text) {
      hash_ ^= byte;
      hash_ *= 0x100000001b3ULL;
    }
    Add('\n');
  }
  std::string Hex() const {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, hash_);
    return text;
  }

 private:
  void Add(unsigned char byte) {
    hash_ ^= byte;
    hash_ *= 0x100000001b3ULL;
  }
  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// Keeps every committed value in key order, so the store's contents can be fingerprinted.
class RecordingStore final : public platform::prefs::PrefStore {
 public:
  bool IsPersistent() const override { return false; }
  const std::map<std::string, int>& committed() const { return committed_; }

 private:
  platform::core::Status WritePending(
      std::span<const platform::prefs::PendingWrite> writes) override {
    for (const auto& write : writes) committed_[std::string(write.key)] = write.value;
    return {};
  }
  std::map<std::string, int> committed_;
};

// The state line as it was before it carried the fingerprint so far, which the pins predate:
// hashed without it, a game must still give the pins it gave then.
std::string WithoutFingerprint(std::string state) {
  const std::string key = ",\"fingerprint\":\"";
  const std::size_t at = state.find(key);
  if (at != std::string::npos) state.erase(at, key.size() + 16 + 1);
  return state;
}

class Determinism : public ::testing::Test {
 protected:
  void SetUp() override { platform::core::Random::Seed(11); }
  std::unique_ptr<scene::GameSession> Start() {
    return std::make_unique<scene::GameSession>(
        test_support::LoadedContent(std::string(MB_TEST_DATA_DIR) + "/tiny"), store_);
  }
  // The store's contents and every log line so far, after `decided`.
  std::string Finish(Fingerprint& decided) {
    store_.Commit();
    for (const auto& [key, value] : store_.committed()) {
      decided.Add(key + "=" + std::to_string(value));
    }
    for (const auto& text : log_.Texts()) decided.Add(text);
    return decided.Hex();
  }

  platform::core::LogCapture log_;
  RecordingStore store_;
};

TEST_F(Determinism, AScriptedBattleDecidesThePinnedGame) {
  store_.SetInt("KRU_merge_096__tutor", 7);
  store_.SetInt("KRU_merge_096__money", 400);
  auto session = Start();
  std::FILE* out = std::tmpfile();
  std::string final_state;
  {
    app::ScriptRunner runner(*session, 1.0f / 60, out);
    // Fifty seconds: the battle ends by itself well before, and its screen counts the earnings.
    std::istringstream script(
        "frames 1\nbuy 0\nbuy 0\nbuy 0\nbuy 1\nenemy 0\nenemy 1\nframes 5\nbattle\nframes 3000\n");
    const platform::core::Status ran = runner.Run(script);
    ASSERT_TRUE(ran) << ran.error().Text();
    final_state = runner.StateJson();
  }
  std::fclose(out);
  session.reset();
  Fingerprint decided;
  Fingerprint before_the_key;
  EXPECT_EQ(final_state.find("\"stage\":\"battle\""), std::string::npos) << final_state;
  decided.Add(final_state);
  before_the_key.Add(WithoutFingerprint(final_state));
  EXPECT_EQ(Finish(before_the_key), "bade74c77cd6f207") << final_state;
  EXPECT_EQ(Finish(decided), "937d42e863773c92") << final_state;
}

TEST_F(Determinism, FiveAutoplayedLevelsDecideThePinnedGame) {
  auto session = Start();
  Fingerprint decided;
  Fingerprint before_the_key;
  {
    app::AutoplayBot bot(*session, 1.0f / 60);
    for (int level = 0; level < 5; ++level) {
      const auto result = bot.PlayLevel();
      ASSERT_TRUE(result) << bot.stuck_reason();
      decided.Add(app::AutoplayBot::Describe(*result));
      before_the_key.Add(app::AutoplayBot::Describe(*result));
    }
    app::ScriptRunner runner(*session, 1.0f / 60, nullptr);
    decided.Add(runner.StateJson());
    before_the_key.Add(WithoutFingerprint(runner.StateJson()));
  }
  session.reset();
  EXPECT_EQ(Finish(before_the_key), "b40e68e4d3064854");
  EXPECT_EQ(Finish(decided), "792f17d827d5249b");
}

}  // namespace
