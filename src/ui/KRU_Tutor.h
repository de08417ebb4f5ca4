#pragma once

#include "platform/core/Component.h"
#include "platform/core/ObjRef.h"

class KRU_Field;
class KRU_Main;
class KRU_Storage;

// The tutorial's step counter: game events advance it, it is stored on every advance and
// replayed up to the stored step at start-up. The hints it shows arrive with the HUD.
class KRU_Tutor : public platform::core::Behaviour<KRU_Tutor> {
 public:
  static thread_local KRU_Tutor* code;

  platform::core::ObjRef<KRU_Main> _MAIN;
  platform::core::ObjRef<KRU_Field> _FIELD;
  platform::core::ObjRef<KRU_Storage> _STORAGE;

  int step() const { return _tutor_step; }
  void Merge() { OnStep_2(); }
  void FinishType(int id);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void OnStep_0();
  void OnStep_1();
  void OnStep_2();
  void OnStep_3();
  void OnStep_4();
  void NextStep();

  int _tutor_step = 0;
  int _now_tutor_step = 0;
};
