/*
 * Tests how script behaviours join and leave the update managers as their enabled flag and their
 * game object's activity change. It tests how each pass orders behaviours and copes with enabling,
 * disabling and destruction during the pass, and the Behaviour transfer layout. The fixture
 * registers classes, clears the event log and remembers the instance ids of created game objects.
 * AddScript configures a script before attaching it, so it joins with its execution order already
 * set. Pass clears the log, runs one Update of a manager and returns what that pass recorded.
 */
#include "Runtime/BaseClasses/Behaviour.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Tests/Core/FakeTransfer.h"
#include "Tests/Core/SceneTestClasses.h"

using Korvo::GameObject;
using scene_test::Events;
using scene_test::MonoBehaviour;
using scene_test::NewActiveGameObject;

namespace {

class BehaviourTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureTestClassesRegistered();
    Events().clear();
  }
  void TearDown() override {
    // Looked up by id because a test may already have destroyed one; those give null and are
    // skipped.
    for (int id : m_GameObjectIDs)
      if (Object* gameObject = IDToPointer(id)) DestroyObjectImmediate(gameObject);
  }

  GameObject& NewGameObject(const char* name) {
    GameObject* gameObject = NewActiveGameObject(name);
    m_GameObjectIDs.push_back(gameObject->GetInstanceID());
    return *gameObject;
  }
  // A script behaviour configured before it joins the game object.
  MonoBehaviour& AddScript(GameObject& gameObject, const char* label, int executionOrder = 0) {
    // Created through the registry by class id, then filled in before AddComponentInternal
    // attaches it.
    MonoBehaviour* script = static_cast<MonoBehaviour*>(Object::CreateInstance(ClassID(MonoBehaviour)));
    script->label = label;
    script->executionOrder = executionOrder;
    // Set so each script also joins the fixed-update manager.
    script->definesFixedUpdate = true;
    gameObject.AddComponentInternal(script);
    return *script;
  }
  // The events of one pass of the manager.
  std::vector<std::string> Pass(BaseBehaviourManager& manager) {
    Events().clear();
    manager.Update();
    return Events();
  }

 private:
  std::vector<int> m_GameObjectIDs;
};

typedef std::vector<std::string> Strings;

// On an inactive game object, SetEnabled only flips the field, with no add or remove. Activation
// joins the manager once. Enabling an already-enabled script adds nothing further, and
// deactivation removes it once.
TEST_F(BehaviourTest, JoinsOnlyWhileEnabledAndActive) {
  GameObject& gameObject = NewGameObject("holder");
  gameObject.Deactivate();
  MonoBehaviour& script = AddScript(gameObject, "s");
  EXPECT_TRUE(script.GetEnabled());
  EXPECT_FALSE(script.IsAddedToManager());

  script.SetEnabled(false);  // inactive: only the field changes
  EXPECT_EQ(script.addCount + script.removeCount, 0);
  script.SetEnabled(true);
  EXPECT_EQ(script.addCount, 0);

  gameObject.Activate();  // PostLoad (8) joins
  EXPECT_TRUE(script.IsAddedToManager());
  script.SetEnabled(true);
  EXPECT_EQ(script.addCount, 1);

  gameObject.Deactivate();
  EXPECT_FALSE(script.IsAddedToManager());
  EXPECT_EQ(script.removeCount, 1);
  EXPECT_EQ(Pass(*GetBehaviourManager()), Strings{});
}

// A game object kept in an asset file (a prefab) is never active in the
// world, whatever its stored flag: its behaviours join no pass and it is in
// no active list; scripts still read the flag. A copy that is no asset runs.
TEST_F(BehaviourTest, AnAssetsGameObjectNeverRunsItsBehaviours) {
  GameObject& gameObject = NewGameObject("prefab");
  gameObject.Deactivate();
  // Marked persistent while inactive, so the later Activate sets only the stored flag.
  gameObject.SetIsPersistent(true);
  MonoBehaviour& script = AddScript(gameObject, "p");
  gameObject.Activate();
  EXPECT_TRUE(gameObject.GetActiveFlag());
  EXPECT_FALSE(gameObject.IsActive());
  EXPECT_FALSE(script.IsActive());
  EXPECT_FALSE(script.IsAddedToManager());
  script.SetEnabled(false);
  script.SetEnabled(true);
  EXPECT_EQ(script.addCount, 0);
  EXPECT_EQ(Pass(*GetBehaviourManager()), Strings{});
  // Scans the active game object list for this object.
  const auto listed = [&gameObject] {
    for (GameObject& active : GetActiveGameObjects())
      if (&active == &gameObject) return true;
    return false;
  };
  EXPECT_FALSE(listed());
  gameObject.Deactivate();  // only the flag: nothing had joined
  EXPECT_EQ(script.removeCount, 0);

  // Once it is no longer persistent, activation joins the script and lists the object.
  gameObject.SetIsPersistent(false);
  gameObject.Activate();
  EXPECT_TRUE(script.IsAddedToManager());
  EXPECT_TRUE(listed());
}

// Scripts run in ascending execution order, whatever order they were added in. The force component
// runs only in the fixed pass, after -5 and before the order-0 script that was added ahead of it.
// The late and generic update managers get nothing here.
TEST_F(BehaviourTest, PassesRunInExecutionOrder) {
  GameObject& gameObject = NewGameObject("ordered");
  AddScript(gameObject, "10", 10);
  AddScript(gameObject, "-5", -5);
  AddScript(gameObject, "0", 0);
  scene_test::AddTestComponent<scene_test::ConstantForce>(gameObject);
  EXPECT_EQ(Pass(*GetFixedBehaviourManager()),
            (Strings{"FixedUpdate -5", "FixedUpdate force", "FixedUpdate 0", "FixedUpdate 10"}));
  EXPECT_EQ(Pass(*GetBehaviourManager()), (Strings{"Update -5", "Update 0", "Update 10"}));
  EXPECT_EQ(Pass(*GetLateBehaviourManager()), Strings{});
  EXPECT_EQ(Pass(*GetUpdateManager()), Strings{});
}

// D starts disabled, so the first pass runs only A, B and C.
TEST_F(BehaviourTest, ChangesDuringAPassTakeEffectAsTheListsAllow) {
  GameObject& gameObject = NewGameObject("pass");
  MonoBehaviour& a = AddScript(gameObject, "A");
  MonoBehaviour& b = AddScript(gameObject, "B");
  MonoBehaviour& c = AddScript(gameObject, "C");
  MonoBehaviour& d = AddScript(gameObject, "D");
  d.SetEnabled(false);
  BehaviourManager& manager = *GetBehaviourManager();
  EXPECT_EQ(Pass(manager), (Strings{"Update A", "Update B", "Update C"}));

  // A disables C before its turn and enables D, which waits for the next pass.
  a.onUpdate = [&](MonoBehaviour&) {
    c.SetEnabled(false);
    d.SetEnabled(true);
  };
  // C, disabled before its turn, is skipped in this pass. D, enabled during the pass, is not run
  // until the next one.
  EXPECT_EQ(Pass(manager), (Strings{"Update A", "Update B"}));
  a.onUpdate = nullptr;
  EXPECT_EQ(Pass(manager), (Strings{"Update A", "Update B", "Update D"}));

  // Leaving and joining again moves a behaviour to the end of its key.
  c.SetEnabled(true);
  b.SetEnabled(false);
  b.SetEnabled(true);
  // C and B rejoined in that order, so both now follow D, with C before B.
  EXPECT_EQ(Pass(manager), (Strings{"Update A", "Update D", "Update C", "Update B"}));

  // A behaviour that disables and re-enables itself runs once and moves to the end.
  a.onUpdate = [](MonoBehaviour& self) {
    self.SetEnabled(false);
    self.SetEnabled(true);
  };
  // A still runs at the front during this pass. Its rejoin moves it behind the others only for the
  // following pass.
  EXPECT_EQ(Pass(manager), (Strings{"Update A", "Update D", "Update C", "Update B"}));
  a.onUpdate = nullptr;
  EXPECT_EQ(Pass(manager), (Strings{"Update D", "Update C", "Update B", "Update A"}));
}

// Destroying the middle game object during its own script's update also drops its sibling script
// from the pass. The pass then continues with "last", and the object can no longer be found by id.
TEST_F(BehaviourTest, ABehaviourMayDestroyItsOwnGameObjectDuringThePass) {
  GameObject& first = NewGameObject("first");
  GameObject& doomed = NewGameObject("doomed");
  GameObject& last = NewGameObject("last");
  AddScript(first, "first");
  MonoBehaviour& self = AddScript(doomed, "doomed");
  MonoBehaviour& sibling = AddScript(doomed, "sibling");
  AddScript(last, "last");
  const int doomedID = doomed.GetInstanceID();
  self.onUpdate = [](MonoBehaviour& behaviour) { DestroyObjectImmediate(behaviour.GetGameObjectPtr()); };
  (void)sibling;

  EXPECT_EQ(Pass(*GetBehaviourManager()), (Strings{"Update first", "Update doomed", "Update last"}));
  EXPECT_EQ(IDToPointer(doomedID), nullptr);
  EXPECT_EQ(Pass(*GetBehaviourManager()), (Strings{"Update first", "Update last"}));
}

// Writing a Behaviour records the game object reference, then the enabled field, then an alignment
// marker. The enabled byte is 1 because AddScript leaves the script enabled.
TEST_F(BehaviourTest, TransferBodyIsTheEnabledByteThenAlignment) {
  GameObject& gameObject = NewGameObject("serialized");
  MonoBehaviour& script = AddScript(gameObject, "s");
  FakeTransfer write(FakeTransfer::kWrite);
  static_cast<Behaviour&>(script).Transfer(write);
  EXPECT_EQ(write.FieldNames(), (Strings{"m_GameObject", "m_Enabled", "(align)"}));
  EXPECT_EQ(write.fields[1].metaFlags, 0x101);
  EXPECT_EQ(write.Written<uint8_t>("m_Enabled"), 1);
}

}  // namespace
