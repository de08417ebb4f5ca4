#pragma once

#include <glm/vec2.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjRef.h"
#include "platform/widgets/LayoutRect.h"
#include "platform/widgets/TextLabel.h"

class KRU_Storage;

// The unlock card: a picture of the level a player body type has just reached by merging, with
// its life and strength, presented once per type and level. The top level of some types adds a
// second page, the type page, shown when the card is closed.
class KRU_Cards : public platform::core::Behaviour<KRU_Cards> {
 public:
  template <class T>
  using Ref = platform::core::ObjRef<T>;
  using ObjectList = std::vector<Ref<platform::core::GameObject>>;

  static constexpr float kSlideDistance = 1920;
  static constexpr float kSlideTime = 0.3f;

  Ref<KRU_Storage> _STORAGE;
  // Card pictures of player body types 0 to 3; entry i shows level i + 1.
  ObjectList _CARDS_0;
  ObjectList _CARDS_1;
  ObjectList _CARDS_2;
  ObjectList _CARDS_3;
  Ref<platform::ui::TextLabel> _TXT_LIFE;
  Ref<platform::ui::TextLabel> _TXT_STRANGE;  // shows the fighter's strength (its attack)
  ObjectList _TYPE_OBJECTS;
  ObjectList _CARD_OBJECTS;
  // Entry 0 is the type panel of every body type but 2, entry 1 that of type 2.
  ObjectList _TYPES;
  Ref<platform::ui::LayoutRect> _CARD_MAIN;

  // Prepares the card page; true when this level of this type was never presented before.
  // `strange` is the fighter's strength (its attack).
  bool ShowCard(int type, int level, int life, int strange);
  void StartShow();
  void ShowType(int type);
  // The close button.
  void Close();

  int type_to_show() const { return _type_to_show; }

 protected:
  void Awake() override;

 private:
  ObjectList* CardsOf(int type);
  void SetTypePanels(bool other, bool type_2);

  int _type_to_show = -1;
  // Where the card frame rests, kept while it slides so a second slide starts from there.
  glm::vec2 _rest_position{0.0f};
};
