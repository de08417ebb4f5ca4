#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/ObjRef.h"
#include "platform/widgets/TextLabel.h"

class KRU_Stat;

// One row of the tuning panel: its name picks what the row shows and what its plus and minus
// buttons change.
class KRU_Stat_Element : public platform::core::Behaviour<KRU_Stat_Element> {
 public:
  platform::core::ObjRef<KRU_Stat> _STATS;
  std::string _NAME;
  platform::core::ObjRef<platform::ui::TextLabel> _VAL;
  platform::core::ObjRef<platform::ui::TextLabel> _COMMENT;

  void Refresh();
  // Bound to the row's plus and minus buttons.
  void OnAdd();
  void OnDel();

 protected:
  void Awake() override;
  void Start() override;
};
