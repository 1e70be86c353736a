// Building runtime shaders from parsed text: property defaults, pass state
// taken over from the parse, vertex channel assignments, dependencies and
// the builder's messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "External/pixwright/Library/FastPropertyName.h"
#include "External/pixwright/Library/IntShader.h"
#include "External/pixwright/Library/ShaderBuilder.h"
#include "External/pixwright/Library/ShaderErrors.h"
#include "External/pixwright/Library/ShaderPass.h"
#include "External/pixwright/Library/properties.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Shaders/ShaderTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

// "line:kind:message" per entry, joined by "|".
std::string Describe(const Pixwright::ShaderErrors& errors) {
  // Stays empty when there are no entries, so a case expecting no messages compares against "".
  std::string text;
  for (const auto& entry : errors.GetEntries()) {
    if (!text.empty()) text += "|";
    text += std::to_string(entry.line) + ":" + (entry.warning ? "warning" : "error") + ":" + entry.message;
  }
  return text;
}

struct Built {
  std::unique_ptr<Pixwright::IntShader> shader;
  Pixwright::ShaderErrors errors;
};

// The parser's output is dropped; only the built shader, null when building fails, and the
// messages are kept.
std::unique_ptr<Built> Build(const std::string& text) {
  std::unique_ptr<Built> built(new Built());
  std::unique_ptr<Pixwright::ParserShader> parsed;
  built->shader.reset(Pixwright::CreateShaderFromSource(text.data(), text.size(), parsed, built->errors));
  return built;
}

class ShaderBuildTest : public ShaderTest {};

// Messages carry the line numbers 0 or -1 exactly as the expected strings give them; a shader can
// be built and still report an error, as in the UsePass case without a slash.
TEST_F(ShaderBuildTest, BuilderMessagesAndResults) {
  struct Case {
    const char* text;
    bool built;
    std::string messages;
  } cases[] = {
      {"Shader \"Self\" { SubShader { Pass { } } Fallback \"Self\" }", true,
       "0:warning:can't fallback to the same shader name 'Self'"},
      {"Shader \"NoSlash\" { SubShader { UsePass \"BASE\" } SubShader { Pass { } } }", true,
       "-1:error:UsePass: unable to separate shader/passname part in 'BASE'"},
      {"Shader \"Nothing\" { SubShader { Pass { Blend One One, Zero Zero } } }", false,
       "-1:warning:No subshaders can run on this graphics card"},
      {"Shader \"NothingQuiet\" { SubShader { UsePass \"Gone/BASE\" } Fallback Off }", false, ""},
      {"Shader \"Bad\" { SubShader { Pass { Cull Sideways } } }", false, ""},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Built> built = Build(c.text);
    EXPECT_EQ(built->shader != nullptr, c.built) << c.text;
    // For the "Cull Sideways" case only the presence of an error is checked, not its wording.
    if (std::string(c.text).find("Sideways") == std::string::npos) {
      EXPECT_EQ(Describe(built->errors), c.messages) << c.text;
    } else {
      EXPECT_TRUE(built->errors.HasErrors()) << c.text;
    }
  }
}

TEST_F(ShaderBuildTest, PropertyDefaultsEnterTheShadersSheet) {
  // _MainTex is declared twice, first with "white" and then with "black" and sphere-map texgen.
  std::unique_ptr<Built> built = Build(
      "Shader \"Props\" { Properties { _Shine (\"s\", Range (0.1, 0.9)) = 0.4 _Scale (\"f\", Float) = 2"
      " _Tint (\"c\", Color) = (0.1, 0.2, 0.3, 0.4) _Dir (\"v\", Vector) = (1, 2, 3, 4)"
      " _MainTex (\"a\", 2D) = \"white\" {} _MainTex (\"b\", 2D) = \"black\" { TexGen SphereMap } }"
      " SubShader { Pass { } } }");
  ASSERT_TRUE(built->shader);
  const Pixwright::PropertySheet& sheet = *built->shader->properties;
  EXPECT_EQ(*sheet.FindFloat(GetPropertyNameID("_Shine")), 0.4f);
  EXPECT_EQ(*sheet.FindFloat(GetPropertyNameID("_Scale")), 2.0f);
  EXPECT_EQ(*sheet.FindVector(GetPropertyNameID("_Tint")), Vector4f(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_EQ(*sheet.FindVector(GetPropertyNameID("_Dir")), Vector4f(1, 2, 3, 4));
  // Neither _MainTex_ST nor _MainTex_TexelSize is declared; the sheet holds both for the texture
  // with these defaults.
  EXPECT_EQ(*sheet.FindVector(GetPropertyNameID("_MainTex_ST")), Vector4f(1, 1, 0, 0));
  EXPECT_EQ(*sheet.FindVector(GetPropertyNameID("_MainTex_TexelSize")), Vector4f(1, 1, 1, 1));
  // The second declaration of a texture name is the one the sheet holds.
  const Pixwright::TexEnv* env = sheet.GetTexEnv(GetPropertyNameID("_MainTex"));
  ASSERT_NE(env, nullptr);
  EXPECT_EQ(env->defaultTextureName, GetPropertyNameID("black"));
  EXPECT_EQ(env->texGenMode, Pixwright::kTexGenSphereMap);
  // One texture entry, even though the name was declared twice.
  EXPECT_EQ(sheet.GetTextures().size(), 1u);
}

TEST_F(ShaderBuildTest, DepthBiasUnitsSaturate) {
  struct Case {
    const char* units;
    int depthBias;
  } cases[] = {{"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}, {"2.5", 2}, {"-2.5", -2}};
  for (const Case& c : cases) {
    std::unique_ptr<Built> built =
        Build(std::string("Shader \"Bias\" { SubShader { Pass { Offset 0, ") + c.units + " } } }");
    ASSERT_TRUE(built->shader) << c.units;
    // The units are Offset's second value; the first value here is 0.
    EXPECT_EQ(built->shader->GetSubShader(0).passes[0]->state.rasterState->desc.depthBias, c.depthBias) << c.units;
  }
}

TEST_F(ShaderBuildTest, PassStateComesFromTheParsedPass) {
  std::unique_ptr<Built> built = Build(
      "Shader \"State\" { Properties { _Cut (\"c\", Float) = 0.5 } SubShader { Pass { Name \"Main\""
      " Offset 1.9, -1.9 Cull Front ZWrite Off ZTest Greater Blend SrcAlpha One ColorMask RGB"
      " AlphaTest Greater [_Cut] } Pass { Offset 0, -1.9 } } }");
  ASSERT_TRUE(built->shader);
  const Pixwright::SubShader& sub = built->shader->GetSubShader(0);
  const Pixwright::Pass& pass = *sub.passes[0];
  // The pass name is stored in upper case: "Main" becomes "MAIN".
  EXPECT_EQ(pass.name, "MAIN");
  EXPECT_EQ(pass.state.rasterState->desc.depthBias, -1);  // -1.9 units truncated
  // Offset's first value becomes the slope-scaled bias as given, unlike the units, which are
  // truncated.
  EXPECT_EQ(pass.state.rasterState->desc.slopeScaledDepthBias, 1.9f);
  EXPECT_EQ(pass.state.rasterState->desc.cullMode, kCullFront);
  // The second pass, with factor 0 and units -1.9, also gets -1, so the truncation does not depend
  // on the factor.
  EXPECT_EQ(sub.passes[1]->state.rasterState->desc.depthBias, -1);
  EXPECT_FALSE(pass.state.depthState->desc.depthWrite);
  EXPECT_EQ(pass.state.depthState->desc.depthFunc, kFuncGreater);
  EXPECT_EQ(pass.state.blendState->desc.srcBlend, kBlendSrcAlpha);
  EXPECT_EQ(pass.state.blendState->desc.dstBlend, kBlendOne);
  EXPECT_EQ(pass.state.blendState->desc.alphaTest, kFuncGreater);
  // The alpha reference keeps the property _Cut with value 0, not the property's default 0.5.
  EXPECT_EQ(pass.state.alphaRef.property, GetPropertyNameID("_Cut"));
  EXPECT_EQ(pass.state.alphaRef.value, 0.0f);
}

TEST_F(ShaderBuildTest, ChannelAssignmentsOfFixedFunctionPasses) {
  // Every case expects source 0 bound to target 1; _Sphere, declared with sphere-map texgen, adds
  // {1, 3} on its own but not after an explicit BindChannels.
  struct Case {
    const char* pass;
    std::vector<std::pair<int, int>> bound;  // (source, target)
  } cases[] = {
      {"Lighting Off", {{0, 1}}},
      {"Lighting On", {{0, 1}, {1, 3}}},
      {"ColorMaterial AmbientAndDiffuse", {{0, 1}, {2, 2}}},
      {"SetTexture [_A] { combine texture } SetTexture [_B] { combine texture * previous }", {{0, 1}, {3, 5}, {3, 6}}},
      {"SetTexture [_Sphere] { combine texture }", {{0, 1}, {1, 3}}},
      {"BindChannels { Bind \"vertex\", vertex Bind \"texcoord\", texcoord } SetTexture [_A] { combine texture }"
       " SetTexture [_Sphere] { combine texture }",
       {{0, 1}, {3, 5}}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Built> built = Build(
        std::string("Shader \"Channels\" { Properties { _A (\"a\", 2D) = \"white\" {} _B (\"b\", 2D) = \"white\" {}"
                    " _Sphere (\"s\", 2D) = \"white\" { TexGen SphereMap } } SubShader { Pass { ") +
        c.pass + " } } }");
    // On failure the pass text and the builder's messages are printed.
    ASSERT_TRUE(built->shader) << c.pass << " " << Describe(built->errors);
    const ChannelBindingSet& channels = built->shader->GetSubShader(0).passes[0]->channels;
    // Each target whose source is not -1 becomes a (source, target) pair in target order, which is
    // how the expected lists are written; one source may feed several targets, as {3, 5} and {3,
    // 6} show.
    std::vector<std::pair<int, int>> bound;
    for (int target = 0; target < kShaderChannelTargetCount; ++target)
      if (channels.source[target] != -1) bound.emplace_back(channels.source[target], target);
    std::sort(bound.begin(), bound.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_EQ(bound, c.bound) << c.pass;
  }
}

TEST_F(ShaderBuildTest, DependenciesAreReferencedOrReported) {
  Shader* helper = MakeShader("Shader \"Helper\" { SubShader { Pass { } } }");
  // The console is captured only after Helper is built, so the count covers output from building
  // WithDeps.
  ConsoleCapture console;
  Shader* shader = MakeShader(
      "Shader \"WithDeps\" { SubShader { Pass { } } Dependency \"Base\" = \"Helper\" Dependency \"Add\" = \"Gone\" }");
  // A missing dependency does not stop the shader: it stays supported and references only Helper's
  // instance id.
  ASSERT_TRUE(shader->IsSupported());
  EXPECT_EQ(shader->GetIntShader()->referencedShaders, std::vector<int>{helper->GetInstanceID()});
  // Exactly one console line names the missing dependency 'Add' and its shader 'Gone'.
  EXPECT_EQ(console.Count("Shader 'WithDeps': dependency 'Add' shader 'Gone' not found\n"), 1) << console.Text();
}

// The parser's fixtures through the whole build: the shaders find each
// other through the script mapper in any order of loading.
TEST_F(ShaderBuildTest, TheParserFixturesBuild) {
  struct Case {
    const char* file;
    const char* name;
    bool supported;
  } cases[] = {{"Unlit", "Korvo/Unlit", true},         {"VertexLit", "Korvo/VertexLit", true},
               {"Transparent", "Korvo/Transparent Cutout", true}, {"Default", "Default", true},
               {"Programs", "Korvo/Programs", true}};
  std::vector<Shader*> shaders;
  ConsoleCapture console;
  for (const Case& c : cases) {
    // The whole fixture is read in binary; a missing file yields empty text, which stops the test
    // below.
    std::ifstream in(std::string(KORVO_SHADER_FIXTURES) + "/" + c.file + ".shader", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty()) << c.file;
    // Every shader is registered as pending under its expected name before any parse, and
    // shaders[i] matches cases[i].
    shaders.push_back(MakePendingShader(text, c.name));
  }
  // Parsing runs in reverse order, so a shader that refers to one listed earlier reaches it while
  // it is still pending and the mapper's lookup parses it on demand; shaders already parsed that
  // way are skipped.
  for (size_t i = shaders.size(); i-- > 0;)
    if (shaders[i]->IsParsePending()) shaders[i]->PostLoad(0);
  for (size_t i = 0; i < shaders.size(); ++i) {
    EXPECT_EQ(shaders[i]->GetShaderName(), cases[i].name);
    EXPECT_EQ(shaders[i]->IsSupported(), cases[i].supported) << cases[i].file << console.Text();
  }
  // The vertex-lit shader carries its fallback's subshaders after its own.
  const Pixwright::IntShader* vertexLit = shaders[1]->GetIntShader();
  EXPECT_EQ(vertexLit->referencedShaders, std::vector<int>{shaders[0]->GetInstanceID()});
  // VertexLit's count is its own single subshader plus all of Unlit's.
  EXPECT_EQ(vertexLit->GetSubShaderCount(), 1 + shaders[0]->GetIntShader()->GetSubShaderCount());
  // The program shader's own subshader cannot run here: what is left is its
  // fallback's, sharing the passes.
  const Pixwright::IntShader* programs = shaders[4]->GetIntShader();
  ASSERT_EQ(programs->GetSubShaderCount(), vertexLit->GetSubShaderCount());
  // The same pass object, compared by pointer, not an equal copy.
  EXPECT_EQ(programs->GetSubShader(0).passes[0], vertexLit->GetSubShader(0).passes[0]);
}

}  // namespace
