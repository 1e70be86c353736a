// What scripts change of a renderer that they cannot read back: the shadow
// flags are stored and nothing else moves.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Tests/Mono/MonoTestEnvironment.h"

namespace {

// The setter's signature: the managed wrapper, then the new flag value.
typedef void (*FlagCall)(MonoObject*, mono_bool);

// Searches the renderer binding table by exact name. It returns nullptr when the name is absent,
// which the test asserts against.
FlagCall RendererCall(const char* name) {
  const InternalCallTable table = GetRendererBindings();
  for (size_t i = 0; i < table.count; ++i)
    if (std::strcmp(table.calls[i].name, name) == 0)
      return reinterpret_cast<FlagCall>(const_cast<void*>(table.calls[i].function));
  return nullptr;
}

class RendererBindingTest : public ScriptBundleTest {
 protected:
  void SetUp() override {
    ScriptBundleTest::SetUp();
    ASSERT_EQ(LoadManagers(Build("renderer", "", {})), "");
  }
};

TEST_F(RendererBindingTest, ShadowFlagsAreStoredWithoutTouchingTheRest) {
  const FlagCall cast = RendererCall("KorvoEngine.Renderer::set_castShadows");
  const FlagCall receive = RendererCall("KorvoEngine.Renderer::set_receiveShadows");
  ASSERT_TRUE(cast && receive);
  Korvo::GameObject* gameObject = CreateGameObjectWithComponents("shadows", "MeshRenderer", nullptr);
  ASSERT_NE(gameObject, nullptr);
  Renderer* renderer = gameObject->QueryComponent<Renderer>();
  ASSERT_NE(renderer, nullptr);
  MonoObject* wrapper = ObjectToScriptingObject(renderer);
  ASSERT_NE(wrapper, nullptr);
  EXPECT_STREQ(mono_class_get_name(mono_object_get_class(wrapper)), "Renderer");
  // The pending-update state is read once, and every setter call must leave it as it was.
  const bool pending = renderer->IsPendingSceneUpdate();
  const struct {
    FlagCall call;
    mono_bool value;
    bool castShadows, receiveShadows;
  } steps[] = {{cast, false, false, true}, {receive, false, false, false}, {cast, true, true, false},
               {receive, true, true, true}};
  for (const auto& step : steps) {
    step.call(wrapper, step.value);
    EXPECT_EQ(renderer->m_CastShadows, step.castShadows);
    EXPECT_EQ(renderer->m_ReceiveShadows, step.receiveShadows);
    EXPECT_TRUE(renderer->GetEnabled());
    EXPECT_EQ(renderer->IsPendingSceneUpdate(), pending);
    // Besides the two flags, enabled state, pending update and the single material all stay put.
    EXPECT_EQ(renderer->GetMaterialCount(), 1);
  }
  DestroyObjectImmediate(gameObject);
}

}  // namespace
