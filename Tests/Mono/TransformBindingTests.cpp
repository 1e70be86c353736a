// A transform as scripts see it: reading and writing its pose by reference,
// turning it towards a point and walking the hierarchy, over a level written
// by korvo-bundle (P with child C with child G).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Tests/Mono/MonoTestEnvironment.h"

namespace {

// Fixture holding the three-level hierarchy P, C, G. Each game object sits at an ID 10 apart, with
// its transform at that ID plus 1. Parenting is done after load with SetParent, and each step must
// succeed.
class TransformBindingTest : public ScriptBundleTest {
 protected:
  void SetUp() override {
    ScriptBundleTest::SetUp();
    std::string objects;
    const char* names[] = {"P", "C", "G"};
    for (int i = 0; i < 3; ++i) {
      const int id = kP + 10 * i;
      // Each game object lists a component entry pointing at its transform (id + 1), and the
      // transform points back at id. Entries are joined with ", " only from the second object on.
      objects += std::string(i ? ", " : "") + GameObjectJSON(id, names[i], {{4, id + 1}}) + ", " + TransformJSON(id + 1, id);
    }
    ASSERT_EQ(LoadManagers(Build("transforms", objects, {})), "");
    // m_Transforms is keyed by the game object's ID. The dynamic cast gives null if the object at
    // id + 1 is not a Transform.
    for (int id : {kP, kC, kG}) m_Transforms[id] = dynamic_korvo_cast<Transform>(Find(id + 1));
    ASSERT_TRUE(T(kC)->SetParent(T(kP)));
    ASSERT_TRUE(T(kG)->SetParent(T(kC)));
  }
  // operator[] inserts null for an unknown ID instead of failing.
  Transform* T(int id) { return m_Transforms[id]; }
  MonoObject* W(int id) { return ObjectToScriptingObject(T(id)); }
  std::string Call(const char* method, void** arguments) {
    MonoObject* text = CallTestScriptStatic("TransformChecks", method, arguments);
    if (!text) return "<exception>";
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(text));
    std::string result(utf8);
    mono_free(utf8);
    return result;
  }
  // The target is passed as three separate floats after the wrapper. The script's return value is
  // ignored.
  void LookAt(int id, const Vector3f& target) {
    float x = target.x, y = target.y, z = target.z;
    void* arguments[] = {W(id), &x, &y, &z};
    CallTestScriptStatic("TransformChecks", "LookAt", arguments);
  }

  std::map<int, Transform*> m_Transforms;
  // The step of 10 between the constants leaves id + 1 free for each transform.
  static constexpr int kP = 1000;
  static constexpr int kC = 1010;
  static constexpr int kG = 1020;
};

// Each component is compared with a tolerance of 1e-5.
void ExpectNear(const Vector3f& a, const Vector3f& b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

TEST_F(TransformBindingTest, LookAtTurnsTheZAxisToTheTargetAndIgnoresItsOwnPosition) {
  T(kP)->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
  // Straight above with up (0, 1, 0): no look rotation exists, the shortest
  // arc from z to y does, a quarter turn about -x.
  LookAt(kP, Vector3f(1.0f, 7.0f, 3.0f));
  const Quaternionf above = T(kP)->GetRotation();
  ExpectNear(RotateVectorByQuaternion(above, Vector3f(0.0f, 0.0f, 1.0f)), Vector3f(0.0f, 1.0f, 0.0f));
  ExpectNear(RotateVectorByQuaternion(above, Vector3f(1.0f, 0.0f, 0.0f)), Vector3f(1.0f, 0.0f, 0.0f));
  // Its own position: nothing changes.
  LookAt(kP, Vector3f(1.0f, 2.0f, 3.0f));
  const Quaternionf same = T(kP)->GetRotation();
  EXPECT_EQ(same.x, above.x);
  EXPECT_EQ(same.y, above.y);
  EXPECT_EQ(same.z, above.z);
  EXPECT_EQ(same.w, above.w);
  // An ordinary target, with the child's world rotation following.
  LookAt(kC, Vector3f(-4.0f, 2.0f, 3.0f));
  // The target differs from P's position (1, 2, 3) only in x. C's world z axis must point along -x
  // even though its parent is turned.
  ExpectNear(RotateVectorByQuaternion(T(kC)->GetRotation(), Vector3f(0.0f, 0.0f, 1.0f)), Vector3f(-1.0f, 0.0f, 0.0f));
}

TEST_F(TransformBindingTest, ChildrenByIndexPathAndEnumerationWithOutOfRangeRaising) {
  void* arguments[] = {W(kP)};
  EXPECT_EQ(Call("Children", arguments),
            "1 1 C [Transform child out of bounds] [Transform child out of bounds] G null C | C");
}

TEST_F(TransformBindingTest, RootParentAndIsChildOf) {
  void* rootArguments[] = {W(kP), W(kG)};
  // The same script on (P, G) and on (G, P) must give different answers for the leaf and the root.
  EXPECT_EQ(Call("Hierarchy", rootArguments), "P null 10 null-parent");
  void* leafArguments[] = {W(kG), W(kP)};
  EXPECT_EQ(Call("Hierarchy", leafArguments), "P C 11 null-parent");
}

TEST_F(TransformBindingTest, ReparentingKeepsTheWorldPoseAndRefusesCyclesSilently) {
  // With P at (0, 5, 0) and C at local (1, 0, 0), C's world position is (1, 5, 0). As a root, its
  // local position must equal that.
  T(kP)->SetPosition(Vector3f(0.0f, 5.0f, 0.0f));
  T(kC)->SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
  void* toRoot[] = {W(kC), nullptr};
  CallTestScriptStatic("TransformChecks", "SetParent", toRoot);
  EXPECT_EQ(T(kC)->GetParent(), nullptr);
  ExpectNear(T(kC)->GetPosition(), Vector3f(1.0f, 5.0f, 0.0f));
  ExpectNear(T(kC)->GetLocalPosition(), Vector3f(1.0f, 5.0f, 0.0f));
  // G under C under P again, then P under G: a cycle, refused.
  void* back[] = {W(kC), W(kP)};
  CallTestScriptStatic("TransformChecks", "SetParent", back);
  void* cycle[] = {W(kP), W(kG)};
  CallTestScriptStatic("TransformChecks", "SetParent", cycle);
  EXPECT_EQ(T(kP)->GetParent(), nullptr);
  EXPECT_EQ(T(kC)->GetParent(), T(kP));
}

TEST_F(TransformBindingTest, DetachChildrenMakesEveryChildARootWhereItStands) {
  // D is a second child of P and is not in the fixture's map, so the test destroys it itself at
  // the end.
  Transform* second = CreateGameObjectWithComponents("D", "Transform", nullptr)->QueryComponent<Transform>();
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(second->SetParent(T(kP)));
  // Moving P carries D to (0, 0, 2). After the detach, D must stay there as a root.
  T(kP)->SetPosition(Vector3f(0.0f, 0.0f, 2.0f));
  void* arguments[] = {W(kP)};
  CallTestScriptStatic("TransformChecks", "Detach", arguments);
  EXPECT_EQ(T(kP)->GetChildrenCount(), 0);
  EXPECT_EQ(T(kC)->GetParent(), nullptr);
  EXPECT_EQ(second->GetParent(), nullptr);
  ExpectNear(second->GetPosition(), Vector3f(0.0f, 0.0f, 2.0f));
  // Only P's direct children are detached. G stays under C.
  EXPECT_EQ(T(kG)->GetParent(), T(kC));
  DestroyObjectImmediate(second->GetGameObjectPtr());
}

TEST_F(TransformBindingTest, PoseTravelsByReferenceInBothDirections) {
  // With P at (0, 1, 0), C's local (1, 0, 0) puts it at world (1, 1, 0), the first value the
  // script reads back.
  T(kP)->SetPosition(Vector3f(0.0f, 1.0f, 0.0f));
  void* arguments[] = {W(kC)};
  CallTestScriptStatic("TransformChecks", "Write", arguments);
  ExpectNear(T(kC)->GetLocalScale(), Vector3f(2.0f, 2.0f, 2.0f));
  ExpectNear(T(kC)->GetLocalPosition(), Vector3f(1.0f, 0.0f, 0.0f));
  ExpectNear(RotateVectorByQuaternion(T(kC)->GetLocalRotation(), Vector3f(0.0f, 0.0f, 1.0f)), Vector3f(1.0f, 0.0f, 0.0f));
  // World (1, 1, 0); scale 2; the point (1, 0, 0) turned a quarter about y to
  // (0, 0, -1), doubled and moved; the forward axis is world x.
  EXPECT_EQ(Call("Read", arguments),
            "(1.00, 1.00, 0.00) (1.00, 0.00, 0.00) (2.00, 2.00, 2.00) (1.00, 1.00, -2.00) (0.00, 0.00, 0.00) "
            "(1.00, 0.00, 0.00)");
}

TEST_F(TransformBindingTest, AGoneTransformRaisesAndAGoneRelativeMovesAlongTheWorldAxes) {
  // The 90-degree yaw turns P's z axis to world +x.
  T(kP)->SetLocalEulerAngles(Vector3f(0.0f, 90.0f, 0.0f));
  // The wrapper is taken before the destroy, so the script receives a wrapper whose object is
  // gone.
  MonoObject* gone = W(kG);
  DestroyObjectImmediate(T(kG)->GetGameObjectPtr());
  void* onGone[] = {gone};
  EXPECT_EQ(Call("OnGone", onGone), "null-this");
  void* relative[] = {W(kP), gone};
  CallTestScriptStatic("TransformChecks", "MoveRelative", relative);
  // A gone relative moves P along world z from the origin to (0, 0, 1).
  ExpectNear(T(kP)->GetPosition(), Vector3f(0.0f, 0.0f, 1.0f));
  void* byP[] = {W(kC), W(kP)};
  CallTestScriptStatic("TransformChecks", "MoveRelative", byP);
  // With P as the relative, the step follows P's z axis, now world +x. This takes C from P's
  // position to (1, 0, 1).
  ExpectNear(T(kC)->GetPosition(), Vector3f(1.0f, 0.0f, 1.0f));
}

}  // namespace
