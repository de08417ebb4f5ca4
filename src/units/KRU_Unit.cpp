/*
 * Keeps one fighter's body, scale, statistics and life bar in step with its type and level.
 * `set_type` and `set_level` limit the value, then run `RefreshBody` and `RefreshStats` in that
 * order, since the second looks for the fire component on the body the first has chosen. `Init`
 * must come before either, because the statistics are read from the storage without a null check.
 * `Merge` raises the level through the same path.
 */
#include "units/KRU_Unit.h"

#include "field/KRU_Field.h"
#include "flow/KRU_Game_State.h"
#include "platform/core/Assert.h"
#include "progress/KRU_Storage.h"
#include "progress/SafeMath.h"
#include "units/KRU_Anim.h"
#include "units/KRU_Bullet.h"
#include "units/KRU_Fire.h"
#include "visuals/KRU_Hair.h"
#include "units/KRU_Health.h"
#include "units/KRU_Ragdoll.h"
#include "units/KRU_View.h"
#include "visuals/KRU_Man_View.h"
#include "visuals/KRU_Woman_View.h"

using platform::core::GameObject;

void KRU_Unit::Awake() {
  _collider = gameObject().GetComponent<platform::physics::Collider>();
  _out = gameObject().GetComponent<platform::render::Outline>();
  if (_out) _out->set_enabled(false);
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
  _type = value < 0 ? 0 : value > last ? last : value;
  // A body with fewer levels than the last one must not be read past its end.
  const int last_level = static_cast<int>(_BODYES[_type].stats.size()) - 1;
  if (_level > last_level) _level = last_level;
  RefreshBody();
  RefreshStats();
}

// The lower of the two limits wins: with four levels and a `_max_level` of 2, a value of 5 is cut
// to 3 and then to 2.
void KRU_Unit::set_level(int value) {
  int level = value < 0 ? 0 : value;
  const int last = static_cast<int>(_BODYES[_type].stats.size()) - 1;
  if (level > last) level = last;
  if (level > _max_level) level = _max_level;
  _level = level;
  if (_PROGRESS) _PROGRESS->SetLevel(_level);
  RefreshBody();
  RefreshStats();
}

void KRU_Unit::RefreshBody() {
  const KRU_Unit_Specification& look = _BODYES[_type].stats[_level];
  if (auto* woman = _WOMAN_BODY.get()) {
    woman->SetView(look.woman_preset);
    _current_body = &woman->gameObject();
    _anim = woman->gameObject().GetComponent<KRU_Anim>();
  }
  // Runs after the woman's part, so its body and animation win if both views are set.
  if (auto* man = _MAN_BODY.get()) {
    man->SetView(_type, look.man_preset);
    for (std::size_t i = 0; i < _BODYES.size(); ++i) {
      // Switches on the body whose index is the type and switches off the others.
      if (auto* body = _BODYES[i].body.get()) body->SetActive(static_cast<int>(i) == _type);
    }
    _current_body = _BODYES[_type].body;
    _anim = gameObject().GetComponentInChildren<KRU_Anim>();
    if (_anim) _anim->SetAnimPlayer(_current_body.get());
  }

  // With a `_LEVEL_SCALE` of 0.1, level 3 stands 1.3 times as large. The bar gets the inverse,
  // about 0.77, which cancels the growth it takes from the fighter.
  const float size = 1 + _LEVEL_SCALE * static_cast<float>(_level);
  transform().SetLocalScale(glm::vec3(size));
  GameObject* body = _current_body.get();
  if (auto* bar = _PROGRESS.get()) {
    bar->transform().SetLocalScale(glm::vec3(1 / size));
    if (body) {
      if (auto* view = body->GetComponentInChildren<KRU_View>()) {
        bar->transform().SetPosition(view->transform().position());
      }
    }
  }
  _doll = body ? body->GetComponent<KRU_Ragdoll>() : nullptr;
  // The rag doll may sit elsewhere in the fighter than on the body itself.
  if (!_doll) _doll = gameObject().GetComponentInChildren<KRU_Ragdoll>();
  _hair = body ? body->GetComponentInChildren<KRU_Hair>() : nullptr;
  if (_anim) _anim->Idle(_type);
}

// Also refills life and restarts the attack timer, so each change of type or level leaves the
// fighter at full life.
void KRU_Unit::RefreshStats() {
  const KRU_Unit_Specification& s = _storage->GetSpecification(_type, _level, enemy);
  // Single precision on purpose: money rates follow the published table.
  const float f = 1 + static_cast<float>(_storage->current_level()) * 0.75f;
  // Attack, life and attack time are taken as stored; only the earnings grow with the current
  // level. At level 2 the factor is 2.5, so an earning of 3 becomes 7.5 and is cut to 7.
  _my_stats.attack = s.attack;
  _my_stats.earn_per_attack = FloorToIntSaturated(f * static_cast<float>(s.earn_per_attack));
  _my_stats.earn_per_hit = FloorToIntSaturated(f * static_cast<float>(s.earn_per_hit));
  _my_stats.life = s.life;
  _my_stats.second_to_attack = s.second_to_attack;
  _my_stats.speed = SPEED;
  GameObject* body = _current_body.get();
  _fire = _BODYES[_type].fire && body ? body->GetComponent<KRU_Fire>() : nullptr;
  _life = _my_stats.life;
  _second_to_attack = 0;
  _second_to_hit = static_cast<float>(_my_stats.second_to_attack) * 0.01f;
  SetBarFraction();
}

// Sets the value as given, without limiting it to the range from zero to full life.
void KRU_Unit::SetLife(int l) {
  _life = l;
  SetBarFraction();
}

void KRU_Unit::SetBarFraction() {
  if (!_PROGRESS) return;
  // A body without life shows an empty bar rather than a NaN.
  const float full = static_cast<float>(_my_stats.life);
  _PROGRESS->SetProgress(full > 0 ? static_cast<float>(_life) / full : 0.0f);
}

void KRU_Unit::StartBornPart() {
  if (_BORN_PARTS) _BORN_PARTS->Play();
}

void KRU_Unit::Select() {
  if (_out) _out->set_enabled(true);
}

void KRU_Unit::DeSelect() {
  if (_out) _out->set_enabled(false);
}

// Both fighters must share side, type and level, and a higher level must be open. False means
// nothing has changed. On success only this fighter changes; `unit` is just read, so taking it off
// the field is left to the caller.
bool KRU_Unit::Merge(KRU_Unit* unit) {
  if (!unit || unit->enemy != enemy) return false;
  if (unit->_type != _type || unit->_level != _level) return false;
  if (static_cast<int>(_BODYES[_type].stats.size()) - 1 == _level) return false;
  if (_level == _max_level) return false;
  set_level(_level + 1);
  if (auto* woman = _WOMAN_BODY.get()) {
    // `_level` is the new one by now, so the look before the merge is one below it.
    woman->StartWave(_BODYES[_type].stats[_level - 1].woman_preset, 1);
  }
  if (_MERGE_PARTS) _MERGE_PARTS->Play();
  // Comes after `set_level`, so the card gets the refilled life and the new attack.
  if (_storage) _storage->TryShowCard(_type, _level, _life, _my_stats.attack);
  return true;
}

void KRU_Unit::Relax() {
  if (_anim) _anim->Idle(_type);
  if (auto* woman = _WOMAN_BODY.get(); woman && _type == 1) woman->StopNails();
  if (auto* bullet = _bullet.get()) {
    bullet->Die();
    // Cleared along with the destruction, so a second `Relax` has no projectile to destroy again.
    _bullet.reset();
  }
  SetTarget(nullptr);
  _second_to_attack = 0;
}

void KRU_Unit::SetTarget(KRU_Unit* obj) { _target = obj; }

void KRU_Unit::Update() {
  const bool battle = KRU_Game_State::code && KRU_Game_State::code->Stage() == Stages::battle;
  if (battle && _field) _field->VerifyUnits();
  if (!battle || _life <= 0) return;
}

// Covers the references to the fighter's own parts. The storage and the field are not among them,
// as `Init` supplies those.
void KRU_Unit::RemapRefs(const platform::core::RefRemap& remap) {
  remap(_WOMAN_BODY);
  remap(_MAN_BODY);
  for (auto& body : _BODYES) remap(body.body);
  remap(_BODY_TRANSFORM);
  remap(_START_PARTICLE_POSITION);
  remap(_PROGRESS);
  remap(_MERGE_PARTS);
  remap(_HIT_PARTS);
  remap(_BORN_PARTS);
  remap(_fire);
  remap(_current_body);
  remap(_doll);
  remap(_anim);
  remap(_hair);
  remap(_out);
  remap(_collider);
}
