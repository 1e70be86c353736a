// Primitive creation: each shape's name and components in order, the
// filter left without a mesh when the built-in one is missing, and types
// outside the table.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/PrimitiveCreation.h"
#include "Tests/Filters/MeshTestSupport.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace {

// Collects the class name of each component in the order the game object holds them, so one
// comparison checks both the set and the order, Transform included.
std::vector<std::string> ComponentNames(Korvo::GameObject& gameObject) {
  std::vector<std::string> names;
  for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    names.push_back(Object::ClassIDToString(gameObject.GetComponentClassIDAtIndex(i)));
  return names;
}

TEST(PrimitiveCreationTest, EachKindWithoutBuiltinMeshes) {
  EnsureMeshTestClassesRegistered();
  // Each shape comes with its collider, before the renderer.
  const char* names[] = {"Sphere", "Capsule", "Cylinder", "Cube", "Plane"};
  // Index i of names and colliders matches primitive type i, so type 0 is Sphere and type 4 is
  // Plane; Capsule and Cylinder share CapsuleCollider, and Plane is the only one with a
  // MeshCollider.
  const char* colliders[] = {"SphereCollider", "CapsuleCollider", "CapsuleCollider", "BoxCollider", "MeshCollider"};
  // Types 0 through 4 are the whole table; 5 is the first value outside it and is checked in the
  // next test.
  for (int type = 0; type < 5; ++type) {
    SCOPED_TRACE(names[type]);
    // A fresh capture for each shape keeps one iteration's console messages apart from the next.
    ConsoleCapture console;
    Korvo::GameObject* gameObject = CreatePrimitive(type);
    ASSERT_NE(gameObject, nullptr);
    EXPECT_EQ(std::string(gameObject->GetName()), names[type]);
    EXPECT_TRUE(gameObject->IsActive());
    EXPECT_EQ(ComponentNames(*gameObject),
              (std::vector<std::string>{"Transform", "MeshFilter", colliders[type], "MeshRenderer"}));
    MeshFilter* filter = gameObject->QueryComponent<MeshFilter>();
    MeshRenderer* renderer = gameObject->QueryComponent<MeshRenderer>();
    // No built-in resources are set up in this test, so the filter has no mesh to take. The
    // renderer, which takes its mesh from the filter, is null as well. It still gets exactly one
    // material slot.
    EXPECT_TRUE(filter->GetSharedMesh().IsNull());
    EXPECT_TRUE(renderer->GetSharedMesh().IsNull());
    EXPECT_EQ(renderer->GetMaterialCount(), 1);
    // Destroying the whole hierarchy removes the components too, so the next shape starts with
    // nothing left over.
    DestroyGameObjectHierarchy(*gameObject);
  }
}

TEST(PrimitiveCreationTest, UnknownKindsGiveNothing) {
  EnsureMeshTestClassesRegistered();
  // 5 is one past the last shape, -1 is negative and 1000 is far out of range; each must give
  // nullptr.
  for (int type : {5, -1, 1000}) {
    SCOPED_TRACE(type);
    ConsoleCapture console;
    EXPECT_EQ(CreatePrimitive(type), nullptr);
    // Counting the empty substring counts every captured message, so zero means an unknown type is
    // turned down without any console output.
    EXPECT_EQ(console.Count(""), 0);
  }
}

// A built-in resources file holding the cube mesh and the default material
// at their path ids, written by the project's serialized-file writer.
TEST(PrimitiveCreationTest, CubeGetsTheBuiltinMeshAndMaterial) {
  EnsureMeshTestClassesRegistered();
  // The persistent manager has to exist before the path remap and the built-in initialisation
  // below. The unique_ptr releases it only after the objects loaded from the file are destroyed.
  std::unique_ptr<PathNamePersistentManager> persistent(new PathNamePersistentManager(2));
  SerializedFileWriter writer;
  {
    // The mesh is serialised and then destroyed at once, so only its bytes go into the file and
    // the cube later loads a new object from disk.
    Mesh* mesh = NewTestMesh();
    FillQuad(*mesh, -1, -1, 1, 1);
    mesh->SetName("Cube");
    std::vector<uint8_t> bytes;
    WriteObjectToVector(*mesh, &bytes, kReadWriteFromSerializedFile);
    DestroySingleObject(mesh);
    ASSERT_TRUE(writer.AddObject(10202, ClassID(Mesh), ClassID(Mesh), bytes));
    Material* material = Material::CreateMaterial(nullptr, 0);
    material->SetName("Default-Diffuse");
    bytes.clear();
    WriteObjectToVector(*material, &bytes, kReadWriteFromSerializedFile);
    DestroySingleObject(material);
    ASSERT_TRUE(writer.AddObject(10302, ClassID(Material), ClassID(Material), bytes));
  }
  const std::string path = TestTemporaryPath("korvo default resources");
  ASSERT_TRUE(writer.WriteToFile(path));
  // The remap points the built-in resources path at the temporary file. It must come before
  // InitializeBuiltinResources, which reads from that path.
  persistent->SetPathRemap("library/korvo default resources", path);
  ResourceManager::InitializeBuiltinResources();

  Korvo::GameObject* cube = CreatePrimitive(kPrimitiveCube);
  ASSERT_NE(cube, nullptr);
  MeshRenderer* renderer = cube->QueryComponent<MeshRenderer>();
  Mesh* mesh = cube->QueryComponent<MeshFilter>()->GetSharedMesh().Deref();
  ASSERT_NE(mesh, nullptr);
  EXPECT_EQ(std::string(mesh->GetName()), "Cube");
  // A quad has four vertices, so a count of 4 shows that the filter holds the mesh read from the
  // file rather than a generated cube.
  EXPECT_EQ(mesh->GetVertexCount(), 4);
  EXPECT_EQ(renderer->GetCachedMesh(), mesh);
  ASSERT_EQ(renderer->GetMaterialCount(), 1);
  Material* shared = renderer->GetMaterial(0).Deref();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(std::string(shared->GetName()), "Default-Diffuse");

  // An empty slot's owned copy is made from the same default material.
  renderer->SetMaterial(PPtr<Material>(), 0);
  // Index 1 is past the single slot. The list grows to two, the new slot gets a copy of the
  // default material with " (Instance)" appended to its name, and slot 0 stays empty.
  Material* copy = renderer->GetInstantiatedMaterial(1, true);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::string(copy->GetName()), "Default-Diffuse (Instance)");
  EXPECT_EQ(renderer->GetMaterialCount(), 2);
  EXPECT_EQ(renderer->GetMaterial(1).Deref(), copy);
  EXPECT_TRUE(renderer->GetMaterial(0).IsNull());

  // Teardown order matters here. The cube goes first, and the renderer pass runs while its
  // renderer is gone. Then the owned copy is destroyed. The built-in table is cleared before the
  // mesh and material it loaded are destroyed, and the persistent manager goes last.
  DestroyGameObjectHierarchy(*cube);
  UpdateDirtyRenderers();
  DestroySingleObject(copy);
  GetBuiltinResourceManager().Clear();
  DestroySingleObject(mesh);
  DestroySingleObject(shared);
  persistent.reset();
}

}  // namespace
