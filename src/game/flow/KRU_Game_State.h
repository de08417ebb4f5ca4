#pragma once

#include <array>

#include "game/flow/Stages.h"
#include "platform/core/Component.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Subscription.h"

class KRU_Main;

// The stage everyone reads. It follows the controller's events and never moves by itself.
class KRU_Game_State : public platform::core::Behaviour<KRU_Game_State> {
 public:
  // The scene's single instance, if it has one yet.
  static KRU_Game_State* Of(platform::core::Scene& scene);

  Stages Stage() const { return _stage; }
  // Whether the scene's game is in `stage` (false before the game exists).
  static bool Is(platform::core::Scene& scene, Stages stage);
  SubState State() const { return _state; }
  int Tag() const { return _tag; }
  // A soft haptic pulse.
  void Vibro();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void OnMainLevelStarted();
  void OnMainBattleStarted();
  void OnMainWin();
  void OnMainFail();
  void OnMainStatsOpen();
  void OnMainStatsClose();
  void Enter(const char* log_line, Stages stage, SubState state);

  platform::core::ObjRef<KRU_Main> _main;
  Stages _stage = Stages::start;
  SubState _state = SubState::not_begun;
  int _tag = 0;
  std::array<platform::core::Subscription, 6> _subscriptions;
};
