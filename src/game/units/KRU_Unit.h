/*
 * Declares the fighter component: references wired up from outside, accessors to its state, and
 * the private steps of a fight. Type and level change through setters and can otherwise only be
 * read, and the statistics are handed out as a const reference. Other objects are held as ObjRef,
 * while the accessors return raw pointers, which a caller has to test for null before use.
 */
#pragma once

#include <array>
#include <cstddef>
#include <glm/vec3.hpp>
#include <vector>

#include "game/units/KRU_Body.h"
#include "game/units/KRU_Unit_Specification.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjRef.h"
#include "platform/core/Routine.h"
#include "platform/core/Transform.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/render/Outline.h"
#include "platform/render/ParticleEffect.h"

// Forward declarations are enough for the references and pointers below; code that calls into
// these types needs their full definitions.
class KRU_Anim;
class KRU_Bullet;
class KRU_Field;
class KRU_Fire;
class KRU_Hair;
class KRU_Health;
class KRU_Man_View;
class KRU_Ragdoll;
class KRU_Storage;
class KRU_Woman_View;

// A fighter on the board, the player's or the enemy's. Its body type and level choose its
// figure, look, size and statistics.
class KRU_Unit : public platform::core::Behaviour<KRU_Unit> {
 public:
  template <class T>
  using Ref = platform::core::ObjRef<T>;

  float _DIE_DESTROY = 3;
  Ref<KRU_Woman_View> _WOMAN_BODY;
  Ref<KRU_Man_View> _MAN_BODY;
  std::vector<KRU_Body> _BODYES;  // the bodies: one per body type
  Ref<platform::core::Transform> _BODY_TRANSFORM;
  Ref<platform::core::Transform> _START_PARTICLE_POSITION;
  Ref<platform::core::GameObject> _TEXT_PARTICLE;
  Ref<KRU_Health> _PROGRESS;
  Ref<platform::render::ParticleEffect> _MERGE_PARTS;
  // May be none: a blow then shows no effect.
  Ref<platform::render::ParticleEffect> _HIT_PARTS;
  Ref<platform::render::ParticleEffect> _BORN_PARTS;
  // Looks only, either may be none: a knock-out burst as the fighter falls, a puff of dust as
  // its body goes.
  Ref<platform::render::ParticleEffect> _DIE_PARTS;
  Ref<platform::render::ParticleEffect> _GONE_PARTS;
  float _LEVEL_SCALE = 0.25f;

  platform::core::Event<> evt_die;

  float SPEED = 10;
  bool enemy = false;
  int map_x = 0;
  int map_z = 0;

  int type() const { return _type; }
  void set_type(int value);
  int level() const { return _level; }
  void set_level(int value);
  int max_level() const { return _max_level; }

  void Init(KRU_Storage* stor, KRU_Field* fld);
  void RefreshStats();
  // Gives the live list, not a copy: it is valid only as long as the unit, and a change to
  // `_BODYES` can invalidate iterators into it.
  const std::vector<KRU_Body>& GetBodyes() const { return _BODYES; }
  int GetLife() const { return _life; }
  void SetLife(int l);
  void StartBornPart();
  void Select();
  void DeSelect();
  bool Merge(KRU_Unit* unit);
  void Relax();

  // The two money rates come in the opposite order to KRU_Unit_Specification, which lists
  // `earn_per_attack` first. Both are ints, so swapped arguments compile without a word.
  int Hit(KRU_Unit* obj, int attack, int earn_per_hit, int earn_per_attack);
  void Attack(KRU_Unit* obj);
  void OnUnitTouch(KRU_Unit* obj);

  const KRU_Unit_Specification& my_stats() const { return _my_stats; }
  KRU_Unit* target() const { return _target.get(); }
  // A float kept apart from the int of the same name in `my_stats()`, which counts tenths of a
  // second; check the units before comparing the two.
  float second_to_attack() const { return _second_to_attack; }
  float second_to_hit() const { return _second_to_hit; }
  platform::core::GameObject* current_body() const { return _current_body.get(); }
  KRU_Anim* anim() const;
  KRU_Fire* fire() const;
  platform::render::Outline* outline() const { return _out.get(); }
  bool have_started() const { return _have_started; }
  KRU_Bullet* bullet() const;

 protected:
  void Awake() override;
  void Update() override;

 private:
  void RefreshBody();
  void SetTarget(KRU_Unit* obj);
  void SetBarFraction();
  void StartAttack();
  void HitAttack();
  void FinishAttack();
  void OnTargetDie();
  void Die();
  // `time` is passed by value, so it lives in the coroutine's own frame across its waits.
  platform::core::Routine CR_Die(float time);
  void StartParticle(int earn);
  void OnControllerHit(platform::physics::CharacterController& other);
  KRU_Unit* UnitOf(platform::physics::CharacterController& mover);
  void ListenToAnim(bool hit, bool finish);
  bool IsMale() const;

  int _level = 0;
  int _type = 0;
  int _life = 0;
  float _second_to_attack = 0;
  float _second_to_hit = 0;
  // Starts with zeros and null presets, so until it is filled `my_stats()` shows no life, attack
  // or look. The preset pointers are raw: the presets must outlive their use.
  KRU_Unit_Specification _my_stats;
  Ref<KRU_Fire> _fire;
  Ref<KRU_Unit> _target;
  Ref<KRU_Storage> _storage;
  Ref<KRU_Field> _field;
  Ref<platform::core::GameObject> _current_body;
  Ref<KRU_Ragdoll> _doll;
  Ref<KRU_Anim> _anim;
  Ref<KRU_Hair> _hair;
  bool _have_started = false;
  Ref<platform::render::Outline> _out;
  Ref<KRU_Bullet> _bullet;
  int _max_level = 3;
  Ref<platform::physics::Collider> _collider;
  Ref<platform::physics::CharacterController> _controller;
  // The single zero sets all three components; glm's default constructor may leave them unset.
  glm::vec3 _move{0};
  // The fighters whose movers this one met lately: a push meets the same few again and again.
  struct Met {
    Ref<platform::physics::CharacterController> mover;
    Ref<KRU_Unit> unit;
  };
  // Four entries stored inside the unit itself, so once all are taken a new one has to replace an
  // old one.
  std::array<Met, 4> _met;
  std::size_t _met_next = 0;
};
