/*
 * Exercises the content loader on real files: the shipped assets, the small set under tiny, and
 * damaged copies of that set. The common path is that ContentDir copies the five files into a
 * scratch folder, Patch or Write changes one of them, and LoadError turns the result of
 * LoadContent into a line to compare. An empty string stands for success, and an exception fails
 * the test. Beyond single wrong values, the tests cover references between files, unknown keys,
 * parse positions and sweeps over truncated and replaced input, and they hold the documented
 * ranges to the loader's bounds.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "game/progress/StatFields.h"
#include "scene/Content.h"
#include "scene/ContentRanges.h"
#include "support/JsonEdits.h"

namespace {

namespace fs = std::filesystem;
using scene::LoadContent;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

const fs::path kTiny = fs::path(MB_TEST_DATA_DIR) / "tiny";
// The complete set: ContentDir copies exactly these, and the sweeps damage each in turn, so a file
// added to the set has to be listed here too.
const std::vector<std::string> kFiles = {"materials.json", "presets.json", "scene.json",
                                         "levels.json", "fighters.json"};

// Binary mode keeps the bytes as they are on disk, so lengths and cut positions match the file. A
// file that cannot be opened reads as empty text.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A scratch copy of the tiny set, removed when the test ends.
class ContentDir {
 public:
  ContentDir() {
    std::random_device seed;
    // create_directory returns false when the folder is already there, so a clash draws another
    // number and the folder is known to be new. Other errors throw and end the test.
    do {
      path_ = fs::temp_directory_path() / ("mb_content_" + std::to_string(seed()));
    } while (!fs::create_directory(path_));
    for (const std::string& name : kFiles) fs::copy_file(kTiny / name, path_ / name);
  }
  ~ContentDir() {
    // The overload with an error code does not throw for file errors, which a destructor must not
    // let out.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  ContentDir(const ContentDir&) = delete;
  ContentDir& operator=(const ContentDir&) = delete;

  const fs::path& path() const { return path_; }
  fs::path File(const std::string& name) const { return path_ / name; }

  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(File(name), std::ios::binary | std::ios::trunc) << text;
  }

  // Sets the value at `pointer` (raw JSON text), or removes it when the text is empty.
  void Patch(const std::string& name, const std::string& pointer, const std::string& value) const {
    // Starts from the tiny set, not from the scratch copy, so a second Patch of the same file
    // drops the first.
    const std::string text = ReadText(kTiny / name);
    // Written as given, not as the JSON library would print it again: numbers keep their text.
    Write(name, value.empty() ? test_support::RemovedJson(text, pointer, 2)
                              : test_support::ReplacedJson(text, pointer, value, 2));
  }

 private:
  fs::path path_;
};

// The loader's error as one line, or "" when the set loads. Nothing may be thrown past it.
std::string LoadError(const fs::path& directory) {
  try {
    const auto content = LoadContent(directory);
    return content ? "" : content.error().Text();
  } catch (const std::exception& error) {
    ADD_FAILURE() << "loading threw: " << error.what();
    return error.what();
  }
}

// The set in `directory`, which must load.
std::unique_ptr<scene::Content> Loaded(const fs::path& directory) {
  auto content = LoadContent(directory);
  if (!content) {
    ADD_FAILURE() << content.error().Text();
    // An empty set instead of null, so the caller can still dereference the result; the failure is
    // already recorded.
    return std::make_unique<scene::Content>();
  }
  return std::move(content).value();
}

// Counts fighters over the player's rows of a level. A cell holds a body type, with a negative
// value for an empty cell: {-1, -1, -1, 0} adds 1, because 0 is the first body type.
int CountPlayerFighters(const KRU_Level& level) {
  int count = 0;
  for (const LevelLine& line : kLevelLines) {
    if (line.enemy) continue;
    for (const int type : level.*line.types) count += type >= 0;
  }
  return count;
}

TEST(Content, ShippedAssetsLoadWithTheTutorialLayout) {
  const auto content = Loaded(MB_ASSETS_DIR);
  EXPECT_EQ(content->scene.field.width, 5);
  EXPECT_EQ(content->scene.field.height, 3);
  ASSERT_GE(content->levels.size(), 20u);
  ASSERT_EQ(content->player.bodies.size(), 4u);
  ASSERT_EQ(content->enemy.bodies.size(), 4u);
  // Both sides must offer four levels for each body and one set of clips per body, since clips are
  // matched to bodies by index.
  for (const auto* side : {&content->player, &content->enemy}) {
    for (const KRU_Body& body : side->bodies) EXPECT_EQ(body.stats.size(), 4u) << body.name;
    EXPECT_EQ(side->clips.size(), side->bodies.size());
  }
  // The tutorial's buy-and-merge step assumes a lone basic fighter in cell (3, 2).
  const KRU_Level& tutorial = content->levels[0];
  EXPECT_EQ(CountPlayerFighters(tutorial), 1);
  // Row 2, column 3: body type 0 at level 0. at() throws on a shorter row, which fails the test
  // instead of reading past the end.
  EXPECT_EQ(tutorial.my_types_2.at(3), 0);
  EXPECT_EQ(tutorial.my_levels_2.at(3), 0);
}

TEST(Content, TinySetResolvesPresetsAndMaterials) {
  const auto content = Loaded(kTiny);
  EXPECT_EQ(content->scene.field.width, 4);
  EXPECT_EQ(content->scene.camera.carrier_position, glm::vec3(0, 82, -65));
  EXPECT_FLOAT_EQ(content->scene.camera.near_clip, 0.3f);
  EXPECT_EQ(content->scene.remote_config_ready_frames, 30);
  ASSERT_EQ(content->levels.size(), 3u);
  EXPECT_EQ(content->levels[0].my_types_2, (std::vector<int>{-1, -1, -1, 0}));
  EXPECT_TRUE(content->levels[2].types_2.empty());

  const KRU_Unit_Specification& brawler_1 = content->player.bodies.at(0).stats.at(1);
  EXPECT_EQ(brawler_1.life, 200);
  // Player bodies use woman presets, so the other pointer stays null; the enemy checks below are
  // the mirror image.
  EXPECT_EQ(brawler_1.man_preset, nullptr);
  // Names in the files become pointers into the loaded content, so comparing with the Find
  // functions shows that a reference leads to the shared entry and not to a copy with equal
  // fields.
  ASSERT_EQ(brawler_1.woman_preset, content->FindWomanPreset("w_brawler_1"));
  const KRU_Woman_Presets& look = *brawler_1.woman_preset;
  EXPECT_FLOAT_EQ(look.hair_blend, 50);
  ASSERT_EQ(look.materials.size(), 8u);
  EXPECT_EQ(look.materials[1], content->FindMaterial("cloth_red"));
  EXPECT_EQ(look.materials[1]->color, glm::vec4(0.8f, 0.1f, 0.1f, 1.0f));
  EXPECT_EQ(look.shoes->name, "cloth_red");
  EXPECT_EQ(content->FindWomanPreset("w_lasher_0")->eye, nullptr);

  const KRU_Body& thrower = content->enemy.bodies.at(1);
  EXPECT_TRUE(thrower.fire);
  EXPECT_EQ(thrower.stats.at(0).woman_preset, nullptr);
  EXPECT_EQ(thrower.stats.at(0).man_preset, content->FindManPreset("m_thrower_0"));
  // Clips stay with their body.
  ASSERT_EQ(content->enemy.clips.size(), 2u);
  EXPECT_FLOAT_EQ(content->enemy.clips[1].attack, 1.0f);
  EXPECT_FLOAT_EQ(content->player.clips[1].hit, 0.7f);
  // Man and woman presets are looked up apart: the name exists, but only as a woman preset.
  EXPECT_EQ(content->FindManPreset("w_lasher_0"), nullptr);
}

TEST(Content, MissingOrUnreadableFileIsNamed) {
  for (const std::string& name : kFiles) {
    ContentDir dir;
    fs::remove(dir.File(name));
    EXPECT_EQ(LoadError(dir.path()),
              dir.File(name).string() + ": cannot read the file: it does not exist");
    // The name is free after the removal, so a folder can take it: present this time, but not a
    // regular file.
    fs::create_directory(dir.File(name));
    EXPECT_EQ(LoadError(dir.path()),
              dir.File(name).string() + ": cannot read the file: not a regular file");
  }
}

// The place names the file and where in it; the message says only what was expected there.
TEST(Content, ErrorKeepsThePlaceApartFromTheMessage) {
  // An empty pointer means the row removes the whole file, and place is what follows the file's
  // path.
  struct Case {
    std::string name, pointer, value, place, message;
  };
  const std::vector<Case> cases = {
      {"scene.json", "/field/width", "\"four\"", ": /field/width", "expected an integer"},
      {"levels.json", "/levels/1/types_1/1", "2", ": /levels/1/types_1/1",
       "body type 2 but the enemy template has 2 bodies"},
      {"presets.json", "", "", "", "cannot read the file: it does not exist"},
  };
  for (const Case& c : cases) {
    ContentDir dir;
    if (c.pointer.empty()) {
      fs::remove(dir.File(c.name));
    } else {
      dir.Patch(c.name, c.pointer, c.value);
    }
    // Calls the loader directly because LoadError joins place and message into one line.
    const auto content = LoadContent(dir.path());
    ASSERT_FALSE(content) << c.name << c.pointer;
    EXPECT_EQ(content.error().place, dir.File(c.name).string() + c.place);
    EXPECT_EQ(content.error().message, c.message);
  }
}

TEST(Content, ParseErrorsGiveLineAndColumn) {
  struct Case {
    std::string text, expected;
  };
  const std::vector<Case> cases = {
      {"{\n  \"levels\": [1, 2,, 3]\n}", "line 2, column 19: syntax error"},
      {"{\n  \"levels\": [1e400]\n}", "line 2, column 18: number overflow parsing '1e400'"},
      {"", "line 1, column 1: syntax error"},
      {"{} {}", "line 1, column 4: syntax error"},
      {"{\"a\":\"\xff\"}", "line 1, column 7: syntax error"},
  };
  for (const Case& c : cases) {
    ContentDir dir;
    dir.Write("levels.json", c.text);
    EXPECT_THAT(LoadError(dir.path()),
                StartsWith(dir.File("levels.json").string() + ": " + c.expected))
        << c.text;
  }
}

// `count` copies of `item`, as a JSON array or as an object under the keys k0, k1, ...
std::string Many(int count, const std::string& item, bool object = false) {
  // Many(2, "1") gives [1, 1]; with object set it gives {"k0": 1, "k1": 1}. A count of 0 gives the
  // empty container.
  std::string text = object ? "{" : "[";
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ", ";
    if (object) text += "\"k" + std::to_string(i) + "\": ";
    text += item;
  }
  return text + (object ? "}" : "]");
}

// An enemy entry, as it names a man preset. It is repeated 11 times below to exceed the limit of
// 10.
const std::string kStatsEntry =
    R"({"life": 90, "attack": 9, "earn_per_attack": 1, "earn_per_hit": 2,)"
    R"( "second_to_attack": 15, "man_preset": "m_thug_0"})";
// All twelve rows are present, since a missing row is an error of its own, and they are empty,
// which the loader accepts. It is repeated 1001 times below to exceed the limit of 1000 levels.
const std::string kEmptyLevel =
    R"({"types_0": [], "levels_0": [], "types_1": [], "levels_1": [], "types_2": [],)"
    R"( "levels_2": [], "my_types_0": [], "my_levels_0": [], "my_types_1": [],)"
    R"( "my_levels_1": [], "my_types_2": [], "my_levels_2": []})";

// One change to the tiny set and the error it must cause. The changed file and the reported file
// can differ: removing an enemy body from fighters.json is reported in levels.json, at the cell
// that used it.
struct Broken {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores only.
  const char* name;
  std::string file, pointer, value;  // an empty value removes the key
  std::string expected;              // the reported file, pointer and expectation
};

// GoogleTest finds this overload through the argument's type and prints the name; otherwise it
// would dump the bytes of the struct.
void PrintTo(const Broken& broken, std::ostream* out) { *out << broken.name; }

class BrokenContent : public ::testing::TestWithParam<Broken> {};

TEST_P(BrokenContent, NamesFilePointerAndExpectation) {
  const Broken& broken = GetParam();
  ContentDir dir;
  dir.Patch(broken.file, broken.pointer, broken.value);
  // Appending an empty path adds a trailing separator, so the expectation can begin with the bare
  // file name. A substring match lets rows leave out the end of a message, as ChannelAboveOne does
  // with the value.
  EXPECT_THAT(LoadError(dir.path()), HasSubstr((dir.path() / "").string() + broken.expected));
}

// Several rows sit on a boundary: width 4294967296 is 2^32, which would wrap to 0 in 32 bits;
// -9223372036854775809 is one below the smallest signed 64-bit integer; body type 2 fails with 2
// bodies, whose types are 0 and 1. Others compare two fields: a far distance of 0.1 with a near
// one of 0.3, or a hit at 2.5 s with an attack clip of 1.2 s. In JSON pointers ~1 stands for a
// slash and ~0 for a tilde, so a~1b~0c names the key a/b~c.
INSTANTIATE_TEST_SUITE_P(
    Variants, BrokenContent,
    ::testing::Values(
        Broken{"HitAfterTheAttackEnds", "fighters.json", "/player/bodies/0/clips/hit", "2.5",
               "fighters.json: /player/bodies/0/clips/hit: expected the hit moment inside the "
               "attack clip (0 to 1.2 s)"},
        Broken{"MissingRunClip", "fighters.json", "/enemy/bodies/1/clips/run", "",
               "fighters.json: /enemy/bodies/1/clips/run: required field is missing"},
        Broken{
            "ZeroLengthIdle", "fighters.json", "/enemy/bodies/0/clips/idle", "0",
            "fighters.json: /enemy/bodies/0/clips/idle: expected a number from 0.05 to 10, got 0"},
        Broken{"NegativeDieForce", "fighters.json", "/enemy/die_force", "-1",
               "fighters.json: /enemy/die_force: expected a number from 0 to 10000, got -1"},
        Broken{"WidthAsString", "scene.json", "/field/width", R"("5")",
               "scene.json: /field/width: expected an integer"},
        Broken{"WidthBeyondInt32", "scene.json", "/field/width", "4294967296",
               "scene.json: /field/width: expected an integer that fits in 32 bits"},
        Broken{"NoColumns", "scene.json", "/field/width", "0",
               "scene.json: /field/width: expected an integer from 1 to 16, got 0"},
        Broken{"TwoRows", "scene.json", "/field/height", "2",
               "scene.json: /field/height: expected an integer from 3 to 16, got 2"},
        Broken{"ZeroCell", "scene.json", "/field/cell_width", "0",
               "scene.json: /field/cell_width: expected a number from 1 to 50, got 0"},
        Broken{"NegativeGap", "scene.json", "/field/cell_dy", "-0.5",
               "scene.json: /field/cell_dy: expected a number from 0 to 20, got -0.5"},
        Broken{"FloatOverflow", "scene.json", "/camera/field_of_view", "1e39",
               "scene.json: /camera/field_of_view: expected a number from 1 to 179, got 1e39"},
        Broken{"IntegerBeyondInt64", "scene.json", "/field/cell_width", "-9223372036854775809",
               "scene.json: /field/cell_width: expected a number from 1 to 50, got "
               "-9223372036854775809"},
        Broken{"MissingFar", "scene.json", "/camera/far", "",
               "scene.json: /camera/far: required field is missing"},
        Broken{"FarBeforeNear", "scene.json", "/camera/far", "0.1",
               "scene.json: /camera/far: expected a distance greater than 0.3"},
        Broken{"ShortVector", "scene.json", "/camera/carrier_position", "[0, 82]",
               "scene.json: /camera/carrier_position: expected 3 numbers"},
        Broken{"AnalyticsNotObject", "scene.json", "/analytics", "30",
               "scene.json: /analytics: expected an object"},
        Broken{"NoLevels", "levels.json", "/levels", "[]",
               "levels.json: /levels: expected 1 to 1000 levels, got 0"},
        Broken{"RowWiderThanGrid", "levels.json", "/levels/1/types_1", "[-1, -1, -1, -1, -1]",
               "levels.json: /levels/1/types_1: row has 5 cells but the grid has 4 columns"},
        Broken{"LevelsShorterThanTypes", "levels.json", "/levels/2/my_levels_0", "[0, 0]",
               "levels.json: /levels/2/my_levels_0: has 2 entries but my_types_0 has 4 cells"},
        Broken{"MissingRow", "levels.json", "/levels/0/my_types_2", "",
               "levels.json: /levels/0/my_types_2: required field is missing"},
        Broken{"NegativeLevelOfAFighter", "levels.json", "/levels/0/levels_0/1", "-1",
               "levels.json: /levels/0/levels_0/1: expected an integer from 0 to 99, got -1"},
        Broken{"EnemyTypeBeyondBodies", "levels.json", "/levels/1/types_1/1", "2",
               "levels.json: /levels/1/types_1/1: body type 2 but the enemy template has 2 bodies"},
        Broken{"PlayerTypeBeyondBodies", "levels.json", "/levels/0/my_types_2/3", "3",
               "levels.json: /levels/0/my_types_2/3: body type 3 but the player template has 2 "
               "bodies"},
        Broken{"BodiesRemovedUnderALayout", "fighters.json", "/enemy/bodies/1", "",
               "levels.json: /levels/1/types_1/1: body type 1 but the enemy template has 1"},
        Broken{"NoEnemyBodies", "fighters.json", "/enemy/bodies", "[]",
               "fighters.json: /enemy/bodies: expected 1 to 4 bodies, got 0"},
        Broken{"FivePlayerBodies", "fighters.json", "/player/bodies", "[{}, {}, {}, {}, {}]",
               "fighters.json: /player/bodies: expected 1 to 4 bodies, got 5"},
        Broken{"BodyWithoutStats", "fighters.json", "/player/bodies/1/stats", "[]",
               "fighters.json: /player/bodies/1/stats: expected 1 to 10 entries (one per level), "
               "got 0"},
        Broken{
            "NegativeAttack", "fighters.json", "/player/bodies/0/stats/1/attack", "-1",
            "fighters.json: /player/bodies/0/stats/1/attack: expected an integer from 1 to 100000, "
            "got -1"},
        Broken{"FractionalReload", "fighters.json", "/enemy/bodies/0/stats/0/second_to_attack",
               "1.5",
               "fighters.json: /enemy/bodies/0/stats/0/second_to_attack: expected an integer"},
        Broken{"FireAsNumber", "fighters.json", "/enemy/bodies/1/fire", "1",
               "fighters.json: /enemy/bodies/1/fire: expected true or false"},
        Broken{"UnknownWomanPreset", "fighters.json", "/player/bodies/0/stats/0/woman_preset",
               R"("w_nobody")",
               "fighters.json: /player/bodies/0/stats/0/woman_preset: unknown woman preset "
               "'w_nobody'"},
        Broken{"PlayerNamesManPreset", "fighters.json", "/player/bodies/0/stats/0/woman_preset",
               R"("m_thug_0")",
               "fighters.json: /player/bodies/0/stats/0/woman_preset: 'm_thug_0' is a man preset; "
               "player bodies "
               "take woman presets"},
        Broken{"EnemyNamesWomanPreset", "fighters.json", "/enemy/bodies/1/stats/0/man_preset",
               R"("w_lasher_0")",
               "fighters.json: /enemy/bodies/1/stats/0/man_preset: 'w_lasher_0' is a woman preset; "
               "enemy bodies "
               "take man presets"},
        Broken{"PlayerWithManPresetKey", "fighters.json", "/player/bodies/1/stats/0/man_preset",
               R"("m_thug_0")",
               "fighters.json: /player/bodies/1/stats/0/man_preset: player bodies take a "
               "woman_preset, not a "
               "man_preset"},
        Broken{"EnemyWithWomanPresetKey", "fighters.json", "/enemy/bodies/0/stats/1/woman_preset",
               R"("w_brawler_0")",
               "fighters.json: /enemy/bodies/0/stats/1/woman_preset: enemy bodies take a "
               "man_preset, not a "
               "woman_preset"},
        Broken{"MissingWomanPreset", "fighters.json", "/player/bodies/1/stats/0/woman_preset", "",
               "fighters.json: /player/bodies/1/stats/0/woman_preset: required field is missing"},
        Broken{"UnknownSlotMaterial", "presets.json", "/woman/w_lasher_0/materials/3",
               R"("chrome")",
               "presets.json: /woman/w_lasher_0/materials/3: unknown material 'chrome'"},
        Broken{"UnknownHairMaterial", "presets.json", "/woman/w_brawler_1/hair", R"("hair_green")",
               "presets.json: /woman/w_brawler_1/hair: unknown material 'hair_green'"},
        Broken{"ManWithNineSlots", "presets.json", "/man/m_thug_1/materials",
               R"(["skin", "skin", "skin", "skin", "skin", "skin", "skin", "skin", "skin"])",
               "presets.json: /man/m_thug_1/materials: expected 10 to 64 materials, got 9"},
        Broken{"WomanWithSevenSlots", "presets.json", "/woman/w_brawler_0/materials",
               R"(["skin", "skin", "skin", "skin", "skin", "skin", "skin"])",
               "presets.json: /woman/w_brawler_0/materials: expected 8 to 64 materials, got 7"},
        Broken{"ThreeChannelColor", "materials.json", "/materials/skin/color", "[1, 1, 1]",
               "materials.json: /materials/skin/color: expected 4 numbers"},
        Broken{"ChannelAboveOne", "materials.json", "/materials/skin/color/1", "1.5",
               "materials.json: /materials/skin/color/1: expected a number from 0 to 1"},
        Broken{"EscapedKeyInPointer", "materials.json", "/materials/a~1b~0c", R"({"color": 1})",
               "materials.json: /materials/a~1b~0c/color: expected an array"},
        Broken{"LevelsRowWiderThanGrid", "levels.json", "/levels/0/levels_1", "[0, 0, 0, 0, 0]",
               "levels.json: /levels/0/levels_1: row has 5 cells but the grid has 4 columns"},
        Broken{"TooManyLevels", "levels.json", "/levels", Many(1001, kEmptyLevel),
               "levels.json: /levels: expected 1 to 1000 levels, got 1001"},
        Broken{"ElevenStatsEntries", "fighters.json", "/enemy/bodies/0/stats",
               Many(11, kStatsEntry),
               "fighters.json: /enemy/bodies/0/stats: expected 1 to 10 entries (one per level), "
               "got 11"},
        Broken{"TooManySlots", "presets.json", "/man/m_thug_0/materials", Many(65, R"("skin")"),
               "presets.json: /man/m_thug_0/materials: expected 10 to 64 materials, got 65"},
        Broken{"TooManyMaterials", "materials.json", "/materials",
               Many(1001, R"({"color": [0, 0, 0, 1]})", true),
               "materials.json: /materials: expected 0 to 1000 materials, got 1001"}),
    [](const ::testing::TestParamInfo<Broken>& info) { return std::string(info.param.name); });

// Each value one step past what a designer could mean; the message names its place and echoes
// the value.
TEST(Content, OutOfRangeValuesNameTheirPlace) {
  struct Case {
    std::string file, pointer, value;
  };
  // 2147483647 still fits in 32 bits, so the width reaches the range check. Other rows are just
  // one over, such as height 17 with a limit of 16 and level 100 with a limit of 99. A value must
  // be spelt here as the message prints it, as with 1e+30, because the ending is compared as text.
  const std::vector<Case> cases = {
      {"scene.json", "/field/width", "2147483647"},
      {"scene.json", "/field/height", "17"},
      {"scene.json", "/field/cell_width", "4294967296"},
      {"scene.json", "/field/cell_height", "1000000"},
      {"scene.json", "/field/cell_dx", "100000"},
      {"scene.json", "/finger_unit_up", "-1"},
      {"scene.json", "/camera/pivot_rotation/1", "720"},
      {"scene.json", "/camera/carrier_position/2", "-1000000"},
      {"scene.json", "/camera/camera_rotation/0", "1e+30"},
      {"scene.json", "/camera/field_of_view", "0.5"},
      {"scene.json", "/camera/near", "0.001"},
      {"scene.json", "/camera/far", "1000000"},
      {"scene.json", "/card_pause", "3600"},
      {"scene.json", "/analytics/remote_config_ready_frames", "1000000"},
      {"levels.json", "/levels/0/types_0/0", "4"},
      {"levels.json", "/levels/1/levels_0/1", "100"},
      {"fighters.json", "/player/level_scale", "1000000"},
      {"fighters.json", "/player/die_destroy", "3600"},
      {"fighters.json", "/enemy/die_force", "1e+30"},
      {"fighters.json", "/player/bodies/1/clips/run", "100"},
      {"fighters.json", "/enemy/bodies/0/stats/0/life", "0"},
      {"fighters.json", "/player/bodies/0/stats/1/life", "2147483647"},
      {"fighters.json", "/player/bodies/0/stats/0/attack", "0"},
      {"fighters.json", "/enemy/bodies/1/stats/0/earn_per_attack", "1000000"},
      {"fighters.json", "/enemy/bodies/0/stats/1/earn_per_hit", "1000000"},
      {"fighters.json", "/player/bodies/1/stats/0/second_to_attack", "601"},
      {"presets.json", "/woman/w_brawler_0/boobs", "150"},
      {"presets.json", "/woman/w_lasher_0/hair_blend", "-5"},
      {"presets.json", "/man/m_thug_0/val", "1000"},
  };
  for (const Case& c : cases) {
    ContentDir dir;
    dir.Patch(c.file, c.pointer, c.value);
    const std::string error = LoadError(dir.path());
    // The range between this start and the ending is left open here; the test of the docs table
    // covers the bounds themselves.
    EXPECT_THAT(error, StartsWith(dir.File(c.file).string() + ": " + c.pointer + ": expected "));
    EXPECT_THAT(error, EndsWith(", got " + c.value));
  }
}

// A misspelt key would keep its default without a word: every file refuses it, with the key the
// designer most likely meant. Names the files choose (materials, presets) stay free.
TEST(Content, UnknownKeysAreRefusedWithTheNearestKnownKey) {
  struct Case {
    std::string file, pointer, value;
    std::string expected;  // after "<file>: "
  };
  // A suggestion appears only when a known key is close: zoom and version get none. cell_dz is one
  // letter away from both cell_dx and cell_dy, and the message settles on cell_dx.
  const std::vector<Case> cases = {
      {"scene.json", "/ads", R"({"show_baner": false})",
       "/ads/show_baner: unknown key; did you mean `show_banner`?"},
      {"scene.json", "/field/cell_dz", "1", "/field/cell_dz: unknown key; did you mean `cell_dx`?"},
      {"scene.json", "/camera/zoom", "2", "/camera/zoom: unknown key"},
      {"levels.json", "/levels/1/my_type_0", "[]",
       "/levels/1/my_type_0: unknown key; did you mean `my_types_0`?"},
      {"fighters.json", "/player/bodies/0/clips/hitt", "0.5",
       "/player/bodies/0/clips/hitt: unknown key; did you mean `hit`?"},
      {"fighters.json", "/enemy/bodies/1/stats/0/lfie", "5",
       "/enemy/bodies/1/stats/0/lfie: unknown key; did you mean `life`?"},
      {"presets.json", "/woman/w_brawler_0/hair_blnd", "5",
       "/woman/w_brawler_0/hair_blnd: unknown key; did you mean `hair_blend`?"},
      {"materials.json", "/materials/skin/colour", "[1, 1, 1, 1]",
       "/materials/skin/colour: unknown key; did you mean `color`?"},
      {"materials.json", "/version", "2", "/version: unknown key"},
  };
  for (const Case& c : cases) {
    ContentDir dir;
    dir.Patch(c.file, c.pointer, c.value);
    EXPECT_EQ(LoadError(dir.path()), dir.File(c.file).string() + ": " + c.expected);
  }
  ContentDir named;
  // The key is a material's name, chosen freely, spaces included, so the set must load.
  named.Patch("materials.json", "/materials/any new name", R"({"color": [0, 0, 0, 1]})");
  EXPECT_EQ(LoadError(named.path()), "");
}

// The loader's bounds are one table; the docs' table of ranges must list the same, row by row.
TEST(ContentDocs, TheTableOfRangesListsEveryBoundTheLoaderChecks) {
  std::ifstream docs(MB_DOCS_DIR "/content.md");
  ASSERT_TRUE(docs) << MB_DOCS_DIR;
  std::vector<std::string> documented;
  // The header starts the table, and the first line that does not begin with a bar and a space
  // ends it, so text after the table is ignored. Without the exact header nothing is collected and
  // the comparison fails.
  bool table = false;
  for (std::string line; std::getline(docs, line);) {
    if (line == "| value | range |") table = true;
    if (!table) continue;
    if (!line.starts_with("| ")) break;
    if (!line.starts_with("| ---") && line != "| value | range |") documented.push_back(line);
  }
  // Built as the exact Markdown rows: first the general bounds, then the fighter stats. The
  // vectors are compared in order, so the docs must keep this order and RangeText's spelling.
  std::vector<std::string> checked;
  for (const scene::ContentRange& bound : scene::kContentRanges) {
    checked.push_back("| " + std::string(bound.keys) + " | " +
                      platform::sdk::RangeText(bound.range) + " |");
  }
  // Stats have their own table of limits, so their bounds are turned into the same Range to be
  // printed alike. Fields marked tenths get a note on the unit.
  for (const StatField& stat : kStatFields) {
    const platform::sdk::Range range{static_cast<double>(stat.min), static_cast<double>(stat.max)};
    checked.push_back("| `fighters.json` `stats/" + std::string(stat.name) + '`' +
                      (stat.tenths ? " (tenths of a second)" : "") + " | " +
                      platform::sdk::RangeText(range) + " |");
  }
  EXPECT_EQ(documented, checked);
}

TEST(Content, OversizedFileIsRefusedUnread) {
  ContentDir dir;
  // Sparse: the size is there without the bytes.
  fs::resize_file(dir.File("levels.json"), (16u << 20) + 1);
  // The limit is 16 x 1048576 = 16777216 bytes, and the file is one byte longer.
  EXPECT_EQ(LoadError(dir.path()), dir.File("levels.json").string() +
                                       ": cannot read the file: 16777217 bytes, over the limit "
                                       "of 16 MiB");
}

// Whatever the input, loading ends in success or one one-line error naming a file.
void ExpectLoadsOrOneLineError(const ContentDir& dir, const std::string& context) {
  const std::string error = LoadError(dir.path());
  // Some changed inputs are still valid, so success is accepted.
  if (error.empty()) return;
  EXPECT_THAT(error, StartsWith(dir.path().string())) << context;
  EXPECT_EQ(error.find('\n'), std::string::npos) << context;
}

TEST(ContentFuzz, WrongRootTypes) {
  // Checks that depth alone brings down neither the parser nor the check after it. Closed, the
  // brackets are valid JSON with an array as root; left open, the text ends early and the error
  // points one past the last of the 100000 brackets, at column 100001.
  const std::string deep(100000, '[');
  const std::string deep_closed = deep + std::string(100000, ']');
  for (const std::string& name : kFiles) {
    for (const char* text : {"[]", "42", "\"text\"", "null"}) {
      // A new copy for each text, so the other four files are intact and the error can only come
      // from this one.
      ContentDir dir;
      dir.Write(name, text);
      EXPECT_EQ(LoadError(dir.path()), dir.File(name).string() + ": (root): expected an object");
    }
    ContentDir dir;
    dir.Write(name, deep_closed);
    EXPECT_EQ(LoadError(dir.path()), dir.File(name).string() + ": (root): expected an object");
    dir.Write(name, deep);
    EXPECT_THAT(LoadError(dir.path()),
                StartsWith(dir.File(name).string() + ": line 1, column 100001: syntax error"));
  }
}

TEST(ContentFuzz, TruncatedFiles) {
  for (const std::string& name : kFiles) {
    const std::string text = ReadText(kTiny / name);
    ContentDir dir;
    // Cuts at 0, 3, 6 and so on, below the full length. Size 0 is the empty file; a cut that loses
    // only trailing white space can still load.
    for (std::size_t size = 0; size < text.size(); size += 3) {
      dir.Write(name, text.substr(0, size));
      ExpectLoadsOrOneLineError(dir, name + " cut at " + std::to_string(size));
    }
  }
}

// Every value of every file swapped in turn for an odd one: huge and extreme numbers, other
// types, control characters, deep nesting.
TEST(ContentFuzz, EveryValueReplaced) {
  // The numbers sit at the edges of their types: 1e300 fits a double but not a float, 1e400 fits
  // neither, and the two long integers before the 30-digit one are the lowest signed and highest
  // unsigned 64-bit values. In the raw string the backslash and n reach the JSON as an escape, so
  // the parsed value holds a real line break; echoed as it is, it would split the error into two
  // lines.
  const std::vector<std::string> replacements = {
      "null",
      "-1",
      "0.5",
      "1e300",
      "1e400",
      "-9223372036854775808",
      "18446744073709551615",
      "123456789012345678901234567890",
      R"("line\nbreak")",
      "[]",
      "{}",
      std::string(2000, '[') + std::string(2000, ']'),
  };
  for (const std::string& name : kFiles) {
    const std::string original = ReadText(kTiny / name);
    ContentDir dir;
    // Pointers come from the original text, and each replacement starts from that text again, so
    // one place is changed at a time.
    for (const std::string& at : test_support::JsonPointers(original)) {
      for (const std::string& replacement : replacements) {
        dir.Write(name, test_support::ReplacedJson(original, at, replacement, -1));
        ExpectLoadsOrOneLineError(dir, name + " " + at + " = " + replacement);
      }
    }
  }
}

}  // namespace
