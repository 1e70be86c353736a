// The physics bindings under the managed runtime, over the null kit's
// scripted hits: every element of an all-hits query keeps its collider
// through full collections forced between the elements, degenerate
// directions never reach the kit, and a collision is mirrored for the body
// that receives it.
#include <gtest/gtest.h>

#include <string>

#include "Platform/PhysicsKit/NullPhysicsKit.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsReports.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Export/PhysicsBindings.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Tests/Mono/MonoTestEnvironment.h"

namespace {

// This turns a managed string result into text, with null shown as "(null)". The mono buffer is
// copied and then freed.
std::string Text(MonoObject* result) {
  if (!result) return "(null)";
  char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(result));
  std::string text(utf8);
  mono_free(utf8);
  return text;
}

// Each call of the element hook adds one here. The test resets it before the query so it can count
// one collection per hit element.
int g_Collections = 0;
void CollectEverything() {
  // A full collection of the oldest generation would free any collider wrapper that the hit array
  // under construction did not keep reachable.
  mono_gc_collect(mono_gc_max_generation());
  ++g_Collections;
}

class PhysicsBindingTest : public ScriptBundleTest {
 protected:
  void SetUp() override {
    ScriptBundleTest::SetUp();
    ASSERT_EQ(LoadManagers(Build("physics", "", {})), "");
    // The manager is created by hand and reset, then registered in the context before PostLoad, so
    // PostLoad runs with this manager already current.
    m_Physics = static_cast<PhysicsManager*>(Object::CreateInstance(ClassID(PhysicsManager)));
    m_Physics->Reset();
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, m_Physics);
    m_Physics->PostLoad(0);
    for (const char* name : {"near", "middle", "far"})
      m_Boxes.push_back(CreateGameObjectWithComponents(name, "Transform", "BoxCollider", nullptr));
    m_Ball = CreateGameObjectWithComponents("ball", "Transform", "Rigidbody", "SphereCollider", nullptr);
  }
  void TearDown() override {
    // The hook is cleared first so that nothing run during teardown triggers more forced
    // collections. The objects go before the manager is removed from the context.
    SetRaycastAllElementHookForTests(nullptr);
    for (Korvo::GameObject* box : m_Boxes) DestroyGameObjectHierarchy(*box);
    DestroyGameObjectHierarchy(*m_Ball);
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
    DestroySingleObject(m_Physics);
    ScriptBundleTest::TearDown();
  }
  physkit::NullScene& Scene() { return *static_cast<physkit::NullScene*>(GetMainPhysicsScene()); }
  Collider& BoxOf(int i) { return *m_Boxes[i]->QueryComponent<Collider>(); }
  // The null scene is given one hit per box, in box order, at distances 1, 2 and 3. Those are the
  // numbers that appear in "near box 1; middle box 2; far box 3".
  void ScriptThreeHits() {
    std::vector<physkit::RaycastHit> hits(3);
    for (int i = 0; i < 3; ++i) {
      hits[i].shape = BoxOf(i).GetShape();
      hits[i].distance = float(i + 1);
    }
    Scene().ScriptHits(hits);
  }

  PhysicsManager* m_Physics = nullptr;
  std::vector<Korvo::GameObject*> m_Boxes;
  Korvo::GameObject* m_Ball = nullptr;
};

TEST_F(PhysicsBindingTest, AllHitsKeepTheirCollidersThroughCollectionsBetweenElements) {
  ScriptThreeHits();
  g_Collections = 0;
  SetRaycastAllElementHookForTests(&CollectEverything);
  EXPECT_EQ(Text(CallTestScriptStatic("PhysicsQueries", "AllAlongZ", nullptr)),
            "3; near box 1; middle box 2; far box 3");
  // Three elements give three collections, one before each element is read.
  EXPECT_EQ(g_Collections, 3);
  // The single hit's out parameter too.
  SetRaycastAllElementHookForTests(nullptr);
  Vector3f along(0, 0, 10);
  void* arguments[1] = {&along};
  EXPECT_EQ(Text(CallTestScriptStatic("PhysicsQueries", "FirstAlong", arguments)), "True near box 1");
}

TEST_F(PhysicsBindingTest, ADegenerateDirectionNeverReachesTheKit) {
  ScriptThreeHits();
  // The kit's raycast count is read before and after. An unchanged count shows that the zero
  // direction was rejected before any raycast reached the kit, and the query reports False with an
  // empty hit.
  physkit::NullSDK& kit = *static_cast<physkit::NullSDK*>(GetPhysicsSDK());
  const int before = kit.Count("raycast");
  Vector3f zero(0, 0, 0);
  void* arguments[1] = {&zero};
  EXPECT_EQ(Text(CallTestScriptStatic("PhysicsQueries", "FirstAlong", arguments)), "False null ? 0");
  EXPECT_EQ(kit.Count("raycast"), before);
}

TEST_F(PhysicsBindingTest, ACollisionIsMirroredForTheSecondBody) {
  Collision record;
  record.rigidbodies[0] = m_Ball->QueryComponent<Rigidbody>();
  record.colliders[0] = m_Ball->QueryComponent<Collider>();
  record.colliders[1] = &BoxOf(0);
  record.relativeVelocity = Vector3f(1, -2, 0);
  ContactPointRecord contact;
  contact.thisCollider = record.colliders[0];
  contact.otherCollider = record.colliders[1];
  contact.point = Vector3f(0, 0, 7);
  contact.normal = Vector3f(0, 1, 0);
  record.contacts.push_back(contact);
  // flipped picks which body the managed Collision describes. The same record is converted once
  // for each value, so both views come from identical data.
  struct Case {
    uint8_t flipped;
    const char* expected;
  } cases[] = {
      // The first body sees the second's collider, no body, the velocity
      // negated (its zero too).
      {0, "near body null v -1 2 0 -0z; ball/near n 0 1 0 p 7"},
      // The second body sees the first's; the velocity as recorded, normals negated.
      {1, "ball body ball v 1 -2 0; near/ball n 0 -1 0 p 7 -0x"},
  };
  for (const Case& c : cases) {
    record.flipped = c.flipped;
    void* arguments[1] = {CollisionToScripting(&record)};
    ASSERT_NE(arguments[0], nullptr);
    EXPECT_EQ(Text(CallTestScriptStatic("PhysicsQueries", "DescribeCollision", arguments)), c.expected);
  }
}

}  // namespace
