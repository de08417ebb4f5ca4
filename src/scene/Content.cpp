/*
 * Turns a folder of JSON files into one checked Content, or into the error of the first file that
 * fails. LoadContent runs one reader per file, and later readers lean on what earlier ones stored:
 * presets look up materials, level rows are measured against the scene's grid width, and fighters'
 * statistics point at presets. Each reader walks the document through Nodes, which know their own
 * place, so a bad value is reported where it stands. A last pass compares the layouts with the
 * fighters.
 */
#include "scene/Content.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <utility>

#include "game/progress/StatFields.h"
#include "platform/core/FileBytes.h"
#include "platform/services/JsonReader.h"
#include "scene/ContentRanges.h"

namespace scene {

namespace {

namespace fs = std::filesystem;
using platform::core::Result;
using platform::core::Status;
using platform::render::Material;
using Node = platform::sdk::JsonNode;

// Streams the parts one after another, so text and numbers mix freely in a message. Floats print
// with the stream's default six significant digits: 0.123456789 comes out as 0.123457.
template <class... Parts>
std::string Str(const Parts&... parts) {
  std::ostringstream out;
  (out << ... << parts);
  return out.str();
}

std::string Quoted(std::string_view name) { return Str('\'', name, '\''); }

// One range bounds all three components, so with kAngle each of x, y and z may run from -360 to
// 360.
glm::vec3 Vec3(const Node& node, Range range) {
  if (node.Size() != 3) node.Fail("expected 3 numbers (x, y, z)");
  return {node[0].Float(range), node[1].Float(range), node[2].Float(range)};
}

// Reads `name` in `directory` and hands its root to `read`.
Status ReadJsonFile(const fs::path& directory, std::string_view name,
                    const std::function<void(const Node&)>& read) {
  const fs::path file = directory / name;
  const Result<std::string> text =
      platform::core::ReadFileBytes(file, platform::core::kMaxDataFileBytes);
  if (!text) {
    // There is no document to point into when the read fails, so the problem is added by hand
    // under an empty JSON pointer, which means the whole document. The caller then gets the same
    // kind of Status as for a parse error.
    platform::sdk::JsonProblems problems(file.string());
    problems.Add("", Str("cannot read the file: ", text.error().message));
    return problems.status();
  }
  return platform::sdk::ReadJson(file.string(), text.value(), read);
}

// The result points into content.materials. A std::map keeps its entries in place as others are
// added, so the pointer holds for as long as the entry does. The materials must be loaded first,
// or every name here would be unknown.
const Material* MaterialRef(const Node& node, const Content& content) {
  const std::string& name = node.String();
  const Material* material = content.FindMaterial(name);
  if (material == nullptr) node.Fail("unknown material " + Quoted(name));
  return material;
}

// A JSON null means "no material" and gives a null pointer; a name that is not in the materials
// still fails.
const Material* MaterialOrNull(const Node& node, const Content& content) {
  return node.IsNull() ? nullptr : MaterialRef(node, content);
}

// Keeps the file's order, so entry i of the array becomes slot i. There is no allowance for null
// here, unlike MaterialOrNull.
std::vector<const Material*> MaterialSlots(const Node& node, Range count, const Content& content) {
  const std::size_t size = node.Count(count, "materials");
  std::vector<const Material*> slots;
  for (std::size_t i = 0; i < size; ++i) slots.push_back(MaterialRef(node[i], content));
  return slots;
}

glm::vec4 Color(const Node& node) {
  if (node.Size() != 4) node.Fail("expected 4 numbers (red, green, blue, alpha)");
  glm::vec4 color{0};
  for (int i = 0; i < 4; ++i) color[i] = node[static_cast<std::size_t>(i)].Float(kChannel);
  return color;
}

void ReadMaterials(const Node& doc, Content& content) {
  const Node materials = doc["materials"];
  materials.MemberCount(kNamed, "materials");
  materials.ForEachMember([&](const std::string& name, const Node& node) {
    // The name is stored twice, as the map's key and inside the Material, so code holding only a
    // pointer can still tell which one it is.
    content.materials.emplace(name, Material{name, Color(node["color"])});
  });
}

// The presets of one kind, each handed to `read` with its name.
template <class Read>
void ForEachPreset(const Node& presets, Read read) {
  presets.MemberCount(kNamed, "presets");
  presets.ForEachMember(read);
}

// Fills both preset maps. Needs ReadMaterials to have run, since the presets keep pointers to
// materials rather than names.
void ReadPresets(const Node& doc, Content& content) {
  ForEachPreset(doc["woman"], [&](const std::string& name, const Node& node) {
    KRU_Woman_Presets preset;
    preset.name = name;
    preset.boobs = node.Float("boobs", kBlendWeight);
    preset.buttocks = node.Float("buttocks", kBlendWeight);
    preset.legs = node.Float("legs", kBlendWeight);
    preset.hands = node.Float("hands", kBlendWeight);
    preset.hair_blend = node.Float("hair_blend", kBlendWeight);
    // At least 8 slots are required, as many as the "Body" mesh has in WomanFigureLayout.
    preset.materials = MaterialSlots(node["materials"], kWomanSlots, content);
    preset.eye = MaterialOrNull(node["eye"], content);
    preset.shoes = MaterialOrNull(node["shoes"], content);
    preset.hair = MaterialOrNull(node["hair"], content);
    content.woman_presets.emplace(name, std::move(preset));
  });
  ForEachPreset(doc["man"], [&](const std::string& name, const Node& node) {
    KRU_Man_Presets preset;
    preset.name = name;
    preset.val = node.Float("val", kBlendWeight);
    // The minimum is 10 here, matching the "Body" mesh of ManFigureLayout.
    preset.materials = MaterialSlots(node["materials"], kManSlots, content);
    content.man_presets.emplace(name, std::move(preset));
  });
}

// The height is at least kLayoutRows, so the three rows of a layout fit in each half. The width
// read here later limits the length of every layout row.
FieldData ReadField(const Node& node) {
  FieldData field;
  field.width = node.Int("width", kColumns);
  field.height = node.Int("height", kRows);
  field.cell_width = node.Float("cell_width", kCellSize);
  field.cell_height = node.Float("cell_height", kCellSize);
  field.cell_dx = node.Float("cell_dx", kCellGap);
  field.cell_dy = node.Float("cell_dy", kCellGap);
  return field;
}

CameraRigData ReadCamera(const Node& node) {
  CameraRigData camera;
  camera.pivot_rotation = Vec3(node["pivot_rotation"], kAngle);
  camera.carrier_position = Vec3(node["carrier_position"], kCameraPosition);
  camera.camera_rotation = Vec3(node["camera_rotation"], kAngle);
  camera.field_of_view = node.Float("field_of_view", kFieldOfView);
  camera.near_clip = node.Float("near", kNearClip);
  // The node is kept so that a failed comparison with the near distance is reported at "far".
  const Node far = node["far"];
  camera.far_clip = far.Float(kFarClip);
  // The two ranges overlap, so near 50 and far 10 each pass on their own and are caught only here.
  // Equal distances are refused too.
  if (!(camera.far_clip > camera.near_clip)) {
    far.Fail(Str("expected a distance greater than ", camera.near_clip));
  }
  return camera;
}

// Every key is optional: a missing identifier stays empty and a missing switch keeps its default.
AdsData ReadAds(const Node& node) {
  AdsData ads;
  const auto unit = [&node](std::string_view key) -> std::optional<std::string> {
    if (!node.Has(key)) return std::nullopt;
    return node[key].String();
  };
  // The fallback passed in is the member's own initial value, so the defaults live only in
  // AdsData. An empty "ads" object gives show_banner true and the other three switches false.
  const auto flag = [&node](std::string_view key, bool fallback) {
    return node.Has(key) ? node[key].Bool() : fallback;
  };
  ads.interstitial = unit("interstitial");
  ads.rewarded = unit("rewarded");
  ads.banner = unit("banner");
  ads.show_banner = flag("show_banner", ads.show_banner);
  ads.show_debugger = flag("show_debugger", ads.show_debugger);
  ads.attribution_debug = flag("attribution_debug", ads.attribution_debug);
  ads.conversion_data = flag("conversion_data", ads.conversion_data);
  return ads;
}

// Must run before ReadLevels, which takes the grid width from the scene stored here.
void ReadScene(const Node& doc, Content& content) {
  SceneData& scene = content.scene;
  scene.field = ReadField(doc["field"]);
  scene.finger_unit_up = doc.Float("finger_unit_up", kFingerLift);
  scene.camera = ReadCamera(doc["camera"]);
  scene.card_pause = doc.Float("card_pause", kPause);
  scene.remote_config_ready_frames =
      doc["analytics"].Int("remote_config_ready_frames", kReadyFrames);
  // Without the key scene.ads stays empty, which differs from an empty object: that one gives an
  // AdsData full of defaults.
  if (doc.Has("ads")) scene.ads = ReadAds(doc["ads"]);
}

// One layout row: at most one entry per column, each within `range`.
std::vector<int> Row(const Node& node, int width, Range range) {
  const std::size_t size = node.Size();
  // Only a longer row is an error. With 5 columns a row of 3 entries is accepted and stays 3 long;
  // it is not padded.
  if (size > static_cast<std::size_t>(width)) {
    node.Fail(Str("row has ", size, " cells but the grid has ", width, " columns"));
  }
  std::vector<int> values(size);
  for (std::size_t i = 0; i < size; ++i) values[i] = node[i].Int(range);
  return values;
}

// The lines of a layout front row first, each row the enemy's line before the player's: the
// order the files are checked in.
template <class Visit>
void ForEachLineFrontToBack(Visit visit) {
  // The table is scanned once per row, so lines of the same row keep their order in kLevelLines. A
  // line whose row lies outside 0 to kLayoutRows - 1 would not be visited.
  for (int row = 0; row < kLayoutRows; ++row) {
    for (const LevelLine& line : kLevelLines) {
      if (line.row == row) visit(line);
    }
  }
}

// The line holds member pointers and JSON keys, so this one function fills whichever pair of
// vectors the line names.
void ReadLine(const Node& node, const LevelLine& line, int width, KRU_Level& level) {
  std::vector<int>& types = level.*line.types;
  std::vector<int>& levels = level.*line.levels;
  // The range lets through any negative type and 0 to 3; whether the side really has that many
  // bodies is left to CheckBodyTypes.
  types = Row(node[line.types_key], width, kLayoutType);
  const Node levels_node = node[line.levels_key];
  levels = Row(levels_node, width, kLayoutLevel);
  // Each cell with a type needs a level at the same index: 4 types with 3 levels fail, while 3
  // types with 4 levels pass and the spare level is kept.
  if (levels.size() < types.size()) {
    levels_node.Fail(Str("has ", levels.size(), " entries but ", line.types_key, " has ",
                         types.size(), " cells"));
  }
}

void ReadLevels(const Node& doc, Content& content) {
  const Node levels = doc["levels"];
  const std::size_t count = levels.Count(kLevels, "levels");
  const int width = content.scene.field.width;
  for (std::size_t i = 0; i < count; ++i) {
    const Node node = levels[i];
    // The reference is good only until the next emplace_back, which may move the vector's
    // elements, so it must not outlive this pass of the loop.
    KRU_Level& level = content.levels.emplace_back();
    ForEachLineFrontToBack([&](const LevelLine& line) { ReadLine(node, line, width, level); });
  }
}

enum class Side { kPlayer, kEnemy };

// Each side takes its own kind of preset; naming the other kind is a mistake, not extra data.
void ReadPreset(const Node& node, Side side, const Content& content,
                KRU_Unit_Specification& stats) {
  const bool player = side == Side::kPlayer;
  const std::string_view own = player ? "woman_preset" : "man_preset";
  const std::string_view other = player ? "man_preset" : "woman_preset";
  const std::string_view side_name = player ? "player" : "enemy";
  // Tested before the side's own key is read, so a body with the wrong key is told about the
  // mix-up.
  if (node.Has(other)) node[other].Fail(Str(side_name, " bodies take a ", own, ", not a ", other));
  const Node preset = node[own];
  const std::string& name = preset.String();
  if (player) {
    stats.woman_preset = content.FindWomanPreset(name);
  } else {
    stats.man_preset = content.FindManPreset(name);
  }
  // Only the side's own pointer was assigned above, so either one being set means the name was
  // found.
  if (stats.woman_preset != nullptr || stats.man_preset != nullptr) return;
  // The lookup among the other kind only picks the clearer message: a player body naming the man
  // preset 'guard' reads "'guard' is a man preset; player bodies take woman presets".
  const bool other_kind =
      player ? content.FindManPreset(name) != nullptr : content.FindWomanPreset(name) != nullptr;
  if (other_kind) {
    preset.Fail(Str(Quoted(name), " is a ", player ? "man" : "woman", " preset; ", side_name,
                    " bodies take ", player ? "woman" : "man", " presets"));
  }
  preset.Fail(Str("unknown ", player ? "woman" : "man", " preset ", Quoted(name)));
}

// The table supplies the key, the member and the bounds of each number, so a statistic added to
// kStatFields is read and checked without a change here.
KRU_Unit_Specification ReadStats(const Node& node, Side side, const Content& content) {
  KRU_Unit_Specification stats;
  for (const StatField& stat : kStatFields) {
    stats.*stat.field =
        node.Int(stat.name, {static_cast<double>(stat.min), static_cast<double>(stat.max)});
  }
  ReadPreset(node, side, content, stats);
  return stats;
}

BodyClipsData ReadClips(const Node& node) {
  BodyClipsData clips;
  clips.idle = node.Float("idle", kClipLength);
  clips.run = node.Float("run", kClipLength);
  clips.attack = node.Float("attack", kClipLength);
  const Node hit = node["hit"];
  clips.hit = hit.Float(kClipMoment);
  // kClipMoment alone would allow up to 10 s. With an attack of 0.8 s a hit at 0.9 fails, while a
  // hit at exactly 0.8 passes.
  if (clips.hit > clips.attack) {
    hit.Fail(Str("expected the hit moment inside the attack clip (0 to ", clips.attack, " s)"));
  }
  return clips;
}

// Adds one entry to bodies and one to clips, which keeps the two vectors matched by index. The
// body reference stays valid because nothing else is added to bodies before the function ends.
void ReadBody(const Node& node, Side side, const Content& content, TemplateData& fighters) {
  KRU_Body& body = fighters.bodies.emplace_back();
  body.name = node["name"].String();
  body.fire = node["fire"].Bool();
  fighters.clips.push_back(ReadClips(node["clips"]));
  const Node stats = node["stats"];
  const std::size_t count = stats.Count(kStats, "entries (one per level)");
  // The position in the array is the level: stats[0] describes the lowest one, and the order must
  // not change.
  for (std::size_t i = 0; i < count; ++i) {
    body.stats.push_back(ReadStats(stats[i], side, content));
  }
}

// The order of "bodies" in the file sets each body's index, the number that the layouts use as a
// type.
TemplateData ReadTemplate(const Node& node, Side side, const Content& content) {
  TemplateData fighters;
  fighters.die_destroy = node.Float("die_destroy", kDieDestroy);
  fighters.level_scale = node.Float("level_scale", kLevelScale);
  fighters.die_force = node.Float("die_force", kDieForce);
  const Node bodies = node["bodies"];
  const std::size_t count = bodies.Count(kBodies, "bodies");
  for (std::size_t i = 0; i < count; ++i) ReadBody(bodies[i], side, content, fighters);
  return fighters;
}

// Each template is built apart and then moved in. Its preset pointers survive that, because they
// lead into the Content's maps and not into the template.
void ReadFighters(const Node& doc, Content& content) {
  content.player = ReadTemplate(doc["player"], Side::kPlayer, content);
  content.enemy = ReadTemplate(doc["enemy"], Side::kEnemy, content);
}

// The layouts come before the fighters, so their body types are checked once both are in.
Status CheckBodyTypes(const fs::path& directory, const Content& content) {
  platform::sdk::JsonProblems problems((directory / "levels.json").string());
  for (std::size_t level = 0; level < content.levels.size(); ++level) {
    ForEachLineFrontToBack([&](const LevelLine& line) {
      const std::vector<int>& types = content.levels[level].*line.types;
      const std::size_t bodies = (line.enemy ? content.enemy : content.player).bodies.size();
      for (std::size_t i = 0; i < types.size(); ++i) {
        // The count is cast to int so that negative types, which mean empty cells, compare as
        // smaller and are skipped; as unsigned numbers they would be huge and be reported. With 2
        // bodies, types 0 and 1 pass and 2 is a problem.
        if (types[i] < static_cast<int>(bodies)) continue;
        // Builds the JSON pointer by hand, with indexes from 0, since the parsed document is gone
        // by now.
        problems.Add(Str("/levels/", level, '/', line.types_key, '/', i),
                     Str("body type ", types[i], " but the ", line.enemy ? "enemy" : "player",
                         " template has ", bodies, " bodies"));
      }
    });
  }
  return problems.status();
}

// The maps compare with std::less<>, so a string_view is looked up without building a std::string.
// The pointer returned leads to the map's own entry, not to a copy.
template <class Map>
const typename Map::mapped_type* FindIn(const Map& map, std::string_view name) {
  const auto found = map.find(name);
  return found == map.end() ? nullptr : &found->second;
}

}  // namespace

const Material* Content::FindMaterial(std::string_view name) const {
  return FindIn(materials, name);
}

const KRU_Woman_Presets* Content::FindWomanPreset(std::string_view name) const {
  return FindIn(woman_presets, name);
}

const KRU_Man_Presets* Content::FindManPreset(std::string_view name) const {
  return FindIn(man_presets, name);
}

Result<std::unique_ptr<Content>> LoadContent(const fs::path& directory) {
  using Reader = void (*)(const Node&, Content&);
  // One for each of kContentFiles, in its order.
  constexpr Reader kReaders[] = {ReadMaterials, ReadPresets, ReadScene, ReadLevels, ReadFighters};
  // Catches a file added without its reader, or the reverse, but not a wrong order: that has to be
  // kept by hand.
  static_assert(std::size(kReaders) == std::size(kContentFiles));
  // Created on the heap before anything is read, because the readers store pointers into its maps
  // and it cannot be moved afterwards.
  auto content = std::make_unique<Content>();
  for (std::size_t i = 0; i < std::size(kReaders); ++i) {
    const Status status = ReadJsonFile(directory, kContentFiles[i],
                                       [&](const Node& doc) { kReaders[i](doc, *content); });
    // Stops at once, since the next readers would look up names and sizes that were not loaded.
    if (!status) return status.error();
  }
  if (const Status status = CheckBodyTypes(directory, *content); !status) return status.error();
  return content;
}

}  // namespace scene
