#include "game/units/KRU_Health.h"

#include <algorithm>
#include <limits>

#include "platform/core/RequireRefs.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"

using platform::core::GameObject;
using platform::core::ObjRef;
using platform::render::Camera;

namespace {

// Every bar faces the same camera, and finding it scans the scene's systems: it is looked up
// once a frame for all of them. Per thread, as the simulator runs games side by side.
Camera* CameraOfTheFrame(platform::core::Scene& scene) {
  struct Found {
    const platform::core::Scene* scene = nullptr;
    std::int64_t frame = -1;
    ObjRef<Camera> camera;
  };
  thread_local Found found;
  const std::int64_t frame = platform::core::Time::frame_count();
  Camera* camera = found.camera.get();
  if (found.scene == &scene && found.frame == frame && camera && !camera->destroy_pending()) {
    return camera;
  }
  camera = Camera::main(scene);
  found = {&scene, frame, camera};
  return camera;
}

}  // namespace

void KRU_Health::Awake() {
  // Facing the camera is for the eye alone: a game nothing draws leaves its bars as they are.
  _faces_camera = scene().FindService<platform::render::DrawList>() != nullptr;
  platform::core::RequireRefs(
      *this,
      {{"_PROGRESS", _PROGRESS}, {"_STARS_PLACE", _STARS_PLACE}, {"_STAR_PROTO", _STAR_PROTO}});
}

void KRU_Health::SetLevel(int lev) {
  if (_level == static_cast<float>(lev)) return;
  for (auto& star : _stars) {
    if (star) scene().Destroy(*star);
  }
  _stars.clear();
  platform::core::Transform& place = *_STARS_PLACE;
  for (int e = 0; e < lev; ++e) {
    GameObject& star = scene().Instantiate(*_STAR_PROTO, &place);
    star.transform().SetLocalPosition({e * _DELTA_STAR, 0, 0});
    _stars.push_back(ObjRef<GameObject>(star));
  }
  _level = static_cast<float>(lev);
  const float n = static_cast<float>(_stars.size());
  const float width = _DELTA_STAR * n;
  const float s = width > 0 ? std::min(1.0f, 10.0f / width) : 1.0f;
  place.SetLocalScale({s, s, s});
  glm::vec3 local = place.local_position();
  local.x = s * _DELTA_STAR * (_level - 1) * -0.5f;
  place.SetLocalPosition(local);
}

void KRU_Health::SetProgress(float prg) {
  // NaN (a fighter without life) shows an empty bar.
  const float p = prg == prg ? std::clamp(prg, 0.0f, 1.0f) : 0.0f;
  _progress = p;
  _PROGRESS->SetLocalPosition({-2.7f * (1 - p), 0, 0});
  _PROGRESS->SetLocalScale({p, 1, 1});
}

void KRU_Health::Update() {
  if (!_faces_camera) return;
  if (Camera* camera = CameraOfTheFrame(scene())) {
    transform().LookAlong(camera->transform().forward());
  }
}
