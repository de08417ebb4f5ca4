#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/ObjRef.h"

class KRU_Stat_Element;
class KRU_Storage;
struct KRU_Unit_Specification;

// The tuning panel: steps through every body type (player bodies first, then the enemy's) and
// level, and lets each statistic be raised or lowered. Every change goes to the store at once;
// the change event makes every fighter re-read its statistics.
class KRU_Stat : public platform::core::Behaviour<KRU_Stat> {
 public:
  // The rows that pick the body type and level and show the price, in the panel's order; one row
  // per statistic of kStatFields follows them.
  static constexpr std::string_view kNameRow = "name";
  static constexpr std::string_view kLevelRow = "level";
  static constexpr std::string_view kCostRow = "cost";

  platform::core::ObjRef<KRU_Storage> _STORAGE;
  std::vector<platform::core::ObjRef<KRU_Stat_Element>> _ELEMENTS;
  platform::core::Event<> evt_stat_change;

  // The value and comment columns of the row called `name`; empty for an unknown name.
  std::string GetVal(const std::string& name) const;
  std::string GetComment(const std::string& name) const;
  // The plus and minus of the row called `name`. Both fire evt_stat_change, even when nothing
  // changed, and return the row's new value text.
  std::string Add(const std::string& name);
  std::string Del(const std::string& name);

  void Refresh();
  void Show();
  void Hide();

  int type() const { return _type; }
  int level() const { return _level; }

 protected:
  void Awake() override;

 private:
  void Step(const std::string& name, int delta);
  void StepType(int delta);
  void StepLevel(int delta);
  KRU_Unit_Specification* Current() const;
  int LevelsCount() const;

  int _type = 0;
  int _level = 0;
};
