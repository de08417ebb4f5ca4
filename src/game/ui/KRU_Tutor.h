#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjRef.h"

class KRU_Field;
class KRU_Main;
class KRU_Storage;

// The tutorial: eight steps, each a list of hints to show and one to hide. Game events advance
// the step, every advance is stored, and the stored steps are replayed at start-up so the
// scene looks as it did.
class KRU_Tutor : public platform::core::Behaviour<KRU_Tutor> {
 public:
  // The scene's tutorial, if it has one.
  static KRU_Tutor* Of(platform::core::Scene& scene);
  using List = std::vector<platform::core::ObjRef<platform::core::GameObject>>;

  List _STEP_0_TO_SHOW, _STEP_0_TO_HIDE, _STEP_1_TO_SHOW, _STEP_1_TO_HIDE;
  List _STEP_2_TO_SHOW, _STEP_2_TO_HIDE, _STEP_3_TO_SHOW, _STEP_3_TO_HIDE;
  List _STEP_4_TO_SHOW, _STEP_4_TO_HIDE, _STEP_5_TO_SHOW, _STEP_5_TO_HIDE;
  List _STEP_6_TO_SHOW, _STEP_6_TO_HIDE, _STEP_7_TO_SHOW, _STEP_7_TO_HIDE;

  platform::core::ObjRef<KRU_Main> _MAIN;
  platform::core::ObjRef<KRU_Field> _FIELD;
  platform::core::ObjRef<KRU_Storage> _STORAGE;

  int step() const { return _tutor_step; }
  void Merge() { OnStep_2(); }
  void FinishType(int id);

  // The lists of step k, 0 to 7.
  List& ToShow(int k);
  List& ToHide(int k);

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
  void NextStep(int k);
  static void Apply(const List& to_show, const List& to_hide);

  int _tutor_step = 0;
  int _now_tutor_step = 0;
};
