// Touch handling of the game controller: picking up, dragging and releasing fighters.
#include <algorithm>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "game/field/KRU_Field.h"
#include "game/flow/KRU_Game_State.h"
#include "game/flow/KRU_Main.h"
#include "game/flow/Names.h"
#include "game/ui/KRU_Tutor.h"
#include "game/units/KRU_Unit.h"
#include "platform/core/Scene.h"
#include "platform/input/TouchInput.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/widgets/LayoutGeometry.h"
#include "platform/widgets/Selection.h"

namespace {
constexpr float kRayLength = 1000;
}

KRU_Unit* KRU_Main::held_unit() const { return _unit.get(); }

bool KRU_Main::InRun() const { return KRU_Game_State::Is(scene(), Stages::run); }

void KRU_Main::Update() {
  UpdateControl();
  if (InRun() && control_is_mouse) VerifyTap();
}

void KRU_Main::UpdateControl() {
  if (scene().Service<platform::ui::UiSelection>().current()) return;
  auto& touches = scene().Service<platform::input::TouchInput>();
  const bool was_down = control_is_mouse;
  control_is_mouse = touches.touch_count() > 0;
  if (control_is_mouse) {
    const glm::vec2 position = touches.GetTouchPosition(0);
    SetControlPosition(position.x, position.y);
  }
  if (was_down && !control_is_mouse) OnScreenUp();
  if (!was_down && control_is_mouse) OnScreenDown();
}

void KRU_Main::SetControlPosition(float x, float y) {
  control_x = x;
  control_y = y;
  control_pos = {x, y, control_pos.z};
}

void KRU_Main::OnScreenDown() {
  if (InRun()) VerifyTap();
}

void KRU_Main::VerifyTap() {
  if (const KRU_Tutor* tutor = KRU_Tutor::Of(scene()); tutor && tutor->step() < 2) return;
  auto* camera = platform::render::Camera::main(scene());
  if (!camera) return;
  const auto hits =
      platform::physics::RaycastAll(scene(), camera->ScreenPointToRay(control_pos), kRayLength);
  const auto board = std::find_if(hits.begin(), hits.end(), [](const auto& hit) {
    return hit.game_object->CompareTag(names::kPlatformTag);
  });
  if (KRU_Unit* held = _unit.get()) {
    if (board != hits.end()) {
      held->transform().SetPosition(_FIELD->ConvertPosition(board->point + HeldOffset()));
    }
    return;
  }
  for (const auto& hit : hits) {
    KRU_Unit* unit = hit.game_object->GetComponent<KRU_Unit>();
    if (!unit || unit->enemy) continue;
    // Without the board behind the figure, the point below the touch on it stands in.
    PickUp(*unit, board != hits.end() ? board->point : glm::vec3(hit.point.x, 0, hit.point.z));
    return;
  }
}

// The finger touches the figure above the board, so the board point under it lies further
// forward than the fighter stands: keep that offset, or a tap would move the fighter.
void KRU_Main::PickUp(KRU_Unit& unit, glm::vec3 board_point) {
  _unit = &unit;
  Vibro();
  _grab_offset = unit.transform().position() - board_point;
  _grab_offset.y = 0;
  _grab_point = FingerLayoutPoint();
  _grab_travel = 0;
  unit.transform().SetPosition(_FIELD->ConvertPosition(board_point + HeldOffset()));
  unit.Select();
  evt_main_unit_picked.Fire();
}

void KRU_Main::Vibro() {
  if (KRU_Game_State* state = KRU_Game_State::Of(scene())) state->Vibro();
}

glm::vec3 KRU_Main::HeldOffset() {
  _grab_travel = std::max(_grab_travel, glm::distance(FingerLayoutPoint(), _grab_point));
  const float lifted = std::min(_grab_travel / kLiftTravel, 1.0f);
  return glm::mix(_grab_offset, glm::vec3(0, _FINGER_UNIT_UP, _FINGER_UNIT_UP), lifted);
}

glm::vec2 KRU_Main::FingerLayoutPoint() const {
  return platform::ui::ScreenToLayout(scene().Service<platform::render::Screen>(),
                                      {control_pos.x, control_pos.y});
}

void KRU_Main::OnScreenUp() {
  // Whatever becomes of the fighter, placed or not, gone or not: no cell stays lit under it.
  _FIELD->HideCells();
  KRU_Unit* unit = _unit.get();
  if (!unit) return;
  // A level restart under the finger cleared the board: the held fighter is gone.
  if (unit->game_object().destroy_pending()) {
    _unit.reset();
    return;
  }
  Vibro();
  evt_main_unit_change_pos.Fire();
  // Held across the battle start: the battle saved the half with this fighter in its cell, and
  // placing it now would save the survivors only, or put a fallen fighter back on the board.
  const bool shopping = InRun();
  if (shopping) _FIELD->PutIt(unit);
  unit->DeSelect();
  _unit.reset();
  if (shopping) _FIELD->SaveLevel();
}
