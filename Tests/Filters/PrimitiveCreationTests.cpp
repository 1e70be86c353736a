// Primitive creation: each shape's name and components in order, the
// filter left without a mesh when the built-in one is missing, and types
// outside the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/PrimitiveCreation.h"
#include "Tests/Filters/MeshTestSupport.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

std::vector<std::string> ComponentNames(Korvo::GameObject& gameObject) {
  std::vector<std::string> names;
  for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    names.push_back(Object::ClassIDToString(gameObject.GetComponentClassIDAtIndex(i)));
  return names;
}

TEST(PrimitiveCreationTest, EachKindWithoutBuiltinMeshes) {
  EnsureMeshTestClassesRegistered();
  // This player has no physics classes: the shapes come without colliders.
  const char* names[] = {"Sphere", "Capsule", "Cylinder", "Cube", "Plane"};
  for (int type = 0; type < 5; ++type) {
    SCOPED_TRACE(names[type]);
    ConsoleCapture console;
    Korvo::GameObject* gameObject = CreatePrimitive(type);
    ASSERT_NE(gameObject, nullptr);
    EXPECT_EQ(std::string(gameObject->GetName()), names[type]);
    EXPECT_TRUE(gameObject->IsActive());
    EXPECT_EQ(ComponentNames(*gameObject), (std::vector<std::string>{"Transform", "MeshFilter", "MeshRenderer"}));
    MeshFilter* filter = gameObject->QueryComponent<MeshFilter>();
    MeshRenderer* renderer = gameObject->QueryComponent<MeshRenderer>();
    EXPECT_TRUE(filter->GetSharedMesh().IsNull());
    EXPECT_TRUE(renderer->GetSharedMesh().IsNull());
    EXPECT_EQ(renderer->GetMaterialCount(), 1);
    DestroyGameObjectHierarchy(*gameObject);
  }
}

TEST(PrimitiveCreationTest, UnknownKindsGiveNothing) {
  EnsureMeshTestClassesRegistered();
  for (int type : {5, -1, 1000}) {
    SCOPED_TRACE(type);
    ConsoleCapture console;
    EXPECT_EQ(CreatePrimitive(type), nullptr);
    EXPECT_EQ(console.Count(""), 0);
  }
}

}  // namespace
