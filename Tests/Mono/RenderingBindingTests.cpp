// What the rendering bindings do beyond passing values on: the refusal of a
// call name that two tables claim, the keyword mask's 32-bit limit, and the
// last-set-pass record that a refused pass leaves alone.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Export/LastSetPass.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tests/Mono/MonoTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

void First() {}
void Second() {}
void Third() {}

TEST(InternalCallRegistrationTest, ANameClaimedTwiceIsRefusedWithAMessageAndTheFirstFunctionStays) {
  const InternalCall a[] = {{"KorvoEngine.A::get_x", reinterpret_cast<const void*>(&First)},
                            {"KorvoEngine.A::get_y", reinterpret_cast<const void*>(&Third)}};
  const InternalCall b[] = {{"KorvoEngine.A::get_x", reinterpret_cast<const void*>(&Second)}};
  ConsoleCapture capture;
  const std::vector<InternalCall> calls = CollectInternalCalls({MakeInternalCallTable(a), MakeInternalCallTable(b)});
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_STREQ(calls[0].name, "KorvoEngine.A::get_x");
  EXPECT_EQ(calls[0].function, reinterpret_cast<const void*>(&First));
  EXPECT_STREQ(calls[1].name, "KorvoEngine.A::get_y");
  EXPECT_EQ(capture.Count("The internal call KorvoEngine.A::get_x is registered twice"), 1);
}

TEST(InternalCallRegistrationTest, TheEnginesOwnTablesClaimEveryNameOnce) {
  ConsoleCapture capture;
  size_t total = 0;
  for (const InternalCallTable& table : GetBindingTables()) total += table.count;
  EXPECT_EQ(CollectInternalCalls(GetBindingTables()).size(), total);
  EXPECT_EQ(capture.Count("registered twice"), 0);
}

// The table keeps its entries as const data pointers (what mono takes); the
// cast back to the call's own type drops that const.
template <typename Call>
Call Binding(const InternalCallTable& table, const char* name) {
  for (size_t i = 0; i < table.count; ++i)
    if (std::strcmp(table.calls[i].name, name) == 0)
      return reinterpret_cast<Call>(const_cast<void*>(table.calls[i].function));
  return nullptr;
}

class RenderingBindingTest : public ScriptBundleTest {
 protected:
  void SetUp() override {
    ScriptBundleTest::SetUp();
    ASSERT_EQ(LoadManagers(Build("rendering", "", {})), "");
  }
};

TEST_F(RenderingBindingTest, AKeywordPastTheThirtySecondChangesNoBitOfTheGlobalMask) {
  typedef void (*KeywordCall)(MonoString*);
  const KeywordCall enable = Binding<KeywordCall>(GetShaderBindings(), "KorvoEngine.Shader::EnableKeyword");
  const KeywordCall disable = Binding<KeywordCall>(GetShaderBindings(), "KorvoEngine.Shader::DisableKeyword");
  ASSERT_TRUE(enable && disable);
  auto Enable = [&](const std::string& name) { enable(mono_string_new(mono_domain_get(), name.c_str())); };
  // The table is process-wide: enable names until 32 distinct keywords are
  // in, whoever made the earlier ones. Every name past the table's 31 shares
  // the one bit that no stored keyword owns.
  GlobalShaderKeywords() = 0;
  for (int i = 0; i < 32; ++i) Enable("KEYWORD_FILL_" + std::to_string(i));
  const uint32_t full = GlobalShaderKeywords();
  EXPECT_NE(full & 0x80000000u, 0u);
  Enable("KEYWORD_THIRTY_THIRD");
  EXPECT_EQ(GlobalShaderKeywords(), full) << "the 33rd keyword changed a bit";
  disable(mono_string_new(mono_domain_get(), "KEYWORD_FILL_0"));
  EXPECT_NE(GlobalShaderKeywords(), full) << "a stored keyword is switched off again";
  GlobalShaderKeywords() = 0;
}

TEST_F(RenderingBindingTest, ARefusedPassLeavesTheLastSetPassRecord) {
  typedef mono_bool (*SetPassCall)(MonoObject*, int);
  const SetPassCall setPass = Binding<SetPassCall>(GetMaterialBindings(), "KorvoEngine.Material::SetPass");
  ASSERT_TRUE(setPass);
  Material* material = Material::CreateMaterialFromShaderText(
      "Shader \"Tests/One Pass\" { SubShader { Pass { Color (1, 0, 0, 1) } } }", 0);
  ASSERT_NE(material, nullptr);
  material->SetName("one pass");
  // Without a fixed-function device here the pass may be dropped: the
  // count is whatever the material reports.
  const int passCount = material->GetPassCount();
  MonoObject* wrapper = ObjectToScriptingObject(material);
  ASSERT_NE(wrapper, nullptr);
  LastSetPassRecord& record = GetLastSetPass();
  record = LastSetPassRecord();
  record.shaderInstanceID = 12345;
  for (int pass : {passCount, -1, -(1 << 30), 1 << 30}) {
    ConsoleCapture capture;
    EXPECT_FALSE(setPass(wrapper, pass)) << pass;
    EXPECT_EQ(capture.Count("Trying to access pass " + std::to_string(pass) +
                            ", but material 'one pass' subshader (0) has only " +
                            std::to_string(passCount) + " valid passes."),
              1)
        << capture.Text();
    EXPECT_EQ(record.shaderInstanceID, 12345) << pass;
  }
  DestroyObjectImmediate(material->GetShaderPPtr().Deref());
  DestroyObjectImmediate(material);
}

}  // namespace
