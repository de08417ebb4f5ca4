/*
 * Checks that the scene's UI selection holds the object selected last and reads null once that
 * object's destruction takes effect, even when its slot is reused, or after an explicit clear.
 */
#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "platform/widgets/Selection.h"

using platform::core::GameObject;
using platform::core::Scene;
using platform::ui::UiSelection;

namespace {

TEST(UiSelection, ReadsNoneOnceTheSelectedElementIsDestroyed) {
  Scene scene;
  GameObject& buy = scene.CreateObject("Buy");
  GameObject& sell = scene.CreateObject("Sell");
  UiSelection& selection = scene.Service<UiSelection>();
  EXPECT_EQ(selection.current(), nullptr);

  selection.Select(buy);
  selection.Select(sell);
  EXPECT_EQ(selection.current(), &sell);
  scene.Destroy(sell);
  EXPECT_EQ(selection.current(), &sell) << "destruction waits for the end of the frame";
  // The step ends the frame, and only then does the pending destruction take effect.
  scene.Step(0.1f);
  EXPECT_EQ(selection.current(), nullptr);

  // The freed slot goes to the next object; the selection must not see it.
  scene.CreateObject("Later");
  EXPECT_EQ(selection.current(), nullptr);

  selection.Select(buy);
  selection.Clear();
  EXPECT_EQ(selection.current(), nullptr);
}

}  // namespace
