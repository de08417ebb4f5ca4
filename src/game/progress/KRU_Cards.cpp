/*
 * Presents one unlock at a time as a card that slides in, with an optional second page. ShowCard
 * checks the unlock against the stored level, fills the page and notes in _type_to_show whether a
 * type page follows; StartShow then activates the object and slides it. Close reads that field to
 * choose between hiding the object, which lets the storage bring up its next card, and turning to
 * the type page.
 */
#include "game/progress/KRU_Cards.h"

#include <string>

#include "game/progress/KRU_Storage.h"
#include "game/ui/KRU_Tutor.h"
#include "platform/core/Activation.h"
#include "platform/core/RequireRefs.h"
#include "platform/tween/Tweening.h"

namespace {

constexpr int kCardTypes = 4;
// Type 2 always has a type page at its top level; types 1 and 3 only while the tutorial waits
// for them.
constexpr int kAlwaysTypePage = 2;
constexpr int kTutorTypeStep = 5;

using platform::core::SetActive;

void SetActiveAt(const KRU_Cards::ObjectList& objects, std::size_t index, bool active) {
  // An index past the list or an unassigned entry is skipped, so a level without a picture shows
  // none rather than failing.
  if (index < objects.size() && objects[index]) objects[index]->SetActive(active);
}

int TutorStep(platform::core::Scene& scene) {
  const KRU_Tutor* tutor = KRU_Tutor::Of(scene);
  // -1 stands for no tutorial and can't equal kTutorTypeStep.
  return tutor ? tutor->step() : -1;
}

}  // namespace

void KRU_Cards::Awake() {
  platform::core::RequireRefs(*this, {{"_STORAGE", _STORAGE},
                                      {"_CARDS_0", _CARDS_0},
                                      {"_CARDS_1", _CARDS_1},
                                      {"_CARDS_2", _CARDS_2},
                                      {"_CARDS_3", _CARDS_3},
                                      {"_TXT_LIFE", _TXT_LIFE},
                                      {"_TXT_STRANGE", _TXT_STRANGE},
                                      {"_TYPE_OBJECTS", _TYPE_OBJECTS},
                                      {"_CARD_OBJECTS", _CARD_OBJECTS},
                                      {"_TYPES", _TYPES},
                                      {"_CARD_MAIN", _CARD_MAIN}});
}

KRU_Cards::ObjectList* KRU_Cards::CardsOf(int type) {
  switch (type) {
    case 0:
      return &_CARDS_0;
    case 1:
      return &_CARDS_1;
    case 2:
      return &_CARDS_2;
    case 3:
      return &_CARDS_3;
    default:
      return nullptr;
  }
}

void KRU_Cards::SetTypePanels(bool other, bool type_2) {
  SetActiveAt(_TYPES, 0, other);
  SetActiveAt(_TYPES, 1, type_2);
}

bool KRU_Cards::ShowCard(int type, int level, int life, int strange) {
  SetTypePanels(false, false);
  SetActive(_TYPE_OBJECTS, false);
  SetActive(_CARD_OBJECTS, true);
  // Only four player body types have cards and stored entries.
  if (type < 0 || type >= kCardTypes) return false;
  // Levels compare by order, not equality: once level 3 is stored, a later level 2 of that type is
  // turned down too.
  if (_STORAGE->GetOpened(type) >= level) return false;

  const bool top = level == static_cast<int>(_CARDS_0.size());
  if (top && type == kAlwaysTypePage) {
    _type_to_show = type;
  } else if (top && (type == 1 || type == 3) && TutorStep(scene()) == kTutorTypeStep) {
    _type_to_show = type;
  } else {
    _type_to_show = -1;
  }
  _STORAGE->SetOpened(type, level);

  _TXT_LIFE->SetText(std::to_string(life));
  _TXT_STRANGE->SetText(std::to_string(strange));
  for (int k = 0; k < kCardTypes; ++k) {
    const ObjectList& cards = *CardsOf(k);
    for (std::size_t i = 0; i < cards.size(); ++i) {
      // Levels count from 1 and pictures from 0: type 1 at level 2 lights entry 1 of _CARDS_1 and
      // puts out every other picture.
      const bool shown = k == type && static_cast<int>(i) == level - 1;
      SetActiveAt(cards, i, shown);
    }
  }
  return true;
}

void KRU_Cards::StartShow() {
  game_object().SetActive(true);
  platform::ui::LayoutRect& card = *_CARD_MAIN;
  // A slide cut short by the next one must not leave the frame off its place.
  if (platform::tween::Kill(card) == 0) _rest_position = card.anchored_position();
  card.SetAnchoredPosition(_rest_position + glm::vec2(0.0f, kSlideDistance));
  platform::tween::AnchorMove(card, _rest_position, kSlideTime).OnComplete([&scene = scene()] {
    if (KRU_Tutor* tutor = KRU_Tutor::Of(scene)) tutor->Merge();
  });
}

void KRU_Cards::Close() {
  if (_type_to_show < 0) {
    game_object().SetActive(false);
    // The object must be inactive by now: the storage counts an active card as busy and would
    // leave its queue waiting.
    if (KRU_Storage* storage = _STORAGE.get()) storage->OnCardClosed();
    return;
  }
  const int type = _type_to_show;
  ShowType(type);
  if (KRU_Tutor* tutor = KRU_Tutor::Of(scene())) tutor->FinishType(type);
  // Cleared last, so the next press of the close button takes the branch above and hides the
  // object.
  _type_to_show = -1;
}

void KRU_Cards::ShowType(int type) {
  StartShow();
  for (int k = 0; k < kCardTypes; ++k) SetActive(*CardsOf(k), false);
  SetActive(_TYPE_OBJECTS, true);
  SetActive(_CARD_OBJECTS, false);
  const bool type_2 = type == kAlwaysTypePage;
  SetTypePanels(!type_2, type_2);
}
