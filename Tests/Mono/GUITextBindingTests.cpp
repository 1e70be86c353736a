// GUIText as scripts reach it: the material getter makes the text's own
// copy once and keeps returning it, the text setter stores UTF-8 and raises
// the null-reference exception on a destroyed text, and the component
// getters of game objects and components find the screen elements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Mono/MonoTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

class GUITextBindingTest : public ScriptBundleTest {
 protected:
  void SetUp() override {
    ScriptBundleTest::SetUp();
    ASSERT_EQ(LoadManagers(Build("guitext", "", {})), "");
    // The holder carries a Transform and a GUIText, and the GUIText is then given a font whose
    // material comes from a one-pass shader.
    holder = CreateGameObjectWithComponents("text holder", "Transform", "GUIText", nullptr);
    ASSERT_NE(holder, nullptr);
    text = holder->QueryComponent<GUIText>();
    font = static_cast<Font*>(Object::CreateInstance(ClassID(Font)));
    font->Reset();
    font->PostLoad(4);
    material = Material::CreateMaterialFromShaderText("Shader \"Tests/Text\" { SubShader { Pass { } } }", 0);
    font->SetMaterial(material);
    text->SetFont(font);
  }
  // Teardown runs in reverse: the hierarchy and script-made objects go first, then the shader,
  // material and font, and the base fixture last.
  void TearDown() override {
    if (holder) DestroyGameObjectHierarchy(*holder);
    for (Object* object : owned) DestroyObjectImmediate(object);
    // The shader is reached through the material, so it is destroyed while the material still
    // exists.
    DestroyObjectImmediate(material->GetShaderPPtr().Deref());
    DestroyObjectImmediate(material);
    DestroyObjectImmediate(font);
    ScriptBundleTest::TearDown();
  }
  MonoObject* Call(const char* method, MonoObject* first, MonoObject* second = nullptr) {
    void* arguments[2] = {first, second};
    return CallTestScriptStatic("GUITextProbe", method, arguments);
  }
  // A null result, which is what a thrown script call gives, counts as false; otherwise the boxed
  // mono_bool is unboxed and tested.
  static bool IsTrue(MonoObject* boxed) { return boxed && *static_cast<mono_bool*>(mono_object_unbox(boxed)) != 0; }
  // Null maps to "<null>" so the comparison shows it instead of passing null to Mono's UTF-8
  // conversion.
  static std::string Text(MonoObject* string) {
    if (!string) return "<null>";
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(string));
    std::string result(utf8);
    mono_free(utf8);
    return result;
  }

  Korvo::GameObject* holder = nullptr;
  GUIText* text = nullptr;
  Font* font = nullptr;
  Material* material = nullptr;
  // Objects handed out by scripts during a test, destroyed in TearDown before the fixture's own
  // objects.
  std::vector<Object*> owned;
};

TEST_F(GUITextBindingTest, TheMaterialGetterMakesOneCopyAndKeepsIt) {
  EXPECT_TRUE(IsTrue(Call("MaterialTwice", ObjectToScriptingObject(text))));
  Material* copy = ScriptingObjectTo<Material>(Call("Material", ObjectToScriptingObject(text)));
  ASSERT_NE(copy, nullptr);
  // The material returned is a new object, not the font's. The text's m_Material now refers to it,
  // and GetMaterial returns it.
  EXPECT_NE(copy, material);
  EXPECT_EQ(text->m_Material.GetInstanceID(), copy->GetInstanceID());
  EXPECT_EQ(text->GetMaterial(), copy);
  owned.push_back(copy);
  // With no material anywhere (no font material, no built-in font), null.
  font->SetMaterial(nullptr);
  text->SetMaterial(nullptr);
  ConsoleCapture quiet;
  EXPECT_EQ(Call("Material", ObjectToScriptingObject(text)), nullptr);
}

TEST_F(GUITextBindingTest, TextIsStoredAndADestroyedTextRaises) {
  // The two bytes C3 A9 form one UTF-8 character, and the text must store these exact bytes.
  EXPECT_EQ(Text(Call("SetText", ObjectToScriptingObject(text), ManagedString("caf\xC3\xA9"))), "set");
  EXPECT_EQ(text->GetText(), "caf\xC3\xA9");
  EXPECT_TRUE(IsTrue(Call("Getters", ObjectToScriptingObject(holder), ObjectToScriptingObject(
                                                                          holder->QueryComponent<Transform>()))));
  // The wrapper is taken before destruction so the script still holds a managed object whose
  // native side is gone.
  MonoObject* wrapper = ObjectToScriptingObject(text);
  DestroyObjectImmediate(text);
  // The fixture's pointer is cleared because the component no longer exists.
  text = nullptr;
  EXPECT_EQ(Text(Call("SetText", wrapper, ManagedString("gone"))), "NullReferenceException");
}

}  // namespace
