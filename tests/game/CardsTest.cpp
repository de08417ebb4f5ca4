/*
 * Tests the card presenter: how a newly reached level of a body type waits its turn, slides in and
 * is stored, and when closing it leads on to a type page. Most tests build a CardStage, raise
 * cards through the storage's TryShowCard and step time in eighths of a second. The last ones use
 * the game fixture and reach the presenter through real merges. Close drives the sequence, since
 * it hides the presenter, turns to the type page or prepares the next waiting card.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "game/flow/Names.h"
#include "game/progress/KRU_Cards.h"
#include "game/ui/KRU_Stat.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PrefsCommitSystem.h"

using platform::core::GameObject;

namespace {

// Used wherever a test touches the store directly. It must equal the prefix KRU_Storage works
// with, or the tutorial step written by CardStage would not be found.
constexpr const char* kPrefix = "KRU_merge_096_";
// An eighth of a second is exact in binary, so summed frames meet the pause and the slide times
// without rounding drift.
constexpr float kFrame = 0.125f;
// Card level n shows picture n - 1, so level 3 shows the picture named with a 2 at its end.
constexpr int kTopLevel = 3;
// Where a slide must end; it starts 1920 units higher, at y = 2880.
const glm::vec2 kRest{540, 960};

// A card presenter with three pictures per body type (so level 3 is the top card level), the
// store and a tutorial that replays to `tutor_step`, built by hand in a bare scene.
struct CardStage {
  // The tutorial step goes into the store before the storage and tutorial components exist, so
  // that they can find it when they load.
  explicit CardStage(int tutor_step) {
    scene.Service<platform::prefs::PrefsCommitSystem>().Attach(&store);
    store.SetInt(kPrefix + std::string(KRU_Storage::Field(KRU_Storage::Saved::tutor).key),
                 tutor_step);
    GameObject& game = scene.CreateObject("Game");
    storage = &game.AddComponent<KRU_Storage>();
    // Four frames of kFrame: a card is still hidden after 0.375 s and shows at 0.5 s.
    storage->_CARD_PAUSE = 0.5f;
    storage->_WOMAN = &scene.CreateTemplate("Woman").AddComponent<KRU_Unit>();
    storage->_ENEMY = &scene.CreateTemplate("Man").AddComponent<KRU_Unit>();
    tutor = &game.AddComponent<KRU_Tutor>();
    tutor->_STORAGE = storage;
    WireTutorBoard();

    root = &scene.CreateObject("Cards");
    cards = &root->AddComponent<KRU_Cards>();
    cards->_STORAGE = storage;
    storage->_CARDS = cards;
    // Indexed by body type, so picture i of type k gets the name "Card k i" that ShownPictures
    // reports.
    KRU_Cards::ObjectList* lists[] = {&cards->_CARDS_0, &cards->_CARDS_1, &cards->_CARDS_2,
                                      &cards->_CARDS_3};
    for (int k = 0; k < 4; ++k) {
      for (int i = 0; i < kTopLevel; ++i) {
        lists[k]->emplace_back(Child("Card " + std::to_string(k) + " " + std::to_string(i)));
      }
    }
    cards->_TXT_LIFE = &Child("Life").AddComponent<platform::ui::TextLabel>();
    cards->_TXT_STRANGE = &Child("Strange").AddComponent<platform::ui::TextLabel>();
    cards->_TYPE_OBJECTS.emplace_back(Child("Type page"));
    cards->_CARD_OBJECTS.emplace_back(Child("Card page"));
    // Entry 0 serves types 1 and 3, entry 1 serves type 2.
    cards->_TYPES.emplace_back(Child("Type panel"));
    cards->_TYPES.emplace_back(Child("Type 2 panel"));
    frame = &Child("Frame").AddComponent<platform::ui::LayoutRect>();
    frame->SetAnchoredPosition(kRest);
    cards->_CARD_MAIN = frame;
    root->SetActive(false);
    scene.Step(kFrame);
  }

  // What the tutorial points at on the board: an empty field, and a game controller that never
  // runs, since the cards need only its events.
  void WireTutorBoard() {
    GameObject& idle = scene.CreateObject("Idle Main");
    // Switched off before the controller is added; the other way round the controller could wake.
    idle.SetActive(false);
    tutor->_MAIN = &idle.AddComponent<KRU_Main>();
    auto& field = scene.CreateObject("Field").AddComponent<KRU_Field>();
    field._STORAGE = storage;
    field._TUTOR = tutor;
    auto& stat = scene.CreateObject("Stat").AddComponent<KRU_Stat>();
    stat._STORAGE = storage;
    field._STAT = &stat;
    field._CELL_PROTO = &scene.CreateTemplate("Cell");
    GameObject& finger = scene.CreateObject("Finger");
    finger.AddComponent<platform::ui::LayoutRect>();
    finger.SetActive(false);
    field._FINGER = &finger;
    tutor->_FIELD = &field;
  }

  GameObject& Child(const std::string& name) { return scene.CreateObject(name, root); }
  // Steps whole frames until at least the given time has passed: 0.375 gives 3 steps and 1 gives
  // 8. A time between two frames is rounded up.
  void Run(float seconds) {
    for (float t = 0; t < seconds; t += kFrame) scene.Step(kFrame);
  }
  bool Shown() const { return root->active_self(); }
  bool Active(const KRU_Cards::ObjectList& list, std::size_t i) const {
    return list.at(i)->active_self();
  }
  // Reads each picture's own flag and not the presenter's, so it also reports a card that is
  // prepared but still waiting out its pause.
  std::vector<std::string> ShownPictures() const {
    std::vector<std::string> names;
    for (const auto* list :
         {&cards->_CARDS_0, &cards->_CARDS_1, &cards->_CARDS_2, &cards->_CARDS_3}) {
      for (const auto& card : *list) {
        if (card->active_self()) names.push_back(card->name());
      }
    }
    return names;
  }
  // Reads the store instead of asking the storage component, to prove that a value was really
  // saved. The key is found by adding the type to type_opened_0, so these entries must stay
  // consecutive in Saved. The default of -1 tells a missing key from a stored 0.
  int StoredOpened(int type) const {
    const auto opened =
        static_cast<KRU_Storage::Saved>(static_cast<int>(KRU_Storage::Saved::type_opened_0) + type);
    return store.GetInt(kPrefix + std::string(KRU_Storage::Field(opened).key), -1);
  }

  // The log and the store are declared before the scene and so outlive it. The raw pointers below
  // point into the scene and own nothing.
  platform::core::LogCapture log;
  platform::prefs::MemoryPrefStore store;
  platform::core::Scene scene;
  KRU_Storage* storage = nullptr;
  KRU_Tutor* tutor = nullptr;
  GameObject* root = nullptr;
  KRU_Cards* cards = nullptr;
  platform::ui::LayoutRect* frame = nullptr;
};

TEST(Cards, EachLevelOfATypeIsPresentedOnceAfterThePause) {
  CardStage s(7);
  // Both pages start in the wrong state, so the checks below prove that preparing a card switches
  // them.
  s.cards->_TYPE_OBJECTS[0]->SetActive(true);
  s.cards->_CARD_OBJECTS[0]->SetActive(false);
  s.storage->TryShowCard(0, 1, 200, 15);
  EXPECT_EQ(s.ShownPictures(), std::vector<std::string>{"Card 0 0"});
  EXPECT_EQ(s.cards->_TXT_LIFE->text(), "200");
  EXPECT_EQ(s.cards->_TXT_STRANGE->text(), "15");
  EXPECT_TRUE(s.Active(s.cards->_CARD_OBJECTS, 0));
  EXPECT_FALSE(s.Active(s.cards->_TYPE_OBJECTS, 0));
  EXPECT_FALSE(s.Active(s.cards->_TYPES, 0));
  EXPECT_FALSE(s.Active(s.cards->_TYPES, 1));
  EXPECT_EQ(s.storage->GetOpened(0), 1);
  // Picture, texts and stored level are set within TryShowCard; only the appearance waits for the
  // pause.
  EXPECT_EQ(s.StoredOpened(0), 1) << "the store is saved at once";

  s.Run(0.375f);
  EXPECT_FALSE(s.Shown()) << "the card waits for the pause";
  s.Run(kFrame);
  ASSERT_TRUE(s.Shown());
  EXPECT_FLOAT_EQ(s.frame->anchored_position().y, kRest.y + 1920) << "starts a screen above";
  s.Run(0.375f);
  EXPECT_FLOAT_EQ(s.frame->anchored_position().y, kRest.y);
  EXPECT_FLOAT_EQ(s.frame->anchored_position().x, kRest.x);
  s.cards->Close();
  EXPECT_FALSE(s.Shown()) << "type 0 has no type page";

  // The same level, or a lower one, again: nothing.
  s.storage->TryShowCard(0, 2, 400, 30);
  s.Run(1);
  s.cards->Close();
  // The opened level is now 2, so both calls are refused. They must not touch the texts either:
  // life stays at 400 and does not become 999.
  for (int level : {2, 1}) {
    EXPECT_FALSE(s.cards->ShowCard(0, level, 999, 99)) << level;
    s.storage->TryShowCard(0, level, 999, 99);
  }
  s.Run(1);
  EXPECT_FALSE(s.Shown());
  EXPECT_EQ(s.cards->_TXT_LIFE->text(), "400");
  EXPECT_EQ(s.StoredOpened(0), 2);

  // Each type keeps its own entry.
  EXPECT_TRUE(s.cards->ShowCard(1, 1, 50, 5));
  EXPECT_EQ(s.ShownPictures(), std::vector<std::string>{"Card 1 0"});
  EXPECT_EQ(s.StoredOpened(1), 1);
  EXPECT_EQ(s.StoredOpened(0), 2);
}

// At the top level type 2 gets its page at both steps tried, types 1 and 3 only at step 5, and
// type 0 not at all. One level below the top there is no page.
TEST(Cards, TopLevelLeadsToTheTypePageOnlyForTypeTwoOrTheTutorialsTypes) {
  struct Case {
    int type;
    int level;
    int tutor_step;
    int panel;  // _TYPES entry of the type page; -1 = no type page
  };
  const Case cases[] = {
      {2, kTopLevel, 7, 1},  {2, kTopLevel, 5, 1},      {1, kTopLevel, 5, 0},
      {3, kTopLevel, 5, 0},  {1, kTopLevel, 4, -1},     {3, kTopLevel, 6, -1},
      {0, kTopLevel, 5, -1}, {2, kTopLevel - 1, 7, -1}, {1, kTopLevel - 1, 5, -1},
  };
  for (const Case& c : cases) {
    const std::string what = "type " + std::to_string(c.type) + " level " +
                             std::to_string(c.level) + " at step " + std::to_string(c.tutor_step);
    CardStage s(c.tutor_step);
    // If the stored step were not taken over, the case would test some other situation, so it
    // stops here.
    ASSERT_EQ(s.tutor->step(), c.tutor_step);
    s.storage->TryShowCard(c.type, c.level, 10, 1);
    s.Run(1);
    ASSERT_TRUE(s.Shown()) << what;
    // Cleared so that the first text found later can only come from Close.
    s.log.Clear();
    s.cards->Close();
    if (c.panel < 0) {
      EXPECT_FALSE(s.Shown()) << what;
      EXPECT_FALSE(s.log.Contains("Fin:")) << what;
      continue;
    }
    ASSERT_TRUE(s.Shown()) << what;
    EXPECT_TRUE(s.ShownPictures().empty()) << what;
    EXPECT_TRUE(s.Active(s.cards->_TYPE_OBJECTS, 0)) << what;
    EXPECT_FALSE(s.Active(s.cards->_CARD_OBJECTS, 0)) << what;
    EXPECT_EQ(s.Active(s.cards->_TYPES, 0), c.panel == 0) << what;
    EXPECT_EQ(s.Active(s.cards->_TYPES, 1), c.panel == 1) << what;
    EXPECT_EQ(s.log.Texts().front(), "Fin:" + std::to_string(c.type)) << what;
    // Showing the page uses up the pending type, and -1 means none is left; that is why the next
    // Close hides the presenter and does not open the page again.
    EXPECT_EQ(s.cards->type_to_show(), -1) << what;
    s.cards->Close();
    EXPECT_FALSE(s.Shown()) << what << ": the second close hides the presenter";
  }
}

TEST(Cards, EverySlideInEndsWithTheTutorialsMerge) {
  struct Case {
    const char* page;
    std::function<void(KRU_Cards&)> show;
  };
  const Case cases[] = {
      {"card page", [](KRU_Cards& c) { c.StartShow(); }},
      {"type page", [](KRU_Cards& c) { c.ShowType(1); }},
  };
  for (const Case& c : cases) {
    CardStage s(2);  // the merge step
    c.show(*s.cards);
    EXPECT_TRUE(s.Shown()) << c.page;
    // After two frames, 0.25 s, the slide is still under way. The third frame ends it and moves
    // the tutorial from step 2 to 3.
    s.Run(2 * kFrame);
    EXPECT_EQ(s.tutor->step(), 2) << c.page << ": not before the slide ends";
    EXPECT_GT(s.frame->anchored_position().y, kRest.y) << c.page;
    s.Run(kFrame);
    EXPECT_FLOAT_EQ(s.frame->anchored_position().y, kRest.y) << c.page;
    EXPECT_EQ(s.tutor->step(), 3) << c.page;
  }
}

TEST(Cards, TypePageClosedMidSlideStillEndsInPlace) {
  CardStage s(7);
  s.storage->TryShowCard(2, kTopLevel, 10, 1);
  // The pause and one frame of the slide, so the card is visible but not yet in place.
  s.Run(0.5f + kFrame);
  ASSERT_GT(s.frame->anchored_position().y, kRest.y);
  s.cards->Close();  // the type page slides in from the top again
  // The new slide is measured from the resting place and not from where the interrupted one had
  // got to, otherwise the page would come to rest too high.
  EXPECT_FLOAT_EQ(s.frame->anchored_position().y, kRest.y + 1920);
  s.Run(1);
  EXPECT_FLOAT_EQ(s.frame->anchored_position().y, kRest.y);
}

TEST(Cards, CardsEarnedWhileOneWaitsOrShowsFollowInTurn) {
  CardStage s(7);
  s.storage->TryShowCard(2, kTopLevel, 10, 1);  // the card, then its type page
  s.Run(kFrame);
  s.storage->TryShowCard(0, 1, 200, 15);
  s.storage->TryShowCard(1, 1, 50, 5);
  s.storage->TryShowCard(0, 1, 200, 15);  // the same level again: one card for both
  // Requests that arrive meanwhile change neither the prepared picture nor the store.
  EXPECT_EQ(s.ShownPictures(), std::vector<std::string>{"Card 2 2"}) << "the first card stays";
  EXPECT_EQ(s.StoredOpened(0), 0) << "not presented yet, so not stored";
  EXPECT_EQ(s.StoredOpened(1), 0);

  std::vector<std::string> shown;
  // The comma runs a second first, so pause and slide are over before Shown is asked. The loop
  // ends once nothing shows; the limit of 6 stops a presenter that would never hide.
  for (int close = 0; close < 6 && (s.Run(1), s.Shown()); ++close) {
    const std::vector<std::string> pictures = s.ShownPictures();
    // A visible presenter without any picture is on its type page.
    shown.push_back(pictures.empty() ? "type page" : pictures.front());
    s.cards->Close();
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"Card 2 2", "type page", "Card 0 0", "Card 1 0"}));
  EXPECT_EQ(s.cards->_TXT_LIFE->text(), "50");
  EXPECT_EQ(s.StoredOpened(0), 1);
  EXPECT_EQ(s.StoredOpened(1), 1);
  EXPECT_EQ(s.StoredOpened(2), kTopLevel);
}

TEST(Cards, TheNextCardWaitsThePauseAndIsStoredWhenItComesUp) {
  CardStage s(7);
  s.storage->TryShowCard(0, 1, 200, 15);
  s.Run(1);
  s.storage->TryShowCard(1, 1, 50, 5);
  // A whole second passes and the waiting card still does not come up: time alone never replaces a
  // card, only Close does.
  s.Run(1);
  EXPECT_EQ(s.StoredOpened(1), 0);
  s.cards->Close();
  EXPECT_FALSE(s.Shown());
  EXPECT_EQ(s.StoredOpened(1), 1) << "prepared as it comes up";
  s.Run(0.375f);
  EXPECT_FALSE(s.Shown()) << "the next card waits the pause as the first did";
  s.Run(kFrame);
  EXPECT_TRUE(s.Shown());
  EXPECT_EQ(s.ShownPictures(), std::vector<std::string>{"Card 1 0"});
}

// A real merge on the tiny content reaches the presenter with the fighter's new statistics.
class CardsInGame : public GameFixture {};

TEST_F(CardsInGame, MergingIntoANewLevelShowsItsCard) {
  // Written before Start, so the session finds two fighters of type 0 and level 0 next to each
  // other in columns 0 and 1.
  SetPref("_cnt", 2);
  for (int n = 0; n < 2; ++n) {
    const std::string i = std::to_string(n);
    SetPref("_enemy_" + i, 1);
    SetPref("_type_" + i, 0);
    SetPref("_level_" + i, 0);
    SetPref("_x_" + i, n);
    SetPref("_y_" + i, 0);
  }
  SetPref(Saved::tutor, 7);
  Start();
  auto& scene = session().scene();
  GameObject& root = scene.CreateObject("Cards");
  root.SetActive(false);  // wakes when it shows, wired by then
  auto& cards = root.AddComponent<KRU_Cards>();
  cards._STORAGE = &storage();
  cards._CARDS_0 = {&scene.CreateObject("Card 0 0", &root), &scene.CreateObject("Card 0 1", &root)};
  cards._TXT_LIFE = &scene.CreateObject("Life", &root).AddComponent<platform::ui::TextLabel>();
  cards._TXT_STRANGE =
      &scene.CreateObject("Strange", &root).AddComponent<platform::ui::TextLabel>();
  cards._CARD_MAIN = &scene.CreateObject("Frame", &root).AddComponent<platform::ui::LayoutRect>();
  storage()._CARDS = &cards;
  Frames(1);

  KRU_Unit* occupant = At(1, 0);
  // Moves the fighter onto its neighbour's cell, as a drag would, and PutIt merges it into the
  // occupant. At goes by cell and not by position, so it still finds the moved fighter.
  At(0, 0)->transform().SetPosition(field().CellCenter(1, 0, false));
  field().PutIt(At(0, 0));
  ASSERT_EQ(occupant->level(), 1);
  EXPECT_EQ(cards._TXT_LIFE->text(), std::to_string(occupant->GetLife()));
  EXPECT_EQ(cards._TXT_STRANGE->text(),
            std::to_string(storage().GetSpecification(0, 1, false).attack));
  // The new level 1 picks picture 1 - 1 = 0.
  EXPECT_TRUE(cards._CARDS_0[0]->active_self());
  EXPECT_FALSE(cards._CARDS_0[1]->active_self());
  EXPECT_FALSE(root.active_self());
  // The division is cut to whole frames; the two extra frames make up for that and for rounding.
  Frames(static_cast<int>(storage()._CARD_PAUSE / kDt) + 2);
  EXPECT_TRUE(root.active_self());
  EXPECT_EQ(Pref(Saved::type_opened_0), 1);
}

// Two merges of different types a few frames apart on the shipped content: both cards come, in
// the order earned.
TEST_F(CardsInGame, TwoMergesCloseTogetherShowBothCards) {
  // Each record is type, level, x and z: a pair of type 1 in row 0 and a pair of type 2 in row 1.
  SaveLayout({{1, 0, 0, 0}, {1, 0, 1, 0}, {2, 0, 0, 1}, {2, 0, 1, 1}});
  SetPref(Saved::tutor, 7);
  Start(AssetsDir());
  Frames(1);
  GameObject& presenter = *session().scene().Find("HUD/Cards");
  const auto shown = [&] {
    std::vector<std::string> names;
    for (int type = 1; type <= 2; ++type) {
      const std::string name = names::CardPicture(type, 1);
      // A waiting card already has its picture switched on, so the presenter must be active too.
      if (presenter.active_self() &&
          session().scene().Find("HUD/Cards/Card/" + name)->active_self()) {
        names.push_back(name);
      }
    }
    return names;
  };
  const auto merge = [&](int z) {
    At(0, z)->transform().SetPosition(field().CellCenter(1, z, false));
    field().PutIt(At(0, z));
  };
  merge(0);
  Frames(3);
  merge(1);
  Frames(150);
  EXPECT_EQ(shown(), std::vector<std::string>{names::CardPicture(1, 1)});
  EXPECT_EQ(Pref(Saved::type_opened_2), 0) << "the second card is not stored before it shows";
  // The first card was still up after 150 frames; closing it is what lets the second one through.
  presenter.GetComponent<KRU_Cards>()->Close();
  Frames(150);
  EXPECT_EQ(shown(), std::vector<std::string>{names::CardPicture(2, 1)});
  EXPECT_EQ(Pref(Saved::type_opened_1), 1);
  EXPECT_EQ(Pref(Saved::type_opened_2), 1);
}

}  // namespace
