// Renderers on game objects: when they enter and leave the scene, their
// material slots and renderer-owned copies, the mesh a filter hands over,
// the scaled mesh copy, and the bounds they report.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Filters/MeshTestSupport.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

class RendererTest : public MeshDeviceTest {
 protected:
  void SetUp() override {
    MeshDeviceTest::SetUp();
    scene = static_cast<Scene*>(MakeTestManager(ClassID(Scene), ManagerContext::kScene));
  }
  void TearDown() override {
    for (Korvo::GameObject* gameObject : gameObjects) DestroyGameObjectHierarchy(*gameObject);
    gameObjects.clear();
    for (Material* material : materials) DestroySingleObject(material);
    materials.clear();
    UpdateDirtyRenderers();
    RemoveTestManager(scene, ManagerContext::kScene);
    MeshDeviceTest::TearDown();
  }
  Korvo::GameObject* MakeObject(const char* name) {
    Korvo::GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
    gameObjects.push_back(gameObject);
    return gameObject;
  }
  MeshRenderer* MakeRenderer(const char* name, Mesh* mesh) {
    Korvo::GameObject* gameObject = MakeObject(name);
    MeshFilter* filter = static_cast<MeshFilter*>(AddComponent(*gameObject, ClassID(MeshFilter)));
    filter->SetSharedMesh(PPtr<Mesh>(mesh));
    return static_cast<MeshRenderer*>(AddComponent(*gameObject, ClassID(MeshRenderer)));
  }
  Material* MakeMaterial(const char* name) {
    Material* material = Material::CreateMaterial(nullptr, 0);
    material->SetName(name);
    materials.push_back(material);
    return material;
  }
  Mesh* Quad() {
    Mesh* mesh = MakeMesh();
    FillQuad(*mesh, -1, -1, 1, 1);
    return mesh;
  }
  Scene* scene = nullptr;
  std::vector<Korvo::GameObject*> gameObjects;
  std::vector<Material*> materials;
};

// Each case: what happens to an active renderer that is already in the
// scene, then whether it is in the scene before and after the next pass.
struct MembershipCase {
  const char* name;
  void (*act)(MeshRenderer&);
  bool inSceneBeforePass;
  bool pendingBeforePass;
  bool inSceneAfterPass;
};

TEST_F(RendererTest, SceneMembershipFollowsEnabledVisibleAndActive) {
  const MembershipCase cases[] = {
      {"disable", [](MeshRenderer& r) { r.SetEnabled(false); }, false, false, false},
      {"disable then enable", [](MeshRenderer& r) { r.SetEnabled(false), r.SetEnabled(true); }, false, true, true},
      {"hide", [](MeshRenderer& r) { r.SetVisible(false); }, false, false, false},
      {"hide then show", [](MeshRenderer& r) { r.SetVisible(false), r.SetVisible(true); }, false, true, true},
      {"deactivate", [](MeshRenderer& r) { r.GetGameObject().Deactivate(); }, false, false, false},
      {"deactivate then activate",
       [](MeshRenderer& r) { r.GetGameObject().Deactivate(), r.GetGameObject().Activate(); }, false, true, true},
      {"enable while enabled", [](MeshRenderer& r) { r.SetEnabled(true); }, true, false, true},
      // A prefab's renderer in an asset file is never drawn, only its instances.
      {"persistent", [](MeshRenderer& r) { r.SetIsPersistent(true), r.SetVisible(true); }, false, false, false},
  };
  for (const MembershipCase& c : cases) {
    SCOPED_TRACE(c.name);
    MeshRenderer* renderer = MakeRenderer(c.name, Quad());
    // A new renderer waits for the pass.
    EXPECT_FALSE(renderer->IsInScene());
    EXPECT_TRUE(renderer->IsPendingSceneUpdate());
    UpdateDirtyRenderers();
    ASSERT_TRUE(renderer->IsInScene());
    const int nodesBefore = scene->GetNodeCount();
    c.act(*renderer);
    EXPECT_EQ(renderer->IsInScene(), c.inSceneBeforePass);
    EXPECT_EQ(renderer->IsPendingSceneUpdate(), c.pendingBeforePass);
    // Queued once however often it was asked for.
    EXPECT_LE(Renderer::GetPendingList().Size(), 1u);
    UpdateDirtyRenderers();
    EXPECT_EQ(renderer->IsInScene(), c.inSceneAfterPass);
    EXPECT_FALSE(renderer->IsPendingSceneUpdate());
    EXPECT_EQ(scene->GetNodeCount(), nodesBefore - (c.inSceneAfterPass ? 0 : 1));
    DestroyGameObjectHierarchy(renderer->GetGameObject());
    gameObjects.pop_back();
  }
}

// A sweep that deletes every object (the end of a test or of a fuzz input)
// takes the shared identity transform with it; the next use makes a new one.
TEST_F(RendererTest, TheIdentityTransformOutlivesASweepOfEveryObject) {
  Transform& first = GetIdentityTransform();
  EXPECT_EQ(&GetIdentityTransform(), &first);
  DestroySingleObject(&first);
  Transform& again = GetIdentityTransform();
  EXPECT_EQ(again.GetClassID(), ClassID(Transform));
  EXPECT_EQ(again.GetLocalToWorldMatrix().Get(0, 0), 1.0f);
}

TEST_F(RendererTest, DisabledRendererThatWasVisibleLeavesItsSlot) {
  MeshRenderer* renderer = MakeRenderer("seen", Quad());
  UpdateDirtyRenderers();
  scene->AcquireSceneSlot(renderer->GetSceneNode(), 1);
  ASSERT_TRUE(renderer->HasSceneSlot());
  renderer->SetEnabled(false);
  EXPECT_FALSE(renderer->HasSceneSlot());
  EXPECT_FALSE(renderer->IsInScene());
  EXPECT_EQ(scene->GetNodeCount(), 0);
}

TEST_F(RendererTest, TransformChangeOfPendingRendererOnlyFlagsBounds) {
  MeshRenderer* renderer = MakeRenderer("moved", Quad());
  Transform* transform = renderer->GetGameObject().QueryComponent<Transform>();
  transform->SetPosition(Vector3f(5, 0, 0));
  EXPECT_FALSE(renderer->IsInScene());
  EXPECT_TRUE(renderer->IsBoundsDirty());
  UpdateDirtyRenderers();
  ASSERT_TRUE(renderer->IsInScene());
  EXPECT_FALSE(renderer->IsBoundsDirty());
  EXPECT_EQ(renderer->GetSceneNode().bounds.m_Center, Vector3f(5, 0, 0));
  // In the scene a move refreshes the node at once.
  transform->SetPosition(Vector3f(0, 3, 0));
  EXPECT_FALSE(renderer->IsBoundsDirty());
  EXPECT_EQ(renderer->GetSceneNode().bounds.m_Center, Vector3f(0, 3, 0));
}

TEST_F(RendererTest, InstantiatedMaterialIsOneOwnedCopy) {
  MeshRenderer* renderer = MakeRenderer("r", Quad());
  Material* shared = MakeMaterial("Shiny");
  renderer->SetMaterialCount(1);
  renderer->SetMaterial(PPtr<Material>(shared), 0);
  EXPECT_EQ(renderer->GetMaterial(0).Deref(), shared);
  ConsoleCapture console;
  Material* copy = renderer->GetInstantiatedMaterial(0, false);
  ASSERT_NE(copy, nullptr);
  materials.push_back(copy);
  EXPECT_NE(copy, shared);
  EXPECT_EQ(std::string(copy->GetName()), "Shiny (Instance)");
  EXPECT_EQ(renderer->GetMaterial(0).Deref(), copy);
  EXPECT_EQ(renderer->GetInstantiatedMaterial(0, false), copy);
  EXPECT_EQ(renderer->GetMaterialCount(), 1);
  // Without built-in resources an empty slot has no default to copy: the
  // list does not grow (the built-in case is in the primitive tests).
  EXPECT_EQ(renderer->GetInstantiatedMaterial(2, false), nullptr);
  EXPECT_EQ(renderer->GetMaterialCount(), 1);
}

TEST_F(RendererTest, MaterialCountKeepsSubsetIndicesInStep) {
  MeshRenderer* renderer = MakeRenderer("r", Quad());
  Material* a = MakeMaterial("a");
  Material* b = MakeMaterial("b");
  renderer->SetMaterialCount(2);
  renderer->SetMaterial(PPtr<Material>(a), 0);
  renderer->SetMaterial(PPtr<Material>(b), 1);
  renderer->SetSubsetIndices({5, 6});
  renderer->SetMaterialCount(3);
  EXPECT_EQ(renderer->GetMaterial(0).Deref(), a);
  EXPECT_EQ(renderer->GetMaterial(1).Deref(), b);
  EXPECT_TRUE(renderer->GetMaterial(2).IsNull());
  EXPECT_EQ(renderer->GetSubsetIndices(), (std::vector<uint32_t>{5, 6, 2}));
  EXPECT_EQ(renderer->GetSubmeshIndex(0), 5);
  renderer->SetMaterialCount(1);
  EXPECT_EQ(renderer->GetSubsetIndices(), (std::vector<uint32_t>{5}));
}

TEST_F(RendererTest, FilterHandsItsMeshToRendererAddedLater) {
  Mesh* mesh = Quad();
  Korvo::GameObject* gameObject = MakeObject("late");
  MeshFilter* filter = static_cast<MeshFilter*>(AddComponent(*gameObject, ClassID(MeshFilter)));
  filter->SetSharedMesh(PPtr<Mesh>(mesh));
  MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponent(*gameObject, ClassID(MeshRenderer)));
  EXPECT_EQ(renderer->GetSharedMesh().Deref(), mesh);
  EXPECT_EQ(renderer->GetCachedMesh(), mesh);
  // A deleted mesh is forgotten; the reference stays.
  DestroySingleObject(mesh);
  meshes.clear();
  EXPECT_EQ(renderer->GetCachedMesh(), nullptr);
  AABB box;
  renderer->GetLocalAABB(box);
  EXPECT_EQ(box, AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
}

TEST_F(RendererTest, InstantiatedMeshIsOneFilterOwnedCopy) {
  Mesh* mesh = Quad();
  mesh->SetName("Quad");
  // Fields beyond the channels come along with the copy.
  Matrix4x4f bindPose;
  bindPose.SetTranslate(Vector3f(1, 2, 3));
  mesh->SetBindposes(&bindPose, 1);
  mesh->SetMeshUsageFlags(1);
  mesh->SetMeshCompression(1);
  MeshRenderer* renderer = MakeRenderer("holder", mesh);
  MeshFilter* filter = renderer->GetGameObject().QueryComponent<MeshFilter>();
  Mesh* copy = filter->GetInstantiatedMesh();
  ASSERT_NE(copy, nullptr);
  meshes.push_back(copy);
  EXPECT_NE(copy, mesh);
  EXPECT_EQ(std::string(copy->GetName()), "Quad Instance");
  EXPECT_EQ(copy->GetVertexCount(), 4);
  ASSERT_EQ(copy->GetBindposes().size(), 1u);
  EXPECT_EQ(copy->GetBindposes()[0][12], 1.0f);
  EXPECT_EQ(copy->GetMeshUsageFlags(), 1);
  EXPECT_EQ(copy->GetMeshCompression(), 1);
  EXPECT_EQ(copy->GetOwnerInstanceID(), filter->GetInstanceID());
  EXPECT_EQ(filter->GetInstantiatedMesh(), copy);
  EXPECT_EQ(filter->GetSharedMesh().Deref(), copy);
  EXPECT_EQ(renderer->GetCachedMesh(), copy);

  Korvo::GameObject* empty = MakeObject("Empty One");
  MeshFilter* bare = static_cast<MeshFilter*>(AddComponent(*empty, ClassID(MeshFilter)));
  Mesh* fresh = bare->GetInstantiatedMesh();
  ASSERT_NE(fresh, nullptr);
  meshes.push_back(fresh);
  EXPECT_EQ(std::string(fresh->GetName()), "Empty One");
  EXPECT_EQ(fresh->GetVertexCount(), 0);
}

TEST_F(RendererTest, ScaledCopyFollowsNonUniformScale) {
  Mesh* mesh = Quad();
  MeshRenderer* renderer = MakeRenderer("scaled", mesh);
  Transform* transform = renderer->GetGameObject().QueryComponent<Transform>();
  transform->SetLocalScale(Vector3f(1, 2, 1));
  Mesh* scaled = renderer->GetMeshForRendering();
  ASSERT_NE(scaled, mesh);
  ASSERT_EQ(scaled, renderer->GetScaledMesh());
  EXPECT_EQ(scaled->GetVertices()[1], Vector3f(-1, 2, 0));
  // A move keeps the copy as it is (same object, same data).
  transform->SetPosition(Vector3f(3, 0, 0));
  EXPECT_EQ(renderer->GetMeshForRendering(), scaled);
  EXPECT_EQ(scaled->GetVertices()[1], Vector3f(-1, 2, 0));
  // A new scale rebuilds it.
  transform->SetLocalScale(Vector3f(1, 3, 1));
  EXPECT_EQ(renderer->GetMeshForRendering(), scaled);
  EXPECT_EQ(scaled->GetVertices()[1], Vector3f(-1, 3, 0));
  // A change of the mesh rebuilds it under the same scale.
  const Vector3f moved[4] = {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0), Vector3f(1, 0, 0)};
  ASSERT_TRUE(mesh->SetVertices(moved, 4));
  EXPECT_EQ(renderer->GetMeshForRendering()->GetVertices()[1], Vector3f(0, 3, 0));
  // A uniform scale needs no copy.
  transform->SetLocalScale(Vector3f(2, 2, 2));
  EXPECT_EQ(renderer->GetMeshForRendering(), mesh);
  EXPECT_EQ(renderer->GetScaledMesh(), nullptr);
}

// The scaled copy is an object like any other: a teardown that deletes
// every object in the table's order, or a script, may destroy it before its
// renderer. Whichever goes first, it is destroyed once; a copy destroyed
// from outside is made again for the next draw, and a renderer destroyed
// first takes its copy with it.
TEST_F(RendererTest, TheScaledCopyIsDestroyedOnceWhicheverGoesFirst) {
  Mesh* mesh = Quad();
  MeshRenderer* renderer = MakeRenderer("scaled", mesh);
  renderer->GetGameObject().QueryComponent<Transform>()->SetLocalScale(Vector3f(1, 2, 1));
  Mesh* first = renderer->GetMeshForRendering();
  ASSERT_NE(first, mesh);
  const int firstID = first->GetInstanceID();
  DestroySingleObject(first);
  EXPECT_EQ(renderer->GetScaledMesh(), nullptr);
  Mesh* second = renderer->GetMeshForRendering();
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, mesh);
  EXPECT_NE(second->GetInstanceID(), firstID);
  EXPECT_EQ(second->GetVertices()[1], Vector3f(-1, 2, 0));
  // Destroyed first again, then the renderer with its game object: the
  // renderer must not delete the copy a second time (ASan sees it).
  DestroySingleObject(second);
  Korvo::GameObject* owner = &renderer->GetGameObject();
  gameObjects.erase(std::find(gameObjects.begin(), gameObjects.end(), owner));
  DestroyGameObjectHierarchy(*owner);

  // The renderer first: its copy goes with it.
  MeshRenderer* other = MakeRenderer("scaled again", mesh);
  other->GetGameObject().QueryComponent<Transform>()->SetLocalScale(Vector3f(3, 1, 1));
  Mesh* copy = other->GetMeshForRendering();
  ASSERT_NE(copy, mesh);
  const int copyID = copy->GetInstanceID();
  owner = &other->GetGameObject();
  gameObjects.erase(std::find(gameObjects.begin(), gameObjects.end(), owner));
  DestroyGameObjectHierarchy(*owner);
  EXPECT_EQ(IDToPointer(copyID), nullptr);
}

TEST_F(RendererTest, StaticBatchedBoundsAreTheUnionOfItsSubmeshes) {
  Mesh* mesh = MakeMesh();
  const Vector3f positions[6] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0),
                                 Vector3f(4, 4, 4), Vector3f(5, 4, 4), Vector3f(4, 6, 4)};
  ASSERT_TRUE(mesh->SetVertices(positions, 6));
  mesh->SetSubMeshCount(2);
  const uint16_t first[3] = {0, 1, 2}, second[3] = {3, 4, 5};
  ASSERT_TRUE(mesh->SetTrianglesFrom16Bit(first, 3, 0, false));
  ASSERT_TRUE(mesh->SetTrianglesFrom16Bit(second, 3, 1, false));
  MeshRenderer* renderer = MakeRenderer("batched", mesh);
  renderer->SetMaterialCount(2);
  renderer->SetSubsetIndices({0, 1});
  AABB box;
  renderer->GetLocalAABB(box);
  EXPECT_EQ(box.m_Center, Vector3f(2.5f, 3, 2));
  EXPECT_EQ(box.m_Extent, Vector3f(2.5f, 3, 2));
  EXPECT_EQ(renderer->GetStaticBatchKey(), mesh->GetInstanceID());
  renderer->SetMaterialCount(1);
  renderer->GetLocalAABB(box);
  EXPECT_EQ(box.m_Center, Vector3f(0.5f, 0.5f, 0));
}

TEST_F(RendererTest, BoundsHelpersUseDisabledRendererAndFallBackToFilter) {
  MeshRenderer* renderer = MakeRenderer("b", Quad());
  renderer->GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, 7));
  renderer->SetEnabled(false);
  AABB box;
  EXPECT_TRUE(CalculateLocalAABB(renderer->GetGameObject(), box));
  EXPECT_EQ(box.m_Extent, Vector3f(1, 1, 0));
  EXPECT_TRUE(CalculateWorldAABB(renderer->GetGameObject(), box));
  EXPECT_EQ(box.m_Center, Vector3f(0, 0, 7));
  Korvo::GameObject* bare = MakeObject("nothing");
  EXPECT_FALSE(CalculateWorldAABB(*bare, box));
  EXPECT_EQ(box, AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
}

}  // namespace

#include "Runtime/Serialize/TransferUtility.h"
#include "Tools/Shared/ClassLayout.h"
#include "Tools/Shared/TypeTreeValueCodec.h"

namespace {

struct FieldFlags {
  const char* name;
  uint32_t metaFlags;
};

// The stored forms the bundle tool writes come from the classes' own
// transfer: field order and meta flags are part of the file format.
TEST_F(RendererTest, StoredFormsOfFilterAndRenderer) {
  ClassLayoutCache layouts;
  std::string error;
  const ClassLayout* renderer = layouts.Get(ClassID(MeshRenderer), error);
  ASSERT_NE(renderer, nullptr) << error;
  const FieldFlags expected[] = {{"m_GameObject", 0}, {"m_Enabled", 1}, {"m_CastShadows", 0},
                                 {"m_ReceiveShadows", 0}, {"m_LightmapIndex", 1}, {"m_LightmapTilingOffset", 1},
                                 {"m_Materials", 2}, {"m_SubsetIndices", 1}, {"m_StaticBatchRoot", 1}};
  ASSERT_EQ(renderer->tree.m_Children.size(), sizeof(expected) / sizeof(expected[0]));
  size_t i = 0;
  for (const TypeTree& child : renderer->tree.m_Children) {
    EXPECT_EQ(child.m_Name, expected[i].name);
    if (i > 0) {
      EXPECT_EQ(child.m_MetaFlag & 0xFFF, expected[i].metaFlags) << child.m_Name;
    }
    ++i;
  }
  const ClassLayout* filter = layouts.Get(ClassID(MeshFilter), error);
  ASSERT_NE(filter, nullptr) << error;
  ASSERT_EQ(filter->tree.m_Children.size(), 2u);
  EXPECT_EQ(filter->tree.m_Children.back().m_Name, "m_Mesh");
  EXPECT_EQ(filter->tree.m_Children.back().m_Type, "PPtr<Mesh>");
  EXPECT_EQ(filter->tree.m_Children.back().m_MetaFlag & 0xFFFF, 2050u);

  // Values written through the layout read back into a renderer.
  OrderedJson values = renderer->defaults;
  ASSERT_TRUE(OverlayFields(renderer->tree,
                            OrderedJson::parse(R"({"m_Enabled": false, "m_LightmapIndex": 3,
                                                   "m_LightmapTilingOffset": {"x": 2, "y": 2, "z": 0.5, "w": 0},
                                                   "m_SubsetIndices": [1, 0]})"),
                            values, error))
      << error;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(EncodeObjectBytes(renderer->tree, values, bytes, error)) << error;
  MeshRenderer* loaded = static_cast<MeshRenderer*>(Object::CreateInstance(ClassID(MeshRenderer)));
  ASSERT_TRUE(ReadObjectFromVector(loaded, bytes));
  EXPECT_FALSE(loaded->GetEnabled());
  EXPECT_EQ(loaded->GetLightmapIndexInt(), 3);
  EXPECT_EQ(loaded->m_LightmapTilingOffset.z, 0.5f);
  EXPECT_EQ(loaded->GetSubsetIndices(), (std::vector<uint32_t>{1, 0}));
  DestroySingleObject(loaded);
}

}  // namespace
