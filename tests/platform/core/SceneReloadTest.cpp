/*
 * Checks which objects, routines, delayed calls and services survive Scene::Reload and in which
 * order the others are torn down, then how objects are found by type and copied from registered
 * templates. Components write their callbacks into a Journal, and the tests compare it whole, so
 * both a missing and an extra call fail. The fixture builds and steps a first scene, clears the
 * journal, and lets each test reload into a second build. Keeper::instance and the Resources
 * registry are static and outlive a scene, so each has to be cleared before the next test builds.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "support/Recorder.h"

using platform::core::Behaviour;
using platform::core::FramePhase;
using platform::core::GameObject;
using platform::core::ObjRef;
using platform::core::Resources;
using platform::core::Scene;
using platform::core::SceneSystem;
using test_support::Journal;
using test_support::Recorder;

namespace {

// One frame at 60 Hz, so the 0.05 s delays used below span three of them.
constexpr float kFrame = 1.0f / 60.0f;

// The single-instance rule the SDK managers follow: a second one destroys its own object, the
// first keeps its object across loads.
class Keeper : public Behaviour<Keeper> {
 public:
  // Shared by every scene in the process. Left set after its keeper is gone, it would make the
  // next test's first keeper destroy itself.
  static inline Keeper* instance = nullptr;
  explicit Keeper(Journal* journal) : journal_(journal) {}

 protected:
  void Awake() override {
    if (instance && instance != this) {
      journal_->push_back("second keeper destroys itself");
      // Destruction is only queued here: the object stays until the end of the next step, and its
      // other components still get their Awake.
      scene().Destroy(game_object());
      return;
    }
    instance = this;
    scene().KeepAcrossLoads(game_object());
  }
  void OnDestroy() override {
    // A second keeper is destroyed while the first still holds the place, so only the holder may
    // clear it.
    if (instance == this) instance = nullptr;
  }

 private:
  Journal* journal_;
};

// Counts unloads, to show that a service is told of a reload but not replaced by it.
class UnloadCounter : public SceneSystem {
 public:
  explicit UnloadCounter(Scene&) {}
  void Run(FramePhase) override {}
  void OnUnload() override { ++unloads; }
  int unloads = 0;
};

// Builds one "scene": a keeper (with a child), a plain object and a registered template.
void Build(Scene& scene, Journal& journal, const std::string& tag) {
  GameObject& keeper = scene.CreateObject("Keeper");
  // Added before the Recorder, so that a second keeper's own entry comes before "keeper2.Awake" in
  // the journal.
  keeper.AddComponent<Keeper>(&journal);
  keeper.AddComponent<Recorder>(&journal, "keeper" + tag);
  scene.CreateObject("Part", &keeper).AddComponent<Recorder>(&journal, "part" + tag);
  scene.CreateObject("Level").AddComponent<Recorder>(&journal, "level" + tag);
  GameObject& original = scene.CreateTemplate("Screen");
  // A template never wakes, so its "screen" entries appear in none of the expected journals.
  original.AddComponent<Recorder>(&journal, "screen" + tag);
  // Both builds register under the same path. After a reload the name leads to the new template,
  // while references to the old one turn null.
  Resources::Register("Prefabs/Screen", original);
}

// Switches a kept object off and leaves an object behind as it goes.
class Litter : public Behaviour<Litter> {
 public:
  Litter(Journal* journal, GameObject* kept) : journal_(journal), kept_(kept) {}

 protected:
  void OnDisable() override { kept_->SetActive(false); }
  void OnDestroy() override {
    scene().CreateObject("Litter").AddComponent<Recorder>(journal_, "litter");
  }

 private:
  Journal* journal_;
  // The object belongs to another tree, so it is held by a reference that can tell when its target
  // is gone.
  ObjRef<GameObject> kept_;
};

class SceneReload : public ::testing::Test {
 protected:
  void SetUp() override {
    Build(scene_, journal_, "1");
    // Gets the first build's waking and starting over with, so that after the clear a journal
    // holds only what the test itself causes.
    scene_.Step(kFrame);
    journal_.clear();
  }
  void TearDown() override { Resources::Unregister("Prefabs/Screen"); }
  void Reload() {
    // The builder runs after the old objects have been torn down, which is why "build" follows
    // their OnDestroy entries.
    scene_.Reload([this](Scene& scene) {
      journal_.push_back("build");
      Build(scene, journal_, "2");
    });
  }

  // Declared before the scene and so destroyed after it: recorders still write here while the
  // scene's teardown destroys them.
  Journal journal_;
  Scene scene_;
};

TEST_F(SceneReload, OldObjectsAreTornDownAndTheNewOnesWakeBesideTheKeptOnes) {
  ObjRef<Keeper> first = Keeper::instance;
  ObjRef<GameObject> level = scene_.Find("Level");
  ObjRef<GameObject> old_template = Resources::Load("Prefabs/Screen");
  ASSERT_TRUE(first && level && old_template);

  Reload();
  // The old scene is disabled as a whole before it is told it is destroyed; the kept tree hears
  // nothing. The new keeper wakes while the first one is alive, finds it, and goes: its tree
  // still wakes, but is never enabled.
  EXPECT_EQ(journal_, (Journal{"level1.OnDisable", "level1.OnDestroy", "build",
                               "second keeper destroys itself", "keeper2.Awake", "part2.Awake",
                               "level2.Awake", "level2.OnEnable"}));
  EXPECT_FALSE(level);
  EXPECT_FALSE(old_template);
  EXPECT_NE(Resources::Load("Prefabs/Screen"), nullptr) << "the new build registered its own";
  EXPECT_EQ(scene_.load_count(), 1);

  journal_.clear();
  scene_.Step(kFrame);
  // The second keeper's tree was never enabled, so it gets no Start, Update or OnDisable, only
  // OnDestroy once the step's updates are done.
  EXPECT_EQ(journal_, (Journal{"level2.Start", "keeper1.Update", "part1.Update", "level2.Update",
                               "keeper2.OnDestroy", "part2.OnDestroy"}));
  EXPECT_EQ(Keeper::instance, first.get());
  int keepers = 0;
  // Each comparison adds 0 or 1, so this counts the roots named Keeper.
  for (const auto& root : scene_.roots()) keepers += root->name() == "Keeper";
  EXPECT_EQ(keepers, 1);
  // The first keeper and the new level. Part is a child, and the template is not listed among the
  // roots.
  EXPECT_EQ(scene_.roots().size(), 2u);
}

TEST_F(SceneReload, AKeptTreeMovedLastComesAfterTheNewRootsButUpdatesInCreationOrder) {
  // This reference stays valid through the reload because the whole kept tree survives it.
  GameObject& part = *scene_.Find("Keeper")->children().front();
  Reload();
  scene_.Step(kFrame);
  ASSERT_EQ(scene_.roots().front()->name(), "Keeper");
  scene_.SetAsLastRoot(part);  // by any object of its tree
  EXPECT_EQ(scene_.roots().back()->name(), "Keeper");
  EXPECT_EQ(scene_.roots().size(), 2u);
  journal_.clear();
  scene_.Step(kFrame);
  // Moving the root changed its place among the roots only; updates still follow creation, where
  // the kept tree is older than the new level.
  EXPECT_EQ(journal_, (Journal{"keeper1.Update", "part1.Update", "level2.Update"}));
}

TEST_F(SceneReload, KeptComponentsKeepTheirRoutinesAndDelayedCallsWhileTheOldScenesDrop) {
  auto& kept = *scene_.Find("Keeper")->GetComponent<Recorder>();
  auto& old = *scene_.Find("Level")->GetComponent<Recorder>();
  Journal calls;
  kept.Invoke([&] { calls.push_back("kept"); }, 0.05f);
  old.Invoke([&] { calls.push_back("old"); }, 0.05f);
  // The journal is passed as a parameter, not captured. The lambda is a temporary that dies at the
  // end of this statement, while the coroutine's frame keeps its parameters until it ends.
  kept.StartCoroutine([](Journal& out) -> platform::core::Routine {
    co_await platform::core::WaitSeconds{0.05f};
    out.push_back("kept routine");
  }(calls));
  auto& system = scene_.Service<UnloadCounter>();
  Reload();
  // The same address means that the service was carried over, not made again.
  EXPECT_EQ(&scene_.Service<UnloadCounter>(), &system);
  EXPECT_EQ(system.unloads, 1);
  // Ten frames are about 0.17 s, well past the 0.05 s delays, so an old call that had survived
  // would have fired by now.
  for (int i = 0; i < 10; ++i) scene_.Step(kFrame);
  EXPECT_EQ(calls, (Journal{"kept", "kept routine"}));
}

TEST_F(SceneReload, KeepingAChildKeepsItsTreeAndTeardownHooksActAsInAnyFrame) {
  Keeper::instance = nullptr;
  scene_.Destroy(*scene_.Find("Keeper"));  // queued, not flushed: it goes before the reload
  GameObject& root = scene_.CreateObject("Root");
  GameObject& child = scene_.CreateObject("Child", &root);
  child.AddComponent<Recorder>(&journal_, "child");
  // Keeping works on whole trees: marking the child marks its root too, as the next check shows.
  scene_.KeepAcrossLoads(child);
  EXPECT_TRUE(root.kept_across_loads());

  Journal litter;
  scene_.Find("Level")->AddComponent<Litter>(&litter, &child);
  journal_.clear();
  scene_.Reload([](Scene&) {});
  // The queued destruction goes first; the kept child is switched off as in any frame.
  EXPECT_EQ(journal_,
            (Journal{"keeper1.OnDisable", "part1.OnDisable", "keeper1.OnDestroy", "part1.OnDestroy",
                     "level1.OnDisable", "child.OnDisable", "level1.OnDestroy"}));
  // The object created during teardown wakes as usual, then is torn down in the same reload and
  // does not leak into the new scene.
  EXPECT_EQ(litter,
            (Journal{"litter.Awake", "litter.OnEnable", "litter.OnDisable", "litter.OnDestroy"}));
  ASSERT_EQ(scene_.roots().size(), 1u);
  EXPECT_EQ(scene_.roots()[0]->name(), "Root");
  EXPECT_NE(scene_.Find("Root/Child"), nullptr);
}

TEST_F(SceneReload, ReloadingInsideAFrameAborts) {
  struct Reloader : Behaviour<Reloader> {
    void Update() override {
      scene().Reload([](Scene&) {});
    }
  };
  scene_.CreateObject("Reloader").AddComponent<Reloader>();
  // The death test runs the step in a child process, so the abort does not end the test program.
  // The text is matched against what the child prints to stderr.
  EXPECT_DEATH(scene_.Step(kFrame), "Reload inside a frame");
}

class Screen : public Behaviour<Screen> {};
class Other : public Behaviour<Other> {};

TEST(FindObjectOfType, FirstOnAnActiveObjectSkippingTemplatesInactiveAndDoomedOnes) {
  Scene scene;
  EXPECT_EQ(scene.FindObjectOfType<Screen>(), nullptr);
  scene.CreateTemplate("Template").AddComponent<Screen>();
  GameObject& hidden = scene.CreateObject("Hidden");
  hidden.AddComponent<Screen>();
  hidden.SetActive(false);
  // Active itself, but under an inactive parent, so it must be skipped as well.
  GameObject& under_hidden = scene.CreateObject("UnderHidden", &hidden);
  under_hidden.AddComponent<Screen>();
  GameObject& doomed = scene.CreateObject("Doomed");
  doomed.AddComponent<Screen>();
  scene.Step(kFrame);
  scene.CreateObject("Plain").AddComponent<Other>();
  EXPECT_EQ(scene.FindObjectOfType<Screen>(), &*doomed.GetComponent<Screen>());
  scene.Destroy(doomed);
  // No step has run since Destroy, so an object is passed over from the moment it is queued.
  EXPECT_EQ(scene.FindObjectOfType<Screen>(), nullptr) << "waiting for destruction is absent";

  GameObject& holder = scene.CreateObject("Holder");
  auto& deep = scene.CreateObject("Deep", &holder).AddComponent<Screen>();
  deep.set_enabled(false);
  EXPECT_EQ(scene.FindObjectOfType<Screen>(), &deep) << "a disabled component still counts";
  EXPECT_EQ(scene.FindObjectOfType<platform::core::Component>(),
            &*scene.Find("Plain")->GetComponent<Other>())
      << "base types match too";
  // Hidden comes before Deep, so once active again it is the first match.
  hidden.SetActive(true);
  EXPECT_EQ(scene.FindObjectOfType<Screen>(), hidden.GetComponent<Screen>());
}

TEST(ResourcesInstantiate, CopiesTheLiveTemplateOfThisSceneOrGivesNone) {
  Journal journal;
  Scene scene;
  Scene other;
  GameObject& original = scene.CreateTemplate("Consent");
  original.AddComponent<Recorder>(&journal, "copy");
  // A step must not wake the template: the journal checked below holds the copy's entries alone.
  scene.Step(kFrame);
  EXPECT_EQ(Resources::Instantiate(scene, "Prefabs/Consent"), nullptr) << "not registered";

  Resources::Register("Prefabs/Consent", original);
  GameObject* copy = Resources::Instantiate(scene, "Prefabs/Consent");
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->is_template());
  EXPECT_EQ(journal, (Journal{"copy.Awake", "copy.OnEnable"})) << "wakes as it is created";
  // The name is registered for the whole process, but a template serves only the scene that owns
  // it.
  EXPECT_EQ(Resources::Instantiate(other, "Prefabs/Consent"), nullptr) << "another scene's";

  scene.Reload([](Scene&) {});
  EXPECT_EQ(Resources::Instantiate(scene, "Prefabs/Consent"), nullptr) << "gone with its scene";
  // The name outlives its template, so it is removed by hand.
  Resources::Unregister("Prefabs/Consent");
}

}  // namespace
