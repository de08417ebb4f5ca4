#pragma once

namespace platform::core {
class Scene;
class Transform;
}  // namespace platform::core
namespace platform::render {
class Camera;
}
class KRU_Field;
class KRU_GUI;
class KRU_Game_State;
class KRU_Main;
class KRU_Stat;
class KRU_Storage;
class KRU_Tutor;

namespace scene {

struct Content;
class GameAssets;

// The components a driver of the game (the runner, scripts, tests) talks to.
struct GameRefs {
  KRU_Main* main = nullptr;
  KRU_Game_State* state = nullptr;
  KRU_GUI* gui = nullptr;
  KRU_Storage* storage = nullptr;
  KRU_Field* field = nullptr;
  KRU_Tutor* tutor = nullptr;
  KRU_Stat* stat = nullptr;
  platform::render::Camera* camera = nullptr;
};

// Builds every object and template of the game scene from the content and wires the
// components' references and tuning values. The scene has not begun yet when this returns.
GameRefs BuildGameScene(platform::core::Scene& scene, const Content& content,
                        const GameAssets& assets);

}  // namespace scene
