#include "platform/tween/Tweening.h"

#include <cmath>
#include <glm/common.hpp>

#include "platform/core/Scene.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/LayoutRect.h"
#include "platform/widgets/TextLabel.h"

namespace platform::tween {
namespace {

Tweens& TweensOf(core::GameObject& object) { return object.scene().Service<Tweens>(); }

// The tween reads the value through a live-checked reference, so a setter never touches a
// target that is gone.
template <class Target, class Value, class Get, class Set>
Tween& AddTween(Target& target, core::GameObject& owner, Value to, float duration, Get get,
                Set set) {
  core::ObjRef<Target> ref = &target;
  return TweensOf(owner).Add(&target, &owner, duration,
                             [ref, to, get, set, from = Value(), started = false](float t) mutable {
                               if (!started) {
                                 from = get(*ref);
                                 started = true;
                               }
                               if (Target* live = ref.get()) set(*live, glm::mix(from, to, t));
                             });
}

// Returns an angle equal to `to` up to full turns and at most half a turn from `from`: 350 to 10
// gives 370, and 10 to 350 gives -10. Whole turns are dropped, so 0 to 720 does not move.
float ShortWay(float from, float to) {
  float delta = std::fmod(to - from, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  if (delta < -180.0f) delta += 360.0f;
  return from + delta;
}

}  // namespace

Tween& Move(core::Transform& target, glm::vec3 to, float duration) {
  return AddTween(
      target, target.game_object(), to, duration, [](core::Transform& t) { return t.position(); },
      [](core::Transform& t, glm::vec3 v) { t.SetPosition(v); });
}

Tween& LocalMove(core::Transform& target, glm::vec3 to, float duration) {
  return AddTween(
      target, target.game_object(), to, duration,
      [](core::Transform& t) { return t.local_position(); },
      [](core::Transform& t, glm::vec3 v) { t.SetLocalPosition(v); });
}

Tween& LocalRotate(core::Transform& target, glm::vec3 to_degrees, float duration) {
  core::ObjRef<core::Transform> ref = &target;
  return TweensOf(target.game_object())
      .Add(&target, &target.game_object(), duration,
           [ref, from = glm::vec3(), to = to_degrees, started = false](float t) mutable {
             if (!started) {
               from = ref->local_euler_angles();
               to = glm::vec3(ShortWay(from.x, to.x), ShortWay(from.y, to.y),
                              ShortWay(from.z, to.z));
               started = true;
             }
             if (core::Transform* live = ref.get())
               live->SetLocalEulerAngles(glm::mix(from, to, t));
           });
}

Tween& Scale(core::Transform& target, float to, float duration) {
  return AddTween(
      target, target.game_object(), glm::vec3(to), duration,
      [](core::Transform& t) { return t.local_scale(); },
      [](core::Transform& t, glm::vec3 v) { t.SetLocalScale(v); });
}

Tween& AnchorMove(ui::LayoutRect& target, glm::vec2 to, float duration) {
  return AddTween(
      target, target.game_object(), to, duration,
      [](ui::LayoutRect& r) { return r.anchored_position(); },
      [](ui::LayoutRect& r, glm::vec2 v) { r.SetAnchoredPosition(v); });
}

Tween& Fade(ui::Image& target, float to_alpha, float duration) {
  return AddTween(
      target, target.game_object(), to_alpha, duration, [](ui::Image& i) { return i.alpha(); },
      [](ui::Image& i, float a) { i.SetAlpha(a); });
}

Tween& Fade(ui::TextLabel& target, float to_alpha, float duration) {
  return AddTween(
      target, target.game_object(), to_alpha, duration, [](ui::TextLabel& l) { return l.alpha(); },
      [](ui::TextLabel& l, float a) { l.SetAlpha(a); });
}

// Stops moves, rotations and scalings alike, as they share the transform as key. Fades and anchor
// moves on the same object have other keys and go on.
int Kill(core::Transform& target) { return TweensOf(target.game_object()).Kill(&target); }
int Kill(ui::LayoutRect& target) { return TweensOf(target.game_object()).Kill(&target); }
int Kill(ui::Image& target) { return TweensOf(target.game_object()).Kill(&target); }
int Kill(ui::TextLabel& target) { return TweensOf(target.game_object()).Kill(&target); }

}  // namespace platform::tween
