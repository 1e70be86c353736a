// A projector and a skybox as scripts set them up: every setter and alias
// reaches the engine's field, and materials are stored as references that
// the engine resolves (the camera finds its skybox's material).
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Mono/MonoTestEnvironment.h"

namespace {

// The camera, skybox and projector share one game object, so the camera can find the skybox beside
// it. The material is built from a minimal shader text and owns that shader, which teardown
// destroys separately.
class ProjectorBindingTest : public ScriptBundleTest {
 protected:
  void SetUp() override {
    ScriptBundleTest::SetUp();
    ASSERT_EQ(LoadManagers(Build("projector", "", {})), "");
    holder = CreateGameObjectWithComponents("projector holder", "Transform", "Camera", "Skybox", "Projector", nullptr);
    ASSERT_NE(holder, nullptr);
    material = Material::CreateMaterialFromShaderText("Shader \"Tests/Blob\" { SubShader { Pass { } } }", 0);
    ASSERT_NE(material, nullptr);
  }
  void TearDown() override {
    if (holder) DestroyGameObjectHierarchy(*holder);
    if (material) {
      // The shader is reached through the material's reference, so it has to be destroyed before
      // the material it belongs to.
      DestroyObjectImmediate(material->GetShaderPPtr().Deref());
      DestroyObjectImmediate(material);
    }
    ScriptBundleTest::TearDown();
  }
  // Runs the script's static method on the component (and the material).
  MonoObject* Call(const char* method, Object* component, Object* argument = nullptr) {
    // Both the component and the optional material are passed to the script as managed wrappers in
    // a two-slot argument array.
    void* arguments[2] = {ObjectToScriptingObject(component), ObjectToScriptingObject(argument)};
    return CallTestScriptStatic("ProjectorSettings", method, arguments);
  }
  // The script returns a boxed bool. A null result, as when the call raised, counts as false.
  static bool IsTrue(MonoObject* boxed) { return boxed && *static_cast<mono_bool*>(mono_object_unbox(boxed)) != 0; }

  Korvo::GameObject* holder = nullptr;
  Material* material = nullptr;
};

TEST_F(ProjectorBindingTest, EverySetterAndAliasStoresTheField) {
  Projector* projector = holder->QueryComponent<Projector>();
  ASSERT_NE(projector, nullptr);
  Call("ThroughAliases", projector);
  EXPECT_EQ(projector->GetNearClipPlane(), 0.5f);
  EXPECT_EQ(projector->GetFarClipPlane(), 40.0f);
  EXPECT_TRUE(projector->GetOrthographic());
  EXPECT_EQ(projector->GetOrthographicSize(), 3.0f);
  EXPECT_EQ(projector->GetIgnoreLayers(), 0x80000100u);
  Call("Directly", projector);
  EXPECT_FALSE(projector->GetOrthographic());
  EXPECT_EQ(projector->GetOrthographicSize(), 7.0f);
  EXPECT_EQ(projector->GetIgnoreLayers(), 0u);
  // Untouched by scripts.
  EXPECT_EQ(projector->GetFieldOfView(), 60.0f);
  EXPECT_EQ(projector->GetAspectRatio(), 1.0f);
}

TEST_F(ProjectorBindingTest, MaterialsAreStoredAsReferencesAndNullClearsThem) {
  Projector* projector = holder->QueryComponent<Projector>();
  Skybox* skybox = holder->QueryComponent<Skybox>();
  Camera* camera = holder->QueryComponent<Camera>();
  ASSERT_TRUE(projector && skybox && camera);
  EXPECT_TRUE(IsTrue(Call("SetProjectorMaterial", projector, material)));
  // The projector stores the material's instance id, and GetMaterial resolves it back to the same
  // object.
  EXPECT_EQ(projector->GetMaterialInstanceID(), material->GetInstanceID());
  EXPECT_EQ(projector->GetMaterial(), material);
  EXPECT_TRUE(IsTrue(Call("SetSkyboxMaterial", skybox, material)));
  EXPECT_EQ(skybox->GetMaterial(), material);
  // The camera takes its skybox material from the Skybox component on the same game object.
  EXPECT_EQ(camera->GetSkyboxMaterial(), material);

  EXPECT_TRUE(IsTrue(Call("SetProjectorMaterial", projector, nullptr)));
  // Passing null clears the reference to instance id 0.
  EXPECT_EQ(projector->GetMaterialInstanceID(), 0);
  EXPECT_TRUE(IsTrue(Call("SetSkyboxMaterial", skybox, nullptr)));
  EXPECT_EQ(skybox->GetMaterial(), nullptr);
}

}  // namespace
