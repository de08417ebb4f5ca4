/*
 * Covers how objects are referred to and found. References read as empty once their target is
 * destroyed, abort with a telling message when dereferenced anyway, and can be checked as a group
 * when a component wakes. Type names, which appear in those messages, are checked for their
 * spelling. The rest looks up templates by registered name and scene objects by path.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/RequireRefs.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeName.h"

using platform::core::GameObject;
using platform::core::ObjRef;
using platform::core::Resources;
using platform::core::Scene;
using platform::core::Transform;

namespace {

TEST(ObjRef, ReadsAsNoneOnceTheTargetIsGoneEvenWhenItsSlotIsReused) {
  Scene scene;
  ObjRef<GameObject> first = &scene.CreateObject("First");
  ObjRef<Transform> first_transform = &first->transform();
  scene.Destroy(*first);
  // Destruction takes effect at the end of a step, so the references still hold until this has
  // run.
  scene.Step(0.1f);
  EXPECT_FALSE(first);
  EXPECT_FALSE(first_transform);
  EXPECT_EQ(first.get(), nullptr);

  // The freed slot goes to the next object; the old reference must not see it.
  ObjRef<GameObject> second = &scene.CreateObject("Second");
  EXPECT_FALSE(first);
  EXPECT_TRUE(second);
  EXPECT_EQ(second->name(), "Second");
  EXPECT_FALSE(ObjRef<GameObject>());
}

class Gauge : public platform::core::Behaviour<Gauge> {};

TEST(ObjRef, DereferencingWithoutATargetAbortsNamingTheType) {
  Scene scene;
  ObjRef<GameObject> empty;
  // The pattern leaves room for a namespace before the type name. A reference that was not set and
  // one whose target was destroyed give different messages.
  EXPECT_DEATH((void)empty->name(), "ObjRef<.*GameObject> dereferenced while empty");
  ObjRef<Transform> transform = &scene.CreateObject("Gone").transform();
  ObjRef<Gauge> gauge = &transform->game_object().AddComponent<Gauge>();
  scene.Destroy(transform->game_object());
  scene.Step(0.1f);
  EXPECT_DEATH((void)*transform, "ObjRef<.*Transform> dereferenced after its target was destroyed");
  EXPECT_DEATH((void)gauge->enabled(),
               "ObjRef<.*Gauge> dereferenced after its target was destroyed");
  // The unchecked ways stay quiet.
  EXPECT_EQ(gauge.get(), nullptr);
  EXPECT_FALSE(empty);
}

// Wired by hand, checked when it wakes.
class Panel : public platform::core::Behaviour<Panel> {
 public:
  ObjRef<GameObject> _LABEL;
  std::vector<ObjRef<GameObject>> _ROWS;

 protected:
  // Runs inside the SetActive call that first activates the object, so a missing reference aborts
  // there.
  void Awake() override {
    platform::core::RequireRefs(*this, {{"_LABEL", _LABEL}, {"_ROWS", _ROWS}});
  }
};

TEST(RequireRefs, AMissingReferenceAbortsNamingOwnerObjectAndField) {
  Scene scene;
  GameObject& label = scene.CreateObject("Label");
  GameObject& object = scene.CreateObject("Tuning");
  // Keeps Begin from waking the panel while its fields are still empty.
  object.SetActive(false);
  Panel& panel = object.AddComponent<Panel>();
  scene.Begin();
  // A death test runs its statement in a child process. In this process the object stays inactive
  // and the panel asleep, so the same call can be tried again below.
  EXPECT_DEATH(object.SetActive(true), "Panel on \"Tuning\" has no _LABEL");

  panel._LABEL = &label;
  GameObject& gone = scene.CreateObject("Row");
  // One live and one soon destroyed row: a single dead element is enough for the list to count as
  // missing.
  panel._ROWS = {&label, &gone};
  scene.Destroy(gone);
  scene.Step(0.1f);
  EXPECT_DEATH(object.SetActive(true), "Panel on \"Tuning\" has no _ROWS");

  panel._ROWS.pop_back();
  object.SetActive(true);
  EXPECT_TRUE(panel.is_active_and_enabled());
}

TEST(TypeName, SpellsTheTypeWithoutTheRestOfTheSignature) {
  static_assert(platform::core::TypeName<int>() == "int");
  static_assert(platform::core::TypeName<GameObject>().ends_with("GameObject"));
  // Just the two ends are compared, as the spelling in between, such as a default allocator,
  // differs among compilers.
  EXPECT_TRUE(platform::core::TypeName<std::vector<Gauge>>().starts_with("std::vector<"));
  EXPECT_TRUE(platform::core::TypeName<std::vector<Gauge>>().ends_with(">"));
}

TEST(Resources, LoadsRegisteredTemplatesWhileTheyLive) {
  // Held by pointer so that the scene can be destroyed in the middle of the test. Registering a
  // template does not keep it alive, and its name then loads as null.
  auto scene = std::make_unique<Scene>();
  GameObject& screen = scene->CreateTemplate("Consent");
  Resources::Register("Prefabs/Consent", screen);
  EXPECT_EQ(Resources::Load("Prefabs/Consent"), &screen);
  EXPECT_EQ(Resources::Load("Prefabs/Missing"), nullptr);
  scene.reset();
  EXPECT_EQ(Resources::Load("Prefabs/Consent"), nullptr);
  Resources::Unregister("Prefabs/Consent");
}

TEST(Scene, FindsObjectsByPath) {
  Scene scene;
  GameObject& root = scene.CreateObject("Canvas");
  GameObject& panel = scene.CreateObject("Shop", &root);
  GameObject& button = scene.CreateObject("Buy", &panel);
  EXPECT_EQ(scene.Find("Canvas"), &root);
  EXPECT_EQ(scene.Find("Canvas/Shop/Buy"), &button);
  EXPECT_EQ(scene.Find("Canvas/Nope"), nullptr);
  // A search from the scene starts with the name of a root, while a search from a transform starts
  // with its children, so Canvas is left out.
  EXPECT_EQ(root.transform().Find("Shop/Buy"), &button.transform());
}

}  // namespace
