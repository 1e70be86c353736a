// Cloning objects and hierarchies: what is copied, how references inside the
// copies are redirected, naming, placement, the post-load step, a class
// that cannot be produced, and delayed destruction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/DelayedCallManager.h"
#include "Runtime/Misc/CloneObject.h"
#include "Tests/Clone/CloneTestClasses.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/ObjectCleanup.h"

using Korvo::Component;
using Korvo::GameObject;

namespace {

// Dereferences without a check, so it only serves game objects that have a Transform.
Transform& TransformOf(GameObject& gameObject) { return *gameObject.QueryComponent<Transform>(); }

// Yields null when there is no probe; World and Other are built without one.
CloneTestComponent* ProbeOf(GameObject& gameObject) { return gameObject.QueryComponent<CloneTestComponent>(); }

template <class T>
T* As(Object* object) {
  return dynamic_korvo_cast<T>(object);
}

// With no output list, the result serves as a count of all live objects, taken before and after an
// operation to count what it created.
int LiveObjectCount() { return Object::FindObjectsOfClass(ClassID(Object), nullptr); }

class CloneTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureCloneTestClassesRegistered(); }
  // Clears the refusal flag before deleting everything, so a test that fails while production is
  // refused cannot break later tests; each test then starts from no objects.
  void TearDown() override {
    CloneTestFragile::refuseProduction = false;
    DeleteAllObjects();
  }

  // An active game object with a Transform (and a probe when asked).
  GameObject* NewGameObject(const char* name, bool withProbe = true) {
    GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
    if (withProbe) {
      AddComponent(*gameObject, ClassID(CloneTestComponent));
      // Empties the record of the creation's own post-load step, so later checks see only what
      // cloning or waking adds.
      ProbeOf(*gameObject)->postLoadModes.clear();
    }
    return gameObject;
  }
  static void Attach(GameObject& child, GameObject& parent) {
    // An assertion here ends only this helper, not the calling test.
    ASSERT_TRUE(TransformOf(child).SetParent(&TransformOf(parent), 0));
  }

  // World (10, 0, 0) -> Root (1, 2, 3) -> Child1, Child2; Other stands
  // apart. Root's probe refers to the shared asset (kept), to Child2's
  // transform (inside) and to Child1's probe (clearable); Child1's to Root;
  // Child2's to Other (outside).
  void BuildScene() {
    m_Asset = static_cast<CloneTestAsset*>(Object::CreateInstance(ClassID(CloneTestAsset)));
    m_Asset->SetName("Shared");
    m_World = NewGameObject("World", false);
    m_Root = NewGameObject("Root");
    m_Child1 = NewGameObject("Child1");
    m_Child2 = NewGameObject("Child2");
    m_Other = NewGameObject("Other", false);
    TransformOf(*m_World).SetLocalPosition(Vector3f(10.0f, 0.0f, 0.0f));
    TransformOf(*m_Root).SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    // Parenting comes after positions are set, which leaves Root at world (11, 2, 3) under World
    // at (10, 0, 0).
    Attach(*m_Root, *m_World);
    Attach(*m_Child1, *m_Root);
    Attach(*m_Child2, *m_Root);
    CloneTestComponent& root = *ProbeOf(*m_Root);
    // One reference per remapping rule: the asset is outside any copied hierarchy, Child2's
    // transform is inside Root's, and the cache is flagged clearable.
    root.m_Material = m_Asset;
    root.m_Target = &TransformOf(*m_Child2);
    root.m_Cache = ProbeOf(*m_Child1);
    root.m_Value = 7;
    ProbeOf(*m_Child1)->m_Target = m_Root;
    ProbeOf(*m_Child2)->m_Target = m_Other;
  }

  CloneTestAsset* m_Asset = nullptr;
  GameObject* m_World = nullptr;
  GameObject* m_Root = nullptr;
  GameObject* m_Child1 = nullptr;
  GameObject* m_Child2 = nullptr;
  GameObject* m_Other = nullptr;
};

TEST_F(CloneTest, HierarchyIsCopiedWithItsReferencesRedirected) {
  BuildScene();
  // Counted after the scene is built, so the later difference is only the clone's objects.
  const int before = LiveObjectCount();
  // Collects console output so the test can require that cloning logs nothing.
  ConsoleCapture console;

  GameObject* copy = As<GameObject>(CloneObject(*m_Root));

  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(console.Text(), "");
  // Three game objects, each with a Transform and a probe.
  EXPECT_EQ(LiveObjectCount(), before + 9);
  EXPECT_STREQ(copy->GetName(), "Root(Clone)");
  Transform& copyRoot = TransformOf(*copy);
  EXPECT_NE(&copyRoot, &TransformOf(*m_Root));
  EXPECT_EQ(copyRoot.GetParent(), nullptr) << "a copied root keeps no parent";
  EXPECT_EQ(TransformOf(*m_Root).GetParent(), &TransformOf(*m_World));
  // World still has only Root, since the copy was never attached to it.
  EXPECT_EQ(TransformOf(*m_World).GetChildrenCount(), 1) << "the source's father gained no child";

  ASSERT_EQ(copyRoot.GetChildrenCount(), 2);
  // Children keep their order: index 0 is Child1's copy, index 1 is Child2's copy.
  GameObject* copyChild1 = copyRoot.GetChild(0)->GetGameObjectPtr();
  GameObject* copyChild2 = copyRoot.GetChild(1)->GetGameObjectPtr();
  ASSERT_NE(copyChild1, nullptr);
  ASSERT_NE(copyChild2, nullptr);
  EXPECT_NE(copyChild1, m_Child1);
  EXPECT_NE(copyChild2, m_Child2);
  EXPECT_STREQ(copyChild1->GetName(), "Child1") << "only the copied object is renamed";
  EXPECT_STREQ(copyChild2->GetName(), "Child2");
  EXPECT_EQ(TransformOf(*copyChild1).GetParent(), &copyRoot);
  EXPECT_EQ(TransformOf(*copyChild2).GetParent(), &copyRoot);
  EXPECT_EQ(TransformOf(*copyChild1).GetGameObjectPtr(), copyChild1);
  // Local values are the source's; without the father, local is world.
  EXPECT_EQ(copyRoot.GetPosition(), Vector3f(1.0f, 2.0f, 3.0f));

  CloneTestComponent* probe = ProbeOf(*copy);
  ASSERT_NE(probe, nullptr);
  EXPECT_NE(probe, ProbeOf(*m_Root));
  EXPECT_EQ(probe->GetGameObjectPtr(), copy);
  EXPECT_EQ(probe->m_Value, 7);
  EXPECT_EQ(probe->m_Material.GetInstanceID(), m_Asset->GetInstanceID()) << "shared assets stay shared";
  // The target was Child2's transform, inside the copied set, so it now points to the copy's
  // Child2 transform.
  EXPECT_EQ(probe->m_Target.GetInstanceID(), TransformOf(*copyChild2).GetInstanceID());
  EXPECT_EQ(probe->m_Cache.GetInstanceID(), 0) << "clearable references become null";
  // Child1 referred to Root, which was copied, so its copy refers to Root's copy.
  EXPECT_EQ(ProbeOf(*copyChild1)->m_Target.GetInstanceID(), copy->GetInstanceID());
  EXPECT_EQ(ProbeOf(*copyChild2)->m_Target.GetInstanceID(), m_Other->GetInstanceID())
      << "references outside the copied set stay";

  // The sources are untouched.
  const CloneTestComponent& source = *ProbeOf(*m_Root);
  EXPECT_EQ(source.m_Target.GetInstanceID(), TransformOf(*m_Child2).GetInstanceID());
  EXPECT_EQ(source.m_Cache.GetInstanceID(), ProbeOf(*m_Child1)->GetInstanceID());
  EXPECT_STREQ(m_Root->GetName(), "Root");
  // The source's record was emptied at creation, and cloning adds no post-load step to it.
  EXPECT_TRUE(source.postLoadModes.empty());

  // Every copy woke once, as created at run time, and is live in the scene.
  for (GameObject* gameObject : {copy, copyChild1, copyChild2}) {
    EXPECT_TRUE(gameObject->IsActive());
    EXPECT_EQ(ProbeOf(*gameObject)->postLoadModes, std::vector<int>{kPostLoadCreated}) << gameObject->GetName();
  }
}

TEST_F(CloneTest, ClonedComponentAnswersItsOwnCopy) {
  BuildScene();
  const int before = LiveObjectCount();

  // Cloning a component copies its whole game object hierarchy and returns the copy's matching
  // component.
  CloneTestComponent* copy = As<CloneTestComponent>(CloneObject(*ProbeOf(*m_Root)));

  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, ProbeOf(*m_Root));
  EXPECT_EQ(LiveObjectCount(), before + 9) << "the whole hierarchy is copied";
  GameObject* gameObject = copy->GetGameObjectPtr();
  ASSERT_NE(gameObject, nullptr);
  EXPECT_NE(gameObject, m_Root);
  EXPECT_EQ(ProbeOf(*gameObject), copy);
  EXPECT_STREQ(gameObject->GetName(), "Root(Clone)") << "a component's name is its game object's";
  EXPECT_EQ(TransformOf(*gameObject).GetChildrenCount(), 2);
  // Child 1 of the copy is Child2's copy, so the reference was redirected inside the copy.
  EXPECT_EQ(copy->m_Target.GetInstanceID(), TransformOf(*gameObject).GetChild(1)->GetInstanceID());
}

TEST_F(CloneTest, CloneOfACloneAddsTheSuffixAgain) {
  GameObject* cube = NewGameObject("Cube");
  Object* first = CloneObject(*cube);
  ASSERT_NE(first, nullptr);
  Object* second = CloneObject(*first);
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(cube->GetName(), "Cube");
  EXPECT_STREQ(first->GetName(), "Cube(Clone)");
  // The suffix is appended to the current name: Cube, then Cube(Clone), then Cube(Clone)(Clone).
  EXPECT_STREQ(second->GetName(), "Cube(Clone)(Clone)");
}

TEST_F(CloneTest, AssetIsCopiedAloneAndKeepsItsReferences) {
  CloneTestAsset* texture = static_cast<CloneTestAsset*>(Object::CreateInstance(ClassID(CloneTestAsset)));
  CloneTestAsset* other = static_cast<CloneTestAsset*>(Object::CreateInstance(ClassID(CloneTestAsset)));
  texture->SetName("Texture");
  texture->m_Other = other;
  texture->m_Value = 42;
  const int before = LiveObjectCount();

  CloneTestAsset* copy = As<CloneTestAsset>(CloneObject(*texture));

  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, texture);
  // An asset has no hierarchy, so only one object is created, and the asset it refers to is not
  // copied.
  EXPECT_EQ(LiveObjectCount(), before + 1);
  EXPECT_STREQ(copy->GetName(), "Texture(Clone)");
  EXPECT_EQ(copy->m_Value, 42);
  EXPECT_EQ(copy->m_Other.GetInstanceID(), other->GetInstanceID());
}

TEST_F(CloneTest, GameObjectWithoutTransformCopiesItsComponents) {
  // Built without a Transform, so the probe added next is its only component.
  GameObject* bare = static_cast<GameObject*>(Object::CreateInstance(ClassID(GameObject)));
  InitializeNewGameObject(*bare, "Bare");
  AddComponent(*bare, ClassID(CloneTestComponent));
  ProbeOf(*bare)->m_Target = bare;
  const int before = LiveObjectCount();

  GameObject* copy = As<GameObject>(CloneObject(*bare));

  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(LiveObjectCount(), before + 2);
  ASSERT_EQ(copy->GetComponentCount(), 1);
  CloneTestComponent* probe = ProbeOf(*copy);
  ASSERT_NE(probe, nullptr);
  EXPECT_NE(probe, ProbeOf(*bare));
  // The probe's reference to its own game object is redirected to the copy.
  EXPECT_EQ(probe->m_Target.GetInstanceID(), copy->GetInstanceID());
}

TEST_F(CloneTest, CopyOfAnInactiveGameObjectIsActive) {
  GameObject* source = NewGameObject("Sleeper");
  source->Deactivate();

  GameObject* copy = As<GameObject>(CloneObject(*source));

  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(source->IsActive());
  EXPECT_TRUE(copy->IsActive());
  const GameObjectList& active = GetActiveGameObjects();
  // The copy is in the active game object list, not only flagged active.
  EXPECT_NE(std::find_if(active.begin(), active.end(), [&](const GameObject& g) { return &g == copy; }),
            active.end());
}

TEST_F(CloneTest, InstantiatePlacesTheCopyBeforeItWakes) {
  BuildScene();
  const Vector3f position(5.0f, -4.0f, 2.5f);
  const Quaternionf rotation = AxisAngleToQuaternion(Vector3f(0.0f, 1.0f, 0.0f), 0.5f);

  GameObject* copy = As<GameObject>(Instantiate(*m_Root, position, rotation));

  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->GetName(), "Root(Clone)");
  Transform& transform = TransformOf(*copy);
  EXPECT_EQ(transform.GetParent(), nullptr);
  EXPECT_LT(Magnitude(transform.GetPosition() - position), 1e-5f);
  const Quaternionf placed = transform.GetRotation();
  // A quaternion and its negation give the same rotation, so an absolute dot product near one
  // accepts either sign.
  EXPECT_GT(std::abs(Dot(placed, rotation)), 1.0f - 1e-5f);
  // The probe recorded the placed position when it woke, so placement happens before the post-load
  // step.
  EXPECT_LT(Magnitude(ProbeOf(*copy)->positionAtPostLoad - position), 1e-5f);
  // The source stays where it was.
  EXPECT_LT(Magnitude(TransformOf(*m_Root).GetPosition() - Vector3f(11.0f, 2.0f, 3.0f)), 1e-5f);
}

TEST_F(CloneTest, GraphCopyLeavesNamingAndWakingToTheCaller) {
  BuildScene();
  CloneRemapTable remap;

  // Fills the table with source-to-copy instance ID pairs, but neither renames nor wakes the
  // copies.
  GameObject* copy = As<GameObject>(CloneObjectGraph(*m_Root, remap));

  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->GetName(), "Root");
  ASSERT_EQ(remap.size(), 9u);
  EXPECT_TRUE(std::is_sorted(remap.begin(), remap.end()));
  for (const auto& pair : remap) {
    Object* source = IDToPointer(pair.first);
    Object* clone = IDToPointer(pair.second);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(source, clone);
    EXPECT_EQ(source->GetClassID(), clone->GetClassID());
  }
  CloneTestComponent* probe = ProbeOf(*copy);
  EXPECT_TRUE(probe->postLoadModes.empty());
  // What a caller may have hidden meanwhile becomes visible when it wakes.
  probe->SetHideFlags(1);

  AwakeClonedObjects(remap);

  EXPECT_EQ(probe->postLoadModes, std::vector<int>{kPostLoadCreated});
  EXPECT_EQ(probe->hideFlagsAtPostLoad, 0) << "hide flags are cleared before the copy wakes";
}

TEST_F(CloneTest, ClassThatCannotBeProducedCopiesNothing) {
  GameObject* source = NewGameObject("Fragile");
  AddComponent(*source, ClassID(CloneTestFragile));
  GameObject* child = NewGameObject("Child");
  Attach(*child, *source);
  // The prefilled entry shows whether a failed copy touches the caller's table.
  CloneRemapTable remap{{-2, -4}};
  const int before = LiveObjectCount();
  // From here CloneTestFragile::Produce returns null, so copying the fragile component fails.
  CloneTestFragile::refuseProduction = true;

  EXPECT_EQ(CloneObjectGraph(*source, remap), nullptr);
  EXPECT_EQ(CloneObject(*source), nullptr);

  EXPECT_EQ(remap, (CloneRemapTable{{-2, -4}})) << "the caller's table is left as it was";
  EXPECT_EQ(LiveObjectCount(), before) << "no copy is left behind";
  EXPECT_EQ(TransformOf(*source).GetChildrenCount(), 1);

  CloneTestFragile::refuseProduction = false;
  GameObject* copy = As<GameObject>(CloneObject(*source));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->QueryComponent<CloneTestFragile>(), nullptr);
  // Seven objects: the source's game object, Transform, probe and fragile component, plus Child's
  // game object, Transform and probe.
  EXPECT_EQ(LiveObjectCount(), before + 7);
}

TEST_F(CloneTest, HierarchyIsCollectedDepthFirst) {
  GameObject* root = NewGameObject("Root", false);
  GameObject* a = NewGameObject("A");
  GameObject* a1 = NewGameObject("A1", false);
  GameObject* b = NewGameObject("B", false);
  Attach(*a, *root);
  Attach(*a1, *a);
  Attach(*b, *root);
  std::vector<Object*> objects;

  // Appends each game object, then its components, then its children, depth first.
  CollectHierarchyObjects(TransformOf(*root), objects);

  // Root and B have no probe, and A1 comes before B, so A's subtree ends before the next sibling
  // starts.
  const std::vector<Object*> expected = {root, &TransformOf(*root), a, &TransformOf(*a), ProbeOf(*a),
                                         a1,   &TransformOf(*a1),   b, &TransformOf(*b)};
  EXPECT_EQ(objects, expected);
}

TEST_F(CloneTest, CastsAnswerOnlyTheirKind) {
  GameObject* gameObject = NewGameObject("Thing");
  Component* probe = ProbeOf(*gameObject);
  // Each cast returns its argument only for its own kind, and null otherwise or for null.
  EXPECT_EQ(ToGameObject(gameObject), gameObject);
  EXPECT_EQ(ToGameObject(probe), nullptr);
  EXPECT_EQ(ToComponent(probe), probe);
  EXPECT_EQ(ToComponent(gameObject), nullptr);
  EXPECT_EQ(ToGameObject(nullptr), nullptr);
  EXPECT_EQ(ToComponent(nullptr), nullptr);
}

// The delayed-call manager in its slot, as global manager loading makes it.
class DelayedDestroyTest : public CloneTest {
 protected:
  void SetUp() override {
    CloneTest::SetUp();
    // The manager is created, reset, checked and given its post-load step, then put in its context
    // slot, where the delayed destroy calls below reach it.
    m_Calls = static_cast<DelayedCallManager*>(Object::CreateInstance(ClassID(DelayedCallManager)));
    m_Calls->Reset();
    m_Calls->CheckConsistency();
    m_Calls->PostLoad(0);
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, m_Calls);
  }

  DelayedCallManager* m_Calls = nullptr;
};

TEST_F(DelayedDestroyTest, ZeroDelayDestroysAtTheNextPass) {
  BuildScene();
  const int rootID = m_Root->GetInstanceID();
  const int childID = m_Child1->GetInstanceID();

  // A zero delay queues one call instead of destroying at once.
  DestroyObjectDelayed(m_Root, 0.0f);

  EXPECT_EQ(IDToPointer(rootID), m_Root) << "not destroyed at once";
  EXPECT_EQ(m_Calls->GetPendingCallCount(), 1u);
  // Pending calls run in the fixed and the dynamic passes, not in others.
  m_Calls->Update(DelayedCallManager::kEndOfFrame);
  EXPECT_EQ(IDToPointer(rootID), m_Root);

  m_Calls->Update(DelayedCallManager::kRunDynamicFrameRate);

  // The dynamic pass runs the due call: Root and its children go, and World loses its child.
  EXPECT_EQ(IDToPointer(rootID), nullptr);
  EXPECT_EQ(IDToPointer(childID), nullptr) << "the hierarchy goes with its root";
  EXPECT_EQ(TransformOf(*m_World).GetChildrenCount(), 0);
  EXPECT_EQ(m_Calls->GetPendingCallCount(), 0u);
}

TEST_F(DelayedDestroyTest, FixedPassRunsItAndLaterDelaysWait) {
  CloneTestAsset* asset = static_cast<CloneTestAsset*>(Object::CreateInstance(ClassID(CloneTestAsset)));
  CloneTestAsset* later = static_cast<CloneTestAsset*>(Object::CreateInstance(ClassID(CloneTestAsset)));
  const int assetID = asset->GetInstanceID();
  const int laterID = later->GetInstanceID();

  DestroyObjectDelayed(asset, 0.0f);
  DestroyObjectDelayed(later, 5.0f);
  // Once the pass has run, a null object has left nothing pending.
  DestroyObjectDelayed(nullptr, 0.0f);
  m_Calls->Update(DelayedCallManager::kRunFixedFrameRate);

  EXPECT_EQ(IDToPointer(assetID), nullptr);
  EXPECT_EQ(IDToPointer(laterID), later) << "five seconds have not passed";
  // Only the five-second call is still waiting.
  EXPECT_EQ(m_Calls->GetPendingCallCount(), 1u);
}

}  // namespace
