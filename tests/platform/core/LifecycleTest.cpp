/*
 * Pins down the order in which a scene calls its components and when creation, activation and
 * destruction take effect. Recorder components write each call into a shared journal, and the
 * tests compare the whole journal, so a missing, extra or misplaced call fails as well. Most tests
 * build a scene, run a frame, clear the journal and then look at a single change. The last one
 * checks data and references instead, after copying a template.
 */
#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "support/Recorder.h"

using platform::core::Behaviour;
using platform::core::GameObject;
using platform::core::ObjRef;
using platform::core::Scene;
using test_support::Journal;
using test_support::Recorder;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// An object named `name` whose recorder journals under the same name.
GameObject& Recorded(Scene& scene, Journal& journal, const char* name,
                     GameObject* parent = nullptr) {
  GameObject& object = scene.CreateObject(name, parent);
  object.AddComponent<Recorder>(&journal, name);
  return object;
}

// A first frame whose start-up calls the test does not look at.
void StepQuietly(Scene& scene, Journal& journal) {
  // No Begin is needed before this: the first Step also wakes and starts what has been built.
  // Clearing afterwards leaves only the calls of later changes in the journal.
  scene.Step(kFrame);
  journal.clear();
}

// Instantiates its template in its first Update and logs around it.
class Spawner : public Behaviour<Spawner> {
 public:
  // Both pointers are only borrowed, so the journal and the template must outlive the spawner's
  // updates.
  Spawner(Journal* journal, GameObject* original) : journal_(journal), original_(original) {}
  ObjRef<GameObject> spawned;

 protected:
  void Update() override {
    // The reference doubles as the flag that the copy has been made. It would read none again if
    // the copy were destroyed, and the next Update would then make another.
    if (spawned) return;
    journal_->push_back("spawner.Update");
    spawned = &scene().Instantiate(*original_);
    journal_->push_back("spawner.Update returns");
  }

 private:
  Journal* journal_;
  GameObject* original_;
};

TEST(Lifecycle, BuiltSceneWakesAllBeforeAnyStartAndUpdatesInCreationOrder) {
  // Declared before the scene and so destroyed after it: the recorders keep a pointer to the
  // journal for as long as they live.
  Journal journal;
  Scene scene;
  GameObject& a = scene.CreateObject("A");
  a.AddComponent<Recorder>(&journal, "a1");
  a.AddComponent<Recorder>(&journal, "a2");
  GameObject& b = scene.CreateObject("B");
  b.AddComponent<Recorder>(&journal, "b1");
  GameObject& c = scene.CreateObject("C", &a);
  c.AddComponent<Recorder>(&journal, "c1");
  auto& off = b.AddComponent<Recorder>(&journal, "off");
  // Disabled before the scene begins, so it gets its Awake but neither OnEnable nor Start until it
  // is enabled below.
  off.set_enabled(false);

  scene.Begin();
  // Waking goes down the tree: all components of A, then its child C, and only then B, although B
  // was created before C. Within one object every Awake comes before the first OnEnable.
  EXPECT_EQ(journal, (Journal{"a1.Awake", "a2.Awake", "a1.OnEnable", "a2.OnEnable", "c1.Awake",
                              "c1.OnEnable", "b1.Awake", "off.Awake", "b1.OnEnable"}));
  journal.clear();
  scene.Step(kFrame);
  // Start keeps the waking order, with c1 before b1, while Update follows the order of creation,
  // with b1 before c1.
  EXPECT_EQ(journal, (Journal{"a1.Start", "a2.Start", "c1.Start", "b1.Start", "a1.Update",
                              "a2.Update", "b1.Update", "c1.Update"}));
  journal.clear();
  off.set_enabled(true);
  scene.Step(kFrame);
  // The late Start still comes ahead of all updates of the frame, but off updates last, because it
  // was added after c1.
  EXPECT_EQ(journal, (Journal{"off.OnEnable", "off.Start", "a1.Update", "a2.Update", "b1.Update",
                              "c1.Update", "off.Update"}));
}

TEST(Lifecycle, InstantiatedDuringUpdateWakesAtOnceAndStartsBeforeItsNextUpdate) {
  Journal journal;
  Scene scene;
  GameObject& original = scene.CreateTemplate("Original");
  original.AddComponent<Recorder>(&journal, "copy");
  auto& spawner = scene.CreateObject("Spawner").AddComponent<Spawner>(&journal, &original);
  scene.Step(kFrame);
  // The copy wakes inside the Instantiate call, between the spawner's two entries, and gets no
  // Start or Update in this frame. The template's own recorder has the same name, so a call to it
  // would show up as an extra entry.
  EXPECT_EQ(journal,
            (Journal{"spawner.Update", "copy.Awake", "copy.OnEnable", "spawner.Update returns"}));
  journal.clear();
  scene.Step(kFrame);
  EXPECT_EQ(journal, (Journal{"copy.Start", "copy.Update"}));
  ASSERT_TRUE(spawner.spawned);
  EXPECT_FALSE(spawner.spawned->is_template());
  EXPECT_TRUE(original.is_template());
}

TEST(Lifecycle, DeactivationDisablesTheTreeAndInactiveObjectsWakeOnFirstActivation) {
  Journal journal;
  Scene scene;
  GameObject& parent = Recorded(scene, journal, "parent");
  GameObject& child = Recorded(scene, journal, "child", &parent);
  GameObject& sleeper = scene.CreateObject("sleeper");
  // Switched off before the component is added, so that even Awake has to wait for the activation.
  sleeper.SetActive(false);
  sleeper.AddComponent<Recorder>(&journal, "sleeper");
  StepQuietly(scene, journal);

  parent.SetActive(false);
  // Compared without a Step in between: SetActive makes its calls at once, parent before child.
  EXPECT_EQ(journal, (Journal{"parent.OnDisable", "child.OnDisable"}));
  // The child's own flag stays set and only the state derived from its parents changes, which is
  // why it comes back with the parent below.
  EXPECT_FALSE(child.active_in_hierarchy());
  EXPECT_TRUE(child.active_self());
  journal.clear();
  scene.Step(kFrame);
  EXPECT_TRUE(journal.empty());

  parent.SetActive(true);
  sleeper.SetActive(true);
  EXPECT_EQ(journal,
            (Journal{"parent.OnEnable", "child.OnEnable", "sleeper.Awake", "sleeper.OnEnable"}));
  journal.clear();
  scene.Step(kFrame);
  // Only the sleeper gets a Start. The other two had theirs in the quiet first frame, and being
  // enabled again does not repeat it.
  EXPECT_EQ(journal, (Journal{"sleeper.Start", "parent.Update", "child.Update", "sleeper.Update"}));
}

TEST(Lifecycle, DestructionWaitsForTheEndOfTheFrameAndTakesTheChildren) {
  Journal journal;
  Scene scene;
  GameObject& doomed = Recorded(scene, journal, "doomed");
  GameObject& child = Recorded(scene, journal, "child", &doomed);
  Recorded(scene, journal, "other");
  StepQuietly(scene, journal);

  ObjRef<GameObject> doomed_ref = &doomed;
  ObjRef<Recorder> child_ref = child.GetComponent<Recorder>();
  scene.Destroy(doomed);
  EXPECT_TRUE(doomed_ref) << "still reachable until the end of the frame";
  EXPECT_TRUE(doomed.destroy_pending());
  scene.Step(kFrame);
  // The doomed tree gets no Update in its last frame. Its calls come after the updates of the
  // others, and the whole tree is disabled before the first OnDestroy.
  EXPECT_EQ(journal, (Journal{"other.Update", "doomed.OnDisable", "child.OnDisable",
                              "doomed.OnDestroy", "child.OnDestroy"}));
  // From here on doomed and child refer to destroyed objects; only the ObjRefs may still be asked,
  // and they read none.
  EXPECT_FALSE(doomed_ref);
  EXPECT_FALSE(child_ref);
  EXPECT_EQ(scene.roots().size(), 1u);
}

TEST(Lifecycle, DestroyingAComponentLeavesItsObject) {
  Journal journal;
  Scene scene;
  GameObject& object = scene.CreateObject("Object");
  auto& gone = object.AddComponent<Recorder>(&journal, "gone");
  object.AddComponent<Recorder>(&journal, "kept");
  scene.Step(kFrame);
  journal.clear();
  scene.Destroy(gone);
  scene.Step(kFrame);
  EXPECT_EQ(journal, (Journal{"kept.Update", "gone.OnDisable", "gone.OnDestroy"}));
  EXPECT_EQ(object.components().size(), 1u);
}

// Holds a reference inside its own tree and one outside it.
class Linked : public Behaviour<Linked> {
 public:
  ObjRef<GameObject> inner;
  ObjRef<GameObject> outer;
  ObjRef<platform::core::Transform> inner_transform;
  int value = 0;
};

TEST(Lifecycle, InstantiateCopiesDataAndPointsInnerReferencesIntoTheCopy) {
  Scene scene;
  GameObject& outside = scene.CreateObject("Outside");
  GameObject& original = scene.CreateTemplate("Unit");
  original.set_tag("enemy");
  GameObject& head = scene.CreateObject("Head", &original);
  head.transform().SetLocalPosition({0, 2, 0});
  auto& linked = original.AddComponent<Linked>();
  linked.inner = &head;
  linked.inner_transform = &head.transform();
  linked.outer = &outside;
  linked.value = 7;
  scene.Begin();

  // Given a component, Instantiate copies the whole object with its children and returns the
  // matching component of the copy.
  auto& copy = scene.Instantiate(linked);
  EXPECT_EQ(copy.value, 7);
  EXPECT_EQ(copy.game_object().tag(), "enemy");
  ASSERT_TRUE(copy.inner);
  EXPECT_NE(copy.inner.get(), &head);
  // Being different from the template's head is not enough: the reference must lead to the child
  // of this very copy.
  EXPECT_EQ(copy.inner->parent(), &copy.game_object());
  EXPECT_EQ(copy.inner_transform.get(), &copy.inner->transform());
  EXPECT_EQ(copy.inner->transform().local_position(), glm::vec3(0, 2, 0));
  EXPECT_EQ(copy.outer.get(), &outside);
}

}  // namespace
