#include "scene/Content.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <utility>

#include "game/progress/StatFields.h"
#include "platform/core/Compat.h"
#include "platform/core/FileBytes.h"
#include "platform/services/Json.h"

namespace scene {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using platform::core::Error;
using platform::core::Result;
using platform::core::Status;
using platform::render::Material;

constexpr int kLayoutRows = 3;
constexpr int kMaxBodies = 4;

struct Range {
  double min, max;
};

// What a designer could mean, with room to spare. Beyond these a value is a typo or a mix-up of
// units, and some would stall the game: a grid of millions of cells, a board too long to walk
// across, a fighter nobody can hurt, sums of money near the int limit.
constexpr Range kColumns{1, 16};
constexpr Range kRows{kLayoutRows, 16};
constexpr Range kCellSize{1, 50};  // a fighter stands 9 high and 4.4 wide
constexpr Range kCellGap{0, 20};
constexpr Range kFingerLift{0, 50};
constexpr Range kAngle{-360, 360};
constexpr Range kCameraPosition{-10000, 10000};
constexpr Range kFieldOfView{1, 179};
constexpr Range kNearClip{0.01, 100};
constexpr Range kFarClip{0.01, 100000};
constexpr Range kPause{0, 60};
constexpr Range kReadyFrames{0, 3600};
constexpr Range kLevels{1, 1000};
// Any negative type leaves its cell empty.
constexpr Range kLayoutType{std::numeric_limits<int>::min(), kMaxBodies - 1};
constexpr Range kLayoutLevel{0, 99};  // above the highest level is clamped in play
constexpr Range kBodies{1, kMaxBodies};
constexpr Range kStats{1, 10};
constexpr Range kClipLength{0.05, 10};
constexpr Range kClipMoment{0, 10};
constexpr Range kDieDestroy{0, 60};
constexpr Range kLevelScale{0, 1};
constexpr Range kDieForce{0, 10000};
constexpr Range kBlendWeight{0, 100};
constexpr Range kWomanSlots{8, 64};
constexpr Range kManSlots{10, 64};
constexpr Range kNamed{0, 1000};  // materials, and presets of each kind
constexpr Range kChannel{0, 1};

template <class... Parts>
std::string Str(const Parts&... parts) {
  std::ostringstream out;
  (out << ... << parts);
  return out.str();
}

// Names and keys come from the files; keep the message on one line whatever they hold.
std::string OneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || byte == 0x7f) {
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    } else {
      out += c;
    }
  }
  return out;
}

// "<file>: <where>: <what>", or "<file>: <what>" when there is no place inside the file.
Error FileError(const fs::path& file, std::string_view where, std::string_view what) {
  return {OneLine(what), OneLine(where.empty() ? file.string() : Str(file.string(), ": ", where))};
}

std::string Quoted(std::string_view name) { return Str('\'', name, '\''); }

// Whole numbers in full ("100000", not "1e+05"); others in the shortest text that reads back
// as the same double ("0.01").
std::string Number(double value) {
  if (std::abs(value) < 1e15 && value == std::trunc(value)) {
    return std::to_string(static_cast<std::int64_t>(value));
  }
  char text[32];
  const auto result = platform::core::ToChars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string RangeText(Range range) { return Str(Number(range.min), " to ", Number(range.max)); }

bool InRange(double value, Range range) { return value >= range.min && value <= range.max; }

// RFC 6901: '~' and '/' inside a key are escaped.
std::string PointerKey(std::string_view key) {
  std::string out;
  for (const char c : key) {
    if (c == '~') {
      out += "~0";
    } else if (c == '/') {
      out += "~1";
    } else {
      out += c;
    }
  }
  return out;
}

// Numbers as the file writes them, where a double does not keep the text ("-9223372036854775809"
// reads as -9223372036854775808): a message quotes what the designer wrote.
using Spellings = platform::sdk::NumberSpellings;

/// The first problem found in one file. Once there is one, every Node of the file reads as
/// absent: its accessors return a default and record nothing, so the reading code runs on to its
/// end without touching the document again and the file reports that first problem alone.
class Problems {
 public:
  explicit Problems(fs::path file) : file_(std::move(file)) {}

  Spellings& spellings() { return spellings_; }

  // `value` as the file writes it, when one text alone gives it; else as Number prints it.
  std::string Written(double value) const {
    const std::string* found = nullptr;
    for (const auto& [number, text] : spellings_) {
      if (number != value) continue;
      if (found && *found != text) return Number(value);
      found = &text;
    }
    return found ? *found : Number(value);
  }

  bool any() const { return first_.has_value(); }

  void Add(std::string_view where, std::string_view what) {
    if (!first_) first_ = FileError(file_, where, what);
  }

  Status status() const {
    if (first_) return *first_;
    return {};
  }

 private:
  fs::path file_;
  std::optional<Error> first_;
  Spellings spellings_;
};

/// A value in one file, with its JSON pointer for messages. Accessors check the type and report
/// a mismatch with the pointer instead of letting the JSON library throw.
class Node {
 public:
  Node(Problems& problems, const Json* value, std::string pointer)
      : problems_(&problems), value_(value), pointer_(std::move(pointer)) {}

  void Fail(std::string_view what) const {
    problems_->Add(pointer_.empty() ? "(root)" : pointer_, what);
  }

  bool Has(std::string_view key) const {
    const Json* object = Object();
    return object != nullptr && object->contains(key);
  }

  Node operator[](std::string_view key) const {
    const std::string pointer = pointer_ + "/" + PointerKey(key);
    const Json* object = Object();
    if (object == nullptr) return Node(*problems_, nullptr, pointer);
    const auto found = object->find(key);
    if (found == object->end()) {
      Node missing(*problems_, nullptr, pointer);
      missing.Fail("required field is missing");
      return missing;
    }
    return Node(*problems_, &*found, pointer);
  }

  Node operator[](std::size_t index) const {
    const Json* array = Array();
    return Node(*problems_, array ? &array->at(index) : nullptr, Str(pointer_, '/', index));
  }

  std::size_t Size() const {
    const Json* array = Array();
    return array ? array->size() : 0;
  }

  template <class Visit>
  void ForEachMember(Visit visit) const {
    const Json* object = Object();
    if (object == nullptr) return;
    for (const auto& [key, value] : object->get_ref<const Json::object_t&>()) {
      visit(key, Node(*problems_, &value, pointer_ + "/" + PointerKey(key)));
    }
  }

  bool IsNull() const { return Readable() && value_->is_null(); }

  bool Bool() const {
    const Json* value = Typed(&Json::is_boolean, "expected true or false");
    return value != nullptr && value->get<bool>();
  }

  const std::string& String() const {
    static const std::string kNone;
    const Json* value = Typed(&Json::is_string, "expected a string");
    return value != nullptr ? value->get_ref<const std::string&>() : kNone;
  }

  int Int(Range range) const {
    const std::optional<int> value = Int32();
    if (!value) return 0;
    if (!InRange(*value, range)) {
      Fail(Str("expected an integer from ", RangeText(range), ", got ", *value));
      return 0;
    }
    return *value;
  }

  // Checked as a double, before narrowing: every range lies well inside the float range.
  float Float(Range range) const {
    const Json* number = Typed(&Json::is_number, "expected a number");
    if (number == nullptr) return 0;
    const auto value = number->get<double>();
    if (!InRange(value, range)) {
      Fail(Str("expected a number from ", RangeText(range), ", got ", problems_->Written(value)));
      return 0;
    }
    return static_cast<float>(value);
  }

  int Int(std::string_view key, Range range) const { return (*this)[key].Int(range); }
  float Float(std::string_view key, Range range) const { return (*this)[key].Float(range); }

  glm::vec3 Vec3(Range range) const {
    if (Readable() && Size() != 3) Fail("expected 3 numbers (x, y, z)");
    return {(*this)[0].Float(range), (*this)[1].Float(range), (*this)[2].Float(range)};
  }

  /// The entries of an array, or the members of an object, with `what` naming them; 0 when
  /// their count is out of `range`.
  std::size_t Count(Range range, std::string_view what) const {
    const Json* array = Array();
    return array ? CheckCount(array->size(), range, what) : 0;
  }
  std::size_t MemberCount(Range range, std::string_view what) const {
    const Json* object = Object();
    return object ? CheckCount(object->size(), range, what) : 0;
  }

 private:
  // False once the file has a problem, and for a value that is not there.
  bool Readable() const { return value_ != nullptr && !problems_->any(); }

  std::optional<int> Int32() const {
    if (!Readable()) return std::nullopt;
    if (value_->is_number_unsigned()) {
      const auto value = value_->get<std::uint64_t>();
      if (value <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
        return static_cast<int>(value);
      }
    } else if (value_->is_number_integer()) {
      const auto value = value_->get<std::int64_t>();
      if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
        return static_cast<int>(value);
      }
    } else {
      Fail("expected an integer");
      return std::nullopt;
    }
    Fail("expected an integer that fits in 32 bits");
    return std::nullopt;
  }

  std::size_t CheckCount(std::size_t count, Range range, std::string_view what) const {
    if (!InRange(static_cast<double>(count), range)) {
      Fail(Str("expected ", RangeText(range), ' ', what, ", got ", count));
      return 0;
    }
    return count;
  }

  // The value when it is readable and of the type `is` asks for; otherwise null, with a problem
  // for a value of another type.
  const Json* Typed(bool (Json::*is)() const noexcept, std::string_view expected) const {
    if (!Readable()) return nullptr;
    if (!(value_->*is)()) {
      Fail(expected);
      return nullptr;
    }
    return value_;
  }

  const Json* Object() const { return Typed(&Json::is_object, "expected an object"); }
  const Json* Array() const { return Typed(&Json::is_array, "expected an array"); }

  Problems* problems_;
  const Json* value_;  // null for a value that is not there
  std::string pointer_;
};

Result<std::string> ReadFile(const fs::path& file) {
  Result<std::string> text = platform::core::ReadFileBytes(file, platform::core::kMaxDataFileBytes);
  if (!text) return FileError(file, "", Str("cannot read the file: ", text.error().message));
  return text;
}

Status Parse(const fs::path& file, const std::string& text, Json& root, Spellings& spellings) {
  auto parsed = platform::sdk::ParseJson(text, &spellings);
  if (!parsed) return FileError(file, parsed.error().place, parsed.error().message);
  root = std::move(parsed).value();
  return {};
}

// Reads `name` in `directory` and hands its root to `read`.
template <class Read>
Status ReadJsonFile(const fs::path& directory, std::string_view name, Read read) {
  const fs::path file = directory / name;
  const Result<std::string> text = ReadFile(file);
  if (!text) return text.error();
  Problems problems(file);
  try {
    Json root;
    if (Status parsed = Parse(file, text.value(), root, problems.spellings()); !parsed) {
      return parsed;
    }
    read(Node(problems, &root, ""));
  } catch (const Json::exception& error) {
    // Node checks types before every access, so this is a gap in those checks; still one line.
    problems.Add("", error.what());
  }
  return problems.status();
}

const Material* MaterialRef(const Node& node, const Content& content) {
  const std::string& name = node.String();
  const Material* material = content.FindMaterial(name);
  if (material == nullptr) node.Fail("unknown material " + Quoted(name));
  return material;
}

const Material* MaterialOrNull(const Node& node, const Content& content) {
  return node.IsNull() ? nullptr : MaterialRef(node, content);
}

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
    content.materials.emplace(name, Material{name, Color(node["color"])});
  });
}

// The presets of one kind, each handed to `read` with its name.
template <class Read>
void ForEachPreset(const Node& presets, Read read) {
  presets.MemberCount(kNamed, "presets");
  presets.ForEachMember(read);
}

void ReadPresets(const Node& doc, Content& content) {
  ForEachPreset(doc["woman"], [&](const std::string& name, const Node& node) {
    KRU_Woman_Presets preset;
    preset.name = name;
    preset.boobs = node.Float("boobs", kBlendWeight);
    preset.buttocks = node.Float("buttocks", kBlendWeight);
    preset.legs = node.Float("legs", kBlendWeight);
    preset.hands = node.Float("hands", kBlendWeight);
    preset.hair_blend = node.Float("hair_blend", kBlendWeight);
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
    preset.materials = MaterialSlots(node["materials"], kManSlots, content);
    content.man_presets.emplace(name, std::move(preset));
  });
}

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
  camera.pivot_rotation = node["pivot_rotation"].Vec3(kAngle);
  camera.carrier_position = node["carrier_position"].Vec3(kCameraPosition);
  camera.camera_rotation = node["camera_rotation"].Vec3(kAngle);
  camera.field_of_view = node.Float("field_of_view", kFieldOfView);
  camera.near_clip = node.Float("near", kNearClip);
  const Node far = node["far"];
  camera.far_clip = far.Float(kFarClip);
  if (!(camera.far_clip > camera.near_clip)) {
    far.Fail(Str("expected a distance greater than ", camera.near_clip));
  }
  return camera;
}

AdsData ReadAds(const Node& node) {
  AdsData ads;
  const auto unit = [&node](std::string_view key) -> std::optional<std::string> {
    if (!node.Has(key)) return std::nullopt;
    return node[key].String();
  };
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

void ReadScene(const Node& doc, Content& content) {
  SceneData& scene = content.scene;
  scene.field = ReadField(doc["field"]);
  scene.finger_unit_up = doc.Float("finger_unit_up", kFingerLift);
  scene.camera = ReadCamera(doc["camera"]);
  scene.card_pause = doc.Float("card_pause", kPause);
  scene.remote_config_ready_frames =
      doc["analytics"].Int("remote_config_ready_frames", kReadyFrames);
  if (doc.Has("ads")) scene.ads = ReadAds(doc["ads"]);
}

// One layout row: at most one entry per column, each within `range`.
std::vector<int> Row(const Node& node, int width, Range range) {
  const std::size_t size = node.Size();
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
  for (int row = 0; row < kLayoutRows; ++row) {
    for (const LevelLine& line : kLevelLines) {
      if (line.row == row) visit(line);
    }
  }
}

void ReadLine(const Node& node, const LevelLine& line, int width, KRU_Level& level) {
  std::vector<int>& types = level.*line.types;
  std::vector<int>& levels = level.*line.levels;
  types = Row(node[line.types_key], width, kLayoutType);
  const Node levels_node = node[line.levels_key];
  levels = Row(levels_node, width, kLayoutLevel);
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
  if (node.Has(other)) node[other].Fail(Str(side_name, " bodies take a ", own, ", not a ", other));
  const Node preset = node[own];
  const std::string& name = preset.String();
  if (player) {
    stats.woman_preset = content.FindWomanPreset(name);
  } else {
    stats.man_preset = content.FindManPreset(name);
  }
  if (stats.woman_preset != nullptr || stats.man_preset != nullptr) return;
  const bool other_kind =
      player ? content.FindManPreset(name) != nullptr : content.FindWomanPreset(name) != nullptr;
  if (other_kind) {
    preset.Fail(Str(Quoted(name), " is a ", player ? "man" : "woman", " preset; ", side_name,
                    " bodies take ", player ? "woman" : "man", " presets"));
  }
  preset.Fail(Str("unknown ", player ? "woman" : "man", " preset ", Quoted(name)));
}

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
  if (clips.hit > clips.attack) {
    hit.Fail(Str("expected the hit moment inside the attack clip (0 to ", clips.attack, " s)"));
  }
  return clips;
}

void ReadBody(const Node& node, Side side, const Content& content, TemplateData& fighters) {
  KRU_Body& body = fighters.bodies.emplace_back();
  body.name = node["name"].String();
  body.fire = node["fire"].Bool();
  fighters.clips.push_back(ReadClips(node["clips"]));
  const Node stats = node["stats"];
  const std::size_t count = stats.Count(kStats, "entries (one per level)");
  for (std::size_t i = 0; i < count; ++i) {
    body.stats.push_back(ReadStats(stats[i], side, content));
  }
}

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

void ReadFighters(const Node& doc, Content& content) {
  content.player = ReadTemplate(doc["player"], Side::kPlayer, content);
  content.enemy = ReadTemplate(doc["enemy"], Side::kEnemy, content);
}

// The layouts come before the fighters, so their body types are checked once both are in.
Status CheckBodyTypes(const fs::path& directory, const Content& content) {
  Problems problems(directory / "levels.json");
  for (std::size_t level = 0; level < content.levels.size(); ++level) {
    ForEachLineFrontToBack([&](const LevelLine& line) {
      const std::vector<int>& types = content.levels[level].*line.types;
      const std::size_t bodies = (line.enemy ? content.enemy : content.player).bodies.size();
      for (std::size_t i = 0; i < types.size(); ++i) {
        if (types[i] < static_cast<int>(bodies)) continue;
        problems.Add(Str("/levels/", level, '/', line.types_key, '/', i),
                     Str("body type ", types[i], " but the ", line.enemy ? "enemy" : "player",
                         " template has ", bodies, " bodies"));
      }
    });
  }
  return problems.status();
}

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
  static_assert(std::size(kReaders) == std::size(kContentFiles));
  auto content = std::make_unique<Content>();
  for (std::size_t i = 0; i < std::size(kReaders); ++i) {
    const Status status = ReadJsonFile(directory, kContentFiles[i],
                                       [&](const Node& doc) { kReaders[i](doc, *content); });
    if (!status) return status.error();
  }
  if (const Status status = CheckBodyTypes(directory, *content); !status) return status.error();
  return content;
}

}  // namespace scene
