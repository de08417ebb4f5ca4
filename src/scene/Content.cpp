#include "scene/Content.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

namespace scene {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using platform::render::Material;

constexpr std::size_t kMaxBodies = 4;
constexpr std::size_t kWomanSlots = 8;
constexpr std::size_t kManSlots = 10;
constexpr int kLayoutRows = 3;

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

[[noreturn]] void Fail(const fs::path& file, std::string_view where, std::string_view what) {
  throw ContentError(OneLine(Str(file.string(), ": ", where, where.empty() ? "" : ": ", what)));
}

std::string Quoted(std::string_view name) { return Str('\'', name, '\''); }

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

/// A value in one file, with its JSON pointer for messages. Accessors check the type and fail
/// with the pointer instead of letting the JSON library throw.
class Node {
 public:
  Node(const fs::path& file, const Json& value, std::string pointer)
      : file_(&file), value_(&value), pointer_(std::move(pointer)) {}

  [[noreturn]] void Fail(std::string_view what) const {
    scene::Fail(*file_, pointer_.empty() ? "(root)" : pointer_, what);
  }

  bool Has(std::string_view key) const { return Object().contains(key); }

  Node operator[](std::string_view key) const {
    const Json& object = Object();
    const auto found = object.find(key);
    Node child(*file_, found == object.end() ? *value_ : *found, pointer_ + "/" + PointerKey(key));
    if (found == object.end()) child.Fail("required field is missing");
    return child;
  }

  Node operator[](std::size_t index) const {
    return Node(*file_, Array().at(index), Str(pointer_, '/', index));
  }

  std::size_t Size() const { return Array().size(); }

  template <class Visit>
  void ForEachMember(Visit visit) const {
    for (const auto& [key, value] : Object().get_ref<const Json::object_t&>()) {
      visit(key, Node(*file_, value, pointer_ + "/" + PointerKey(key)));
    }
  }

  bool IsNull() const { return value_->is_null(); }

  bool Bool() const {
    if (!value_->is_boolean()) Fail("expected true or false");
    return value_->get<bool>();
  }

  const std::string& String() const {
    if (!value_->is_string()) Fail("expected a string");
    return value_->get_ref<const std::string&>();
  }

  int Int() const {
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
    }
    Fail("expected an integer that fits in 32 bits");
  }

  int Int(int min) const {
    const int value = Int();
    if (value < min) Fail(Str("expected ", min, " or more, got ", value));
    return value;
  }

  float Float() const {
    if (!value_->is_number()) Fail("expected a number");
    const auto value = value_->get<double>();
    // Checked before narrowing: a double beyond the float range has no float value.
    if (!(std::abs(value) <= std::numeric_limits<float>::max())) {
      Fail("expected a finite number within the float range");
    }
    return static_cast<float>(value);
  }

  glm::vec3 Vec3() const {
    if (Size() != 3) Fail("expected 3 numbers (x, y, z)");
    return {(*this)[0].Float(), (*this)[1].Float(), (*this)[2].Float()};
  }

 private:
  const Json& Object() const {
    if (!value_->is_object()) Fail("expected an object");
    return *value_;
  }

  const Json& Array() const {
    if (!value_->is_array()) Fail("expected an array");
    return *value_;
  }

  const fs::path* file_;
  const Json* value_;
  std::string pointer_;
};

// The JSON library's DOM builder, keeping where a parse stopped: its exceptions carry the byte
// offset for syntax errors but not for numbers too large for a double.
class PositionedDomParser : public nlohmann::detail::json_sax_dom_parser<Json> {
 public:
  explicit PositionedDomParser(Json& root) : json_sax_dom_parser(root, false) {}

  template <class Exception>
  bool parse_error(std::size_t position, const std::string& /*token*/, const Exception& error) {
    position_ = position;
    message_ = error.what();
    return false;
  }

  std::size_t position() const { return position_; }

  // Without the library's id and its own "at line, column" prefix.
  std::string Reason() const {
    std::string_view text = message_;
    if (const auto id_end = text.find("] "); id_end != text.npos) text.remove_prefix(id_end + 2);
    if (text.starts_with("parse error")) {
      if (const auto colon = text.find(": "); colon != text.npos) text.remove_prefix(colon + 2);
    }
    return std::string(text);
  }

 private:
  std::size_t position_ = 0;
  std::string message_;
};

std::string ReadFile(const fs::path& file) {
  std::error_code error;
  const fs::file_status status = fs::status(file, error);
  if (!fs::exists(status)) Fail(file, "", "cannot read the file: it does not exist");
  if (!fs::is_regular_file(status)) Fail(file, "", "cannot read the file: not a regular file");
  std::ifstream in(file, std::ios::binary);
  if (!in) Fail(file, "", "cannot read the file: it cannot be opened");
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) Fail(file, "", "cannot read the file: read error");
  return text;
}

// `position` counts the bytes read, the offending one included.
std::string LineAndColumn(std::string_view text, std::size_t position) {
  const std::size_t offset = std::min(position == 0 ? 0 : position - 1, text.size());
  const std::string_view before = text.substr(0, offset);
  const std::size_t line =
      1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t line_start = before.rfind('\n') == before.npos ? 0 : before.rfind('\n') + 1;
  return Str("line ", line, ", column ", offset - line_start + 1);
}

Json ParseFile(const fs::path& file) {
  const std::string text = ReadFile(file);
  Json root;
  PositionedDomParser parser(root);
  if (!Json::sax_parse(text, &parser)) {
    Fail(file, LineAndColumn(text, parser.position()), parser.Reason());
  }
  return root;
}

// Parses `name` in `directory` and hands its root to `read`.
template <class Read>
void ReadJsonFile(const fs::path& directory, std::string_view name, Read read) {
  const fs::path file = directory / name;
  const Json root = ParseFile(file);
  try {
    read(Node(file, root, ""));
  } catch (const Json::exception& error) {
    // Node checks types before every access, so this is a gap in those checks; still one line.
    Fail(file, "", error.what());
  }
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

std::vector<const Material*> MaterialSlots(const Node& node, std::size_t min,
                                           const Content& content) {
  const std::size_t size = node.Size();
  if (size < min) node.Fail(Str("expected at least ", min, " materials, got ", size));
  std::vector<const Material*> slots;
  for (std::size_t i = 0; i < size; ++i) slots.push_back(MaterialRef(node[i], content));
  return slots;
}

glm::vec4 Color(const Node& node) {
  if (node.Size() != 4) node.Fail("expected 4 numbers (red, green, blue, alpha)");
  glm::vec4 color{0};
  for (int i = 0; i < 4; ++i) {
    const Node channel = node[static_cast<std::size_t>(i)];
    color[i] = channel.Float();
    if (!(color[i] >= 0 && color[i] <= 1)) channel.Fail("expected a number from 0 to 1");
  }
  return color;
}

void ReadMaterials(const Node& doc, Content& content) {
  doc["materials"].ForEachMember([&](const std::string& name, const Node& node) {
    content.materials.emplace(name, Material{name, Color(node["color"])});
  });
}

void ReadPresets(const Node& doc, Content& content) {
  doc["woman"].ForEachMember([&](const std::string& name, const Node& node) {
    WomanPresetData preset;
    preset.name = name;
    preset.boobs = node["boobs"].Float();
    preset.buttocks = node["buttocks"].Float();
    preset.legs = node["legs"].Float();
    preset.hands = node["hands"].Float();
    preset.hair_blend = node["hair_blend"].Float();
    preset.materials = MaterialSlots(node["materials"], kWomanSlots, content);
    preset.eye = MaterialOrNull(node["eye"], content);
    preset.shoes = MaterialOrNull(node["shoes"], content);
    preset.hair = MaterialOrNull(node["hair"], content);
    content.woman_presets.emplace(name, std::move(preset));
  });
  doc["man"].ForEachMember([&](const std::string& name, const Node& node) {
    ManPresetData preset;
    preset.name = name;
    preset.val = node["val"].Float();
    preset.materials = MaterialSlots(node["materials"], kManSlots, content);
    content.man_presets.emplace(name, std::move(preset));
  });
}

float FloatAbove(const Node& node, float limit, std::string_view what) {
  const float value = node.Float();
  if (!(value > limit)) node.Fail(Str("expected ", what, " greater than ", limit));
  return value;
}

float FloatAtLeast(const Node& node, float limit, std::string_view what) {
  const float value = node.Float();
  if (!(value >= limit)) node.Fail(Str("expected ", what, " of ", limit, " or more"));
  return value;
}

FieldData ReadField(const Node& node) {
  FieldData field;
  const Node width = node["width"];
  field.width = width.Int();
  if (field.width < 1) width.Fail("the grid needs at least 1 column");
  const Node height = node["height"];
  field.height = height.Int();
  if (field.height < kLayoutRows) {
    height.Fail(Str("the grid needs at least ", kLayoutRows, " rows, one per layout row"));
  }
  field.cell_width = FloatAbove(node["cell_width"], 0, "a cell size");
  field.cell_height = FloatAbove(node["cell_height"], 0, "a cell size");
  field.cell_dx = FloatAtLeast(node["cell_dx"], 0, "a gap");
  field.cell_dy = FloatAtLeast(node["cell_dy"], 0, "a gap");
  return field;
}

CameraRigData ReadCamera(const Node& node) {
  CameraRigData camera;
  camera.pivot_rotation = node["pivot_rotation"].Vec3();
  camera.carrier_position = node["carrier_position"].Vec3();
  camera.camera_rotation = node["camera_rotation"].Vec3();
  const Node fov = node["field_of_view"];
  camera.field_of_view = fov.Float();
  if (!(camera.field_of_view > 0 && camera.field_of_view < 180)) {
    fov.Fail("expected an angle between 0 and 180 degrees");
  }
  camera.near_clip = FloatAbove(node["near"], 0, "a distance");
  camera.far_clip = FloatAbove(node["far"], camera.near_clip, "a distance");
  return camera;
}

void ReadScene(const Node& doc, Content& content) {
  SceneData& scene = content.scene;
  scene.field = ReadField(doc["field"]);
  scene.finger_unit_up = doc["finger_unit_up"].Float();
  scene.camera = ReadCamera(doc["camera"]);
  scene.card_pause = FloatAtLeast(doc["card_pause"], 0, "a pause");
  scene.remote_config_ready_frames = doc["analytics"]["remote_config_ready_frames"].Int(0);
}

std::vector<int> IntArray(const Node& node) {
  std::vector<int> values(node.Size());
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = node[i].Int();
  return values;
}

void ReadRow(const Node& level, const std::string& types_key, const std::string& levels_key,
             int width, std::vector<int>& types, std::vector<int>& levels) {
  const Node types_node = level[types_key];
  types = IntArray(types_node);
  if (types.size() > static_cast<std::size_t>(width)) {
    types_node.Fail(Str("row has ", types.size(), " cells but the grid has ", width, " columns"));
  }
  const Node levels_node = level[levels_key];
  levels = IntArray(levels_node);
  if (levels.size() < types.size()) {
    levels_node.Fail(
        Str("has ", levels.size(), " entries but ", types_key, " has ", types.size(), " cells"));
  }
  for (std::size_t i = 0; i < types.size(); ++i) {
    if (types[i] >= 0 && levels[i] < 0) levels_node[i].Fail("expected a level of 0 or more");
  }
}

void ReadLevels(const Node& doc, Content& content) {
  const Node levels = doc["levels"];
  if (levels.Size() == 0) levels.Fail("expected at least one level");
  const int width = content.scene.field.width;
  for (std::size_t i = 0; i < levels.Size(); ++i) {
    const Node node = levels[i];
    LevelData& level = content.levels.emplace_back();
    for (int row = 0; row < kLayoutRows; ++row) {
      ReadRow(node, Str("types_", row), Str("levels_", row), width, level.types[row],
              level.levels[row]);
      ReadRow(node, Str("my_types_", row), Str("my_levels_", row), width, level.my_types[row],
              level.my_levels[row]);
    }
  }
}

enum class Side { kPlayer, kEnemy };

// Each side takes its own kind of preset; naming the other kind is a mistake, not extra data.
void ReadPreset(const Node& node, Side side, const Content& content, SpecificationData& stats) {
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

SpecificationData ReadStats(const Node& node, Side side, const Content& content) {
  SpecificationData stats;
  stats.life = node["life"].Int(0);
  stats.attack = node["attack"].Int(0);
  stats.earn_per_attack = node["earn_per_attack"].Int(0);
  stats.earn_per_hit = node["earn_per_hit"].Int(0);
  stats.second_to_attack = node["second_to_attack"].Int(0);
  ReadPreset(node, side, content, stats);
  return stats;
}

BodyClipsData ReadClips(const Node& node) {
  BodyClipsData clips;
  clips.idle = FloatAbove(node["idle"], 0, "a clip length in seconds");
  clips.run = FloatAbove(node["run"], 0, "a clip length in seconds");
  clips.attack = FloatAbove(node["attack"], 0, "a clip length in seconds");
  const Node hit = node["hit"];
  clips.hit = FloatAtLeast(hit, 0, "a clip time");
  if (clips.hit > clips.attack) {
    hit.Fail(Str("expected the hit moment inside the attack clip (0 to ", clips.attack, " s)"));
  }
  return clips;
}

BodyData ReadBody(const Node& node, Side side, const Content& content) {
  BodyData body;
  body.name = node["name"].String();
  body.fire = node["fire"].Bool();
  body.clips = ReadClips(node["clips"]);
  const Node stats = node["stats"];
  if (stats.Size() == 0) stats.Fail("the body has no stats; expected one entry per level");
  for (std::size_t i = 0; i < stats.Size(); ++i) {
    body.stats.push_back(ReadStats(stats[i], side, content));
  }
  return body;
}

TemplateData ReadTemplate(const Node& node, Side side, const Content& content) {
  TemplateData fighters;
  fighters.die_destroy = FloatAtLeast(node["die_destroy"], 0, "a duration");
  fighters.level_scale = FloatAtLeast(node["level_scale"], 0, "a scale");
  fighters.die_force = FloatAtLeast(node["die_force"], 0, "a force");
  const Node bodies = node["bodies"];
  const std::size_t count = bodies.Size();
  if (count == 0) bodies.Fail("the template has no bodies");
  if (count > kMaxBodies) {
    bodies.Fail(Str("has ", count, " bodies but at most ", kMaxBodies, " are allowed"));
  }
  for (std::size_t i = 0; i < count; ++i) {
    fighters.bodies.push_back(ReadBody(bodies[i], side, content));
  }
  return fighters;
}

void ReadFighters(const Node& doc, Content& content) {
  content.player = ReadTemplate(doc["player"], Side::kPlayer, content);
  content.enemy = ReadTemplate(doc["enemy"], Side::kEnemy, content);
}

// The layouts come before the fighters, so their body types are checked once both are in.
void CheckBodyTypes(const fs::path& directory, const Content& content) {
  const fs::path file = directory / "levels.json";
  auto check = [&](std::size_t level, std::string_view key, int row, const std::vector<int>& types,
                   const TemplateData& fighters, std::string_view side) {
    for (std::size_t i = 0; i < types.size(); ++i) {
      if (types[i] < static_cast<int>(fighters.bodies.size())) continue;
      Fail(file, Str("/levels/", level, '/', key, row, '/', i),
           Str("body type ", types[i], " but the ", side, " template has ", fighters.bodies.size(),
               " bodies"));
    }
  };
  for (std::size_t level = 0; level < content.levels.size(); ++level) {
    for (int row = 0; row < kLayoutRows; ++row) {
      check(level, "types_", row, content.levels[level].types[row], content.enemy, "enemy");
      check(level, "my_types_", row, content.levels[level].my_types[row], content.player, "player");
    }
  }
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

const WomanPresetData* Content::FindWomanPreset(std::string_view name) const {
  return FindIn(woman_presets, name);
}

const ManPresetData* Content::FindManPreset(std::string_view name) const {
  return FindIn(man_presets, name);
}

std::unique_ptr<Content> LoadContent(const std::filesystem::path& directory) {
  auto content = std::make_unique<Content>();
  ReadJsonFile(directory, "materials.json", [&](const Node& doc) { ReadMaterials(doc, *content); });
  ReadJsonFile(directory, "presets.json", [&](const Node& doc) { ReadPresets(doc, *content); });
  ReadJsonFile(directory, "scene.json", [&](const Node& doc) { ReadScene(doc, *content); });
  ReadJsonFile(directory, "levels.json", [&](const Node& doc) { ReadLevels(doc, *content); });
  ReadJsonFile(directory, "fighters.json", [&](const Node& doc) { ReadFighters(doc, *content); });
  CheckBodyTypes(directory, *content);
  return content;
}

}  // namespace scene
