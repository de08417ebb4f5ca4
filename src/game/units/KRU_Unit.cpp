/*
 * Runs one fighter from placement to death. set_type and set_level pick a body and level, then
 * rebuild the figure, the stats and the life from them. In battle Update counts two timers down,
 * takes a target from the field, and walks toward it or starts a ranged attack, while melee
 * attacks start from controller contacts. The animation's hit and finish events drive HitAttack
 * and FinishAttack, and evt_die tells those aiming at a fighter to let go. Init must come before
 * set_type or set_level, as RefreshStats uses the storage without a null check.
 */
#include "game/units/KRU_Unit.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "game/field/KRU_Field.h"
#include "game/flow/KRU_Game_State.h"
#include "game/progress/KRU_Storage.h"
#include "game/progress/SafeMath.h"
#include "game/ui/KRU_GUI.h"
#include "game/units/KRU_Anim.h"
#include "game/units/KRU_Bullet.h"
#include "game/units/KRU_Fire.h"
#include "game/units/KRU_Health.h"
#include "game/units/KRU_Ragdoll.h"
#include "game/units/KRU_Text_Particle.h"
#include "game/units/KRU_View.h"
#include "game/visuals/KRU_Hair.h"
#include "game/visuals/KRU_Man_View.h"
#include "game/visuals/KRU_Woman_View.h"
#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/core/RequireRefs.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

using platform::core::GameObject;
using platform::core::Time;

namespace {
// An attack in progress holds the attack timer here; a touch during it does not redirect.
constexpr float kAttackRunning = 1'000'000;
// A running attack starts at 1,000,000 and loses only dt per frame, so it stays above this mark
// for 900,000 seconds; an attack timer below it means no attack is running.
constexpr float kAttackTouchThreshold = 100'000;
// A crowded board has a dozen foes and their shots on one fighter at most.
constexpr std::size_t kDieListeners = 16;
}  // namespace

// A fighter is a woman or a man by which of _WOMAN_BODY and _MAN_BODY its template sets, and
// only men's bodies carry a figure of their own: those are not required. Nor is the hit effect:
// a blow without one simply shows none.
void KRU_Unit::Awake() {
  platform::core::RequireRefs(*this, {{"_BODY_TRANSFORM", _BODY_TRANSFORM},
                                      {"_START_PARTICLE_POSITION", _START_PARTICLE_POSITION},
                                      {"_TEXT_PARTICLE", _TEXT_PARTICLE},
                                      {"_PROGRESS", _PROGRESS},
                                      {"_MERGE_PARTS", _MERGE_PARTS},
                                      {"_BORN_PARTS", _BORN_PARTS}});
  _collider = game_object().GetComponent<platform::physics::Collider>();
  _controller = game_object().GetComponent<platform::physics::CharacterController>();
  if (_controller) _controller->on_controller_hit().Add(this, &KRU_Unit::OnControllerHit);
  _out = game_object().GetComponent<platform::render::Outline>();
  if (_out) _out->set_enabled(false);
  // The foes and shots aimed at it subscribe in battle: room for them is made with the fighter.
  evt_die.Reserve(kDieListeners);
}

KRU_Anim* KRU_Unit::anim() const { return _anim.get(); }

KRU_Fire* KRU_Unit::fire() const { return _fire.get(); }

void KRU_Unit::Init(KRU_Storage* stor, KRU_Field* fld) {
  _storage = stor;
  _field = fld;
}

void KRU_Unit::set_type(int value) {
  const int last = static_cast<int>(_BODYES.size()) - 1;
  MB_ASSERT(last >= 0, "a fighter template without bodies");
  // Out-of-range types are clamped: with three bodies, 7 becomes 2 and -1 becomes 0.
  _type = value < 0 ? 0 : value > last ? last : value;
  // A body with fewer levels than the last one must not be read past its end.
  const int last_level = static_cast<int>(_BODYES[_type].stats.size()) - 1;
  if (_level > last_level) _level = last_level;
  // The body goes first, because RefreshStats looks for KRU_Fire on the _current_body set here.
  RefreshBody();
  RefreshStats();
}

void KRU_Unit::set_level(int value) {
  int level = value < 0 ? 0 : value;
  const int last = static_cast<int>(_BODYES[_type].stats.size()) - 1;
  if (level > last) level = last;
  // Two ceilings apply, the body's last level and _max_level: with five levels and a _max_level of
  // 3, a request for 9 becomes 4 and then 3.
  if (level > _max_level) level = _max_level;
  _level = level;
  _PROGRESS->SetLevel(_level);
  RefreshBody();
  RefreshStats();
}

void KRU_Unit::RefreshBody() {
  const KRU_Unit_Specification& look = _BODYES[_type].stats[_level];
  if (auto* woman = _WOMAN_BODY.get()) {
    woman->SetView(look.woman_preset);
    _current_body = &woman->game_object();
    _anim = woman->game_object().GetComponent<KRU_Anim>();
  }
  if (auto* man = _MAN_BODY.get()) {
    man->SetView(_type, look.man_preset);
    for (std::size_t i = 0; i < _BODYES.size(); ++i) {
      if (auto* body = _BODYES[i].body.get()) body->SetActive(static_cast<int>(i) == _type);
    }
    _current_body = _BODYES[_type].body;
    _anim = game_object().GetComponentInChildren<KRU_Anim>();
    // The KRU_Anim found under the fighter is pointed at the player of the figure now shown, or at
    // none if this body has no figure.
    if (_anim) {
      GameObject* figure = _current_body.get();
      _anim->SetAnimPlayer(figure ? figure->GetComponent<platform::anim::AnimationPlayer>()
                                  : nullptr);
    }
  }

  // With _LEVEL_SCALE 0.1, level 3 gives a size of 1.3. The bar takes 1 / 1.3 below, so under the
  // fighter it keeps its own size.
  const float size = 1 + _LEVEL_SCALE * static_cast<float>(_level);
  transform().SetLocalScale(glm::vec3(size));
  GameObject* body = _current_body.get();
  platform::core::Transform& bar = _PROGRESS->transform();
  bar.SetLocalScale(glm::vec3(1 / size));
  if (body) {
    if (auto* view = body->GetComponentInChildren<KRU_View>()) {
      bar.SetPosition(view->transform().position());
    }
  }
  _doll = body ? body->GetComponent<KRU_Ragdoll>() : nullptr;
  // A body without a rag doll of its own falls back to one found anywhere under the fighter.
  if (!_doll) _doll = game_object().GetComponentInChildren<KRU_Ragdoll>();
  _hair = body ? body->GetComponentInChildren<KRU_Hair>() : nullptr;
  if (_anim) _anim->Idle(_type);
}

void KRU_Unit::RefreshStats() {
  const KRU_Unit_Specification& s = _storage->GetSpecification(_type, _level, enemy);
  // Single precision on purpose: money rates follow the published table.
  const float f = 1 + static_cast<float>(_storage->current_level()) * 0.75f;
  _my_stats.attack = s.attack;
  // The factor adds 0.75 per storage level and the product is rounded down: at level 2 it is 2.5,
  // so a base rate of 3 pays 7.
  _my_stats.earn_per_attack = FloorToIntSaturated(f * static_cast<float>(s.earn_per_attack));
  _my_stats.earn_per_hit = FloorToIntSaturated(f * static_cast<float>(s.earn_per_hit));
  _my_stats.life = s.life;
  _my_stats.second_to_attack = s.second_to_attack;
  _my_stats.speed = SPEED;
  GameObject* body = _current_body.get();
  // _fire doubles as the ranged flag: it is null for a melee body, and Update, Attack and
  // StartAttack branch on it.
  _fire = _BODYES[_type].fire && body ? body->GetComponent<KRU_Fire>() : nullptr;
  // Life is refilled here, so a change of type or level, a merge included, restores it in full.
  _life = _my_stats.life;
  _second_to_attack = 0;
  // The same stat gives a short opening delay here and a longer gap in StartAttack: 30 means 0.3 s
  // now and 3 s between attacks.
  _second_to_hit = static_cast<float>(_my_stats.second_to_attack) * 0.01f;
  SetBarFraction();
}

void KRU_Unit::SetLife(int l) {
  _life = l;
  SetBarFraction();
}

void KRU_Unit::SetBarFraction() {
  // A body without life shows an empty bar rather than a NaN.
  const float full = static_cast<float>(_my_stats.life);
  _PROGRESS->SetProgress(full > 0 ? static_cast<float>(_life) / full : 0.0f);
}

void KRU_Unit::StartBornPart() { _BORN_PARTS->Play(); }

void KRU_Unit::Select() {
  if (_out) _out->set_enabled(true);
}

void KRU_Unit::DeSelect() {
  if (_out) _out->set_enabled(false);
}

// Raises this fighter one level if `unit` matches its side, type and level and there is a level
// left to reach. The partner is not touched, so removing it is up to the caller; false means
// nothing changed.
bool KRU_Unit::Merge(KRU_Unit* unit) {
  if (!unit || unit->enemy != enemy) return false;
  if (unit->_type != _type || unit->_level != _level) return false;
  if (static_cast<int>(_BODYES[_type].stats.size()) - 1 == _level) return false;
  if (_level == _max_level) return false;
  set_level(_level + 1);
  if (auto* woman = _WOMAN_BODY.get()) {
    // set_level has already raised _level, so _level - 1 is the look from before the merge.
    woman->StartWave(_BODYES[_type].stats[_level - 1].woman_preset, 1);
  }
  _MERGE_PARTS->Play();
  if (_storage) _storage->TryShowCard(_type, _level, _life, _my_stats.attack);
  return true;
}

void KRU_Unit::Relax() {
  if (_anim) _anim->Idle(_type);
  if (auto* woman = _WOMAN_BODY.get(); woman && _type == 1) woman->StopNails();
  if (auto* bullet = _bullet.get()) {
    bullet->Die();
    _bullet.reset();
  }
  SetTarget(nullptr);
  // Lifts the hold of an attack in progress, which would otherwise keep the fighter from walking
  // or attacking.
  _second_to_attack = 0;
}

KRU_Bullet* KRU_Unit::bullet() const { return _bullet.get(); }

bool KRU_Unit::IsMale() const { return static_cast<bool>(_MAN_BODY); }

void KRU_Unit::SetTarget(KRU_Unit* obj) {
  // The old subscription goes first, so there is a single one afterwards even when obj is already
  // the target.
  if (KRU_Unit* current = _target.get()) current->evt_die.Remove(this, &KRU_Unit::OnTargetDie);
  if (!obj) return;  // without a new one the old target stays, unheard
  _target = obj;
  obj->evt_die.Add(this, &KRU_Unit::OnTargetDie);
}

void KRU_Unit::Update() {
  auto stage = [this] {
    const KRU_Game_State* state = KRU_Game_State::Of(scene());
    return state ? state->Stage() : Stages::start;
  };
  // Only a fighter the field placed takes part in a battle.
  KRU_Field* field = _field.get();
  // The stage is asked for again after VerifyUnits, so a battle ended by that call stops this
  // fighter in the same frame. The life check comes later still, so a fallen fighter makes the
  // call too.
  if (stage() == Stages::battle && field) field->VerifyUnits();
  if (stage() != Stages::battle || _life <= 0 || !field) return;

  const float dt = Time::delta_time();
  _second_to_attack -= dt;
  _second_to_hit -= dt;
  // Passed at the opening of a battle and again after HitAttack or FinishAttack finds no target
  // and clears the flag. Once _second_to_hit has run out, the fighter picks a target and, if
  // melee, starts its run.
  if (!_have_started) {
    if (_second_to_hit > 0) return;
    SetTarget(field->GetTarget(this));
    _have_started = true;
    if (!_fire && _anim) _anim->Run(_type);
  }
  if (KRU_Unit* target = _target.get()) {
    const glm::vec3 there = target->transform().position();
    _BODY_TRANSFORM->LookAt(there);
    if (_fire) {
      // A ranged fighter stands still, so the timers alone start its attack; a melee one needs a
      // contact, which arrives through Attack.
      if (_second_to_attack <= 0 && _life >= 1 && _second_to_hit <= 0) StartAttack();
    } else if (_second_to_attack <= 0) {
      const glm::vec3 d = there - transform().position();
      const float length = glm::length(d);
      // Standing exactly on the target gives no direction; the fall still applies.
      const glm::vec3 way = length > 1e-6f ? d / length : glm::vec3(0);
      // The fall is a constant speed that does not build up: at dt 0.02 it asks for 0.4 units down
      // each frame.
      _move = way * SPEED + glm::vec3(0, -20, 0);
      if (_controller) _controller->Move(_move * dt);
    }
  }
  // Waiting for the attack timer keeps a running attack from being turned on a foe it was not
  // aimed at.
  if (!_target && _second_to_attack <= 0) SetTarget(field->GetTarget(this));
}

// Only adds subscriptions. HitAttack and FinishAttack each remove their own when called, and Die
// removes both.
void KRU_Unit::ListenToAnim(bool hit, bool finish) {
  if (!_anim) return;
  if (hit) _anim->evt_anim_hit_fire.Add(this, &KRU_Unit::HitAttack);
  if (finish) _anim->evt_anim_finish_fire.Add(this, &KRU_Unit::FinishAttack);
}

void KRU_Unit::StartAttack() {
  // Blocks walking and new attacks until FinishAttack, or a HitAttack that finds no target, sets
  // it back to 0.
  _second_to_attack = kAttackRunning;
  _second_to_hit = static_cast<float>(_my_stats.second_to_attack) * 0.1f;
  if (_anim) _anim->Fire(_type);
  ListenToAnim(true, true);
  if (!IsMale() || !_fire) return;
  // A shot not yet released is destroyed before _bullet is overwritten, or it would be left
  // hanging in the hand.
  if (auto* held = _bullet.get()) held->Die();
  _bullet = _fire->Fire(_target.get(), _my_stats.earn_per_attack, _my_stats.earn_per_hit,
                        _my_stats.attack);
  if (auto* bullet = _bullet.get()) {
    // The projectile keeps its own size whatever the thrower's level.
    bullet->transform().SetLocalScale(glm::vec3(1));
    // At local scale 1 the world scale shows what the parents contribute: if that is 2, a local
    // scale of 0.5 brings the shot back to 1.
    const float world = bullet->transform().lossy_scale().x;
    bullet->transform().SetLocalScale(glm::vec3(world != 0 ? 1 / world : 8.5f));
  }
}

void KRU_Unit::Attack(KRU_Unit* obj) {
  if (_fire) return;
  // Contact with a new foe only switches the target; a later contact with the same foe strikes,
  // once both timers have run out.
  if (obj != _target.get()) {
    SetTarget(obj);
    return;
  }
  if (_second_to_attack > 0 || _second_to_hit > 0) return;
  StartAttack();
}

void KRU_Unit::OnUnitTouch(KRU_Unit* obj) {
  if (!obj || obj->enemy == enemy) return;
  if (_second_to_attack < kAttackTouchThreshold && obj != _target.get()) SetTarget(obj);
  obj->Attack(this);
}

void KRU_Unit::OnControllerHit(platform::physics::CharacterController& other) {
  // When A walks into B, B gets the touch first and may turn to A unless it is in mid-attack;
  // OnUnitTouch then calls A's Attack on B, so the one that moved strikes.
  if (auto* touched = UnitOf(other)) touched->OnUnitTouch(this);
}

// Contacts tend to repeat, so recent answers are kept in a ring, and a miss overwrites the oldest
// slot. A null answer is kept too, which spares a second component search for movers that are not
// fighters.
KRU_Unit* KRU_Unit::UnitOf(platform::physics::CharacterController& mover) {
  for (const Met& met : _met) {
    if (met.mover.get() == &mover) return met.unit.get();
  }
  KRU_Unit* unit = mover.game_object().GetComponent<KRU_Unit>();
  _met[_met_next] = {&mover, unit};
  _met_next = (_met_next + 1) % _met.size();
  return unit;
}

// Runs at the hit moment of the attack clip. Women of type 0 and 1 add a hair or nails effect and
// still strike directly, a held shot is let go to strike on arrival, and anyone else simply
// strikes.
void KRU_Unit::HitAttack() {
  if (KRU_Unit* target = _target.get()) {
    bool blow = true;
    auto* woman = _WOMAN_BODY.get();
    if (woman && _type == 0) {
      const KRU_Woman_Presets* look = _BODYES[0].stats[_level].woman_preset;
      if (auto* hair = _hair.get())
        hair->StartHair(look ? look->hair : nullptr, &target->transform(), 0.3f);
    } else if (woman && _type == 1) {
      woman->StartNails(1.65f,
                        glm::distance(transform().position(), target->transform().position()));
    } else if (auto* bullet = _bullet.get()) {
      bullet->free = true;
      bullet->transform().SetParent(transform().parent(), true);
      // Forgotten once released, so the thrower's own death no longer takes the flying shot with
      // it.
      _bullet.reset();
      blow = false;  // the projectile delivers it
    }
    if (blow)
      target->Hit(this, _my_stats.attack, _my_stats.earn_per_hit, _my_stats.earn_per_attack);
  } else {
    // The target went before the blow: the attack is cut short, and Update picks a new foe once
    // _second_to_hit has run out.
    _second_to_attack = 0;
    _have_started = false;
  }
  if (_anim) _anim->evt_anim_hit_fire.Remove(this, &KRU_Unit::HitAttack);
}

void KRU_Unit::FinishAttack() {
  if (!_target) _have_started = false;
  if (_anim) {
    _anim->Idle(_type);
    _anim->evt_anim_finish_fire.Remove(this, &KRU_Unit::FinishAttack);
  }
  _second_to_attack = 0;
}

// Returns the life actually taken, or 0 if the fighter was already dead. Only enemies pay out
// money when hit.
int KRU_Unit::Hit(KRU_Unit* obj, int attack, int earn_per_hit, int earn_per_attack) {
  (void)obj;
  if (_life <= 0) return 0;
  if (auto* parts = _HIT_PARTS.get()) parts->Play();
  if (KRU_Field* field = _field.get()) field->evt_field_hit.Fire();
  int damage = attack;
  if (attack < _life) {
    if (enemy) StartParticle(SaturatingAdd(earn_per_attack, SaturatingMul(attack, earn_per_hit)));
    // Saturated: a damaged attack must not wrap the life round to the other end.
    _life = SaturateToInt(static_cast<std::int64_t>(_life) - attack);
  } else {
    // Damage beyond the remaining life earns nothing: with 12 life left, an attack of 30, 5 per
    // attack and 2 per hit pay 5 + 12 * 2 = 29.
    damage = _life;
    // Zeroed before Die, so a Hit made while evt_die is firing returns at once.
    _life = 0;
    if (enemy) StartParticle(SaturatingAdd(earn_per_attack, SaturatingMul(damage, earn_per_hit)));
    Die();
  }
  if (KRU_Game_State* state = KRU_Game_State::Of(scene())) state->Vibro();
  SetBarFraction();
  return damage;
}

void KRU_Unit::OnTargetDie() {
  KRU_Unit* target = _target.get();
  if (!target) {
    platform::core::Log::Info("Mistake");
    return;
  }
  target->evt_die.Remove(this, &KRU_Unit::OnTargetDie);
  _target.reset();
  // Only a shot still in the hand is held here; a released one hears the target's death through
  // its own subscription.
  if (auto* bullet = _bullet.get()) {
    bullet->Die();
    _bullet.reset();
  }
}

void KRU_Unit::Die() {
  if (KRU_Unit* target = _target.get()) {
    target->evt_die.Remove(this, &KRU_Unit::OnTargetDie);
    _target.reset();
  }
  if (auto* bullet = _bullet.get()) {
    bullet->Die();
    _bullet.reset();
  }
  if (_anim) {
    _anim->evt_anim_finish_fire.Remove(this, &KRU_Unit::FinishAttack);
    _anim->evt_anim_hit_fire.Remove(this, &KRU_Unit::HitAttack);
  }
  // Fired before DropUnit, so those aiming at this fighter have let go by the time the field drops
  // it.
  evt_die.Fire();
  if (_field) _field->DropUnit(this, false);
  // The object outlives its death by _DIE_DESTROY seconds, so its collider and controller go off
  // now to keep it out of others' way.
  if (_collider) _collider->set_enabled(false);
  if (_controller) _controller->set_enabled(false);
  _PROGRESS->game_object().SetActive(false);
  if (_doll) _doll->Kill();
  if (auto* parts = _DIE_PARTS.get()) parts->Play();
  StartCoroutine(CR_Die(_DIE_DESTROY));
}

// Counts down by frame time, so 2 leaves the fallen figure lying for about two seconds. Zero or
// less skips the wait and removes it straight away.
platform::core::Routine KRU_Unit::CR_Die(float time) {
  while (time > 0) {
    time = std::max(0.0f, time - Time::delta_time());
    co_await platform::core::NextFrame{};
  }
  if (auto* parts = _GONE_PARTS.get()) parts->Play();
  scene().Destroy(game_object());
}

void KRU_Unit::StartParticle(int earn) {
  // With the fighter at height 0 and the anchor at 2, the text starts at 2 and ends at 3.
  const glm::vec3 a = _START_PARTICLE_POSITION->position();
  const glm::vec3 p = transform().position();
  GameObject& copy = scene().Instantiate(*_TEXT_PARTICLE, a, glm::quat(1, 0, 0, 0));
  if (auto* text = copy.GetComponent<KRU_Text_Particle>()) {
    // The text rises half as far again along the line from the fighter through the anchor.
    text->StartPart(p + (a - p) * 1.5f, "+ " + KRU_GUI::ToStr(earn) + " $", 1);
  }
  // The money is booked at once, without waiting for the text, and also when the copy has no
  // KRU_Text_Particle.
  if (_storage) _storage->Earn(earn);
}
