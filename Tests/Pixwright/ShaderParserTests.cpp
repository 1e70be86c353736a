// The shader-language parser: what each construct leaves in the parser
// records, state inheritance, programs, and its errors with their lines.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "External/pixwright/Library/DefaultShaderSource.h"
#include "External/pixwright/Library/FastPropertyName.h"
#include "External/pixwright/Library/RunParser.h"
#include "External/pixwright/Library/ShaderErrors.h"
#include "External/pixwright/Library/ShaderKeywords.h"
#include "External/pixwright/Library/ShaderParseContext.h"
#include "External/pixwright/Library/ShaderPlatform.h"
#include "External/pixwright/Library/ShaderScanner.h"
#include "External/pixwright/Library/ShaderTags.h"
#include "Tests/Pixwright/ShaderTestHelpers.h"

using namespace Pixwright;

namespace {

// A shader around one pass body.
std::string InPass(const std::string& body) {
  // The result always has one subshader holding one pass, which is the shape OnlyPass needs; a
  // body that closes a brace early breaks that shape and OnlyPass then returns null.
  return "Shader \"T\" { SubShader { Pass { " + body + " } } }";
}

// Tests compare tags as strings, so a missing key shows up as the readable value "<absent>" in the
// failure output instead of an end iterator.
std::string TagName(const ParserTagMap& tags, const char* name) {
  auto found = tags.find(GetTagID(name));
  return found == tags.end() ? "<absent>" : GetTagName(found->second);
}

// Checks a vector made only of literal numbers: neither the vector as a whole nor any component
// may refer to a property.
void ExpectVector(const VectorRef& v, float x, float y, float z, float w) {
  EXPECT_EQ(v.property, -1);
  EXPECT_EQ(v.x.value, x);
  EXPECT_EQ(v.y.value, y);
  EXPECT_EQ(v.z.value, z);
  EXPECT_EQ(v.w.value, w);
  // Four components with property -1 add up to -4, so one expectation covers all four at once.
  EXPECT_EQ(v.x.property + v.y.property + v.z.property + v.w.property, -4);
}

}  // namespace

// The built-in source must parse with no messages into a shader named "Default" with no properties
// and no fallback, one ForceSupported subshader, one pass with culling off, and one _Dummy texture
// stage with constant colour (1, 0, 1, 1).
TEST(ShaderParser, BuiltInDefaultShader) {
  ShaderErrors errors;
  std::unique_ptr<ParserShader> shader = ParseText(kDefaultShaderSource, errors);
  ASSERT_TRUE(shader);
  EXPECT_TRUE(errors.IsEmpty()) << DescribeErrors(errors);
  EXPECT_EQ(shader->name, "Default");
  // The parsing shader's name stays readable after ParseText has returned.
  EXPECT_EQ(GetParsingShaderName(), "Default");
  EXPECT_TRUE(shader->properties.empty());
  EXPECT_EQ(shader->fallbackName, "");
  EXPECT_FALSE(shader->fallbackOff);
  const ParserPass* pass = OnlyPass(shader.get());
  ASSERT_TRUE(pass);
  // Indexing subShaders[0] relies on the OnlyPass assertion above, which passes only for exactly
  // one subshader with exactly one pass.
  EXPECT_EQ(shader->subShaders[0]->tags.size(), 1u);
  EXPECT_EQ(TagName(shader->subShaders[0]->tags, "ForceSupported"), "True");
  EXPECT_EQ(pass->state.cull, kCullOff);
  ASSERT_EQ(pass->stages.size(), 1u);
  const TextureStage& stage = pass->stages[0];
  EXPECT_EQ(stage.textureProperty, GetPropertyNameID("_Dummy"));
  EXPECT_EQ(stage.matrixProperty, -1);
  EXPECT_TRUE(stage.hasConstantColor);
  ExpectVector(stage.constantColor, 1, 0, 1, 1);
  // The same combiner word appears for "constant" in the first case of CombinerWords.
  EXPECT_EQ(stage.colorCombiner, 0x01020000u);
  EXPECT_EQ(stage.alphaCombiner, 0x01020000u);
  // Without a Program block, every program slot of the pass stays empty.
  for (const auto& program : pass->programs) EXPECT_FALSE(program);
}

// An empty pass shows the state each level starts from: LEqual depth test, no alpha test, back
// culling, depth writes on, lighting off, One/Zero blending and colour mask 15.
TEST(ShaderParser, PassWithoutStagesKeepsTheRootDefaults) {
  ShaderErrors errors;
  std::unique_ptr<ParserShader> shader = ParseText("Shader \"T\" { SubShader { Pass { } } }", errors);
  const ParserPass* pass = OnlyPass(shader.get());
  ASSERT_TRUE(pass);
  const ParserShaderState& s = pass->state;
  EXPECT_EQ(s.name, "");
  EXPECT_EQ(s.zTest, kFuncLEqual);
  EXPECT_EQ(s.alphaTest, kFuncOff);
  EXPECT_EQ(s.cull, kCullBack);
  EXPECT_TRUE(s.zWrite);
  EXPECT_FALSE(s.lighting);
  EXPECT_EQ(s.blendSrc, kBlendOne);
  EXPECT_EQ(s.blendDst, kBlendZero);
  EXPECT_EQ(s.colorMask, 15);
  // The material colours start as literal numbers, so ExpectVector applies to them.
  ExpectVector(s.diffuse, 0, 0, 0, 1);
  EXPECT_EQ(s.fogMode, kFogGlobal);
  // The fog parameters start as references to named properties rather than as literal values.
  EXPECT_EQ(s.fogStart.property, GetPropertyNameID("korvo_FogStart"));
  EXPECT_EQ(s.fogEnd.property, GetPropertyNameID("korvo_FogEnd"));
  EXPECT_EQ(s.fogDensity.property, GetPropertyNameID("korvo_FogDensity"));
  EXPECT_EQ(s.fogColor.property, GetPropertyNameID("korvo_FogColor"));
  // Without any BindChannels block, no channel target is bound.
  EXPECT_EQ(s.channels.targetMask, 0u);
  EXPECT_TRUE(pass->stages.empty());
  for (const auto& program : pass->programs) EXPECT_FALSE(program);
}

// Each case is the text after "combine" in one SetTexture block, together with the colour and
// alpha words it must produce.
TEST(ShaderParser, CombinerWords) {
  struct CombinerCase {
    const char* combine;
    uint32_t color;
    uint32_t alpha;
  };
  // One expression sets both words to the same value. A comma starts a separate alpha expression,
  // as the last two cases show. Keywords match in any letter case: DOUBLE, Double, Quad and One
  // all work.
  const CombinerCase cases[] = {
      {"constant", 0x01020000, 0x01020000},
      {"texture * primary DOUBLE", 0x02010103, 0x02010103},
      {"texture lerp(texture) previous", 0x01018100, 0x01018100},
      {"texture lerp(constant alpha) previous Quad", 0x04018600, 0x04018600},
      {"texture + primary", 0x01010203, 0x01010203},
      {"texture +- primary", 0x01010303, 0x01010303},
      {"texture - primary", 0x01010403, 0x01010403},
      {"texture dot3 primary", 0x01010603, 0x01010603},
      {"texture dot3rgba primary", 0x01010703, 0x01010703},
      {"One - texture * previous alpha", 0x01090104, 0x01090104},
      {"texture * primary + constant", 0x0101A302, 0x0101A302},
      {"texture * primary + - constant", 0x0101C302, 0x0101C302},
      {"texture * primary - constant Double", 0x0201E302, 0x0201E302},
      {"texture, texture alpha", 0x01010000, 0x01050000 | 0x00040004},
      {"previous * texture DOUBLE, previous * primary", 0x02000101, 0x01040107},
  };
  // Each case parses its own shader with a fresh error list, so one case's messages never show up
  // in another.
  for (const CombinerCase& c : cases) {
    ShaderErrors errors;
    std::unique_ptr<ParserShader> shader =
        ParseText(InPass(std::string("SetTexture [_MainTex] { combine ") + c.combine + " }"), errors);
    const ParserPass* pass = OnlyPass(shader.get());
    // An ASSERT inside the loop ends the whole test at the first broken case; the combine text in
    // the message tells which case it was.
    ASSERT_TRUE(pass) << c.combine << ": " << DescribeErrors(errors);
    ASSERT_EQ(pass->stages.size(), 1u);
    EXPECT_EQ(pass->stages[0].colorCombiner, c.color) << c.combine;
    EXPECT_EQ(pass->stages[0].alphaCombiner, c.alpha) << c.combine;
  }
}

// _A has no block, and it still gets the same words as "combine texture, texture alpha" in
// CombinerWords: colour 0x01010000 and alpha 0x01050004.
TEST(ShaderParser, TextureStages) {
  ShaderErrors errors;
  std::unique_ptr<ParserShader> shader = ParseText(
      InPass("SetTexture [_A] SetTexture [_B] { Matrix [_Rot] constantColor [_Tint] } "
             "SetTexture [_C] { constantColor (0.5, [_Level], 1) }"),
      errors);
  const ParserPass* pass = OnlyPass(shader.get());
  ASSERT_TRUE(pass) << DescribeErrors(errors);
  ASSERT_EQ(pass->stages.size(), 3u);
  EXPECT_EQ(pass->stages[0].textureProperty, GetPropertyNameID("_A"));
  EXPECT_EQ(pass->stages[0].colorCombiner, 0x01010000u);
  EXPECT_EQ(pass->stages[0].alphaCombiner, 0x01050004u);
  EXPECT_FALSE(pass->stages[0].hasConstantColor);
  // Bracketed names for Matrix and constantColor are stored as property IDs.
  EXPECT_EQ(pass->stages[1].matrixProperty, GetPropertyNameID("_Rot"));
  EXPECT_EQ(pass->stages[1].constantColor.property, GetPropertyNameID("_Tint"));
  // A parenthesised colour is stored component by component. The bracketed y keeps its property
  // with value 0, and the missing fourth entry becomes 1.
  const VectorRef& c = pass->stages[2].constantColor;
  EXPECT_EQ(c.property, -1);
  EXPECT_EQ(c.x.value, 0.5f);
  EXPECT_EQ(c.y.property, GetPropertyNameID("_Level"));
  EXPECT_EQ(c.y.value, 0.0f);
  EXPECT_EQ(c.w.value, 1.0f);
  EXPECT_EQ(c.w.property, -1);
}

// Each case is one pass body, and its lambda checks the resulting pass state; every case must
// parse without any message.
TEST(ShaderParser, StateCommands) {
  struct StateCase {
    const char* body;
    std::function<void(const ParserShaderState&)> check;
  };
  // A later command in the same pass overrides an earlier one, and LOD drops the fraction toward
  // zero: 250.9 gives 250 and -7.9 gives -7.
  const StateCase cases[] = {
      {"Blend SrcAlpha OneMinusSrcAlpha",
       [](const ParserShaderState& s) {
         EXPECT_EQ(s.blendSrc, 5);
         EXPECT_EQ(s.blendDst, 10);
         EXPECT_EQ(s.blendSrcAlpha, 5);
         EXPECT_EQ(s.blendDstAlpha, 10);
       }},
      {"Blend DstColor Zero, One OneMinusDstAlpha",
       [](const ParserShaderState& s) {
         EXPECT_EQ(s.blendSrc, 2);
         EXPECT_EQ(s.blendDst, 0);
         EXPECT_EQ(s.blendSrcAlpha, 1);
         EXPECT_EQ(s.blendDstAlpha, 8);
       }},
      {"Blend SrcAlpha One Blend Off",
       [](const ParserShaderState& s) {
         EXPECT_EQ(s.blendSrc, 1);
         EXPECT_EQ(s.blendDst, 0);
         EXPECT_EQ(s.blendSrcAlpha, 1);
         EXPECT_EQ(s.blendDstAlpha, 0);
       }},
      {"AlphaTest Greater [_Cutoff]",
       [](const ParserShaderState& s) {
         EXPECT_EQ(s.alphaTest, 5);
         EXPECT_EQ(s.alphaRef.property, GetPropertyNameID("_Cutoff"));
         EXPECT_EQ(s.alphaRef.value, 0.0f);
       }},
      {"AlphaTest Less 0.25 AlphaTest Off",
       [](const ParserShaderState& s) {
         EXPECT_EQ(s.alphaTest, 0);
         EXPECT_EQ(s.alphaRef.value, 0.25f);
       }},
      {"Material { Diffuse (1, 0, 0) Shininess 0.5 Emission [_Glow] }",
       [](const ParserShaderState& s) {
         ExpectVector(s.diffuse, 1, 0, 0, 1);
         EXPECT_EQ(s.shininess.value, 0.5f);
         EXPECT_EQ(s.emission.property, GetPropertyNameID("_Glow"));
         ExpectVector(s.ambient, 0, 0, 0, 1);
         EXPECT_EQ(s.fogMode, kFogGlobal);
         EXPECT_EQ(s.fogColor.property, GetPropertyNameID("korvo_FogColor"));
       }},
      {"Fog { Mode Off }", [](const ParserShaderState& s) { EXPECT_EQ(s.fogMode, 0); }},
      {"Fog { Color (0.5, 0.5, 0.5, 1) Density 0.1 Range 5, [_End] Mode Exp2 }",
       [](const ParserShaderState& s) {
         ExpectVector(s.fogColor, 0.5f, 0.5f, 0.5f, 1);
         EXPECT_EQ(s.fogDensity.value, 0.1f);
         EXPECT_EQ(s.fogDensity.property, -1);
         EXPECT_EQ(s.fogStart.value, 5.0f);
         EXPECT_EQ(s.fogEnd.property, GetPropertyNameID("_End"));
         EXPECT_EQ(s.fogMode, 3);
         ExpectVector(s.diffuse, 0, 0, 0, 1);
       }},
      {"ZTest Greater ZWrite Off Cull Front Lighting On SeparateSpecular On AlphaToMask True",
       [](const ParserShaderState& s) {
         EXPECT_EQ(s.zTest, 5);
         EXPECT_FALSE(s.zWrite);
         EXPECT_EQ(s.cull, 1);
         EXPECT_TRUE(s.lighting);
         EXPECT_TRUE(s.separateSpecular);
         EXPECT_TRUE(s.alphaToMask);
       }},
      {"ZTest Off Cull Off ColorMask Off", [](const ParserShaderState& s) {
         EXPECT_EQ(s.zTest, 0);
         EXPECT_EQ(s.cull, 0);
         EXPECT_EQ(s.colorMask, 0);
       }},
      {"ColorMask GA ColorMaterial Emission Offset -1.5, 2 Name \"base\" Color [_Tint]",
       [](const ParserShaderState& s) {
         EXPECT_EQ(s.colorMask, 5);
         EXPECT_EQ(s.colorMaterial, 1);
         EXPECT_EQ(s.offsetFactor, -1.5f);
         EXPECT_EQ(s.offsetUnits, 2.0f);
         EXPECT_EQ(s.name, "BASE");
         EXPECT_EQ(s.color.property, GetPropertyNameID("_Tint"));
       }},
      // Numbers beyond the int range saturate instead of overflowing.
      {"LOD 250.9", [](const ParserShaderState& s) { EXPECT_EQ(s.lod, 250); }},
      {"LOD -7.9", [](const ParserShaderState& s) { EXPECT_EQ(s.lod, -7); }},
      {"LOD 99999999999999999999999", [](const ParserShaderState& s) { EXPECT_EQ(s.lod, INT_MAX); }},
      {"LOD -99999999999999999999999", [](const ParserShaderState& s) { EXPECT_EQ(s.lod, INT_MIN); }},
  };
  for (const StateCase& c : cases) {
    ShaderErrors errors;
    std::unique_ptr<ParserShader> shader = ParseText(InPass(c.body), errors);
    const ParserPass* pass = OnlyPass(shader.get());
    ASSERT_TRUE(pass) << c.body << ": " << DescribeErrors(errors);
    // Every case must parse cleanly, not merely produce a pass.
    EXPECT_TRUE(errors.IsEmpty()) << c.body << ": " << DescribeErrors(errors);
    // The EXPECTs inside the lambda do not know which case is running, so the trace attaches the
    // body text to their failures.
    SCOPED_TRACE(c.body);
    c.check(pass->state);
  }
}

TEST(ShaderParser, CategoryStateIsInheritedAndTagsKeepTheirFirstValue) {
  ShaderErrors errors;
  // The text has three top-level parts, giving three subshaders in order: the first Category's,
  // the second Category's, and the plain one at the end.
  std::unique_ptr<ParserShader> shader = ParseText(
      "Shader \"T\" {\n"
      "  Category { ZWrite Off SubShader { Pass { } } }\n"
      "  Category {\n"
      "    Tags { \"Queue\" = \"Transparent\" }\n"
      "    Cull Front\n"
      "    LOD 300\n"
      "    SubShader {\n"
      "      Tags { \"Queue\" = \"Geometry\" \"RenderType\" = \"A\" \"rendertype\" = \"B\" }\n"
      "      Blend One One\n"
      "      Pass { Cull Back }\n"
      "      Pass { Tags { \"LightMode\" = \"Vertex\" } }\n"
      "    }\n"
      "    Fallback \"Inner\"\n"
      "  }\n"
      "  SubShader { Pass { } }\n"
      "}",
      errors);
  ASSERT_TRUE(shader) << DescribeErrors(errors);
  ASSERT_EQ(shader->subShaders.size(), 3u);
  // The cast does not check the pass type; every pass in this text is a plain Pass.
  const auto normalPass = [&](size_t sub, size_t pass) {
    return static_cast<const ParserPass*>(shader->subShaders[sub]->passes[pass].get());
  };
  // ZWrite Off from the first Category reaches that Category's subshader only.
  EXPECT_FALSE(normalPass(0, 0)->state.zWrite);
  EXPECT_TRUE(normalPass(2, 0)->state.zWrite) << "the Category's level is gone after it";

  const ParserSubShader& second = *shader->subShaders[1];
  // The Category's Queue stays even though the subshader sets Queue again. Within one Tags block,
  // "rendertype" replaces "RenderType", so tag keys match in any letter case.
  EXPECT_EQ(TagName(second.tags, "Queue"), "Transparent");
  EXPECT_EQ(TagName(second.tags, "RenderType"), "B") << "a later pair of one block replaces the earlier one";
  // The LOD set in the Category reaches the subshader inside it.
  EXPECT_EQ(second.lod, 300);
  ASSERT_EQ(second.passes.size(), 2u);
  // The pass's own Cull Back overrides the Category's Cull Front, and the subshader's Blend One
  // One reaches the pass.
  EXPECT_EQ(normalPass(1, 0)->state.cull, kCullBack);
  EXPECT_EQ(normalPass(1, 0)->state.blendDst, kBlendOne);
  // The second pass keeps the inherited Cull Front. Its tags hold both its own LightMode and the
  // Queue from the Category.
  EXPECT_EQ(normalPass(1, 1)->state.cull, kCullFront);
  EXPECT_EQ(TagName(normalPass(1, 1)->state.tags, "LightMode"), "Vertex");
  EXPECT_EQ(TagName(normalPass(1, 1)->state.tags, "Queue"), "Transparent");
  EXPECT_EQ(TagName(second.tags, "LightMode"), "<absent>") << "pass tags stay in the pass";
  EXPECT_EQ(shader->subShaders[2]->tags.size(), 0u);
  // A Fallback inside a Category still sets the fallback of the whole shader.
  EXPECT_EQ(shader->fallbackName, "Inner");
}

TEST(ShaderParser, PropertiesFallbacksAndOtherPasses) {
  ShaderErrors errors;
  std::unique_ptr<ParserShader> shader = ParseText(
      "Shader \"Props\" {\n"
      "  Properties {\n"
      "    _Color (\"Tint\", Color) = (1, 0.5, 0.25)\n"
      "    _V (\"V\", Vector) = (1, 2, 3, 4)\n"
      "    _F4 (\"F4\", Float) = (4, 3, 2, 1)\n"
      "    _F (\"F\", Float) = -2.5\n"
      "    _R (\"R\", Range (0.1, 3)) = 1.5\n"
      "    _T (\"T\", Cube) = \"white\" { 2D TexGen EyeLinear Matrix [_M] LightmapMode }\n"
      "    _T (\"T again\", 3D) = \"\" {}\n"
      "    _Plain (\"P\", Rect) = \"black\"\n"
      "    _AfterPlain (\"Still fine\", Float) = 1\n"
      "  }\n"
      "  SubShader {\n"
      "    UsePass \"Legacy/Diffuse/BASE\"\n"
      "    GrabPass { Name \"grab\" \"_First\" \"_Second\" Tags { A = B } Tags { A = C D = E } }\n"
      "    GrabPass { }\n"
      "  }\n"
      "  Fallback \"Other\", 7\n"
      "  Dependency \"BaseShader\" = \"Diffuse\"\n"
      "  Dependency \"Second\" = \"Specular\"\n"
      "}",
      errors);
  ASSERT_TRUE(shader) << DescribeErrors(errors);
  EXPECT_TRUE(errors.IsEmpty()) << DescribeErrors(errors);
  // Both _T declarations are kept as separate entries, in the order they appear.
  ASSERT_EQ(shader->properties.size(), 9u);
  struct PropertyCase {
    const char* name;
    const char* description;
    int type;
    float value[4];
  };
  // A Color with three entries gets alpha 1, and a Float with four entries becomes a Vector. A
  // Range stores its default, minimum and maximum in slots 0 to 2, while textures keep all zeros.
  const PropertyCase expected[] = {
      {"_Color", "Tint", kParserPropColor, {1, 0.5f, 0.25f, 1}}, {"_V", "V", kParserPropVector, {1, 2, 3, 4}},
      {"_F4", "F4", kParserPropVector, {4, 3, 2, 1}},             {"_F", "F", kParserPropFloat, {-2.5f, 0, 0, 0}},
      {"_R", "R", kParserPropRange, {1.5f, 0.1f, 3, 0}},          {"_T", "T", kParserPropTexture, {0, 0, 0, 0}},
      {"_T", "T again", kParserPropTexture, {0, 0, 0, 0}},        {"_Plain", "P", kParserPropTexture, {0, 0, 0, 0}},
      {"_AfterPlain", "Still fine", kParserPropFloat, {1, 0, 0, 0}},
  };
  for (size_t i = 0; i < 9; ++i) {
    const ParserProperty& p = shader->properties[i];
    EXPECT_EQ(p.name, expected[i].name);
    EXPECT_EQ(p.description, expected[i].description);
    EXPECT_EQ(p.type, expected[i].type) << p.name;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(p.defaultValue[k], expected[i].value[k]) << p.name << " " << k;
  }
  // The options block says 2D, yet the dimension stays CUBE as declared.
  const ParserTextureProperty& cube = shader->properties[5].texture;
  EXPECT_EQ(cube.defaultName, "white");
  EXPECT_EQ(cube.dimension, kTexDimCUBE) << "the declared dimension wins";
  EXPECT_EQ(cube.texGenMode, kTexGenEyeLinear);
  EXPECT_EQ(cube.matrixName, "_M");
  // "3D" with an empty name and an empty options block still parses.
  const ParserTextureProperty& again = shader->properties[6].texture;
  EXPECT_EQ(again.dimension, kTexDim3D);
  EXPECT_EQ(again.texGenMode, kTexGenNone) << "options do not carry over to the next property";
  EXPECT_EQ(again.matrixName, "");
  // A Rect texture property gets the 2D dimension.
  EXPECT_EQ(shader->properties[7].texture.dimension, kTexDim2D);

  // UsePass and GrabPass count as passes of the subshader, next to normal passes.
  ASSERT_EQ(shader->subShaders.size(), 1u);
  const ParserSubShader& sub = *shader->subShaders[0];
  ASSERT_EQ(sub.passes.size(), 3u);
  ASSERT_EQ(sub.passes[0]->type, kParserPassUse);
  EXPECT_EQ(static_cast<const ParserUsePass&>(*sub.passes[0]).name, "Legacy/Diffuse/BASE");
  ASSERT_EQ(sub.passes[1]->type, kParserPassGrab);
  const ParserGrabPass& grab = static_cast<const ParserGrabPass&>(*sub.passes[1]);
  // The GrabPass name is stored in upper case, and the second texture string replaces the first.
  // Across the two Tags blocks, A keeps its first value B, while D is added by the second block.
  EXPECT_EQ(grab.name, "GRAB");
  EXPECT_EQ(grab.textureName, "_Second");
  EXPECT_EQ(TagName(grab.tags, "A"), "B");
  EXPECT_EQ(TagName(grab.tags, "D"), "E");
  // An empty GrabPass leaves both its name and its texture name empty.
  const ParserGrabPass& empty = static_cast<const ParserGrabPass&>(*sub.passes[2]);
  EXPECT_EQ(empty.name, "");
  EXPECT_EQ(empty.textureName, "");

  // The ", 7" after the fallback name is accepted and does not change the name.
  EXPECT_EQ(shader->fallbackName, "Other");
  EXPECT_FALSE(shader->fallbackOff);
  ASSERT_EQ(shader->dependencies.size(), 2u);
  EXPECT_EQ(shader->dependencies[0], std::make_pair(std::string("BaseShader"), std::string("Diffuse")));
  EXPECT_EQ(shader->dependencies[1], std::make_pair(std::string("Second"), std::string("Specular")));

  // A shader with no subshader at all still parses when it says Fallback Off.
  ShaderErrors offErrors;
  std::unique_ptr<ParserShader> off = ParseText("Shader \"O\" { Fallback Off }", offErrors);
  ASSERT_TRUE(off);
  EXPECT_TRUE(off->fallbackOff);
  EXPECT_TRUE(off->subShaders.empty());
}

TEST(ShaderParser, ChannelBindings) {
  ShaderErrors errors;
  std::unique_ptr<ParserShader> shader = ParseText(
      "Shader \"T\" {\n SubShader {\n BindChannels { Bind \"Vertex\", vertex Bind \"texcoord\", texcoord }\n"
      " Pass {\n BindChannels {\n Bind \"normal\", vertex\n Bind \"position\", attr5 Bind \"TEXCOORD1\", texcoord0 "
      "Bind \"tangent\", texcoord }\n } } }",
      errors);
  const ParserPass* pass = OnlyPass(shader.get());
  ASSERT_TRUE(pass) << DescribeErrors(errors);
  EXPECT_EQ(DescribeErrors(errors), "0:error:Invalid channel binding (1 to 1)");
  const ParserChannels& c = pass->state.channels;
  // The subshader's bindings are inherited by the pass, which then binds its own on top.
  EXPECT_EQ(c.source[kTargetVertex], 0);
  EXPECT_EQ(c.source[kTargetTexCoord], 5) << "the pass's binding replaces the inherited one";
  EXPECT_EQ(c.source[kTargetTexCoord0], 4);
  // An attr5 target is left at -1 here.
  EXPECT_EQ(c.source[kTargetAttr0 + 5], -1);
  // A source of -1 is bound in the block but not copied into the level.
  EXPECT_EQ(c.targetMask, (1u << kTargetVertex) | (1u << kTargetTexCoord) | (1u << kTargetTexCoord0));
  EXPECT_EQ(c.sourceMask, (1u << 0) | (1u << 3) | (1u << 4) | (1u << 5));
}

TEST(ShaderParser, Programs) {
  ShaderErrors errors;
  std::unique_ptr<ParserShader> shader = ParseText(
      "Shader \"T\" { SubShader {\n"
      "Program \"vp\" { SubProgram { \"outside\" } }\n"
      "Pass {\n"
      "Program \"vp\" { SubProgram { \"first\" } }\n"
      "Program \"vp\" {\n"
      "  SubProgram \"d3d9 \" { \"kept here\" Float 1 [_A] }\n"
      "  SubProgram { \"one\" \"two\" Bind \"normal\" Attr3 Bind \"color\" Color\n"
      "    Keywords { \"SPOT\" \"LIGHTMAP_ON\" \"KORVO_TEST_KEYWORD\" } Keywords { \"POINT\" }\n"
      "    Float 2.9 [_P] Vector 3 [_V] Matrix 4 [_M] Matrix 8 [_M3] 3\n"
      "    ConstBuffer \"cb\" 128 Float 0 [_InBuffer] Matrix 1 [_MInBuffer] BindCB \"cb\" 2\n"
      "    SetTexture 3 [_Tex] Cube SetTexture [_Next] 2D }\n"
      "  SubProgram { }\n"
      "}\n"
      "Program \"gp\" { SubProgram { \"dropped\" } }\n"
      "}\n"
      "Pass { }\n"
      "} }",
      errors);
  ASSERT_TRUE(shader) << DescribeErrors(errors);
  EXPECT_EQ(DescribeErrors(errors),
            "13:error:Shader program of type 'vp' already exists|14:error:Shader program had errors");
  ASSERT_EQ(shader->subShaders[0]->passes.size(), 2u);
  const ParserPass& pass = static_cast<const ParserPass&>(*shader->subShaders[0]->passes[0]);
  // The program outside the pass is not stored in it. Slot 1 holds the later vp program, whose
  // three sub-programs are checked below, not the earlier "first" one.
  EXPECT_FALSE(pass.programs[0]);
  EXPECT_FALSE(pass.programs[2]);
  ASSERT_TRUE(pass.programs[1]);
  const auto& subs = pass.programs[1]->subPrograms;
  ASSERT_EQ(subs.size(), 3u);
  EXPECT_EQ(subs[0]->text, "kept here") << "this device keeps every platform";
  const ParserSubProgram& sub = *subs[1];
  // When a sub-program has several strings, the last one is kept.
  EXPECT_EQ(sub.text, "two");
  EXPECT_EQ(sub.channels.source[kTargetAttr0 + 3], 1);
  EXPECT_EQ(sub.channels.source[kTargetColor], 2);
  EXPECT_EQ(sub.keywordMask, 1u << 3) << "a second Keywords block starts the mask again";
  // Float 2.9 gets index 2 and count 1, and Vector gets count 4. The Float inside the ConstBuffer
  // goes to that buffer, not to this list.
  ASSERT_EQ(sub.params.size(), 2u);
  EXPECT_EQ(sub.params[0].name, "_P");
  EXPECT_EQ(sub.params[0].index, 2);
  EXPECT_EQ(sub.params[0].count, 1);
  EXPECT_EQ(sub.params[1].count, 4);
  // A Matrix without a trailing count gets 4, and "Matrix 8 [_M3] 3" gets 3.
  ASSERT_EQ(sub.matrices.size(), 2u);
  EXPECT_EQ(sub.matrices[0].count, 4);
  EXPECT_EQ(sub.matrices[1].count, 3);
  // The Float and Matrix entries that follow ConstBuffer up to BindCB belong to that buffer.
  // BindCB records index 2.
  ASSERT_EQ(sub.constantBuffers.size(), 1u);
  EXPECT_EQ(sub.constantBuffers[0].name, "cb");
  EXPECT_EQ(sub.constantBuffers[0].size, 128);
  ASSERT_EQ(sub.constantBuffers[0].params.size(), 1u);
  EXPECT_EQ(sub.constantBuffers[0].params[0].name, "_InBuffer");
  ASSERT_EQ(sub.constantBuffers[0].matrices.size(), 1u);
  ASSERT_EQ(sub.bufferBindings.size(), 1u);
  EXPECT_EQ(sub.bufferBindings[0].index, 2);
  // The first SetTexture gets its given index 3 and Cube; the second has no index, ends up with
  // index 1, and names _Next.
  ASSERT_EQ(sub.textures.size(), 2u);
  EXPECT_EQ(sub.textures[0].index, 3);
  EXPECT_EQ(sub.textures[0].dimension, kTexDimCUBE);
  EXPECT_EQ(sub.textures[1].name, "_Next");
  EXPECT_EQ(sub.textures[1].index, 1);
  // "SubProgram { }" still adds an entry, and its text is empty.
  EXPECT_TRUE(subs[2]->text.empty());

  const ParserPass& second = static_cast<const ParserPass&>(*shader->subShaders[0]->passes[1]);
  // The second pass has no Program block, so all its slots stay empty.
  for (const auto& program : second.programs) EXPECT_FALSE(program) << "programs belong to their pass";
}

TEST(ShaderParser, SubProgramsOfOtherPlatformsAreDropped) {
  const std::string text =
      "Shader \"T\" { SubShader { Pass { Program \"fp\" {"
      " SubProgram \"d3d9 \" { \"for d3d9\" Keywords { \"SPOT\" } }"
      " SubProgram \"opengl d3d9 \" { \"for both\" } } } } }";
  struct PlatformCase {
    int code;
    const char* texts;
  };
  // Each platform code lists the sub-program texts that must survive, joined with "|"; codes 3 and
  // 5 keep neither.
  const PlatformCase cases[] = {{0, "for both"}, {1, "for d3d9|for both"}, {3, ""}, {5, ""},
                                {kProgramPlatformGLES, "for d3d9|for both"}};
  for (const PlatformCase& c : cases) {
    ShaderErrors errors;
    // RunParser is called directly here, because ParseText always passes the GLES code.
    std::unique_ptr<ParserShader> shader = RunParser(text.data(), text.size(), c.code, errors);
    const ParserPass* pass = OnlyPass(shader.get());
    ASSERT_TRUE(pass) << DescribeErrors(errors);
    // The fp program is stored in slot 2 for every code, even when none of its sub-programs
    // survive.
    ASSERT_TRUE(pass->programs[2]);
    std::string texts;
    for (const auto& sub : pass->programs[2]->subPrograms) texts += (texts.empty() ? "" : "|") + sub->text;
    EXPECT_EQ(texts, c.texts) << "platform " << c.code;
  }
}

TEST(ShaderParser, SyntaxErrorsAndTheirLines) {
  struct ErrorCase {
    const char* what;
    const char* text;
    const char* errors;
  };
  // Each case gives the exact joined messages. The line is the one where the parser noticed the
  // problem, which can come after the cause.
  const ErrorCase cases[] = {
      {"subshader without a pass", "Shader \"T\" {\n SubShader {\n }\n}", "3:error:Parse error: syntax error"},
      {"state after the last pass", "Shader \"T\" { SubShader { Pass { }\n ZWrite Off\n } }",
       "3:error:Parse error: syntax error"},
      {"state after a stage", "Shader \"T\" { SubShader { Pass { SetTexture [_A]\n Cull Off } } }",
       "2:error:Parse error: syntax error"},
      {"name and string in one tag", "Shader \"T\" { SubShader {\n Tags { Queue = \"Geometry\" }\n Pass { } } }",
       "2:error:Parse error: syntax error"},
      {"colour property after a texture without options",
       "Shader \"T\" { Properties {\n _A (\"A\", 2D) = \"white\"\n _B (\"B\", Color) = (1,1,1,1) } }",
       "3:error:Parse error: syntax error"},
      {"range property after a texture without options",
       "Shader \"T\" { Properties { _A (\"A\", 2D) = \"white\" _B (\"B\", Range(0,1)) = 1 } }",
       "1:error:Parse error: syntax error"},
      {"ZTest On", "Shader \"T\" { SubShader { Pass {\n\n ZTest On } } }", "3:error:Parse error: syntax error"},
      {"bind after a sub-program texture",
       "Shader \"T\" { SubShader { Pass { Program \"vp\" { SubProgram {\n SetTexture [_A] 2D\n Bind \"vertex\" "
       "vertex } } } } }",
       "3:error:Parse error: syntax error"},
      {"text after the shader", "Shader \"T\" { }\nShader \"U\" { }", "2:error:Parse error: syntax error"},
      {"empty BindChannels", "Shader \"T\" { SubShader { Pass { BindChannels { } } } }",
       "1:error:Parse error: syntax error"},
      {"truncated", "Shader \"T\" { SubShader { Pass {", "1:error:Parse error: syntax error"},
      {"empty text", "", "1:error:Parse error: syntax error"},
      {"unclosed comment",
       "Shader \"T\" { /* never\n closed",
       "2:error:Parse error: Block comment not closed (EOF in comment)|2:error:Parse error: syntax error"},
      {"#error in a valid shader", "Shader \"T\" {\n#error not for this device\n}",
       "2:error:not for this device"},
  };
  for (const ErrorCase& c : cases) {
    ShaderErrors errors;
    std::unique_ptr<ParserShader> shader = ParseText(c.text, errors);
    EXPECT_EQ(DescribeErrors(errors), c.errors) << c.what;
    // Every case except the #error one must return null; #error reports its message and still
    // returns the shader.
    EXPECT_EQ(shader == nullptr, std::string(c.what).find("#error") == std::string::npos) << c.what;
  }
}

// A texture property without an options block leaves the scanner in
// texture mode, where Float, Vector and texture properties still work.
TEST(ShaderParser, TexturePropertyWithoutOptions) {
  ShaderErrors errors;
  std::unique_ptr<ParserShader> shader = ParseText(
      "Shader \"T\" { Properties { _A (\"A\", 2D) = \"white\" _B (\"B\", Float) = 1 _C (\"C\", Vector) = (1,2,3) "
      "_D (\"D\", Cube) = \"\" } }",
      errors);
  ASSERT_TRUE(shader) << DescribeErrors(errors);
  // Float, Vector and Cube properties after the plain 2D texture still parse, whereas Color and
  // Range fail in SyntaxErrorsAndTheirLines.
  EXPECT_EQ(shader->properties.size(), 4u);
}

TEST(ShaderParser, NestingDepth) {
  const auto nested = [](int depth) {
    std::string text = "Shader \"Deep\" {";
    for (int i = 0; i < depth; ++i) text += "Category{";
    text += "SubShader{Pass{}}";
    for (int i = 0; i < depth; ++i) text += "}";
    return text + "}";
  };
  {
    // Far beyond the stack's first 200 entries: the stack grows.
    ShaderErrors errors;
    // A thousand nested Categories still give a single subshader.
    std::unique_ptr<ParserShader> shader = ParseText(nested(1000), errors);
    ASSERT_TRUE(shader) << DescribeErrors(errors);
    EXPECT_EQ(shader->subShaders.size(), 1u);
  }
  {
    // The parser is set up by hand so that ParseShaderSource's return value can be seen. The root
    // state has to be pushed, and the scanner started, before the call.
    ShaderErrors errors;
    ShaderScanner scanner(errors);
    ShaderParseContext ctx;
    ctx.states.PushRoot(MakeRootShaderState());
    ParserShader shader;
    ctx.scanner = &scanner;
    ctx.errors = &errors;
    ctx.shader = &shader;
    const std::string text = nested(10000);
    scanner.BeginShaderScan(text.data(), text.size());
    EXPECT_EQ(ParseShaderSource(ctx), 2);
    EXPECT_EQ(DescribeErrors(errors), "1:error:Parse error: memory exhausted");
  }
  {
    ShaderErrors errors;
    // ParseText returns null for that same text.
    EXPECT_FALSE(ParseText(nested(10000), errors));
  }
}

// Shader text is outside input: every truncation of a rich text either
// parses or fails with a message, and never crashes or leaks.
TEST(ShaderParser, EveryPrefixOfAFixtureFailsCleanly) {
  // Only these two fixtures are cut, so the number of parses stays bounded by their lengths.
  for (const auto& fixture : LoadShaderFixtures()) {
    if (fixture.first != "Programs.shader" && fixture.first != "Transparent.shader") continue;
    const std::string& text = fixture.second;
    // Lengths run from 0 up to one less than the full text, so the whole text is never parsed
    // here.
    for (size_t length = 0; length < text.size(); ++length) {
      ShaderErrors errors;
      std::unique_ptr<ParserShader> shader = RunParser(text.data(), length, kProgramPlatformGLES, errors);
      // A prefix that happens to parse is accepted; a null result must come with at least one
      // error.
      if (!shader) {
        EXPECT_TRUE(errors.HasErrors()) << fixture.first << " cut at " << length;
      }
    }
  }
}

TEST(ShaderParser, FixturesParseWithoutMessages) {
  const auto fixtures = LoadShaderFixtures();
  // At least five fixtures must be found, so an unreadable or empty folder fails the test here.
  ASSERT_GE(fixtures.size(), 5u);
  for (const auto& fixture : fixtures) {
    ShaderErrors errors;
    std::unique_ptr<ParserShader> shader = ParseText(fixture.second, errors);
    EXPECT_TRUE(shader) << fixture.first;
    EXPECT_TRUE(errors.IsEmpty()) << fixture.first << ": " << DescribeErrors(errors);
    if (fixture.first == "Default.shader") {
      // Default.shader must equal the built-in source plus one trailing newline.
      EXPECT_EQ(fixture.second, std::string(kDefaultShaderSource) + "\n");
    }
  }
}
