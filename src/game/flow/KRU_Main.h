#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Routine.h"
#include "platform/core/Transform.h"

class KRU_Field;
class KRU_GUI;
class KRU_Storage;
class KRU_Unit;

// The game controller: starts levels, carries out the HUD's commands, ends battles, moves the
// camera between the shopping and battle views, and drags fighters under the finger.
class KRU_Main : public platform::core::Behaviour<KRU_Main> {
 public:
  float _FINGER_UNIT_UP = 3;
  // Finger travel, in layout units, over which a held fighter eases from where it was grabbed to
  // _FINGER_UNIT_UP ahead of the finger: a tap leaves it in its cell, a drag shows it clear.
  static constexpr float kLiftTravel = 60;
  platform::core::ObjRef<KRU_Storage> _STORAGE;
  platform::core::ObjRef<KRU_Field> _FIELD;
  platform::core::ObjRef<KRU_GUI> _GUI;
  platform::core::ObjRef<platform::core::Transform> _CAM_0;
  platform::core::ObjRef<platform::core::Transform> _CAM_1;

  glm::vec3 control_pos{0};
  // The touch as seen in this game's latest frame.
  bool control_is_mouse = false;
  float control_x = 0;
  float control_y = 0;

  platform::core::Event<> evt_main_level_started;
  platform::core::Event<> evt_main_battle_started;
  platform::core::Event<> evt_main_fail;
  platform::core::Event<> evt_main_finish_fail;
  platform::core::Event<> evt_main_win;
  platform::core::Event<> evt_main_finish_win;
  platform::core::Event<> evt_main_stats_open;
  platform::core::Event<> evt_main_stats_close;
  platform::core::Event<> evt_main_unit_buyed;  // a fighter was bought
  platform::core::Event<> evt_main_unit_change_pos;
  platform::core::Event<> evt_main_unit_picked;

  void OnBuyUnit(int type);
  void OnBuyEnemy(int type);
  void OnStartBattle();
  void OnOpenStats();
  void OnCloseStats();
  void OnWin();
  void OnFail();

  KRU_Unit* held_unit() const;
  platform::core::Routine CR_Game(float time);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

 private:
  void StartLevel();
  void OnFinishWin();
  void OnFinishFail();
  void GameView(float time);
  void ShopView(float time);
  void MoveCamera(glm::vec3 pivot_rotation, glm::vec3 carrier_position, float time);

  void UpdateControl();
  void SetControlPosition(float x, float y);
  void OnScreenDown();
  void OnScreenUp();
  void VerifyTap();
  void PickUp(KRU_Unit& unit, glm::vec3 board_point);
  void Vibro();
  glm::vec3 HeldOffset();
  glm::vec2 FingerLayoutPoint() const;
  bool InRun() const;

  platform::core::ObjRef<KRU_Unit> _unit;
  // Where the held fighter stood relative to the board point under the finger when it was
  // picked up, and where the finger was then (layout units) and has strayed from it since.
  glm::vec3 _grab_offset{0};
  glm::vec2 _grab_point{0};
  float _grab_travel = 0;
};
