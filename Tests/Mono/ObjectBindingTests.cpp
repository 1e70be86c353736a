// What scripts see of engine objects: equality with null and destroyed
// objects, destruction with a delay, search by type, cloning and the
// component lookups, over a level written by korvo-bundle.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Tests/Mono/MonoTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

// Converts a managed string result to a std::string. A null result becomes "<exception>", so a
// script call that returned nothing shows up plainly in a failed comparison. The UTF-8 buffer from
// mono_string_to_utf8 is a separate allocation, so it is copied first and then released with
// mono_free.
std::string Text(MonoObject* string) {
  if (!string) return "<exception>";
  char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(string));
  std::string result(utf8);
  mono_free(utf8);
  return result;
}

// Each scene object is a block of three path ids: the game object at id, its transform at id+1 and
// its script behaviour at id+2. SetUp records every block's instance id in m_IDs, and the helpers
// below resolve objects through that map.
class ObjectBindingTest : public ScriptBundleTest {
 protected:
  // P holds a Probe, its child C a ProbeChild, C's child G a Probe; the
  // inactive I holds a Probe too.
  void SetUp() override {
    ScriptBundleTest::SetUp();
    std::string objects = ScriptJSON(kProbe, "Probe") + ", " + ScriptJSON(kProbeChild, "ProbeChild");
    const char* names[] = {"P", "C", "G", "I"};
    const int scripts[] = {kProbe, kProbeChild, kProbe, kProbe};
    // For i = 1 the block is C: game object 1010, transform 1011 and behaviour 1012 running
    // ProbeChild. The flag i != 3 is false only for the fourth block, I, which is the inactive
    // one.
    for (int i = 0; i < 4; ++i) {
      const int id = kP + 10 * i;
      objects += ", " + GameObjectJSON(id, names[i], {{4, id + 1}, {114, id + 2}}, i != 3) + ", " +
                 TransformJSON(id + 1, id) + ", " + BehaviourJSON(id + 2, id, scripts[i]);
    }
    ASSERT_EQ(LoadManagers(Build("objects", objects, {kProbe, kProbeChild})), "");
    // The two script assets are loaded along with every object, transform and behaviour of the
    // four blocks.
    LoadObjects({kProbe, kProbeChild, kP, kP + 1, kP + 2, kC, kC + 1, kC + 2, kG, kG + 1, kG + 2, kI, kI + 1, kI + 2});
    // As after a level load: the scene's objects belong to no file any more.
    for (int id = kP; id <= kI + 2; ++id) {
      if (Object* object = Find(id)) {
        m_IDs[id] = object->GetInstanceID();
        // Once the objects are unpersistent, Find would read them from the file again, so the
        // tests go through Get and the recorded instance ids instead.
        m_Manager->MakeObjectUnpersistent(object->GetInstanceID(), 1);
      }
    }
    ASSERT_TRUE(TransformAt(kC)->SetParent(TransformAt(kP)));
    ASSERT_TRUE(TransformAt(kG)->SetParent(TransformAt(kC)));
  }
  // The scene object by path id, without reading it from the file again.
  Object* Get(int pathID) { return m_IDs.count(pathID) ? InstanceIDToObject(m_IDs[pathID]) : nullptr; }
  MonoBehaviour* GetBehaviour(int pathID) { return dynamic_korvo_cast<MonoBehaviour>(Get(pathID)); }
  // This depends on the block layout: a game object's transform is at path id + 1.
  Transform* TransformAt(int gameObject) { return dynamic_korvo_cast<Transform>(Get(gameObject + 1)); }
  MonoObject* Wrapper(int pathID) { return ObjectToScriptingObject(Get(pathID)); }
  std::string Call(const char* method, void** arguments) {
    return Text(CallTestScriptStatic("ObjectChecks", method, arguments));
  }
  // The script's Destroy receives the managed object and a pointer to the float delay. The delay
  // stays on this frame's stack for the whole call.
  void Destroy(MonoObject* target, float delay) {
    void* arguments[] = {target, &delay};
    CallTestScriptStatic("ObjectChecks", "Destroy", arguments);
  }
  // This is false both when the behaviour is disabled and when it no longer exists.
  bool Enabled(int pathID) { return GetBehaviour(pathID) && GetBehaviour(pathID)->GetEnabled(); }

  std::map<int, int> m_IDs;
  static constexpr int kProbe = 200;
  static constexpr int kProbeChild = 201;
  // The four blocks are spaced 10 path ids apart, so each has room for its object, transform and
  // behaviour.
  static constexpr int kP = 1000;
  static constexpr int kC = 1010;
  static constexpr int kG = 1020;
  static constexpr int kI = 1030;
};

TEST_F(ObjectBindingTest, DestroyedObjectsCompareAsNullWhileTheirWrappersStay) {
  MonoObject* probe = Wrapper(kP + 2);
  MonoObject* other = Wrapper(kC + 2);
  ASSERT_NE(probe, nullptr);
  void* live[] = {probe, other};
  EXPECT_EQ(Call("Equality", live), "100001 P (KorvoTests.Probe)");
  void* same[] = {probe, probe};
  EXPECT_EQ(Call("Equality", same), "100010 P (KorvoTests.Probe)");
  void* withNull[] = {probe, nullptr};
  EXPECT_EQ(Call("Equality", withNull), "100001 P (KorvoTests.Probe)");

  // DestroyNow removes the behaviour at once, unlike Destroy, which waits for the next pass.
  void* destroy[] = {probe};
  CallTestScriptStatic("ObjectChecks", "DestroyNow", destroy);
  ASSERT_EQ(Get(kP + 2), nullptr);
  // The wrapper now equals null and a string argument, and prints "null".
  EXPECT_EQ(Call("Equality", withNull), "011110 null");
  EXPECT_EQ(Call("Equality", live), "011101 null");
  // Destroying it again, or null, is silently nothing.
  CallTestScriptStatic("ObjectChecks", "DestroyNow", destroy);
  Destroy(probe, 0.0f);
  Destroy(nullptr, 0.0f);
  Frame();
  EXPECT_NE(Get(kC + 2), nullptr);
}

TEST_F(ObjectBindingTest, DestroyWithoutDelayDisablesAtOnceAndDestroysOnTheNextPass) {
  struct Case {
    int behaviour;
    float delay;
    bool disabledAtOnce;
    bool goneAfterFrame;
  };
  // Delays of 0 and -1 behave alike: the behaviour is disabled at once and removed on the next
  // pass. A 5 second delay outlasts one pass, so that behaviour stays enabled and alive.
  const Case cases[] = {{kP + 2, 0.0f, true, true}, {kC + 2, -1.0f, true, true}, {kG + 2, 5.0f, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delay);
    ASSERT_TRUE(Enabled(c.behaviour));
    Destroy(Wrapper(c.behaviour), c.delay);
    EXPECT_EQ(Enabled(c.behaviour), !c.disabledAtOnce);
    // Nothing goes before the delayed-call pass.
    EXPECT_NE(Get(c.behaviour), nullptr);
  }
  Frame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delay);
    EXPECT_EQ(Get(c.behaviour) == nullptr, c.goneAfterFrame);
    // The game object stays.
    EXPECT_NE(Get(c.behaviour - 2), nullptr);
  }
}

TEST_F(ObjectBindingTest, DestroyingAGameObjectDisablesItsAndItsChildrensBehavioursOnly) {
  Destroy(Wrapper(kP), 0.0f);
  EXPECT_FALSE(Enabled(kP + 2));
  EXPECT_FALSE(Enabled(kC + 2));
  EXPECT_TRUE(Enabled(kG + 2));
  EXPECT_NE(Get(kP), nullptr);
  Frame();
  EXPECT_EQ(Get(kP), nullptr);
  EXPECT_EQ(Get(kG), nullptr);
  EXPECT_NE(Get(kI), nullptr);
}

TEST_F(ObjectBindingTest, FindObjectsOfTypeKeepsLiveActiveObjectsOfTheClassInIdOrder) {
  ConsoleCapture console;
  EXPECT_EQ(Call("Find", nullptr),
            "Probe: P C G | ProbeChild: C | GameObject: P C G | null | null | none");
  EXPECT_EQ(console.Count("FindAllObjectsOfType: The type has to be derived from KorvoEngine.Object. Type is String."),
            1)
      << console.Text();
  EXPECT_EQ(console.Count("FindAllObjectsOfType: Invalid Type"), 1) << console.Text();
  // Hidden objects (flag 4) and disabled components of active objects.
  void* hide[] = {Wrapper(kG), nullptr};
  int flags = 4;
  hide[1] = &flags;
  CallTestScriptStatic("ObjectChecks", "Hide", hide);
  GetBehaviour(kC + 2)->SetEnabled(false);
  EXPECT_EQ(Call("Find", nullptr), "Probe: P C | ProbeChild: C | GameObject: P C | null | null | none");
}

TEST_F(ObjectBindingTest, ComponentLookupsFindScriptsByBaseClassAndEngineComponents) {
  // The first lookup starts from C's transform and the second from P's Probe behaviour. The two
  // results differ only where P's behaviour is a Probe rather than a ProbeChild.
  void* fromProbeChild[] = {Wrapper(kC + 1)};
  EXPECT_EQ(Call("Lookups", fromProbeChild), "ProbeChild 1111111 Untagged");
  void* fromProbe[] = {Wrapper(kP + 2)};
  EXPECT_EQ(Call("Lookups", fromProbe), "Probe 1111011 Untagged");
}

TEST_F(ObjectBindingTest, AComponentWithoutGameObjectRaisesFromLookupsButNotFromGameObject) {
  // This transform belongs to no game object. Reset gives it its default state before it is
  // wrapped, and because no hierarchy owns it, it is destroyed explicitly at the end.
  Object* transform = Object::CreateInstance(ClassID(Transform));
  ASSERT_NE(transform, nullptr);
  transform->Reset();
  void* arguments[] = {ObjectToScriptingObject(transform)};
  EXPECT_EQ(Call("Detached", arguments), "1 The component is not attached to any game object!");
  DestroyObjectImmediate(transform);
}

TEST_F(ObjectBindingTest, ClonesAreNamedOrPlacedAndANullSourceIsAnArgumentError) {
  void* arguments[] = {Wrapper(kC)};
  // Clone copies C by its wrapper. The result carries the "(Clone)" suffix, while CloneAt keeps
  // the plain name and places the copy at (1, 2, 3) with a rotation whose y component is 1.
  Korvo::GameObject* clone = ScriptingObjectTo<Korvo::GameObject>(CallTestScriptStatic("ObjectChecks", "Clone", arguments));
  ASSERT_NE(clone, nullptr);
  EXPECT_STREQ(clone->GetName(), "C(Clone)");

  Korvo::GameObject* placed =
      ScriptingObjectTo<Korvo::GameObject>(CallTestScriptStatic("ObjectChecks", "CloneAt", arguments));
  ASSERT_NE(placed, nullptr);
  EXPECT_STREQ(placed->GetName(), "C");
  Transform* transform = placed->QueryComponent<Transform>();
  ASSERT_NE(transform, nullptr);
  const Vector3f position = transform->GetPosition();
  EXPECT_FLOAT_EQ(position.x, 1.0f);
  EXPECT_FLOAT_EQ(position.y, 2.0f);
  EXPECT_FLOAT_EQ(position.z, 3.0f);
  EXPECT_NEAR(transform->GetRotation().y, 1.0f, 1e-6f);
  // The clone of C brought its child along.
  EXPECT_EQ(transform->GetChildrenCount(), 1);

  EXPECT_EQ(Call("CloneNull", nullptr), "75 43");
}

}  // namespace
