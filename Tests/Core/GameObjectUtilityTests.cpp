/*
 * Tests the game-object utility functions through gtest fixtures. The areas covered are adding
 * components together with their requirements, the refusal messages, removal guards, the order of
 * immediate and delayed destruction, broadcasts, tag lookups, consistency repair, and callbacks
 * that destroy their own game object. GameObjectUtilityTest records the instance ID of every
 * object it creates, so TearDown can destroy whatever is still alive. Tests check results through
 * component class lists, captured console text and the shared Events() log from the scene test
 * classes. ScriptComponentTest installs a fake scripting host whose classes and scripts are plain
 * records passed around as MonoClass and MonoScript handles, so the script rules can be exercised
 * without a scripting runtime.
 */
#include "Runtime/BaseClasses/GameObjectUtility.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ScriptComponentHost.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Tests/Core/SceneTestClasses.h"

using Korvo::Component;
using Korvo::GameObject;
using scene_test::AddTestComponent;
using scene_test::Events;
using scene_test::TransformOf;
using scene_test::TransformRecorder;

namespace {

// Ordered list of class IDs; EXPECT_EQ on two lists compares element by element, so component
// order is part of every assertion.
typedef std::vector<int> ClassIDs;

// Collects the class ID of each component in index order, so one comparison checks both which
// components exist and where they sit, for example {Transform, MeshFilter}.
ClassIDs ComponentClasses(const GameObject& gameObject) {
  ClassIDs ids;
  for (int i = 0; i < gameObject.GetComponentCount(); ++i) ids.push_back(gameObject.GetComponentClassIDAtIndex(i));
  return ids;
}

// Captured console text can hold more than the expected message, such as a trailing filename note,
// so tests check for a substring rather than equality.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Base fixture that creates game objects, tracks them for cleanup and adds recorder components
// whose callbacks write to the shared event log.
class GameObjectUtilityTest : public ::testing::Test {
 protected:
  // Registers the test classes before any test creates them, and empties the shared event log so
  // each test's expected sequence starts from nothing.
  void SetUp() override {
    EnsureTestClassesRegistered();
    Events().clear();
  }
  // Looks each recorded ID up again instead of holding pointers, because many tests destroy their
  // objects themselves; an ID that no longer resolves is skipped, so nothing is destroyed twice.
  void TearDown() override {
    for (int id : m_Created)
      if (Object* object = IDToPointer(id)) DestroyObjectImmediate(object);
  }

  // An active game object without any component.
  GameObject& Bare(const char* name) {
    // The object is created by class ID and then initialised with its name; its ID is recorded
    // before it is returned.
    GameObject* gameObject = static_cast<GameObject*>(Object::CreateInstance(ClassID(GameObject)));
    InitializeNewGameObject(*gameObject, name);
    m_Created.push_back(gameObject->GetInstanceID());
    return *gameObject;
  }
  // Most components require a Transform, so this is the usual starting point;
  // CreateAndAddComponent adds it directly.
  GameObject& WithTransform(const char* name) {
    GameObject& gameObject = Bare(name);
    CreateAndAddComponent(gameObject, ClassID(Transform));
    return gameObject;
  }
  // The label appears in the recorder's event strings, such as "Destroy r", and in the order lists
  // that the broadcast test builds.
  TransformRecorder& Recorder(GameObject& gameObject, const char* label) {
    TransformRecorder& recorder = AddTestComponent<TransformRecorder>(gameObject);
    recorder.label = label;
    return recorder;
  }

 private:
  // Instance IDs of every object made through Bare, including those made by WithTransform and the
  // child objects created inside test cases.
  std::vector<int> m_Created;
};

// A required component is inserted ahead of the component that needs it. MeshFilter on a bare
// object brings in a Transform first, and HingeJoint on an object that already has a Transform
// gets a Rigidbody placed between the two.
TEST_F(GameObjectUtilityTest, RequiredComponentsAreAddedFirst) {
  GameObject& filter = Bare("filter");
  ASSERT_NE(AddComponent(filter, ClassID(MeshFilter)), nullptr);
  EXPECT_EQ(ComponentClasses(filter), (ClassIDs{ClassID(Transform), ClassID(MeshFilter)}));

  GameObject& hinge = WithTransform("hinge");
  ASSERT_NE(AddComponent(hinge, ClassID(HingeJoint)), nullptr);
  EXPECT_EQ(ComponentClasses(hinge), (ClassIDs{ClassID(Transform), ClassID(Rigidbody), ClassID(HingeJoint)}));

  GameObject& body = Bare("body");
  // The lookup by namespaced name resolves to the same class and applies the same requirement
  // rule.
  ASSERT_NE(AddComponentByName(body, "KorvoEngine.Rigidbody"), nullptr);
  EXPECT_EQ(ComponentClasses(body), (ClassIDs{ClassID(Transform), ClassID(Rigidbody)}));
}

// BoxCollider is refused the second time with an error that names the object. AudioSource and
// HingeJoint may be added twice, but the second HingeJoint finds the first Rigidbody already meets
// its requirement, so only one Rigidbody exists.
TEST_F(GameObjectUtilityTest, SingleInstanceClassesAreRefusedASecondTime) {
  GameObject& gameObject = WithTransform("box");
  std::string error;
  ASSERT_NE(AddComponent(gameObject, ClassID(BoxCollider), nullptr, &error), nullptr);
  EXPECT_EQ(AddComponent(gameObject, ClassID(BoxCollider), nullptr, &error), nullptr);
  EXPECT_EQ(error, "Can't add component 'BoxCollider' to box because such a component is already added to the game "
                   "object!");
  EXPECT_NE(AddComponent(gameObject, ClassID(SphereCollider)), nullptr);  // neither derives from the other
  EXPECT_NE(AddComponent(gameObject, ClassID(AudioSource)), nullptr);
  EXPECT_NE(AddComponent(gameObject, ClassID(AudioSource)), nullptr);
  EXPECT_NE(AddComponent(gameObject, ClassID(HingeJoint)), nullptr);
  EXPECT_NE(AddComponent(gameObject, ClassID(HingeJoint)), nullptr);
  EXPECT_EQ(gameObject.CountDerivedComponents(ClassID(AudioSource)), 2);
  EXPECT_EQ(gameObject.CountDerivedComponents(ClassID(Rigidbody)), 1);
}

// A refused add either logs to the console or fills the error out-parameter, and each message
// names the cause.
TEST_F(GameObjectUtilityTest, RefusedAddsNameTheReason) {
  GameObject& gameObject = Bare("refusing");
  ConsoleCapture console;
  // The filter needs an AudioListener or an AudioSource, and since it is one of two classes
  // neither is added for it. The add fails and the console message lists both choices.
  EXPECT_EQ(AddComponent(gameObject, ClassID(AudioReverbFilter)), nullptr);
  EXPECT_TRUE(Contains(console.Text(), "Adding component failed. Add required component of type 'AudioListener' or "
                                       "'AudioSource' to the game object 'refusing' first."));
  // Nothing was added: the filter needs an audio behaviour, not a Transform.
  EXPECT_EQ(ComponentClasses(gameObject), ClassIDs{});

  // Pairs a class name with the exact error text that AddComponentByName writes when it refuses
  // that name.
  struct Case {
    const char* name;
    const char* error;
  };
  const Case cases[] = {
      {"Collider", "Cannot add component of type 'Collider' because it is abstract. Add component of type that is "
                   "derived from 'Collider' instead."},
      {"Nonexistent", "Can't add component because class 'Nonexistent' doesn't exist!"},
      {"GameObject", "Can't add component because 'GameObject' is not derived from Component."},
      {"KorvoEngine.TagManager", "Can't add component because 'TagManager' is not derived from Component."},
  };
  // The cases cover an abstract class, an unknown name, and classes that are not components,
  // looked up both by plain name and by namespaced name.
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(AddComponentByName(gameObject, c.name, &error), nullptr);
    EXPECT_EQ(error, c.error);
  }
  // The abstract class's requirement was added before the refusal.
  EXPECT_EQ(ComponentClasses(gameObject), (ClassIDs{ClassID(Transform)}));
}

// The name list ends with nullptr. The unknown name is reported on the console and skipped, the
// others keep their order after the Transform, and the new object is active.
TEST_F(GameObjectUtilityTest, CreatedGameObjectsGetTheirComponentsInOrder) {
  ConsoleCapture console;
  GameObject* cube =
      CreateGameObjectWithComponents("Cube", "MeshFilter", "BoxCollider", "NoSuchClass", "MeshRenderer", nullptr);
  ASSERT_NE(cube, nullptr);
  EXPECT_STREQ(cube->GetName(), "Cube");
  EXPECT_TRUE(cube->IsActive());
  EXPECT_EQ(ComponentClasses(*cube),
            (ClassIDs{ClassID(Transform), ClassID(MeshFilter), ClassID(BoxCollider), ClassID(MeshRenderer)}));
  EXPECT_TRUE(Contains(console.Text(), "Can't add component because class 'NoSuchClass' doesn't exist!"));
  // This object was not created through Bare, so it is not in m_Created and must be destroyed
  // here.
  DestroyObjectImmediate(cube);
}

// A component that another component requires cannot be removed, and the error names the component
// that depends on it.
TEST_F(GameObjectUtilityTest, RemovalIsBlockedWhileAnotherComponentRequiresIt) {
  GameObject& gameObject = WithTransform("joint");
  AddComponent(gameObject, ClassID(HingeJoint));
  Component* rigidbody = QueryComponentByClassID(gameObject, ClassID(Rigidbody));
  ASSERT_NE(rigidbody, nullptr);

  std::string error;
  EXPECT_FALSE(CanRemoveComponent(*rigidbody, &error));
  EXPECT_EQ(error, "Can't remove Rigidbody because HingeJoint depends on it");
  {
    ConsoleCapture console;
    // Destroying the required component directly logs the same message and leaves it in place,
    // still at index 1 between Transform and HingeJoint.
    DestroyObjectImmediate(rigidbody);
    EXPECT_TRUE(Contains(console.Text(), "Can't remove Rigidbody because HingeJoint depends on it"));
  }
  EXPECT_EQ(gameObject.GetComponentIndex(rigidbody), 1);

  // The Transform has its own refusal, which points to destroying the game object instead.
  EXPECT_FALSE(CanRemoveComponent(TransformOf(gameObject), &error));
  EXPECT_EQ(error, "Can't destroy Transform component. If you want to destroy the game object please call 'Destroy' "
                   "on the game object instead. Destroying the transform component is not allowed.");

  // A second rigidbody (as loaded data may hold) can take over.
  AddTestComponent<scene_test::Rigidbody>(gameObject);
  // With a second Rigidbody present the requirement stays met, so removal is allowed and the error
  // string is cleared to empty. After destruction the new Rigidbody remains, after HingeJoint.
  EXPECT_TRUE(CanRemoveComponent(*rigidbody, &error));
  EXPECT_EQ(error, "");
  DestroyObjectImmediate(rigidbody);
  EXPECT_EQ(ComponentClasses(gameObject), (ClassIDs{ClassID(Transform), ClassID(HingeJoint), ClassID(Rigidbody)}));
}

// Destroying one component sends its recorder Deactivate, then WillDestroy, then Destroy.
// Afterwards its ID no longer resolves and only the Transform is left.
TEST_F(GameObjectUtilityTest, DestroyingAComponentDeactivatesDetachesAndDestroysIt) {
  GameObject& gameObject = WithTransform("single");
  TransformRecorder& recorder = Recorder(gameObject, "r");
  const int id = recorder.GetInstanceID();
  DestroyObjectImmediate(&recorder);
  EXPECT_EQ(Events(), (std::vector<std::string>{"Deactivate(2) r", "WillDestroy r", "Destroy r"}));
  EXPECT_EQ(IDToPointer(id), nullptr);
  EXPECT_EQ(ComponentClasses(gameObject), (ClassIDs{ClassID(Transform)}));
}

// The tree is holder > root > first > grandchild, plus root > second. Destroying root deactivates
// and warns each object depth-first from the top (root, first, grandchild, second). It then
// destroys children before parents (grandchild, first, second, root). The holder survives but
// loses its child.
TEST_F(GameObjectUtilityTest, HierarchiesAreDeactivatedTopDownAndDestroyedBottomUp) {
  GameObject& holder = WithTransform("holder");
  GameObject& root = WithTransform("root");
  GameObject& first = WithTransform("first");
  GameObject& grandchild = WithTransform("grandchild");
  GameObject& second = WithTransform("second");
  scene_test::Attach(root, holder);
  scene_test::Attach(first, root);
  scene_test::Attach(grandchild, first);
  scene_test::Attach(second, root);
  // Each recorder is labelled with its object's name, so the events read as object names.
  for (GameObject* g : {&root, &first, &grandchild, &second}) Recorder(*g, g->GetName());
  const int ids[] = {root.GetInstanceID(), first.GetInstanceID(), grandchild.GetInstanceID(), second.GetInstanceID()};

  DestroyObjectImmediate(&root);
  EXPECT_EQ(Events(), (std::vector<std::string>{
                          "Deactivate(3) root", "WillDestroy root", "Deactivate(3) first", "WillDestroy first",
                          "Deactivate(3) grandchild", "WillDestroy grandchild", "Deactivate(3) second",
                          "WillDestroy second", "Destroy grandchild", "Destroy first", "Destroy second",
                          "Destroy root"}));
  for (int id : ids) EXPECT_EQ(IDToPointer(id), nullptr);
  EXPECT_EQ(TransformOf(holder).GetChildrenCount(), 0);
}

// Once destruction has begun, further immediate destruction of that object or its components is
// refused with a console message and sends no events.
TEST_F(GameObjectUtilityTest, DestructionThatHasBegunIsNotRepeated) {
  GameObject& gameObject = WithTransform("dying");
  TransformRecorder& recorder = Recorder(gameObject, "r");
  // Marks the object as being destroyed; clearing the log drops whatever this call recorded, so
  // only the later attempts are checked.
  gameObject.WillDestroyGameObject();
  Events().clear();
  {
    ConsoleCapture console;
    DestroyObjectImmediate(&recorder);
    DestroyObjectImmediate(&gameObject);
    const std::string twice =
        "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy."
        "\n \n(Filename: Runtime/Misc/GameObjectUtility Line: ";
    EXPECT_TRUE(Contains(console.Text(), twice + "909)\n\n" + twice + "969)")) << console.Text();
  }
  EXPECT_TRUE(Events().empty());
  // The refused component still exists and resolves to the same pointer.
  EXPECT_EQ(IDToPointer(recorder.GetInstanceID()), &recorder);

  // While immediate destruction is disabled, the destroy call is refused with a message and the
  // object stays active. The flag is turned off again so that later code, including TearDown, can
  // destroy objects.
  SetDisableImmediateDestruction(true);
  GameObject& guarded = WithTransform("guarded");
  {
    ConsoleCapture console;
    DestroyObjectImmediate(&guarded);
    EXPECT_TRUE(Contains(console.Text(), "Destroying object immediately is not permitted during physics trigger and "
                                         "contact callbacks. You must use Destroy instead.\n \n"
                                         "(Filename: Runtime/Misc/GameObjectUtility Line: 885)"));
  }
  SetDisableImmediateDestruction(false);
  EXPECT_TRUE(guarded.IsActive());

  Events().clear();
  // The recorder still logs its own Destroy step, which is the only event expected.
  DeleteGameObjectAndComponents(&gameObject);  // no messages at all
  EXPECT_EQ(Events(), (std::vector<std::string>{"Destroy r"}));
}

// The delayed-destroy callback, called here with null data, destroys the object at once, so its ID
// no longer resolves.
TEST_F(GameObjectUtilityTest, DelayedDestructionEndsInImmediateDestruction) {
  GameObject& gameObject = WithTransform("later");
  const int id = gameObject.GetInstanceID();
  DelayedDestroyCallback(&gameObject, nullptr);
  EXPECT_EQ(IDToPointer(id), nullptr);
}

// The broadcast visits active objects in instance-ID order and checks each object's activity when
// it reaches it.
TEST_F(GameObjectUtilityTest, BroadcastReachesActiveGameObjectsInInstanceIDOrder) {
  GameObject& a = WithTransform("a");
  GameObject& b = WithTransform("b");
  GameObject& c = WithTransform("c");
  GameObject& inactive = WithTransform("inactive");
  std::vector<std::string> order;
  for (GameObject* g : {&a, &b, &c, &inactive}) {
    TransformRecorder& recorder = Recorder(*g, g->GetName());
    // Each recorder appends its own label when it receives the transform-changed message.
    recorder.onTransformChanged = [&order, &recorder] { order.push_back(recorder.label); };
  }
  // Deactivated before the broadcast, so this object is expected to be skipped.
  inactive.Deactivate();
  // Instance ids run downwards, so c has the smallest; it deactivates b.
  static_cast<TransformRecorder*>(QueryComponentByClassID(c, CLASS_TransformRecorder))->onTransformChanged = [&] {
    order.push_back("c");
    b.Deactivate();
  };
  // The broadcast carries an int parameter of 0.
  MessageData data(kMessageParameterInt, 0);
  BroadcastMessageToAllGameObjects(kTransformChanged, data);
  // c runs first, b is skipped because c deactivated it during the broadcast, then a runs; the
  // inactive object never appears.
  EXPECT_EQ(order, (std::vector<std::string>{"c", "a"}));
}

// camera0 is untagged, camera1 is tagged main but its camera is disabled, and camera2 is tagged
// and enabled. FindMainCamera returns the enabled camera, while the tag lookups ignore camera
// state and return tagged objects in creation order.
TEST_F(GameObjectUtilityTest, TaggedGameObjectsAndTheMainCamera) {
  GameObject& untaggedCamera = WithTransform("camera0");
  GameObject& disabled = WithTransform("camera1");
  GameObject& enabled = WithTransform("camera2");
  AddComponent(untaggedCamera, ClassID(Camera));
  Behaviour* off = static_cast<Behaviour*>(AddComponent(disabled, ClassID(Camera)));
  Behaviour* on = static_cast<Behaviour*>(AddComponent(enabled, ClassID(Camera)));
  off->SetEnabled(false);
  disabled.SetTag(kMainCameraTag);
  enabled.SetTag(kMainCameraTag);

  EXPECT_EQ(FindMainCamera(), on);
  EXPECT_EQ(FindGameObjectWithTag(kMainCameraTag), &disabled);
  std::vector<GameObject*> found;
  FindGameObjectsWithTag(kMainCameraTag, found);
  EXPECT_EQ(found, (std::vector<GameObject*>{&disabled, &enabled}));
  // No object here has tag value 4, so the lookup returns null.
  EXPECT_EQ(FindGameObjectWithTag(4), nullptr);
}

// A consistency check on an object that has a MeshFilter but no Transform logs a warning and
// appends a Transform after the existing components.
TEST_F(GameObjectUtilityTest, LoadingWithoutATransformAddsOne) {
  GameObject& gameObject = Bare("loaded");
  AddTestComponent<scene_test::MeshFilter>(gameObject);
  // The hook installed at start-up, still in place after every other test.
  ConsoleCapture console;
  gameObject.CheckConsistency();
  EXPECT_TRUE(Contains(console.Text(), "Transform component could not be found on game object. Adding one!"));
  EXPECT_EQ(ComponentClasses(gameObject), (ClassIDs{ClassID(MeshFilter), ClassID(Transform)}));
}

// Every loop and step that runs a component's callback ends quietly when the
// callback destroys the game object it runs on (under ASan a step that goes
// on reads freed memory).
TEST_F(GameObjectUtilityTest, ACallbackThatDestroysItsOwnGameObjectEndsTheOperation) {
  // arm prepares the first recorder so that one of its callbacks destroys the game object, and run
  // starts the operation that reaches that callback.
  struct Case {
    const char* name;
    // Arms the first recorder of the game object so that it destroys it.
    std::function<void(GameObject&, TransformRecorder&)> arm;
    std::function<void(GameObject&)> run;
  };
  // Builds a callback that captures the game object by reference and destroys it immediately.
  auto destroy = [](GameObject& gameObject) { return [&gameObject] { DestroyObjectImmediate(&gameObject); }; };
  MessageData data(kMessageParameterInt, 0);
  const Case cases[] = {
      {"Activate",
       [&](GameObject& g, TransformRecorder& r) {
         // The object is deactivated first so that Activate in run has work to do; the destruction
         // then happens in onPostLoad during activation.
         g.Deactivate();
         r.onPostLoad = destroy(g);
       },
       [](GameObject& g) { g.Activate(); }},
      {"Deactivate", [&](GameObject& g, TransformRecorder& r) { r.onDeactivate = destroy(g); },
       [](GameObject& g) { g.Deactivate(); }},
      {"SendMessageAny", [&](GameObject& g, TransformRecorder& r) { r.onTransformChanged = destroy(g); },
       [&](GameObject& g) { EXPECT_EQ(g.SendMessageAny(kTransformChanged, data), 0); }},
      {"SendMessageToHierarchy",
       [&](GameObject& g, TransformRecorder& r) {
         // The attached child gives the hierarchy walk more objects to visit after the callback
         // that destroys the parent; the child is tracked in m_Created.
         scene_test::Attach(WithTransform("child"), g);
         r.onTransformChanged = destroy(g);
       },
       [&](GameObject& g) { TransformOf(g).SendMessageToHierarchy(kTransformChanged, data); }},
      {"SendTransformChanged",
       [&](GameObject& g, TransformRecorder& r) {
         scene_test::Attach(WithTransform("child"), g);
         r.onTransformChanged = destroy(g);
       },
       [](GameObject& g) { TransformOf(g).SetLocalPosition(Vector3f(1, 2, 3)); }},
      {"BroadcastMessageToAllGameObjects",
       [&](GameObject& g, TransformRecorder& r) { r.onTransformChanged = destroy(g); },
       [&](GameObject&) { BroadcastMessageToAllGameObjects(kTransformChanged, data); }},
      {"AddComponentInternal", [](GameObject&, TransformRecorder&) {},
       [&](GameObject& g) {
         // No arming is needed in this case, because the component being added carries the
         // onPostLoad callback that destroys the object while it is being added.
         TransformRecorder* added = static_cast<TransformRecorder*>(Object::CreateInstance(CLASS_TransformRecorder));
         added->Reset();
         added->label = "added";
         added->onPostLoad = destroy(g);
         g.AddComponentInternal(added);
       }},
      {"CreateAndAddComponent", [&](GameObject& g, TransformRecorder& r) { r.onDidAddComponent = destroy(g); },
       [](GameObject& g) { EXPECT_EQ(CreateAndAddComponent(g, ClassID(MeshFilter)), nullptr); }},
      {"AddComponent with a requirement",
       [&](GameObject& g, TransformRecorder& r) { r.onDidAddComponent = destroy(g); },
       [](GameObject& g) { EXPECT_EQ(AddComponent(g, ClassID(HingeJoint)), nullptr); }},
  };
  // Each case uses a fresh object with two recorders. The second recorder would be reached after
  // the first destroys the object, so afterwards the object and both recorders must fail to
  // resolve.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& gameObject = WithTransform("doomed");
    TransformRecorder& first = Recorder(gameObject, "first");
    TransformRecorder& second = Recorder(gameObject, "second");
    const int ids[] = {gameObject.GetInstanceID(), first.GetInstanceID(), second.GetInstanceID()};
    c.arm(gameObject, first);
    c.run(gameObject);
    for (int id : ids) EXPECT_EQ(IDToPointer(id), nullptr);
  }
}

// A scripting host with scripts and classes held in plain records.
struct FakeClass {
  FakeClass() = default;
  FakeClass(const char* ns, const char* n, FakeClass* p = nullptr, int id = -1)
      : nameSpace(ns), name(n), parent(p), engineClassID(id) {}
  std::string nameSpace;
  std::string name;
  FakeClass* parent = nullptr;
  int engineClassID = -1;
  bool isInterface = false;
  bool isGeneric = false;
  std::vector<FakeClass*> required;
};

// Plain record for a script: status is returned as the class check status, and klass may be null
// for a script that has no class.
struct FakeScript {
  FakeScript() = default;
  FakeScript(const char* n, FakeClass* k, int s = 0, bool editor = false)
      : name(n), klass(k), status(s), isEditorScript(editor) {}
  std::string name;
  FakeClass* klass = nullptr;
  int status = 0;
  bool isEditorScript = false;
};

// The fake records are used as opaque handles, so each conversion is valid only for a handle that
// came from ToMono of a fake record.
FakeClass* ToFake(MonoClass* klass) { return reinterpret_cast<FakeClass*>(klass); }
MonoClass* ToMono(FakeClass* klass) { return reinterpret_cast<MonoClass*>(klass); }
FakeScript* ToFake(MonoScript* script) { return reinterpret_cast<FakeScript*>(script); }
MonoScript* ToMono(FakeScript* script) { return reinterpret_cast<MonoScript*>(script); }

// Answers every host query from the fake records, and keeps a map that binds each behaviour
// component to its script.
class FakeScriptHost : public ScriptComponentHost {
 public:
  std::vector<FakeClass*> classes;
  std::vector<FakeScript*> scripts;
  std::map<Component*, FakeScript*> bound;

  const char* GetScriptName(MonoScript& script) override { return ToFake(&script)->name.c_str(); }
  int GetClassCheckStatus(MonoScript& script) override { return ToFake(&script)->status; }
  bool IsEditorScript(MonoScript& script) override { return ToFake(&script)->isEditorScript; }
  MonoClass* GetScriptClass(MonoScript& script) override { return ToMono(ToFake(&script)->klass); }
  bool IsInterface(MonoClass* klass) override { return ToFake(klass)->isInterface; }
  bool IsGeneric(MonoClass* klass) override { return ToFake(klass)->isGeneric; }
  // The walk starts at klass itself, so a class counts as a subclass of itself.
  bool IsSubclassOf(MonoClass* klass, MonoClass* parent) override {
    for (FakeClass* c = ToFake(klass); c != nullptr; c = c->parent)
      if (c == ToFake(parent)) return true;
    return false;
  }
  std::string GetClassNamespace(MonoClass* klass) override { return ToFake(klass)->nameSpace; }
  std::string GetClassName(MonoClass* klass) override { return ToFake(klass)->name; }
  void GetRequiredComponents(MonoClass* klass, std::vector<MonoClass*>& types) override {
    types.clear();
    for (FakeClass* c : ToFake(klass)->required) types.push_back(ToMono(c));
  }
  // Linear search by engine class ID. In the fixture only rigidbodyClass has one, so other IDs
  // give null.
  MonoClass* GetClassForClassID(int classID) override {
    for (FakeClass* c : classes)
      if (c->engineClassID == classID) return ToMono(c);
    return nullptr;
  }
  // Returns the first script whose class name matches, skipping scripts that have no class.
  MonoScript* FindScriptByClassName(const char* name) override {
    for (FakeScript* s : scripts)
      if (s->klass && s->klass->name == name) return ToMono(s);
    return nullptr;
  }
  MonoScript* FindScriptByClass(MonoClass* klass) override {
    for (FakeScript* s : scripts)
      if (s->klass == ToFake(klass)) return ToMono(s);
    return nullptr;
  }
  // A component that was never bound gets null.
  MonoScript* GetBehaviourScript(Component& behaviour) override {
    auto it = bound.find(&behaviour);
    return it != bound.end() ? ToMono(it->second) : nullptr;
  }
  void SetBehaviourScript(Component& behaviour, MonoScript* script) override { bound[&behaviour] = ToFake(script); }
  // operator[] inserts a null entry for an unbound component, which then yields an empty string.
  // Otherwise the namespace and name are joined with a dot ("Game.Mover"), or the bare name is
  // used when the namespace is empty ("Helper").
  std::string GetScriptFullClassName(Component& behaviour) override {
    FakeScript* script = bound[&behaviour];
    if (script == nullptr || script->klass == nullptr) return std::string();
    const FakeClass& c = *script->klass;
    return c.nameSpace.empty() ? c.name : c.nameSpace + "." + c.name;
  }
};

// Mover derives from MonoBehaviour and requires the engine's Rigidbody plus the Helper script.
class ScriptComponentTest : public GameObjectUtilityTest {
 protected:
  void SetUp() override {
    GameObjectUtilityTest::SetUp();
    // The records are rebuilt on each SetUp. The host holds pointers to these fixture members, so
    // it is valid only while the fixture lives.
    rigidbodyClass = FakeClass("KorvoEngine", "Rigidbody", nullptr, ClassID(Rigidbody));
    behaviourClass = FakeClass("KorvoEngine", "MonoBehaviour");
    helperClass = FakeClass("", "Helper", &behaviourClass);
    moverClass = FakeClass("Game", "Mover", &behaviourClass);
    moverClass.required = {&rigidbodyClass, &helperClass};
    helper = FakeScript("Helper", &helperClass);
    mover = FakeScript("Mover", &moverClass);
    host.classes = {&rigidbodyClass, &behaviourClass, &helperClass, &moverClass};
    host.scripts = {&helper, &mover};
    SetScriptComponentHost(&host);
  }
  // Objects are destroyed while the host is still installed, and the host is removed afterwards.
  void TearDown() override {
    GameObjectUtilityTest::TearDown();
    SetScriptComponentHost(nullptr);
  }

  FakeClass rigidbodyClass, behaviourClass, helperClass, moverClass;
  FakeScript helper, mover;
  FakeScriptHost host;
};

// Each fake script is refused with its exact message and nothing is added.
TEST_F(ScriptComponentTest, UnusableScriptsAreRefused) {
  FakeClass abstractClass("", "Base", &behaviourClass);
  FakeClass interfaceClass("", "IThing");
  interfaceClass.isInterface = true;
  FakeClass genericClass("", "Generic`1", &behaviourClass);
  genericClass.isGeneric = true;
  struct Case {
    FakeScript script;
    const char* error;
  };
  const Case cases[] = {
      {FakeScript("Renamed", &moverClass, 4),
       "Can't add script behaviour Renamed. The scripts file name does not match the name of the class defined in "
       "the script!"},
      {FakeScript("Pending", &moverClass, -1),
       "Script Pending has not finished compilation yet. Please wait until compilation of the script has finished "
       "and try again."},
      {FakeScript("Tool", &moverClass, 1, true),
       "Can't add script behaviour Tool because it is an editor script. To attach a script it needs to be outside "
       "the 'Editor' folder."},
      {FakeScript("IThing", &interfaceClass, 5), "Can't add script behaviour IThing. The script can't be an interface!"},
      {FakeScript("Base", &abstractClass, 5), "Can't add script behaviour Base. The script class can't be abstract!"},
      {FakeScript("Plain", &moverClass, 7), "Can't add script behaviour Plain. The script needs to derive from MonoBehaviour!"},
      {FakeScript("Lost", nullptr, 0), "Can't add script behaviour 'Lost'. The script needs to derive from MonoBehaviour!"},
      {FakeScript("Generic", &genericClass, 0),
       "Can't add script behaviour 'Generic'. Generic MonoBehaviours are not supported."},
  };
  GameObject& gameObject = WithTransform("scripted");
  for (const Case& c : cases) {
    // Copied to a local so that ToMono receives a non-const pointer.
    FakeScript script = c.script;
    std::string error;
    EXPECT_EQ(AddComponent(gameObject, ClassID(MonoBehaviour), ToMono(&script), &error), nullptr);
    EXPECT_EQ(error, c.error);
  }
  std::string error;
  // A null script is refused with its own message, and the object still holds only its Transform.
  EXPECT_EQ(AddComponent(gameObject, ClassID(MonoBehaviour), nullptr, &error), nullptr);
  EXPECT_EQ(error, "Can't add script behaviour because the script couldn't be found.");
  EXPECT_EQ(ComponentClasses(gameObject), (ClassIDs{ClassID(Transform)}));
}

// A requirement that is already being added is not added again, so scripts
// that require themselves or each other end (each is added once).
TEST_F(ScriptComponentTest, ScriptsThatRequireThemselvesOrEachOtherAreAddedOnce) {
  // Self requires itself, Ping requires Pong and Rigidbody, and Pong requires Ping back.
  FakeClass selfClass("", "Self", &behaviourClass);
  selfClass.required = {&selfClass};
  FakeClass pingClass("", "Ping", &behaviourClass);
  FakeClass pongClass("", "Pong", &behaviourClass);
  pingClass.required = {&pongClass, &rigidbodyClass};
  pongClass.required = {&pingClass};
  FakeScript self("Self", &selfClass), ping("Ping", &pingClass), pong("Pong", &pongClass);
  host.classes.insert(host.classes.end(), {&selfClass, &pingClass, &pongClass});
  host.scripts.insert(host.scripts.end(), {&self, &ping, &pong});

  GameObject& alone = WithTransform("alone");
  // The name resolves through FindScriptByClassName to the Self script, which ends up bound to the
  // new behaviour.
  Component* selfBehaviour = AddComponentByName(alone, "Self");
  ASSERT_NE(selfBehaviour, nullptr);
  EXPECT_EQ(ComponentClasses(alone), (ClassIDs{ClassID(Transform), ClassID(MonoBehaviour)}));
  EXPECT_EQ(host.GetBehaviourScript(*selfBehaviour), ToMono(&self));

  GameObject& pair = WithTransform("pair");
  Component* pingBehaviour = AddComponentByName(pair, "Ping");
  ASSERT_NE(pingBehaviour, nullptr);
  // Pong is added first at index 1, its requirement on Ping is not added again, then Rigidbody
  // follows, and Ping itself comes last.
  EXPECT_EQ(ComponentClasses(pair),
            (ClassIDs{ClassID(Transform), ClassID(MonoBehaviour), ClassID(Rigidbody), ClassID(MonoBehaviour)}));
  EXPECT_EQ(host.GetBehaviourScript(*pair.GetComponentAtIndex(1)), ToMono(&pong));
  EXPECT_EQ(host.GetBehaviourScript(*pingBehaviour), ToMono(&ping));
}

// Script requirements are added before the script and then protect those components from removal.
TEST_F(ScriptComponentTest, ScriptRequirementsAreAddedAndGuardRemoval) {
  GameObject& gameObject = WithTransform("player");
  Component* moverBehaviour = AddComponentByName(gameObject, "Mover");
  ASSERT_NE(moverBehaviour, nullptr);
  // Mover's requirements are added in their listed order, Rigidbody then Helper, before Mover
  // itself.
  EXPECT_EQ(ComponentClasses(gameObject),
            (ClassIDs{ClassID(Transform), ClassID(Rigidbody), ClassID(MonoBehaviour), ClassID(MonoBehaviour)}));
  Component* helperBehaviour = gameObject.GetComponentAtIndex(2);
  EXPECT_EQ(host.GetBehaviourScript(*helperBehaviour), ToMono(&helper));
  EXPECT_EQ(host.GetBehaviourScript(*moverBehaviour), ToMono(&mover));
  EXPECT_EQ(QueryComponentOfScriptClass(gameObject, ClassID(MonoBehaviour), ToMono(&mover)), moverBehaviour);

  std::string error;
  EXPECT_FALSE(CanRemoveComponent(*gameObject.GetComponentAtIndex(1), &error));
  // Script components appear in errors as their script name followed by " (Script)".
  EXPECT_EQ(error, "Can't remove Rigidbody because Mover (Script) depends on it");
  EXPECT_FALSE(CanRemoveComponent(*helperBehaviour, &error));
  EXPECT_EQ(error, "Can't remove Helper (Script) because Mover (Script) depends on it");

  // A second helper script can take over.
  ASSERT_NE(AddComponent(gameObject, ClassID(MonoBehaviour), ToMono(&helper)), nullptr);
  EXPECT_TRUE(CanRemoveComponent(*helperBehaviour, &error));
  // Nothing requires Mover, so it is removable.
  EXPECT_TRUE(CanRemoveComponent(*moverBehaviour, &error));

  EXPECT_EQ(GetComponentDisplayName(*moverBehaviour), "Mover (Script)");
  EXPECT_EQ(GetComponentDisplayName(TransformOf(gameObject)), "Transform");
  // ObjectToString joins the object name with the full class name from the host, and a null object
  // prints as "null".
  EXPECT_EQ(ObjectToString(moverBehaviour), "player (Game.Mover)");
  EXPECT_EQ(ObjectToString(&TransformOf(gameObject)), "player (KorvoEngine.Transform)");
  EXPECT_EQ(ObjectToString(nullptr), "null");
}

}  // namespace
