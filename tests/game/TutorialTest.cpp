/*
 * Checks what moves the tutorial from step to step, what it stores and logs, and where its finger
 * is drawn. Tests start at a stored step with one marker object hung on each step from 0 to 7, so
 * the step can be read off the scene as well as from the counter. The finger tests project
 * fighters and cells to the screen and compare them with the finger, at rest and after some frames
 * of its slide.
 */
#include "GameFixture.h"
#include "platform/render/Screen.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/LayoutGeometry.h"
#include "platform/widgets/LayoutRect.h"
#include "support/ScreenShapes.h"

namespace {

// The tutorial with one hint object per step, shown by its step and hidden by the next.
class Tutorial : public GameFixture {
 protected:
  // The hints are wired between Start and the first frame, because stored steps are replayed by
  // then and hints added later would miss them. With stored at 0 the key is left missing, as in a
  // fresh game.
  void StartWithHints(int stored, const scene::SessionOptions& options = {}) {
    if (stored > 0) SetPref(Saved::tutor, stored);
    Start(TinyDir(), options);
    for (int k = 0; k < 8; ++k) {
      hints_[k] = &session().scene().CreateObject("Hint" + std::to_string(k));
      hints_[k]->SetActive(false);
      tutor().ToShow(k).emplace_back(*hints_[k]);
      // Step k hides hint k - 1, so a replay up to step 3 leaves hint 3 alone visible; step 0 has
      // nothing to hide.
      if (k > 0) tutor().ToHide(k).emplace_back(*hints_[k - 1]);
    }
    Frames(1);
  }
  int ShownHint() {
    int shown = -1;
    for (int k = 0; k < 8; ++k) {
      // The result is -1 when no hint is active and -2 when several are. Once at -2 it stays
      // there, so an overlap cannot pass for a valid step.
      if (hints_[k]->active_self()) shown = shown == -1 ? k : -2;
    }
    return shown;
  }
  std::vector<std::string> TutorialLines() {
    std::vector<std::string> lines;
    for (const auto& line : log.Texts()) {
      // rfind with position 0 matches at the start of the line only, so a line that merely
      // contains the word is not taken.
      if (line.rfind("Tutorial ", 0) == 0 || line.rfind("Fin:", 0) == 0) lines.push_back(line);
    }
    return lines;
  }
  platform::ui::LayoutRect& Finger() {
    return *field()._FINGER->GetComponent<platform::ui::LayoutRect>();
  }

  // These point into the current session's scene, and each StartWithHints overwrites all eight.
  platform::core::GameObject* hints_[8] = {};
};

TEST_F(Tutorial, AFreshGameShowsTheFirstHintAndAdvancesOnTheFailScreen) {
  StartWithHints(0);
  EXPECT_EQ(tutor().step(), 0);
  EXPECT_EQ(ShownHint(), 0);
  EXPECT_FALSE(HasPref(Saved::tutor));
  gui().evt_win_fin.Fire();  // a won level closed at step 0 changes nothing
  EXPECT_EQ(tutor().step(), 0);
  gui().evt_fail_fin.Fire();
  EXPECT_EQ(tutor().step(), 1) << "the fail screen's two handlers advance one step only";
  EXPECT_EQ(ShownHint(), 1);
  EXPECT_EQ(Pref(Saved::tutor), 1);
  EXPECT_EQ(TutorialLines(), (std::vector<std::string>{"Tutorial 1"}));
}

TEST_F(Tutorial, StoredStepsAreReplayedAtStart) {
  struct Case {
    int stored;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {2, {"Tutorial 1", "Tutorial 2"}},
      {3, {"Tutorial 1", "Tutorial 2", "Tutorial 3"}},
      {7,
       {"Tutorial 1", "Tutorial 2", "Tutorial 3", "Tutorial 4", "Tutorial 5", "Tutorial 6",
        "Tutorial 7"}},
  };
  for (const Case& c : cases) {
    // Without this the lines replayed by the case before would be compared too.
    log.Clear();
    StartWithHints(c.stored);
    EXPECT_EQ(tutor().step(), c.stored);
    EXPECT_EQ(ShownHint(), c.stored);
    EXPECT_EQ(TutorialLines(), c.lines);
  }
  // At the end nothing advances any more.
  gui().evt_fail_fin.Fire();
  // The session is still the one of the loop's last case, which started at step 7.
  tutor().Merge();
  tutor().FinishType(2);
  EXPECT_EQ(tutor().step(), 7);
}

TEST_F(Tutorial, TypePagesAdvanceOnlyAtTheirSteps) {
  StartWithHints(5);
  // At step 5 only page 3 counts and at step 6 only page 2. A repeated page 3 at step 6 is still
  // logged, but as "Fin:3" and without an advance.
  tutor().FinishType(2);
  EXPECT_EQ(tutor().step(), 5);
  tutor().FinishType(3);
  EXPECT_EQ(tutor().step(), 6);
  tutor().FinishType(3);
  EXPECT_EQ(tutor().step(), 6);
  EXPECT_EQ(TutorialLines().back(), "Fin:3");
  tutor().FinishType(2);
  EXPECT_EQ(tutor().step(), 7);
}

TEST_F(Tutorial, AnotherPurchaseAtTheDraggingStepDoesNotAdvance) {
  StartWithHints(2);
  // With 1000 to spend, a lack of money cannot be the reason the step stays at 2.
  storage().set_money(1000);
  main().OnBuyUnit(0);
  EXPECT_EQ(tutor().step(), 2);
}

TEST_F(Tutorial, TheFirstFingerPointsFromTheBoughtFighterToTheOtherInLayoutUnits) {
  // A fighter already waits at (2, 2) next to the layout's one at (3, 2).
  SaveLayout({{0, 0, 2, 2}, {0, 0, 3, 2}});
  scene::SessionOptions screen;
  screen.screen_width = 608;
  screen.screen_height = 1080;
  StartWithHints(2, screen);
  const glm::vec2 pixel = Screen(At(2, 2)->transform().position());
  // The layout is 1920 units high, so on this 1080-pixel screen one pixel is about 1.78 units:
  // pixel x 304, the middle, becomes about 540.
  const glm::vec2 expected = pixel * (1920.0f / 1080.0f);
  EXPECT_NEAR(Finger().anchored_position().x, expected.x, 1e-2);
  EXPECT_NEAR(Finger().anchored_position().y, expected.y, 1e-2);
  // It slides toward the other fighter.
  const glm::vec2 to = Screen(At(3, 2)->transform().position()) * (1920.0f / 1080.0f);
  // The slide is still under way here, so the test asks only that the finger has come closer, not
  // that it has arrived.
  Frames(15);
  const glm::vec2 now = Finger().anchored_position();
  EXPECT_LT(glm::distance(now, to), glm::distance(expected, to));
}

TEST_F(Tutorial, TheSecondFingerRunsBetweenTheFourthColumnsBackAndFrontCells) {
  StartWithHints(3);
  // Cell 11 is where this slide starts; the test over all screen shapes below expects it to end on
  // cell 9.
  const glm::vec3 back = field().my_cells_stack()[11]->transform().position();
  const glm::vec2 expected = Screen(back);
  EXPECT_NEAR(Finger().anchored_position().x, expected.x, 1e-2) << "1920-high screen: units = px";
  EXPECT_NEAR(Finger().anchored_position().y, expected.y, 1e-2);
}

// Whatever the screen's shape, the finger is drawn on the fighter it points from and slides
// onto the one it points to.
TEST_F(Tutorial, TheFingerIsDrawnOnTheFightersOnEveryScreen) {
  // A fighter already waits at (2, 2) next to the layout's one at (3, 2).
  SaveLayout({{0, 0, 2, 2}, {0, 0, 3, 2}});
  for (const test_support::ScreenShape shape : test_support::kScreenShapes) {
    for (const int step : {2, 3}) {
      scene::SessionOptions screen;
      screen.screen_width = shape.width;
      screen.screen_height = shape.height;
      StartWithHints(step, screen);
      // Cells and fighters are looked up again after every start, since each start makes a new
      // session.
      const auto& cells = field().my_cells_stack();
      const glm::vec3 from =
          step == 2 ? At(2, 2)->transform().position() : cells[11]->transform().position();
      const glm::vec3 to =
          step == 2 ? At(3, 2)->transform().position() : cells[9]->transform().position();
      // This reads where the finger ends up on the screen, in pixels, so no layout factor is
      // needed. It is evaluated anew at each call, once before the slide and once after.
      const auto drawn = [&] {
        return platform::ui::OnScreen(session().scene().Service<platform::render::Screen>(),
                                      Finger())
            .center;
      };
      const std::string where = "step " + std::to_string(step) + " on " + shape.name();
      EXPECT_LT(glm::distance(drawn(), Screen(from)), 2.0f) << where;
      Frames(32);  // half a second's slide
      EXPECT_LT(glm::distance(drawn(), Screen(to)), 2.0f) << where;
    }
  }
}

}  // namespace
