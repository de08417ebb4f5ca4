// The tutorial's pointing finger: a picture in the screen layout that slides from one point of
// the board to another, fades, and starts again.
#include "game/field/KRU_Field.h"
#include "game/ui/KRU_Tutor.h"
#include "game/units/KRU_Unit.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/tween/Tweening.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/LayoutGeometry.h"

namespace {
constexpr float kSlideSeconds = 0.5f;
constexpr float kFadeSeconds = 0.2f;
// The second finger runs between these two markers: from the back row to the front row of the
// fourth column.
constexpr int kSecondFrom = 11;
constexpr int kSecondTo = 9;
}  // namespace

// Where a world point shows in the screen layout.
bool KRU_Field::LayoutPoint(glm::vec3 world, glm::vec2& out) {
  auto* camera = platform::render::Camera::main(scene());
  if (!camera) return false;
  const glm::vec3 p = camera->WorldToScreenPoint(world);
  out = platform::ui::ScreenToLayout(scene().Service<platform::render::Screen>(), {p.x, p.y});
  return true;
}

void KRU_Field::StartTutorFirst() {
  if (_TUTOR->step() != 1) return;
  // Both fighters are expected there; without them there is nothing to point at.
  KRU_Unit* from = MapAt(2, 2, false);
  KRU_Unit* to = MapAt(3, 2, false);
  glm::vec2 start, fin;
  if (!from || !to || !LayoutPoint(from->transform().position(), start) ||
      !LayoutPoint(to->transform().position(), fin)) {
    return;
  }
  StartMove(start, fin);
}

void KRU_Field::StartTutorNext() {
  if (_TUTOR->step() != 2) return;
  if (static_cast<int>(_my_cells_stack.size()) <= kSecondFrom) return;
  auto* from = _my_cells_stack[kSecondFrom].get();
  auto* to = _my_cells_stack[kSecondTo].get();
  glm::vec2 start, fin;
  if (!from || !to || !LayoutPoint(from->transform().position(), start) ||
      !LayoutPoint(to->transform().position(), fin)) {
    return;
  }
  StartMove(start, fin);
}

void KRU_Field::StartMove(glm::vec2 start, glm::vec2 fin) {
  auto* rect = _fing.get();
  auto* image = _FINGER->GetComponent<platform::ui::Image>();
  if (!rect) return;
  if (image) platform::tween::Kill(*image);
  platform::tween::Kill(*rect);
  rect->SetAnchoredPosition(start);
  const platform::core::ObjRef<KRU_Field> self(this);
  platform::tween::AnchorMove(*rect, fin, kSlideSeconds).OnComplete([self, start, fin] {
    KRU_Field* field = self.get();
    auto* finger = field && field->_FINGER ? field->_FINGER.get() : nullptr;
    auto* picture = finger ? finger->GetComponent<platform::ui::Image>() : nullptr;
    if (!picture) return;
    platform::tween::Fade(*picture, 0, kFadeSeconds).OnComplete([self, start, fin] {
      KRU_Field* again = self.get();
      auto* rect = again ? again->_fing.get() : nullptr;
      auto* image = rect ? rect->game_object().GetComponent<platform::ui::Image>() : nullptr;
      if (!rect || !image) return;
      rect->SetAnchoredPosition(start);
      platform::tween::Fade(*image, 1, kFadeSeconds).OnComplete([self, start, fin] {
        if (KRU_Field* field = self.get()) field->StartMove(start, fin);
      });
    });
  });
}
