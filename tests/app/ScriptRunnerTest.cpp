/*
 * Drives a scripted game on the tiny content with the text commands a script may hold, and checks
 * what it prints, the errors it stops with and what it leaves in the preference store. A test
 * hands lines to Run, which yields an exit code and keeps the error text, then reads the printed
 * lines back as JSON. The store belongs to the fixture, not to the game, so a second Begin plays
 * on with what the first run stored. The game works on that store by reference and has to be
 * destroyed before the store is replaced.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <glm/vec2.hpp>
#include <sstream>

#include "app/RunOptions.h"
#include "app/ScriptRunner.h"
#include "game/field/KRU_Field.h"
#include "game/flow/Names.h"
#include "game/progress/KRU_Storage.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/prefs/MemoryPrefStore.h"
#include "platform/render/Screen.h"
#include "platform/widgets/LayoutRect.h"
#include "platform/widgets/TextLabel.h"
#include "platform/widgets/Toggle.h"
#include "scene/GameSession.h"
#include "support/JsonLine.h"
#include "support/LoadedContent.h"
#include "support/ScreenShapes.h"
#include "support/ScriptedGame.h"

namespace {

using test_support::JsonLine;

// A scripted game on the tiny content, with the tutorial behind the player.
class Script : public ::testing::Test {
 protected:
  void SetUp() override { Begin(); }
  // Starts a run on the current store. Called again in a test, it acts like closing the game and
  // opening it anew: the scene is rebuilt, the stored values stay.
  void Begin() {
    // The assignment below would build the new game before it destroyed the old one, so without
    // this reset two games would share the store for a moment.
    game_.reset();
    // Seeded before the game is built, so that numbers drawn during construction repeat from run
    // to run too.
    platform::core::Random::Seed(3);
    // Written on each start, before the game can read it, so whatever an earlier run stored under
    // this key is overwritten.
    store_->SetInt("KRU_merge_096__tutor", 7);
    game_ = std::make_unique<test_support::ScriptedGame>(
        test_support::LoadedContent(std::string(MB_TEST_DATA_DIR) + "/tiny"), *store_);
  }
  void TearDown() override { game_.reset(); }
  // Each call is a script of its own: line numbers in its errors count from 1 again, while the
  // game keeps the state the last call left, a finger still down included.
  int Run(const std::string& script) {
    std::istringstream in(script);
    return Run(in);
  }
  // The exit code a run gives, with its error in error_.
  int Run(std::istream& in) {
    // A successful run clears error_, so a message printed by a later assertion cannot be left
    // over from an earlier script.
    const platform::core::Status ran = game_->runner().Run(in);
    error_ = ran ? "" : ran.error().Text();
    return ran ? 0 : 2;
  }
  std::vector<std::string> Output() { return game_->Lines(); }

  // Declared before game_, so it is there when the game is built and is destroyed after it.
  platform::core::LogCapture log_;
  // Held by pointer so that a test can swap in an empty store. Reset game_ before doing so, since
  // it was given a reference to this object.
  std::unique_ptr<platform::prefs::MemoryPrefStore> store_ =
      std::make_unique<platform::prefs::MemoryPrefStore>();
  std::unique_ptr<test_support::ScriptedGame> game_;
  // Takes the last printed line that opens with a brace. The array that `log` prints is passed
  // over, so "state" followed by "log" works, but `cell` prints an object as well: a script must
  // print its state after any cell. Without such a line the result is an empty JsonLine.
  JsonLine LastState() {
    const auto lines = Output();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
      if (!it->empty() && it->front() == '{') return JsonLine(*it);
    }
    return {};
  }
  std::string error_;
};

// The key list is compared whole and in printed order, so a key that is added, dropped or moved
// fails here.
TEST_F(Script, StateListsExactlyTheDocumentedKeys) {
  ASSERT_EQ(Run("frames 1\nstate\n"), 0) << error_;
  const auto lines = Output();
  ASSERT_EQ(lines.size(), 1u);
  const JsonLine state(lines[0]);
  EXPECT_EQ(state.Keys(), (std::vector<std::string>{"frame", "stage", "state", "money", "price",
                                                    "cost_level", "level", "level_earned", "tutor",
                                                    "units", "marker", "bodies", "fingerprint"}));
  EXPECT_EQ(state.String("/stage"), "run");
  // An empty text would pass this check too; the length check after it rules that out. Sixteen hex
  // digits are 64 bits.
  EXPECT_EQ(state.String("/fingerprint").find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(state.String("/fingerprint").size(), 16u);
  EXPECT_EQ(state.Int("/price"), 4);
  EXPECT_EQ(state.Int("/tutor"), 7);
  // The tiny layout puts two enemies and one player's fighter on the field, enemies first. Other
  // tests here count on 3 units at the start and on the player's fighter being last.
  ASSERT_EQ(state.Size("/units"), 3u);
  EXPECT_EQ(state.Dump("/units/0"), R"({"side":"enemy","type":0,"level":0,"x":1,"z":0,"life":90})");
  EXPECT_EQ(state.String("/units/2/side"), "player");
}

// Counts units through the whole exchange: 3 at the start, 4 after the purchase, 3 again after the
// merge, with the survivor one level up.
TEST_F(Script, BuyDragAndMergeThroughRealTouches) {
  // Exactly the starting price, so one purchase is affordable.
  game_->session().refs().storage->set_money(4);
  ASSERT_EQ(Run("frames 1\nbuy 0\nstate\n"), 0) << error_;
  const JsonLine bought(Output().back());
  ASSERT_EQ(bought.Size("/units"), 4u);
  // The test does not assume where a purchase lands. It reads the cell of the last unit and starts
  // the drag there.
  const int x = bought.Int("/units/3/x");
  const int z = bought.Int("/units/3/z");
  // Drag the new fighter onto the layout's one at (3, 2): they merge there.
  ASSERT_EQ(
      Run("drag " + std::to_string(x) + " " + std::to_string(z) + " 3 2\nframes 1\nstate\nlog\n"),
      0)
      << error_;
  // The script ended with `state` and then `log`, so the state is the last line but one.
  const auto lines = Output();
  const JsonLine merged(lines[lines.size() - 2]);
  ASSERT_EQ(merged.Size("/units"), 3u);
  EXPECT_EQ(merged.Int("/units/2/level"), 1);
  EXPECT_EQ(merged.Int("/units/2/x"), 3);
  EXPECT_EQ(merged.Int("/units/2/z"), 2);
  const JsonLine log(lines.back());
  ASSERT_TRUE(log.IsArray());
  EXPECT_NE(log.Dump().find("Buy unit"), std::string::npos);
  EXPECT_EQ(Run("log\n"), 0);
  EXPECT_EQ(Output().back(), "[]") << "only lines since the last log";
}

// A tool outside the game points with window pixels (origin top-left) at what `ui` and `cell`
// print; on a screen smaller than the layout, a touch there must find the button or fighter.
class ScriptOnAPhone : public Script {
 protected:
  // Half the layout's scale: the first test below expects a button to be twice as wide in layout
  // units as on the screen.
  static constexpr int kWidth = 540;
  static constexpr int kHeight = 960;
  // The size is set on the scene of the game just built, so this has to come after the base SetUp.
  // The tests run a frame before they ask for positions.
  void SetUp() override {
    Script::SetUp();
    game_->session().scene().Service<platform::render::Screen>().SetSize(kWidth, kHeight);
  }
  // `touch` counts from the bottom-left corner.
  static std::string Touch(const std::string& how, glm::vec2 point) {
    // Turns a point measured from the top into one measured from the bottom: y = 100 on this
    // screen becomes 960 - 100 = 860.
    return "touch " + how + " " + std::to_string(point.x) + " " +
           std::to_string(kHeight - point.y) + "\n";
  }
  static glm::vec2 Point(const JsonLine& line, const std::string& pointer) {
    return {line.Float(pointer + "/0"), line.Float(pointer + "/1")};
  }
  // Finds one element in what `ui` prints. If the name is not there the test is marked as failed
  // but runs on with an empty JsonLine, so the caller should assert on a key before it uses the
  // numbers.
  JsonLine Listed(const std::string& name) {
    EXPECT_EQ(Run("ui\n"), 0) << error_;
    for (const JsonLine& element : JsonLine(Output().back()).Elements()) {
      if (element.String("/name") == name) return element;
    }
    ADD_FAILURE() << name << " is not listed";
    return {};
  }
};

TEST_F(ScriptOnAPhone, ATapOnAListedRectPressesItsButtonAndOneJustOutsideDoesNot) {
  ASSERT_EQ(Run("frames 1\n"), 0) << error_;
  const auto stats = Listed(names::kStatsButton);
  ASSERT_TRUE(stats.Has("/screen")) << stats.Dump();
  EXPECT_EQ(stats.Float("/layout/w"), 2 * stats.Float("/screen/w"));
  // x and y are the middle of the rect, so half the width or height leads from them to an edge.
  const float x = stats.Float("/screen/x");
  const float y = stats.Float("/screen/y");
  const float half_w = stats.Float("/screen/w") / 2;
  const float half_h = stats.Float("/screen/h") / 2;
  // Offsets from the middle. With a button 100 wide, 52 to the right misses and 48 hits. The hit
  // has to be last: it pauses the game, and the misses are recognised by the state still being
  // "start".
  const struct {
    float dx, dy;
    const char* state;
  } cases[] = {
      {half_w + 2, 0, "start"},
      {0, -half_h - 2, "start"},  // above it: y grows downwards
      {half_w - 2, half_h - 2, "pause"},
  };
  for (const auto& c : cases) {
    const glm::vec2 at{x + c.dx, y + c.dy};
    // A frame runs between down and up, so the game sees the finger land and lift in different
    // frames.
    ASSERT_EQ(Run(Touch("down", at) + "frames 1\ntouch up\nframes 1\nstate\n"), 0) << error_;
    EXPECT_EQ(LastState().String("/state"), c.state) << at.x << " " << at.y;
  }
}

TEST_F(ScriptOnAPhone, AFingerFromOneCellsGrabPointToAnothersDropPointMovesTheFighter) {
  ASSERT_EQ(Run("frames 1\nstate\n"), 0) << error_;
  const JsonLine fighter = LastState().Elements("/units").back();
  ASSERT_EQ(fighter.String("/side"), "player");
  const int x = fighter.Int("/x");
  const int z = fighter.Int("/z");
  // Picks a column other than the fighter's own, so the drop always changes its cell: from column
  // 0 it goes to 1, from any other to 0.
  const int to_x = x == 0 ? 1 : 0;
  ASSERT_EQ(Run("cell " + std::to_string(x) + " " + std::to_string(z) + "\ncell " +
                std::to_string(to_x) + " 0\n"),
            0)
      << error_;
  const auto lines = Output();
  const JsonLine from(lines[lines.size() - 2]);
  const JsonLine to(lines.back());
  EXPECT_EQ(from.Int("/x"), x);
  EXPECT_EQ(to.Int("/z"), 0);
  const glm::vec2 grab = Point(from, "/grab");
  const glm::vec2 drop = Point(to, "/drop");
  // The finger stays down at the end of this script, so that the marker can be checked in the
  // middle of the drag; the next script lifts it.
  std::string drag = Touch("down", grab) + "frames 2\n";
  for (int step = 1; step <= 6; ++step) {
    // Moves in equal steps: from x = 100 to x = 400 it passes 150, 200 and so on, and step 6 lands
    // on the drop point itself. The divisor is a float because 1 / 6 in whole numbers would be 0.
    const glm::vec2 at = grab + (drop - grab) * (step / 6.0f);
    drag += Touch("move", {at.x, at.y}) + "frames 1\n";
  }
  ASSERT_EQ(Run(drag + "frames 2\nstate\n"), 0) << error_;
  const JsonLine held = LastState();
  // During a drag the marker is a pair of cell numbers; after the release it is null, as the end
  // of this test checks.
  ASSERT_EQ(held.Size("/marker"), 2u) << held.Dump();
  EXPECT_EQ(held.Int("/marker/0"), to_x) << "lit under the finger";
  EXPECT_EQ(held.Int("/marker/1"), 0) << "lit under the finger";
  ASSERT_EQ(Run("touch up\nframes 1\nstate\n"), 0) << error_;
  const JsonLine moved = LastState().Elements("/units").back();
  EXPECT_EQ(moved.Int("/x"), to_x);
  EXPECT_EQ(moved.Int("/z"), 0);
  EXPECT_TRUE(LastState().IsNull("/marker"));
}

// `press` and `drag` touch the screen where a player would, whatever its shape.
TEST_F(Script, PressAndDragWorkOnEveryScreen) {
  for (const test_support::ScreenShape shape : test_support::kScreenShapes) {
    game_.reset();  // before the store it reads
    // A new store for each shape, or the money and line-up saved on the previous screen would
    // change the unit counts below.
    store_ = std::make_unique<platform::prefs::MemoryPrefStore>();
    Begin();
    // Begin has just built a new scene, so the size has to be set after it, once per shape.
    game_->session().scene().Service<platform::render::Screen>().SetSize(shape.width, shape.height);
    game_->session().refs().storage->set_money(4);
    ASSERT_EQ(Run("frames 1\npress Stats\nstate\n"), 0) << error_ << " on " << shape.name();
    EXPECT_EQ(LastState().String("/state"), "pause") << shape.name();
    // The stats window pauses the game. It is closed first, so the purchase and the drag happen in
    // the "start" state.
    ASSERT_EQ(Run("press Stats Close\nbuy 0\nstate\n"), 0) << error_ << " on " << shape.name();
    const auto bought = LastState();
    ASSERT_EQ(bought.String("/state"), "start") << shape.name();
    ASSERT_EQ(bought.Size("/units"), 4u) << shape.name();
    const std::string from = bought.Dump("/units/3/x") + " " + bought.Dump("/units/3/z");
    ASSERT_EQ(Run("drag " + from + " 3 2\nframes 1\nstate\n"), 0) << error_;
    const auto merged = LastState();
    ASSERT_EQ(merged.Size("/units"), 3u) << shape.name();
    EXPECT_EQ(merged.Int("/units/2/level"), 1) << shape.name();
  }
}

TEST_F(Script, PressFlipsTheSoundSwitchAndTheNextRunKeepsIt) {
  // Looks the toggle up on each call. Begin destroys the scene, so a pointer kept from before it
  // would dangle.
  auto sound_on = [&] {
    const auto* toggle =
        game_->session().scene().Find("HUD/Sound")->GetComponent<platform::ui::Toggle>();
    return toggle->is_on();
  };
  ASSERT_EQ(Run("frames 1\npress Sound\n"), 0) << error_;
  EXPECT_FALSE(sound_on());
  Begin();
  ASSERT_EQ(Run("frames 1\n"), 0) << error_;
  EXPECT_FALSE(sound_on());
  ASSERT_EQ(Run("press Sound\n"), 0) << error_;
  EXPECT_TRUE(sound_on());
  // The fallback of -1 tells a switch stored as on from one that was never stored.
  EXPECT_EQ(store_->GetInt("KRU_merge_096__sound", -1), 1);
}

TEST_F(Script, ALostBattleEndsByItselfAndPaysItsEarningsOnce) {
  // The first layout: one fighter against two.
  ASSERT_EQ(Run("frames 1\nbattle\nuntil fail\nstate\n"), 0) << error_;
  const auto lost = LastState();
  EXPECT_EQ(lost.Int("/level"), 0);
  // Read before the window is closed, to compare with the money paid out afterwards.
  const int earned = lost.Int("/level_earned");
  EXPECT_GT(earned, 0);
  EXPECT_EQ(lost.Size("/units"), 2u);
  // `press` refuses a button that is not active, so the script lets 70 frames pass before it
  // closes the window.
  ASSERT_EQ(Run(std::string("frames 70\npress ") + names::kFailCloseButton + "\nstate\n"), 0)
      << error_;
  const auto replay = LastState();
  EXPECT_EQ(replay.Int("/money"), earned) << "paid once, not multiplied";
  EXPECT_EQ(replay.Int("/level"), 0);
  EXPECT_EQ(replay.Size("/units"), 3u) << "the line-up of the battle's start comes back";
}

TEST_F(Script, AWonBattlePaysTenTimesAndMovesOn) {
  // Two level-1 fighters saved on the player's half take on the first layout's two.
  store_->SetInt("KRU_merge_096__cnt", 2);
  // Fills the keys for cells (1, 0) and (2, 0). SetUp has already built a game by now, so only the
  // Begin after this loop starts one that finds them.
  for (int n = 0; n < 2; ++n) {
    const std::string i = std::to_string(n);
    store_->SetInt("KRU_merge_096__enemy_" + i, 1);
    store_->SetInt("KRU_merge_096__level_" + i, 1);
    store_->SetInt("KRU_merge_096__x_" + i, n + 1);
    store_->SetInt("KRU_merge_096__y_" + i, 0);
  }
  Begin();
  ASSERT_EQ(Run("frames 1\nbattle\nuntil win\nstate\n"), 0) << error_;
  const auto won = LastState();
  EXPECT_EQ(won.Int("/level"), 1);
  const int earned = won.Int("/level_earned");
  EXPECT_GT(earned, 0);
  EXPECT_EQ(earned % 10, 0);
  // The bounds are 300 and 2400 frames, or 5 and 40 seconds at 60 frames a second, so both an
  // instant win and an endless fight fail.
  EXPECT_GE(won.Int("/frame"), 60 * 5) << "a real fight";
  EXPECT_LE(won.Int("/frame"), 60 * 40);
  ASSERT_EQ(Run(std::string("frames 150\npress ") + names::kWinCloseButton + "\nstate\n"), 0)
      << error_;
  EXPECT_EQ(LastState().Int("/money"), earned);
  EXPECT_EQ(LastState().String("/stage"), "run");
}

TEST_F(Script, ReloadMidShoppingBuildsTheSceneAgainOnWhatIsStored) {
  game_->session().refs().storage->set_money(200);
  // Three units and two purchases make five. The closing `log` also uses up the lines so far, so
  // the "Start level 0" looked for later can only come from the reload.
  ASSERT_EQ(Run("frames 1\nbuy 0\nbuy 1\nframes 1\nstate\nlog\n"), 0) << error_;
  const JsonLine before = LastState();
  ASSERT_EQ(before.Size("/units"), 5u);
  // Only the reload is refused; the touch before it has taken effect, which is why the next script
  // starts with "touch up".
  EXPECT_EQ(Run("touch down 10 10\nreload\n"), 2);
  EXPECT_NE(error_.find("reload needs the finger up"), std::string::npos) << error_;
  ASSERT_EQ(Run("touch up\nreload\nframes 1\nstate\nlog\n"), 0) << error_;
  const auto lines = Output();
  const JsonLine after(lines[lines.size() - 2]);
  EXPECT_NE(lines.back().find("Start level 0"), std::string::npos) << lines.back();
  // A fresh field lists the restored fighters before the layout's: compare them as sets. The
  // fingerprint has seen the frames in between.
  const auto comparable = [](const JsonLine& state) {
    // Builds one text from the remaining keys and the sorted units, so that a mismatch shows both
    // states in full.
    std::string text;
    for (const std::string& key : state.Keys()) {
      if (key != "frame" && key != "fingerprint" && key != "units") {
        text += key + ": " + state.Dump("/" + key) + "\n";
      }
    }
    std::vector<std::string> units;
    for (const JsonLine& unit : state.Elements("/units")) units.push_back(unit.Dump());
    std::sort(units.begin(), units.end());
    for (const std::string& unit : units) text += unit + "\n";
    return text;
  };
  EXPECT_EQ(comparable(after), comparable(before));
  EXPECT_FALSE(store_->HasPending());
  // The rebuilt game must also be playable: the five units win, and the level goes up.
  ASSERT_EQ(Run("battle\nuntil win\nstate\n"), 0) << error_;
  EXPECT_EQ(LastState().Int("/level"), 1);
}

TEST_F(Script, TheSameSeedAndInputFightTheSameBattle) {
  const std::string script = "frames 1\nbattle\nuntil fail\nstate\n";
  ASSERT_EQ(Run(script), 0) << error_;
  const auto first = LastState();
  // The first run stored its outcome, so the second needs an empty store to start from the same
  // point. Begin sets the same seed again.
  game_.reset();
  store_ = std::make_unique<platform::prefs::MemoryPrefStore>();
  Begin();
  ASSERT_EQ(Run(script), 0) << error_;
  EXPECT_EQ(LastState().Dump(), first.Dump()) << "frame of the end, lives, earnings: all the same";
}

TEST_F(Script, UntilGivesUpAfterItsFrames) {
  // No battle was started, so the stage cannot come and the frame limit ends the wait.
  EXPECT_EQ(Run("until win 30\n"), 2);
  EXPECT_EQ(error_, "script line 1: stage 'win' not reached after 30 frames");
  EXPECT_EQ(Run("until victory\n"), 2);
  EXPECT_EQ(error_,
            "script line 1: until expects a stage (start, run, battle, win, fail), got 'victory'");
}

// A bad line is quoted up to 300 bytes.
const std::string kBuyBad = "buy expects a body type number, got '";
std::string Cut(const std::string& problem) { return problem.substr(0, 300) + "..."; }

TEST_F(Script, TheFirstBadLineStopsTheRunWithItsNumber) {
  const std::pair<std::string, std::string> cases[] = {
      {"frames 1\nfly\nstate\n", "script line 2: unknown command 'fly'"},
      {"frames\n", "script line 1: expected 'frames N'"},
      {"frames -3\n", "script line 1: frames expects a whole number from 0 to 100000000, got '-3'"},
      {"# comment\n\ntouch down 10\n",
       "script line 3: expected 'touch down X Y', 'touch move X Y' or 'touch up'"},
      {"touch move x 3\n", "script line 1: touch expects screen pixels as numbers, got 'x 3'"},
      {"drag 0 0 4 0\n", "script line 1: drag expects cells inside the 4 x 3 grid"},
      {"cell 0 -1\n", "script line 1: cell expects cells inside the 4 x 3 grid"},
      {"cell 1 z\n", "script line 1: cell expects whole cell numbers, got '1 z'"},
      {"cell 1\n", "script line 1: expected 'cell X Z'"},
      {"buy two\n", "script line 1: buy expects a body type number, got 'two'"},
      {"battle now\n", "script line 1: expected 'battle'"},
      {"touch sideways 1 2\n",
       "script line 1: expected 'touch down X Y', 'touch move X Y' or 'touch up'"},
      {"until\n", "script line 1: expected 'until STAGE [MAX_FRAMES]'"},
      {"press \n", "script line 1: expected 'press NAME'"},
      // The tutorial is over: its buy button is hidden, and a hidden button cannot be pressed.
      {std::string("press ") + names::kBuyTutorialButton + "\n",
       std::string("script line 1: press: no active button named '") + names::kBuyTutorialButton +
           "'"},
      // One readable line, whatever the bad words hold.
      {std::string("fr\0ames 1\n", 11), "script line 1: unknown command 'fr?ames'"},
      {"buy " + std::string(1000, '7') + "\n",
       "script line 1: " + Cut(kBuyBad + std::string(1000, '7'))},
      // A byte-order mark is not part of the first command.
      {"\xEF\xBB\xBF"
       "fly\n",
       "script line 1: unknown command 'fly'"},
      // Last, as they leave the finger down.
      {std::string("touch down 735 874\npress ") + names::kBattleButton + "\n",
       "script line 2: press needs the finger up: 'touch up' first"},
      {"drag 0 0 1 0\n", "script line 1: drag needs the finger up: 'touch up' first"},
  };
  for (const auto& [script, message] : cases) {
    EXPECT_EQ(Run(script), 2) << script;
    EXPECT_EQ(error_, message);
  }
  // The first case has a `state` after its bad line; had it run, its output would be here.
  EXPECT_TRUE(Output().empty()) << "nothing after a bad line runs";
}

// One table reads the lines and prints `--help`; the automation docs must list the same commands.
TEST(ScriptCommands, TheDocsAndTheHelpListExactlyTheCommandsTheRunnerReads) {
  std::ifstream docs(MB_DOCS_DIR "/automation.md");
  ASSERT_TRUE(docs) << MB_DOCS_DIR;
  std::vector<std::string> documented;
  for (std::string line; std::getline(docs, line);) {
    if (line.starts_with("| `")) {
      // Takes the text between the first two backquotes of a table row: in "| `frames N` |" they
      // are at 2 and 11, which leaves the 8 characters from 3.
      documented.push_back(line.substr(3, line.find('`', 3) - 3));
    }
  }
  std::vector<std::string> read;
  const std::string help = app::Usage();
  for (const auto& command : app::ScriptRunner::Commands()) {
    read.push_back(command.usage);
    // The line break and spaces around the usage make it match a whole entry, not the beginning of
    // a longer one.
    EXPECT_NE(help.find("\n  " + command.usage + "  "), std::string::npos) << command.usage;
  }
  EXPECT_EQ(documented, read);
}

TEST_F(Script, AFolderIsNoScript) {
  // On Linux a folder can be opened like a file and only reading from it fails. Taken for a normal
  // end, it would pass as an empty script with exit code 0.
  std::ifstream folder(MB_TEST_DATA_DIR);
  EXPECT_EQ(Run(folder), 2);
  EXPECT_EQ(error_, "the script could not be read to its end");
}

// A label the `ui` command lists: active and laid out.
platform::ui::TextLabel* ListedLabel(const platform::core::Scene& scene) {
  // Returns the first match in scene order, or null if there is none. The label stays the scene's
  // own.
  for (const auto& root : scene.roots()) {
    for (auto* label : root->GetComponentsInChildren<platform::ui::TextLabel>()) {
      if (label->game_object().GetComponent<platform::ui::LayoutRect>()) return label;
    }
  }
  return nullptr;
}

// A store path in a log line or a label's text may hold bytes that are not UTF-8: the printed
// JSON stays valid, with U+FFFD in their place, and the run goes on.
TEST_F(Script, ReplacesBytesThatAreNotUtf8InThePrintedJson) {
  // 0xFF never occurs in UTF-8, and 0xC3 needs a continuation byte where a full stop follows, so
  // both bytes are invalid.
  const std::string bad = "save \xff\xc3.db";
  const std::pair<std::string, std::function<void()>> cases[] = {
      {"log", [&] { platform::core::Log::Error("cannot commit " + bad); }},
      {"ui",
       [&] {
         // An assertion in a lambda leaves only the lambda. The loop would still run the command
         // and fail on the missing text.
         auto* label = ListedLabel(game_->session().scene());
         ASSERT_NE(label, nullptr);
         label->SetText(bad);
       }},
  };
  for (const auto& [command, plant] : cases) {
    plant();
    ASSERT_EQ(Run(command + "\nstate\n"), 0) << error_;
    const auto lines = Output();
    ASSERT_GE(lines.size(), 2u);
    const std::string& printed = lines[lines.size() - 2];
    ASSERT_TRUE(JsonLine::IsJson(printed)) << command;
    // EF BF BD is U+FFFD in UTF-8.
    EXPECT_NE(printed.find("save \xEF\xBF\xBD"), std::string::npos) << printed;
    EXPECT_TRUE(JsonLine::IsJson(lines.back())) << "state after " << command;
  }
}

}  // namespace
