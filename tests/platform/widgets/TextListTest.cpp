/*
 * Checks that the scene's text list follows its labels as they are copied, destroyed, disabled and
 * enabled, and that labels alone do not bring a list into being.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/widgets/TextLabel.h"
#include "platform/widgets/TextList.h"

namespace platform::ui {
namespace {

bool Listed(const TextList& list, const TextLabel& label) {
  return std::find(list.labels().begin(), list.labels().end(), &label) != list.labels().end();
}

TEST(TextList, HoldsTheEnabledLabelsAndNoneOfAnUndrawnScene) {
  core::Scene scene;
  // Asking for the service is what gives this scene a list. The headless scene below does not ask,
  // and its label creates none.
  auto& list = scene.Service<TextList>();
  core::GameObject& money = scene.CreateTemplate("Money");
  auto& proto = money.AddComponent<TextLabel>();
  proto.space = TextSpace::kWorld;
  auto& title = scene.CreateObject("Title").AddComponent<TextLabel>();
  scene.Begin();
  EXPECT_EQ(list.labels().size(), 1u) << "a template is not drawn";
  EXPECT_TRUE(Listed(list, title));

  // Copies come and go as the money texts do: listed with their style, gone once destroyed.
  auto& first = *scene.Instantiate(money).GetComponent<TextLabel>();
  auto& second = *scene.Instantiate(money).GetComponent<TextLabel>();
  EXPECT_EQ(first.space, TextSpace::kWorld);
  EXPECT_EQ(list.labels().size(), 3u);
  scene.Destroy(first.game_object());
  scene.Step(0.1f);
  EXPECT_EQ(list.labels().size(), 2u);
  EXPECT_TRUE(Listed(list, second));
  EXPECT_TRUE(Listed(list, title));
  title.set_enabled(false);
  second.game_object().SetActive(false);
  // Two different ways out: the title's component is off, while the second label's whole object is
  // inactive.
  EXPECT_TRUE(list.labels().empty());
  title.set_enabled(true);
  EXPECT_TRUE(Listed(list, title));

  core::Scene headless;
  headless.CreateObject("Title").AddComponent<TextLabel>();
  headless.Begin();
  EXPECT_EQ(headless.FindService<TextList>(), nullptr);
}

}  // namespace
}  // namespace platform::ui
