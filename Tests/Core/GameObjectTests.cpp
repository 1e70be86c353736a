/*
 * Tests how a GameObject owns its components and keeps them in step: adding, querying and removing
 * components, activation, supported-message masks, layers, tags, shared names, destruction, and
 * CheckConsistency's repair of loaded data. The test components append lines to TestEvents() when
 * messages reach them, so tests compare those lines to see which components were called and in
 * which order. The fixture destroys every game object it made in TearDown, then checks that the
 * active lists are empty and the live object count is back where it started. A component that a
 * test detaches must therefore be destroyed by that test. Loading is simulated by small reader
 * structs that feed instance ids into Transfer.
 */
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Tests/Core/BaseClassesTestClasses.h"
#include "Tests/Core/BaseClassesTestEnvironment.h"

using Korvo::Component;
using Korvo::GameObject;

namespace {

typedef std::vector<std::string> Events;

class GameObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureTestClassesRegistered();
    TestEvents().clear();
    // Assigned to an int, this is a count of live objects, compared again in TearDown to find
    // leaks.
    m_LiveObjects = Object::FindObjectsOfClass(ClassID(Object), nullptr);
  }
  void TearDown() override {
    // The destruction runs first because the list checks that follow rely on it having emptied the
    // active and tagged lists.
    for (GameObject* gameObject : m_GameObjects) DestroyTestGameObject(gameObject);
    EXPECT_TRUE(GetActiveGameObjects().empty());
    EXPECT_TRUE(GetActiveTaggedGameObjects().empty());
    EXPECT_EQ(Object::FindObjectsOfClass(ClassID(Object), nullptr), m_LiveObjects) << "objects leaked";
  }

  GameObject* MakeGameObject(const char* name) {
    m_GameObjects.push_back(NewTestGameObject(name));
    return m_GameObjects.back();
  }
  template <class T>
  T* AddTo(GameObject* gameObject, const char* label) {
    T* component = NewTestObject<T>();
    component->label = label;
    gameObject->AddComponentInternal(component);
    return component;
  }
  // Used for the active and tagged game object lists, which iterate as GameObject references.
  static std::vector<std::string> Names(const GameObjectList& list) {
    std::vector<std::string> names;
    for (const GameObject& gameObject : list) names.push_back(gameObject.GetName());
    return names;
  }

 private:
  std::vector<GameObject*> m_GameObjects;
  int m_LiveObjects = 0;
};

TEST_F(GameObjectTest, QueryComponentByClassIDTestsStoredClassIdsInListOrder) {
  GameObject* gameObject = MakeGameObject("query");
  SiblingComponent* sibling = AddTo<SiblingComponent>(gameObject, "s");
  RecordingComponent* recording = AddTo<RecordingComponent>(gameObject, "r");
  ScriptLikeComponent* script = NewTestObject<ScriptLikeComponent>();
  gameObject->AddComponentInternal(script);

  EXPECT_EQ(QueryComponentByClassID(*gameObject, ClassID(RecordingComponent)), recording);
  // Each query returns the first listed component whose class is the asked class or derives from
  // it. sibling comes first and derives from TestAbstractComponent, so it answers every base-class
  // query.
  EXPECT_EQ(QueryComponentByClassID(*gameObject, ClassID(TestAbstractComponent)), sibling);
  EXPECT_EQ(QueryComponentByClassID(*gameObject, ClassID(ScriptLikeComponent)), script);
  EXPECT_EQ(QueryComponentByClassID(*gameObject, ClassID(Component)), sibling);
  EXPECT_EQ(QueryComponentByClassID(*gameObject, ClassID(Object)), sibling);
  // GameObject is not a component class, so nothing matches.
  EXPECT_EQ(QueryComponentByClassID(*gameObject, ClassID(GameObject)), nullptr);
  EXPECT_EQ(gameObject->QueryComponent<RecordingComponent>(), recording);
  // Two of the three components derive from TestAbstractComponent.
  EXPECT_EQ(gameObject->CountDerivedComponents(ClassID(TestAbstractComponent)), 2);
  EXPECT_EQ(gameObject->CountDerivedComponents(ClassID(WrongParameterComponent)), 0);
  EXPECT_EQ(gameObject->GetComponentIndex(script), 2);
  // Null gives -1 instead of an index.
  EXPECT_EQ(gameObject->GetComponentIndex(nullptr), -1);
  EXPECT_EQ(gameObject->GetComponentClassIDAtIndex(1), ClassID(RecordingComponent));
}

TEST_F(GameObjectTest, AddingToAnInactiveGameObjectAndActivatingIt) {
  GameObject* gameObject = MakeGameObject("go");
  // Set before adding so the test can see that components take the game object's hide flags.
  gameObject->SetHideFlags(2);
  RecordingComponent* a = AddTo<RecordingComponent>(gameObject, "a");
  RecordingComponent* b = AddTo<RecordingComponent>(gameObject, "b");
  // While the game object is inactive, each new component gets PostLoad(0). Then every listed
  // component, including the new one, gets DidAdd naming it, so b's addition reaches a and then b.
  EXPECT_EQ(TestEvents(), (Events{"PostLoad(0) a", "DidAdd(a) a", "PostLoad(0) b", "DidAdd(b) a", "DidAdd(b) b"}));
  EXPECT_EQ(a->GetGameObjectPtr(), gameObject);
  EXPECT_EQ(b->GetHideFlags(), 2);
  EXPECT_FALSE(a->IsActive());

  TestEvents().clear();
  gameObject->Activate();
  // The second Activate does nothing, so each component gets a single PostLoad(8).
  gameObject->Activate();
  EXPECT_EQ(TestEvents(), (Events{"PostLoad(8) a", "PostLoad(8) b"}));
  EXPECT_TRUE(b->IsActive());
  EXPECT_EQ(Names(GetActiveGameObjects()), Events{"go"});

  TestEvents().clear();
  AddTo<RecordingComponent>(gameObject, "c");
  // A component added to an active game object gets PostLoad(8) first.
  EXPECT_EQ(TestEvents()[0], "PostLoad(8) c");
}

TEST_F(GameObjectTest, DeactivationReachesEveryComponentOnce) {
  GameObject* gameObject = MakeGameObject("go");
  AddTo<RecordingComponent>(gameObject, "a");
  AddTo<SiblingComponent>(gameObject, "s");
  AddTo<RecordingComponent>(gameObject, "b");
  TestEvents().clear();
  gameObject->Deactivate();
  EXPECT_TRUE(TestEvents().empty()) << "an inactive game object calls no component";

  gameObject->Activate();
  TestEvents().clear();
  // The level-load mode shows as Deactivate(1), and only the recording components log it. The
  // plain Deactivate that follows sends nothing because the game object is already inactive.
  gameObject->Deactivate(Component::kLevelLoadDeactivate);
  gameObject->Deactivate();
  EXPECT_EQ(TestEvents(), (Events{"Deactivate(1) a", "Deactivate(1) b"}));
  EXPECT_FALSE(gameObject->IsActive());
  EXPECT_TRUE(GetActiveGameObjects().empty());
}

TEST_F(GameObjectTest, SupportedMessagesFollowTheComponentsWhileActive) {
  GameObject* gameObject = MakeGameObject("go");
  RecordingComponent* a = AddTo<RecordingComponent>(gameObject, "a");
  RecordingComponent* b = AddTo<RecordingComponent>(gameObject, "b");
  a->supported = GameObject::kSupportsTransformChanged;
  b->supported = GameObject::kSupportsEnterExitCollision;
  gameObject->RefreshSupportedMessages();
  // An inactive game object reports kSupportsAll, whatever its components support.
  EXPECT_EQ(gameObject->GetSupportedMessages(), GameObject::kSupportsAll) << "inactive";

  gameObject->Activate();
  TestEvents().clear();
  gameObject->RefreshSupportedMessages();
  // The mask is the union of the two components' flags, 0xA. Each component is told of it in
  // decimal, as MaskChanged(10).
  EXPECT_EQ(gameObject->GetSupportedMessages(), 0xAu);
  EXPECT_EQ(TestEvents(), (Events{"MaskChanged(10) a", "MaskChanged(10) b"}));
  TestEvents().clear();
  gameObject->RefreshSupportedMessages();
  EXPECT_TRUE(TestEvents().empty()) << "an unchanged mask is not announced";

  gameObject->Deactivate();
  // Deactivate does not recompute the mask itself.
  EXPECT_EQ(gameObject->GetSupportedMessages(), 0xAu) << "kept until the next refresh";
  gameObject->RefreshSupportedMessages();
  EXPECT_EQ(gameObject->GetSupportedMessages(), GameObject::kSupportsAll);
}

TEST_F(GameObjectTest, RemovingAComponentKeepsTheOrderAndDetachesIt) {
  GameObject* gameObject = MakeGameObject("go");
  RecordingComponent* a = AddTo<RecordingComponent>(gameObject, "a");
  RecordingComponent* b = AddTo<RecordingComponent>(gameObject, "b");
  RecordingComponent* c = AddTo<RecordingComponent>(gameObject, "c");
  gameObject->Activate();
  b->supported = GameObject::kSupportsOnWillRenderObject;
  gameObject->RefreshSupportedMessages();
  // Removing b keeps a before c, detaches b and recomputes the mask. b was its only source, so the
  // mask drops to 0.
  gameObject->RemoveComponentAtIndex(1);
  EXPECT_EQ(gameObject->GetComponentCount(), 2);
  EXPECT_EQ(gameObject->GetComponentAtIndex(0), a);
  EXPECT_EQ(gameObject->GetComponentAtIndex(1), c);
  EXPECT_EQ(b->GetGameObjectPtr(), nullptr);
  EXPECT_EQ(gameObject->GetSupportedMessages(), 0u);
  // Detached, b has no game object name to share and gives its class name.
  EXPECT_STREQ(b->GetName(), "RecordingComponent");
  // The game object no longer owns b, so TearDown would not destroy it.
  DestroySingleObject(b);
}

TEST_F(GameObjectTest, LayersOutsideZeroToThirtyOneAreRefused) {
  GameObject* gameObject = MakeGameObject("go");
  AddTo<RecordingComponent>(gameObject, "a");
  AddTo<SiblingComponent>(gameObject, "s");
  gameObject->SetLayer(4);
  TestEvents().clear();
  {
    ConsoleCapture capture;
    // 32 is past the top layer, so the call reports and changes nothing: the layer stays 4 and no
    // component hears of it.
    gameObject->SetLayer(32);
    EXPECT_NE(capture.Text().find("A game object can only be in one layer. The layer needs to be in the range "
                                  "[0...31]\n \n(Filename: Runtime/BaseClasses/GameObject Line: 412)"),
              std::string::npos)
        << capture.Text();
  }
  EXPECT_EQ(gameObject->GetLayer(), 4u);
  EXPECT_TRUE(TestEvents().empty());

  // Both handle "OnLayersChanged" only through their abstract base.
  gameObject->SetLayer(31);
  EXPECT_EQ(gameObject->GetLayer(), 31u);
  // The mask has the layer's bit set: 1 << 31 is 0x80000000.
  EXPECT_EQ(gameObject->GetLayerMask(), 0x80000000u);
  EXPECT_EQ(TestEvents(), (Events{"Layers a", "Layers s"}));
}

TEST_F(GameObjectTest, TagChangesMoveActiveGameObjectsBetweenTheLists) {
  GameObject* tagged = MakeGameObject("tagged");
  GameObject* plain = MakeGameObject("plain");
  GameObject* asleep = MakeGameObject("asleep");
  AddTo<RecordingComponent>(plain, "p");
  // A nonzero tag sends the game object to the tagged list once it is active, instead of the plain
  // list.
  tagged->SetTag(3);
  tagged->Activate();
  plain->Activate();
  EXPECT_EQ(Names(GetActiveTaggedGameObjects()), Events{"tagged"});
  EXPECT_EQ(Names(GetActiveGameObjects()), Events{"plain"});

  TestEvents().clear();
  // Changing the tag of an active game object moves it from the plain list to the end of the
  // tagged list.
  plain->SetTag(5);
  EXPECT_EQ(Names(GetActiveTaggedGameObjects()), (Events{"tagged", "plain"}));
  EXPECT_TRUE(GetActiveGameObjects().empty());
  EXPECT_EQ(TestEvents(), Events{"Layers p"}) << "a tag change sends the layer message";

  // asleep is inactive, so its tag change adds it to neither list.
  asleep->SetTag(5);
  EXPECT_EQ(GetActiveTaggedGameObjects().Size(), 2u);
  // Tag 0 moves plain back to the untagged list.
  plain->SetTag(0);
  EXPECT_EQ(Names(GetActiveGameObjects()), Events{"plain"});
}

TEST_F(GameObjectTest, DestructionStartsWithDeactivationThenWarnsEveryComponent) {
  GameObject* gameObject = MakeGameObject("go");
  AddTo<RecordingComponent>(gameObject, "a");
  AddTo<RecordingComponent>(gameObject, "b");
  gameObject->Activate();
  TestEvents().clear();
  // Every component is deactivated, shown as Deactivate(3), before any component is told of the
  // destruction. Both passes follow the component list order.
  gameObject->WillDestroyGameObject();
  EXPECT_EQ(TestEvents(), (Events{"Deactivate(3) a", "Deactivate(3) b", "WillDestroy a", "WillDestroy b"}));
  EXPECT_TRUE(gameObject->IsDestroying());
  // While the game object is being destroyed, a refresh gives kSupportsAll, as it does for an
  // inactive game object.
  gameObject->RefreshSupportedMessages();
  EXPECT_EQ(gameObject->GetSupportedMessages(), GameObject::kSupportsAll);
}

TEST_F(GameObjectTest, NamesAndHideFlagsAreShared) {
  GameObject* gameObject = MakeGameObject("Player");
  RecordingComponent* a = AddTo<RecordingComponent>(gameObject, "a");
  // A component's name is its game object's name, and setting it through the component renames the
  // game object.
  EXPECT_STREQ(a->GetName(), "Player");
  a->SetName("Hero");
  EXPECT_STREQ(gameObject->GetName(), "Hero");
  gameObject->SetHideFlags(5);
  EXPECT_EQ(a->GetHideFlags(), 5);
  // Null is stored as an empty name.
  gameObject->SetName(nullptr);
  EXPECT_STREQ(gameObject->GetName(), "");
}

// Reads the fields of a game object or component the way a loader does:
// references arrive as unresolved instance ids.
struct ListReader {
  // Replayed into the game object's component list as references that hold only an id, so nothing
  // is resolved until CheckConsistency runs.
  std::vector<std::pair<int, int>> components;  // (class id, instance id)
  int gameObjectID = 0;

  void Transfer(GameObject::Container& list, const char*, int) {
    list.clear();
    for (const auto& entry : components) {
      ImmediatePtr<Component> reference;
      reference.SetInstanceID(entry.second);
      list.push_back(GameObject::ComponentPair(entry.first, reference));
    }
  }
  void Transfer(ImmediatePtr<GameObject>& reference, const char*, int) { reference.SetInstanceID(gameObjectID); }
  void Transfer(uint32_t& value, const char*, int = 0) { value = layer; }  // only "m_Layer"
  uint32_t layer = 0;
  // Catch-all for every other field, which stays unchanged. The non-template overloads above win
  // whenever the type matches exactly.
  template <class T>
  void Transfer(T&, const char*, int = 0) {}
};

// Installed as the hook that CheckConsistency uses to add a missing component. It logs the class
// id and the game object name and adds nothing, so the component count shows only what survived.
Component* CreateAndAddStandIn(GameObject& gameObject, int classID) {
  TestEvents().push_back("AddComponent(" + std::to_string(classID) + ") " + gameObject.GetName());
  return nullptr;
}

TEST_F(GameObjectTest, CheckConsistencyDropsComponentsThatCannotBeLoadedOrBelongElsewhere) {
  GameObject* loaded = MakeGameObject("loaded");
  GameObject* other = MakeGameObject("other");
  RecordingComponent* own = NewTestObject<RecordingComponent>();
  own->label = "own";
  ListReader componentReader;
  componentReader.gameObjectID = loaded->GetInstanceID();
  // Gives own the loaded game object as its owner by id, as it would have after loading.
  own->Transfer(componentReader);
  SiblingComponent* stray = AddTo<SiblingComponent>(other, "stray");

  ListReader reader;
  reader.components = {{ClassID(RecordingComponent), own->GetInstanceID()},
                       {ClassID(SiblingComponent), stray->GetInstanceID()},
                       {ClassID(RecordingComponent), 7002}};
  loaded->Transfer(reader);
  EXPECT_EQ(loaded->GetComponentCount(), 3);
  // Transfer stored only ids, so the entries are not yet resolved.
  EXPECT_FALSE(loaded->GetComponentPtrAtIndex(0).IsResolved());

  // The scene utilities' hook stays installed for the rest of the process.
  const CreateAndAddComponentFunction installed = GetCreateAndAddComponentFunction();
  SetCreateAndAddComponentFunction(&CreateAndAddStandIn);
  TestEvents().clear();
  ConsoleCapture capture;
  // Removes the entry with no object and the entry owned by other, then calls the hook because the
  // list lacks the component named in the log.
  loaded->CheckConsistency();
  // Restored right after the call, so later tests get the hook that was installed before.
  SetCreateAndAddComponentFunction(installed);

  const std::string& log = capture.Text();
  const std::string source = "\n \n(Filename: Runtime/BaseClasses/GameObject Line: ";
  EXPECT_NE(log.find("Component RecordingComponent could not be loaded when loading game object. Cleaning up!" +
                     source + "343)"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Failed to load component (SiblingComponent)! Removing it!" + source + "374)"), std::string::npos)
      << log;
  EXPECT_NE(log.find("Transform component could not be found on game object. Adding one!" + source + "396)"),
            std::string::npos);
  EXPECT_EQ(TestEvents(), Events{"AddComponent(4) loaded"});
  ASSERT_EQ(loaded->GetComponentCount(), 1);
  EXPECT_EQ(loaded->GetComponentAtIndex(0), own);
  EXPECT_EQ(own->GetGameObjectPtr(), loaded);
  // The rejected entry's component ends with hide flags 13 but stays on other.
  EXPECT_EQ(stray->GetHideFlags(), 13);
  EXPECT_EQ(stray->GetGameObjectPtr(), other) << "the owner keeps it";
}

// Hostile component lists and layers, as a loaded file may hold them: each
// bad entry reads as null (one report) and a bad layer becomes 0.
TEST_F(GameObjectTest, CheckConsistencyRepairsHostileLoadedData) {
  // kOtherGameObject puts a game object's id where a component's id belongs.
  enum Target { kOwn, kOtherGameObject };
  struct Entry {
    int classID;
    Target target;
  };
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    uint32_t layer;
    const char* report;
  };
  const Case cases[] = {
      {"an entry naming a game object",
       {{ClassID(RecordingComponent), kOwn}, {ClassID(RecordingComponent), kOtherGameObject}},
       0,
       "Failed to load component (RecordingComponent)! Removing it!"},
      {"an entry stored as another class",
       {{ClassID(RecordingComponent), kOwn}, {ClassID(SiblingComponent), kOwn}},
       0,
       "Failed to load component (SiblingComponent)! Removing it!"},
      {"the same component twice",
       {{ClassID(RecordingComponent), kOwn}, {ClassID(RecordingComponent), kOwn}},
       0,
       "Component RecordingComponent is listed twice on the game object. Removing the second entry!"},
      {"layer 40",
       {{ClassID(RecordingComponent), kOwn}},
       40,
       "A game object can only be in one layer. The layer needs to be in the range [0...31]"},
  };
  const CreateAndAddComponentFunction installed = GetCreateAndAddComponentFunction();
  SetCreateAndAddComponentFunction(&CreateAndAddStandIn);
  // Each case builds fresh game objects, and MakeGameObject hands them to TearDown for
  // destruction.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* loaded = MakeGameObject("loaded");
    GameObject* other = MakeGameObject("other");
    RecordingComponent* own = NewTestObject<RecordingComponent>();
    ListReader componentReader;
    componentReader.gameObjectID = loaded->GetInstanceID();
    // own claims loaded as its game object, so only the entries under test are wrong.
    own->Transfer(componentReader);
    ListReader reader;
    reader.layer = c.layer;
    for (const Entry& entry : c.entries)
      reader.components.push_back(
          {entry.classID, entry.target == kOwn ? own->GetInstanceID() : other->GetInstanceID()});
    loaded->Transfer(reader);

    ConsoleCapture capture;
    loaded->CheckConsistency();
    EXPECT_NE(capture.Text().find(c.report), std::string::npos) << capture.Text();
    // Whatever the fault, only own survives, and the layer reads 0 with mask 1, the bit for layer
    // 0.
    ASSERT_EQ(loaded->GetComponentCount(), 1);
    EXPECT_EQ(loaded->GetComponentAtIndex(0), own);
    EXPECT_EQ(loaded->GetLayer(), 0u);
    EXPECT_EQ(loaded->GetLayerMask(), 1u);
  }
  // Restored after the loop, so later tests get the hook that was installed before.
  SetCreateAndAddComponentFunction(installed);
}

TEST_F(GameObjectTest, AComponentWhoseGameObjectIsAnotherKindOfObjectHasNone) {
  GameObject* holder = MakeGameObject("holder");
  RecordingComponent* own = AddTo<RecordingComponent>(holder, "own");
  RecordingComponent* loaded = NewTestObject<RecordingComponent>();
  ListReader reader;
  // The reference names a component, not a game object.
  reader.gameObjectID = own->GetInstanceID();
  loaded->Transfer(reader);
  ConsoleCapture capture;
  loaded->CheckConsistency();
  EXPECT_NE(capture.Text().find("The game object of component (RecordingComponent) is not a game object. Removing it!"),
            std::string::npos)
      << capture.Text();
  // The wrong reference is cleared rather than kept.
  EXPECT_EQ(loaded->GetGameObjectPtr(), nullptr);
  // loaded was never added to a fixture game object, so the test destroys it itself.
  DestroySingleObject(loaded);
}

// Records what a transfer body names, as the type-tree backend sees it.
struct FieldRecorder {
  struct Field {
    std::string name;
    int flags;
    size_t size;
  };
  std::vector<Field> fields;
  int version = 1;
  // A backend that has SetVersion receives the class version. The game object sets 3, as the test
  // checks.
  void SetVersion(int v) { version = v; }
  template <class T>
  void Transfer(T&, const char* name, int flags = 0) {
    // sizeof the field's type records its width, which the test uses to check the integer fields.
    fields.push_back({name, flags, sizeof(T)});
  }
};
// A backend without SetVersion, like the binary ones.
struct VersionlessRecorder {
  int count = 0;
  template <class T>
  void Transfer(T&, const char*, int = 0) {
    ++count;
  }
};

TEST_F(GameObjectTest, TransferBodiesNameTheSerializedFields) {
  GameObject* gameObject = MakeGameObject("go");
  FieldRecorder recorder;
  gameObject->Transfer(recorder);
  EXPECT_EQ(recorder.version, 3);
  // The game object names five fields in this order, and their flags are compared exactly as
  // stored.
  ASSERT_EQ(recorder.fields.size(), 5u);
  const char* names[] = {"m_Component", "m_Layer", "m_Name", "m_Tag", "m_IsActive"};
  const int flags[] = {0x10061, 0, 0, 0, 0x1};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(recorder.fields[i].name, names[i]);
    EXPECT_EQ(recorder.fields[i].flags, flags[i]) << names[i];
  }
  EXPECT_EQ(recorder.fields[1].size, 4u);  // UInt32
  EXPECT_EQ(recorder.fields[3].size, 2u);  // UInt16
  EXPECT_EQ(recorder.fields[4].size, 1u);  // UInt8

  RecordingComponent* component = AddTo<RecordingComponent>(gameObject, "a");
  FieldRecorder componentRecorder;
  component->Transfer(componentRecorder);
  // A component transfers only its game object reference.
  ASSERT_EQ(componentRecorder.fields.size(), 1u);
  EXPECT_EQ(componentRecorder.fields[0].name, "m_GameObject");
  EXPECT_EQ(componentRecorder.fields[0].flags, 0x10061);

  VersionlessRecorder versionless;
  gameObject->Transfer(versionless);
  // A backend without SetVersion still sees all five game object fields.
  EXPECT_EQ(versionless.count, 5);
}

}  // namespace
