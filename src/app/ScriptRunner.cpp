#include "app/ScriptRunner.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <glm/vec2.hpp>
#include <sstream>

#include "app/ParseNumber.h"
#include "field/KRU_Field.h"
#include "flow/KRU_Game_State.h"
#include "flow/KRU_Main.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/TouchInput.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/sdk/Json.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGeometry.h"
#include "platform/ui/LayoutRect.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/Toggle.h"
#include "progress/KRU_Storage.h"
#include "scene/GameSession.h"
#include "ui/KRU_Tutor.h"
#include "units/KRU_Unit.h"

namespace app {
namespace {

constexpr long long kMaxFrames = 100'000'000;
// Ten minutes of game time: a battle that has not ended by then never will.
constexpr long long kDefaultUntilFrames = 36'000;
// Frames a scripted drag waits between its touches, so the game sees each of them.
constexpr int kDragSettleFrames = 2;
constexpr int kDragSteps = 6;
// Where a drag grabs a fighter: its middle, clear of the board behind it.
constexpr float kGrabHeight = 3;
// An error line quotes the bad words; a huge or binary line must still give one readable line.
constexpr std::size_t kMostErrorBytes = 300;

std::string Printable(const std::string& text) {
  std::string out;
  for (const char c : text.substr(0, kMostErrorBytes)) {
    const auto byte = static_cast<unsigned char>(c);
    out += byte < 0x20 || byte == 0x7f ? '?' : c;
  }
  if (text.size() > kMostErrorBytes) out += "...";
  return out;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream stream(line);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

std::string Arity(const std::string& usage) { return "expected '" + usage + "'"; }

bool ParseStage(const std::string& name, Stages& out) {
  for (Stages stage : {Stages::start, Stages::run, Stages::battle, Stages::win, Stages::fail}) {
    if (name == ToString(stage)) {
      out = stage;
      return true;
    }
  }
  return false;
}

// Fighter objects still in the scene, dying ones included.
int CountBodies(const platform::core::Scene& scene) {
  int count = 0;
  for (const auto& root : scene.roots()) {
    if (!root->destroyPending() && root->GetComponent<KRU_Unit>()) ++count;
  }
  return count;
}

}  // namespace

ScriptRunner::ScriptRunner(scene::GameSession& session, float dt, std::FILE* out)
    : session_(session), dt_(dt), out_(out) {
  platform::core::Log::AddSink(this);
}

ScriptRunner::~ScriptRunner() { platform::core::Log::RemoveSink(this); }

void ScriptRunner::Write(platform::core::LogLevel level, std::string_view text) {
  (void)level;
  if (out_) log_lines_.emplace_back(text);  // a run without output keeps nothing
}

int ScriptRunner::Run(std::istream& in, std::string& error) {
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // Editors may start a file with a byte-order mark.
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    const std::string problem = Execute(line);
    if (!problem.empty()) {
      error = "script line " + std::to_string(number) + ": " + Printable(problem);
      return 2;
    }
  }
  // A folder, or a read that failed midway, is not a script that ended.
  if (in.bad()) {
    error = "the script could not be read to its end";
    return 2;
  }
  return 0;
}

void ScriptRunner::Frames(long long count) {
  for (long long i = 0; i < count; ++i) session_.Step(dt_);
}

std::string ScriptRunner::Execute(const std::string& line) {
  const std::vector<std::string> w = Words(line);
  if (w.empty() || w[0][0] == '#') return {};
  const std::string& command = w[0];
  auto& touches = session_.scene().Service<platform::input::TouchInput>();
  KRU_Main& main = *session_.refs().main;

  if (command == "frames") {
    long long count = 0;
    if (w.size() != 2) return Arity("frames N");
    if (!ParseNumber(w[1], count) || count < 0 || count > kMaxFrames) {
      return "frames expects a whole number from 0 to " + std::to_string(kMaxFrames) + ", got '" +
             w[1] + "'";
    }
    Frames(count);
    return {};
  }
  if (command == "until") {
    if (w.size() != 2 && w.size() != 3) return Arity("until STAGE [MAX_FRAMES]");
    Stages stage{};
    if (!ParseStage(w[1], stage)) {
      return "until expects a stage (start, run, battle, win, fail), got '" + w[1] + "'";
    }
    long long limit = kDefaultUntilFrames;
    if (w.size() == 3 && (!ParseNumber(w[2], limit) || limit < 0 || limit > kMaxFrames)) {
      return "until expects a frame count from 0 to " + std::to_string(kMaxFrames) + ", got '" +
             w[2] + "'";
    }
    for (long long frame = 0; session_.refs().state->Stage() != stage; ++frame) {
      if (frame == limit) {
        return "stage '" + w[1] + "' not reached after " + std::to_string(limit) + " frames";
      }
      session_.Step(dt_);
    }
    return {};
  }
  // Both put a finger down of their own; one already down would drag a fighter along.
  if ((command == "press" || command == "drag") && touches.touchCount() > 0) {
    return command + " needs the finger up: 'touch up' first";
  }
  if (command == "press") {
    if (w.size() < 2) return Arity("press NAME");
    // Names may hold spaces ("Buy 0"): the rest of the line is the name.
    const std::size_t at = line.find(w[1], line.find("press") + 5);
    std::string name = line.substr(at);
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back()))) name.pop_back();
    return Press(name);
  }
  if (command == "ui") {
    if (w.size() != 1) return Arity("ui");
    if (out_) {
      std::fprintf(out_, "%s\n", UiJson().c_str());
      std::fflush(out_);
    }
    return {};
  }
  if (command == "touch") {
    if (w.size() == 2 && w[1] == "up") {
      touches.Up();
      return {};
    }
    if (w.size() != 4 || (w[1] != "down" && w[1] != "move")) {
      return Arity("touch down X Y', 'touch move X Y' or 'touch up");
    }
    float x = 0;
    float y = 0;
    if (!ParseNumber(w[2], x) || !ParseNumber(w[3], y)) {
      return "touch expects screen pixels as numbers, got '" + w[2] + " " + w[3] + "'";
    }
    if (w[1] == "down") {
      touches.Down({x, y});
    } else {
      touches.Move({x, y});
    }
    return {};
  }
  if (command == "drag") {
    int cells[4];
    if (w.size() != 5) return Arity("drag X1 Z1 X2 Z2");
    for (int i = 0; i < 4; ++i) {
      if (!ParseNumber(w[i + 1], cells[i])) {
        return "drag expects whole cell numbers, got '" + w[i + 1] + "'";
      }
    }
    return Drag(cells[0], cells[1], cells[2], cells[3]);
  }
  if (command == "buy" || command == "enemy") {
    int type = 0;
    if (w.size() != 2) return Arity(command + " T");
    if (!ParseNumber(w[1], type))
      return command + " expects a body type number, got '" + w[1] + "'";
    if (command == "buy") {
      main.OnBuyUnit(type);
    } else {
      main.OnBuyEnemy(type);
    }
    return {};
  }
  if (command == "battle" || command == "state" || command == "log") {
    if (w.size() != 1) return Arity(command);
    if (command == "battle") {
      main.OnStartBattle();
    } else if (command == "state") {
      if (out_) std::fprintf(out_, "%s\n", StateJson().c_str());
    } else {
      if (out_)
        std::fprintf(out_, "%s\n", platform::sdk::JsonText(nlohmann::json(log_lines_)).c_str());
      log_lines_.clear();
    }
    if (out_) std::fflush(out_);
    return {};
  }
  return "unknown command '" + command + "'";
}

std::string ScriptRunner::Drag(int x1, int z1, int x2, int z2) {
  KRU_Field& field = *session_.refs().field;
  auto in_grid = [&](int x, int z) {
    return x >= 0 && x < field._FIELD_WIDTH && z >= 0 && z < field._FIELD_HEIGHT;
  };
  if (!in_grid(x1, z1) || !in_grid(x2, z2)) {
    return "drag expects cells inside the " + std::to_string(field._FIELD_WIDTH) + " x " +
           std::to_string(field._FIELD_HEIGHT) + " grid";
  }
  auto* camera = platform::render::Camera::main(session_.scene());
  if (!camera) return "drag needs a main camera";
  auto screen = [&](glm::vec3 world) {
    const glm::vec3 p = camera->WorldToScreenPoint(world);
    return glm::vec2(p.x, p.y);
  };
  // Once the finger has travelled, the held fighter stands _FINGER_UNIT_UP ahead of the board
  // point under it; a drag onto its own cell is a tap, which leaves the fighter where it is.
  const glm::vec3 lift{0, 0, session_.refs().main->_FINGER_UNIT_UP};
  const glm::vec2 from = screen(field.CellCenter(x1, z1, false) + glm::vec3(0, kGrabHeight, 0));
  const bool tap = x1 == x2 && z1 == z2;
  const glm::vec2 to = tap ? from : screen(field.CellCenter(x2, z2, false) - lift);
  auto& touches = session_.scene().Service<platform::input::TouchInput>();
  touches.Down(from);
  Frames(kDragSettleFrames);
  for (int step = 1; step <= kDragSteps; ++step) {
    const float t = static_cast<float>(step) / kDragSteps;
    touches.Move(from + (to - from) * t);
    Frames(1);
  }
  Frames(kDragSettleFrames);
  touches.Up();
  Frames(1);
  return {};
}

namespace {

// The active object of that name carrying a button or a toggle, searched depth first.
platform::core::GameObject* FindPressable(const platform::core::GameObject& object,
                                          const std::string& name) {
  if (!object.activeInHierarchy() || object.destroyPending()) return nullptr;
  const bool pressable =
      object.GetComponent<platform::ui::Button>() || object.GetComponent<platform::ui::Toggle>();
  if (pressable && object.name() == name && object.GetComponent<platform::ui::LayoutRect>()) {
    return const_cast<platform::core::GameObject*>(&object);
  }
  for (const auto& child : object.children()) {
    if (auto* found = FindPressable(*child, name)) return found;
  }
  return nullptr;
}

}  // namespace

bool ScriptRunner::IsPressable(const std::string& name) const {
  for (const auto& root : session_.scene().roots()) {
    if (FindPressable(*root, name)) return true;
  }
  return false;
}

std::string ScriptRunner::Press(const std::string& name) {
  platform::core::GameObject* target = nullptr;
  for (const auto& root : session_.scene().roots()) {
    if ((target = FindPressable(*root, name))) break;
  }
  if (!target) return "press: no active button named '" + name + "'";
  const auto& screen = session_.scene().Service<platform::render::Screen>();
  const glm::vec2 layout =
      platform::ui::LayoutPosition(*target->GetComponent<platform::ui::LayoutRect>());
  const glm::vec2 pixel =
      layout * (static_cast<float>(screen.height()) / platform::ui::kLayoutHeight);
  auto& touches = session_.scene().Service<platform::input::TouchInput>();
  touches.Down(pixel);
  Frames(1);
  touches.Up();
  Frames(1);
  return {};
}

namespace {

const char* Kind(const platform::core::GameObject& object) {
  if (object.GetComponent<platform::ui::Button>()) return "button";
  if (object.GetComponent<platform::ui::Toggle>()) return "toggle";
  if (object.GetComponent<platform::ui::TextLabel>()) return "label";
  if (object.GetComponent<platform::ui::Image>()) return "image";
  return "rect";
}

nlohmann::ordered_json Rgba(platform::ui::Color color) {
  auto channel = [](float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  return {channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
}

void ListUi(const platform::core::GameObject& object, nlohmann::ordered_json& out) {
  if (!object.activeInHierarchy() || object.destroyPending()) return;
  if (object.GetComponent<platform::ui::LayoutRect>()) {
    nlohmann::ordered_json element = {{"name", object.name()}, {"kind", Kind(object)}};
    const auto* label = object.GetComponent<platform::ui::TextLabel>();
    const auto* image = object.GetComponent<platform::ui::Image>();
    element["text"] = label ? label->text() : "";
    element["color"] = Rgba(label   ? label->color()
                            : image ? image->color()
                                    : platform::ui::Color(1));
    element["fill"] = image ? image->fillAmount() : 1.0f;
    element["alpha"] = label ? label->alpha() : image ? image->alpha() : 1.0f;
    const auto* button = object.GetComponent<platform::ui::Button>();
    const auto* toggle = object.GetComponent<platform::ui::Toggle>();
    element["interactable"] = button ? button->interactable : toggle ? toggle->interactable : false;
    element["raycast"] = image && image->raycastTarget;
    out.push_back(std::move(element));
  }
  for (const auto& child : object.children()) ListUi(*child, out);
}

}  // namespace

std::string ScriptRunner::UiJson() const {
  nlohmann::ordered_json elements = nlohmann::ordered_json::array();
  for (const auto& root : session_.scene().roots()) ListUi(*root, elements);
  return platform::sdk::JsonText(elements);
}

std::string ScriptRunner::StateJson() const {
  const auto& refs = session_.refs();
  const KRU_Storage& storage = *refs.storage;
  nlohmann::ordered_json units = nlohmann::ordered_json::array();
  for (const auto& ref : refs.field->units_stack()) {
    const KRU_Unit* unit = ref.get();
    if (!unit) continue;
    units.push_back({{"side", unit->enemy ? "enemy" : "player"},
                     {"type", unit->type()},
                     {"level", unit->level()},
                     {"x", unit->map_x},
                     {"z", unit->map_z},
                     {"life", unit->GetLife()}});
  }
  nlohmann::ordered_json state = {
      {"frame", platform::core::Time::frameCount()},
      {"stage", ToString(refs.state->Stage())},
      {"state", refs.state->State()},
      {"money", storage.money()},
      {"price", storage.GetUnitCost(0)},
      {"cost_level", storage.cost_level()},
      {"level", storage.current_level()},
      {"level_earned", storage.GetLevelEarned()},
      {"tutor", refs.tutor->step()},
      {"units", std::move(units)},
      {"bodies", CountBodies(session_.scene())},
  };
  return platform::sdk::JsonText(state);
}

}  // namespace app
