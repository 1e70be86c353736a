// Unloading unused assets: what nothing reaches leaves memory (stored objects
// keep their ids and load again on the next dereference), what the scene, the
// manager slots, kept objects and scripts reach stays, and the collection runs
// as a level-load step and as an operation of the preload manager.
//
// Text assets stand in for textures and a game object with its transform for
// a prefab, stored by korvo-bundle in a level's shared-asset file; link
// objects (assets that refer to one other asset) stand in for materials, in a
// second file that refers to the first.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagedObjectHost.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/BaseClasses/ScriptComponentHost.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Misc/UnloadUnusedAssetsOperation.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"
#include "Tests/Persistent/PersistentTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"

enum UnloadTestClassID : int { CLASS_AssetHolder = 197 };

// A scene component that refers to one asset, and records whether its
// destruction callback ran.
class AssetHolder : public Korvo::Component {
  REGISTER_DERIVED_CLASS(AssetHolder, Korvo::Component)
  DECLARE_OBJECT_SERIALIZE(AssetHolder)
 public:
  AssetHolder(BaseAllocator* allocator, ObjectCreationMode mode) : Component(allocator, mode) {}
  void WillDestroyComponent() override {
    ++destroyCallbacks;
    Component::WillDestroyComponent();
  }

  std::vector<PPtr<Object>> m_Held;
  static int destroyCallbacks;
};
int AssetHolder::destroyCallbacks = 0;

template <class TransferFunction>
void AssetHolder::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Held, "m_Held");
}

IMPLEMENT_CLASS(AssetHolder)
IMPLEMENT_OBJECT_SERIALIZE(AssetHolder)

namespace {

void RegisterUnloadTestClasses() { RegisterClass_AssetHolder(); }
KORVO_TEST_CLASS_REGISTRATION(RegisterUnloadTestClasses);

// The assets; path ids below 100 are in the shared-asset file, the others
// are path id - 100 of the materials file.
enum Asset : int {
  kTexture = 3,
  kPrefab = 4,  // game object; 5 is its transform
  kPrefabTransform = 5,
  kSceneTexture = 6,  // what the row under test makes reachable
  kTextureOfKept = 8,
  kMaterial = 101,        // -> kTexture
  kMaterialOfKept = 102,  // -> kTextureOfKept
};
const int kAllAssets[] = {kTexture, kPrefab, kPrefabTransform, kSceneTexture, kTextureOfKept, kMaterial, kMaterialOfKept};

const char* const kSharedAssets = R"([
  {"class": "TextAsset", "pathID": 3, "fields": {"m_Name": "texture", "m_Script": "pixels"}},
  {"class": "GameObject", "pathID": 4, "fields": {"m_Name": "prefab", "m_Component": [
     {"first": 4, "second": {"m_PathID": 5}}]}},
  {"class": "Transform", "pathID": 5, "fields": {"m_GameObject": {"m_PathID": 4}}},
  {"class": "TextAsset", "pathID": 6, "fields": {"m_Name": "scene texture"}},
  {"class": "TextAsset", "pathID": 8, "fields": {"m_Name": "kept texture"}}
])";

// Managed wrappers without a runtime: a wrapper survives the collection
// while a "script" holds it.
class FakeManagedHeap : public ManagedObjectHost {
 public:
  uint32_t CreateStrongHandle(MonoObject* wrapper) override { return Handle(wrapper); }
  uint32_t CreateWeakHandle(MonoObject* wrapper) override { return Handle(wrapper); }
  MonoObject* GetHandleTarget(uint32_t handle) override {
    MonoObject* wrapper = m_Handles[handle];
    return m_Collected.count(wrapper) ? nullptr : wrapper;
  }
  void FreeHandle(uint32_t handle) override { m_Handles.erase(handle); }
  void CollectAllGenerations() override {
    ++collections;
    // Every wrapper the engine holds only weakly, and no script holds, goes.
    for (const auto& handle : m_Handles)
      if (!heldByScripts.count(handle.second)) m_Collected.insert(handle.second);
  }

  std::set<MonoObject*> heldByScripts;
  int collections = 0;

 private:
  uint32_t Handle(MonoObject* wrapper) {
    m_Handles[++m_Next] = wrapper;
    return m_Next;
  }
  std::map<uint32_t, MonoObject*> m_Handles;
  std::set<MonoObject*> m_Collected;
  uint32_t m_Next = 0;
};

// A stand-in for an object's wrapper (its own address); never dereferenced.
MonoObject* WrapperOf(Object& object) { return reinterpret_cast<MonoObject*>(&object); }

class RecordingScriptHost : public ScriptComponentHost {
 public:
  bool PrepareForUnload(Korvo::Component& behaviour) override {
    prepared.push_back(behaviour.GetInstanceID());
    return mayUnload;
  }
  std::vector<int> prepared;
  bool mayUnload = true;
};

class UnloadUnusedAssetsTest : public ::testing::Test {
 public:
  void SetUp() override {
    EnsurePersistentTestClassesRegistered();
    m_Manager.reset(new PathNamePersistentManager(2));
    const std::string data = WriteTestBundle(*m_Manager, "unload",
                                             std::string(R"({"globalManagers": [{"class": "PlayerSettings"}],
        "levels": [{"objects": [], "sharedAssets": {"objects": )") +
                                                 kSharedAssets + "}}]}");
    m_Assets = data + "/sharedassets0.assets";
    SerializedFileWriter materials;
    SerializedFileWriterExternal shared;
    shared.pathName = m_Assets;
    materials.AddExternal(shared);
    EXPECT_TRUE(materials.AddObject(1, CLASS_PersistentLinkObject, CLASS_PersistentLinkObject,
                                    LinkObjectBytes("material", 1, kTexture, 0)));
    EXPECT_TRUE(materials.AddObject(2, CLASS_PersistentLinkObject, CLASS_PersistentLinkObject,
                                    LinkObjectBytes("kept material", 1, kTextureOfKept, 0)));
    m_Materials = data + "/materials.assets";
    std::string error;
    EXPECT_TRUE(materials.WriteToFile(m_Materials, &error)) << error;
    AssetHolder::destroyCallbacks = 0;
  }
  void TearDown() override {
    ReleasePreloadManager();
    SetManagedObjectHost(nullptr);
    SetScriptComponentHost(nullptr);
    DeleteAllObjects();
    m_Manager.reset();
  }

  int IDOf(int asset) {
    return asset > 100 ? m_Manager->GetInstanceIDFromPathAndPathID(m_Materials, asset - 100)
                       : m_Manager->GetInstanceIDFromPathAndPathID(m_Assets, asset);
  }
  Object* Load(int pathID) { return InstanceIDToObject(IDOf(pathID)); }
  bool InMemory(int pathID) { return IDToPointer(IDOf(pathID)) != nullptr; }
  // Loads every shared asset.
  void LoadAll() {
    for (int asset : kAllAssets) ASSERT_NE(Load(asset), nullptr) << asset;
  }

  // A run-time scene game object whose component holds the asset.
  Korvo::GameObject& SceneObjectHolding(Object* asset) {
    Korvo::GameObject* gameObject = CreateGameObjectWithComponents("scene", "Transform", nullptr);
    AssetHolder* holder = static_cast<AssetHolder*>(AddComponent(*gameObject, CLASS_AssetHolder));
    EXPECT_NE(holder, nullptr);
    if (holder) holder->m_Held.push_back(PPtr<Object>(asset));
    return *gameObject;
  }

  std::unique_ptr<PathNamePersistentManager> m_Manager;
  std::unique_ptr<FakeManagedHeap> m_Heap;
  std::string m_Assets;
  std::string m_Materials;
};

}  // namespace

TEST_F(UnloadUnusedAssetsTest, AnUnreferencedTextureAndMaterialLeaveMemoryAndLoadAgainUnderTheSameIDs) {
  LoadAll();
  const int material = IDOf(kMaterial);
  const int texture = IDOf(kTexture);
  {
    ConsoleCapture capture;
    GarbageCollectSharedAssets(true);
    // Everything: nothing refers to any of the seven assets.
    EXPECT_NE(capture.Text().find("\nUnloading 7 unused Assets to reduce memory usage. Loaded Objects now: 0.\n"),
              std::string::npos)
        << capture.Text();
    // The files read from disk were closed.
    EXPECT_NE(capture.Text().find("Unloading 2 Unused Serialized files"), std::string::npos) << capture.Text();
  }
  for (int pathID : {kMaterial, kTexture, kPrefab, kPrefabTransform}) EXPECT_FALSE(InMemory(pathID)) << pathID;

  // The ids stay with the file: a dereference reads the objects again.
  EXPECT_EQ(IDOf(kMaterial), material);
  PersistentLinkObject* reloaded = dynamic_korvo_cast<PersistentLinkObject>(InstanceIDToObject(material));
  ASSERT_NE(reloaded, nullptr);
  EXPECT_EQ(reloaded->GetInstanceID(), material);
  EXPECT_EQ(reloaded->m_Target.GetInstanceID(), texture);
  TextAsset* text = dynamic_korvo_cast<TextAsset>(reloaded->m_Target.Deref());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetInstanceID(), texture);
  EXPECT_EQ(text->GetScript(), "pixels");
}

TEST_F(UnloadUnusedAssetsTest, WhatTheRootsReachStaysAndEverythingElseGoes) {
  typedef UnloadUnusedAssetsTest Test;
  struct Case {
    const char* name;
    // Makes the scene texture and the kept material (and through it the kept
    // texture) reachable.
    void (*reach)(Test&, Object* sceneTexture, Object* keptMaterial);
    bool keepsPrefab;
  };
  const Case cases[] = {
      {"from scene objects' components",
       [](Test& test, Object* sceneTexture, Object* keptMaterial) {
         test.SceneObjectHolding(sceneTexture);
         test.SceneObjectHolding(keptMaterial);
       },
       false},
      {"from a prefab kept across loads",
       [](Test& test, Object* sceneTexture, Object* keptMaterial) {
         Korvo::GameObject* prefab = static_cast<Korvo::GameObject*>(test.Load(kPrefab));
         AssetHolder* holder = static_cast<AssetHolder*>(AddComponent(*prefab, CLASS_AssetHolder));
         holder->m_Held = {PPtr<Object>(sceneTexture), PPtr<Object>(keptMaterial)};
         prefab->SetHideFlags(4 | 1);  // other hide-flag bits beside the kept bit
       },
       true},
      {"from run-time objects with the kept bit",
       [](Test&, Object* sceneTexture, Object* keptMaterial) {
         for (Object* target : {sceneTexture, keptMaterial}) {
           PersistentLinkObject* link =
               static_cast<PersistentLinkObject*>(Object::CreateInstance(CLASS_PersistentLinkObject));
           link->m_Target = PPtr<Object>(target);
           link->SetHideFlags(4 | 8);
         }
       },
       false},
      {"carrying the kept bit themselves",
       [](Test&, Object* sceneTexture, Object* keptMaterial) {
         sceneTexture->SetHideFlags(4);
         keptMaterial->SetHideFlags(4 | 2);
       },
       false},
      {"from manager slots",
       [](Test&, Object* sceneTexture, Object* keptMaterial) {
         Object* targets[] = {sceneTexture, keptMaterial};
         const int slots[] = {ManagerContext::kHaloManager, ManagerContext::kScene};
         for (int i = 0; i < 2; ++i) {
           PersistentLinkObject* link =
               static_cast<PersistentLinkObject*>(Object::CreateInstance(CLASS_PersistentLinkObject));
           link->m_Target = PPtr<Object>(targets[i]);
           SetManagerPtrInContext(slots[i], link);
         }
       },
       false},
      {"by scripts through their wrappers",
       [](Test& test, Object* sceneTexture, Object* keptMaterial) {
         test.m_Heap.reset(new FakeManagedHeap);
         SetManagedObjectHost(test.m_Heap.get());
         for (Object* held : {sceneTexture, keptMaterial}) {
           Object::SetManagedObject(held, WrapperOf(*held));
           test.m_Heap->heldByScripts.insert(WrapperOf(*held));
         }
         // A wrapper that no script holds keeps nothing.
         Object* unheld = test.Load(kTexture);
         Object::SetManagedObject(unheld, WrapperOf(*unheld));
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadAll();
    const int loaded = Object::FindObjectsOfClass(ClassID(Object), nullptr);
    c.reach(*this, Load(kSceneTexture), Load(kMaterialOfKept));
    const int created = Object::FindObjectsOfClass(ClassID(Object), nullptr) - loaded;
    GarbageCollectSharedAssets(true);

    for (int asset : {kSceneTexture, kMaterialOfKept, kTextureOfKept}) EXPECT_TRUE(InMemory(asset)) << asset;
    for (int asset : {kMaterial, kTexture}) EXPECT_FALSE(InMemory(asset)) << asset;
    EXPECT_EQ(InMemory(kPrefab), c.keepsPrefab);
    EXPECT_EQ(InMemory(kPrefabTransform), c.keepsPrefab);
    // What the row made stays as well.
    EXPECT_EQ(Object::FindObjectsOfClass(ClassID(Object), nullptr), created + 3 + (c.keepsPrefab ? 2 : 0));
    if (m_Heap) {
      EXPECT_EQ(m_Heap->collections, 1);
      // The wrappers of what scripts hold are bound again.
      EXPECT_EQ(Load(kSceneTexture)->GetManagedWrapper(), WrapperOf(*Load(kSceneTexture)));
    }
    SetManagedObjectHost(nullptr);
    DeleteAllObjects();
    m_Heap.reset();
  }
}

TEST_F(UnloadUnusedAssetsTest, APrefabNothingReferencesGoesWithItsComponentsWithoutCallbacks) {
  Korvo::GameObject* prefab = dynamic_korvo_cast<Korvo::GameObject>(Load(kPrefab));
  ASSERT_NE(prefab, nullptr);
  ASSERT_TRUE(prefab->IsPersistent());
  // A component of our own on the prefab, to see that no callback runs.
  AssetHolder* holder = static_cast<AssetHolder*>(AddComponent(*prefab, CLASS_AssetHolder));
  ASSERT_NE(holder, nullptr);
  const int holderID = holder->GetInstanceID();
  GarbageCollectSharedAssets(true);
  EXPECT_FALSE(InMemory(kPrefab));
  EXPECT_FALSE(InMemory(kPrefabTransform));
  EXPECT_EQ(IDToPointer(holderID), nullptr);
  EXPECT_EQ(AssetHolder::destroyCallbacks, 0);

  // A prefab that a scene object refers to stays whole.
  SceneObjectHolding(Load(kPrefab));
  GarbageCollectSharedAssets(true);
  EXPECT_TRUE(InMemory(kPrefab));
  EXPECT_TRUE(InMemory(kPrefabTransform));
}

TEST_F(UnloadUnusedAssetsTest, RunTimeObjectsNothingReachesAreDeletedForGood) {
  TextAsset* orphan = static_cast<TextAsset*>(Object::CreateInstance(ClassID(TextAsset)));
  const int orphanID = orphan->GetInstanceID();
  TextAsset* used = static_cast<TextAsset*>(Object::CreateInstance(ClassID(TextAsset)));
  const int usedID = used->GetInstanceID();
  Korvo::GameObject& scene = SceneObjectHolding(used);
  const int sceneID = scene.GetInstanceID();
  ASSERT_LT(orphanID, 0);
  GarbageCollectSharedAssets(true);
  // A run-time object has no file to come back from.
  EXPECT_EQ(IDToPointer(orphanID), nullptr);
  EXPECT_EQ(InstanceIDToObject(orphanID), nullptr);
  EXPECT_NE(IDToPointer(usedID), nullptr);
  EXPECT_NE(IDToPointer(sceneID), nullptr);
}

TEST_F(UnloadUnusedAssetsTest, AnAssetBundleStaysButDoesNotKeepItsAssets) {
  LoadAll();
  AssetBundle* bundle = static_cast<AssetBundle*>(Object::CreateInstance(ClassID(AssetBundle)));
  bundle->m_PreloadTable.push_back(PPtr<Object>(Load(kSceneTexture)));
  const int bundleID = bundle->GetInstanceID();
  GarbageCollectSharedAssets(true);
  EXPECT_NE(IDToPointer(bundleID), nullptr);
  EXPECT_FALSE(InMemory(kSceneTexture));
}

TEST_F(UnloadUnusedAssetsTest, DetachedScriptsAreUnloadedOnlyWhenTheirScriptAgrees) {
  RecordingScriptHost scripts;
  SetScriptComponentHost(&scripts);
  for (const bool agrees : {true, false}) {
    SCOPED_TRACE(agrees);
    scripts.mayUnload = agrees;
    scripts.prepared.clear();
    Object* behaviour = Object::CreateInstance(ClassID(MonoBehaviour));
    ASSERT_NE(behaviour, nullptr);
    const int id = behaviour->GetInstanceID();
    GarbageCollectSharedAssets(true);
    EXPECT_EQ(scripts.prepared, std::vector<int>{id});
    EXPECT_EQ(IDToPointer(id) != nullptr, !agrees);
  }
}

TEST_F(UnloadUnusedAssetsTest, ACollectionWithNothingToDeleteSaysSo) {
  Korvo::GameObject& scene = SceneObjectHolding(Load(kSceneTexture));
  (void)scene;
  ConsoleCapture capture;
  GarbageCollectSharedAssets(true);
  EXPECT_NE(capture.Text().find("\nUnloading 0 unused Assets to reduce memory usage. Loaded Objects now: 4.\n"),
            std::string::npos)
      << capture.Text();
  EXPECT_EQ(capture.Count("Marking game object for unloading BUG"), 0);
}

TEST_F(UnloadUnusedAssetsTest, TheUnloadOperationRunsTheCollectionInItsMainThreadStep) {
  LoadAll();
  SceneObjectHolding(Load(kSceneTexture));
  UnloadUnusedAssetsOperation* operation = UnloadUnusedAssetsOperation::Start();
  EXPECT_EQ(operation->GetPriority(), 0);
  EXPECT_FALSE(operation->IsDone());
  // Nothing goes before the main-thread step.
  EXPECT_TRUE(InMemory(kTexture));
  RunFramesUntilDone(*operation);
  EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
  EXPECT_FALSE(InMemory(kTexture));
  EXPECT_TRUE(InMemory(kSceneTexture));
  RunFramesUntilCompleted(*operation);
  operation->Release();
}

TEST_F(UnloadUnusedAssetsTest, ReplacingTheLevelUnloadsWhatTheNewLevelDoesNotUse) {
  LoadAll();
  Object* kept = Load(kSceneTexture);
  kept->SetHideFlags(4);
  CompleteLevelLoad("no level", {});
  EXPECT_TRUE(InMemory(kSceneTexture));
  EXPECT_FALSE(InMemory(kMaterial));
  EXPECT_FALSE(InMemory(kTexture));
}
