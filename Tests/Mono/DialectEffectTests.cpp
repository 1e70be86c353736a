// The image effects of the script dialect's first-pass module on the
// headless device with the blit recorder: the filter-effect base (materials,
// support checks, virtual dispatch, the frame quads), the mode switch, the
// glow with flares, the curve grading, the three blur-and-composite
// effects, the sprite mesh caches, the drawing utility, the parameter
// effects, the fog, the light shafts and both depths of field; blit
// sequences, temporaries, property values, mesh arrays against their
// formulas, and flat regions read back against the colours the shaders'
// combiner equations give.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "External/pixwright/Library/FastPropertyName.h"
#include "External/pixwright/Library/properties.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Mono/EffectTestRig.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace {

const char* const kCopy = "Hidden/BlitCopy";
const char* const kModule = "Assembly-KorvoScript-firstpass.dll";
const char* const kProbes = "KorvoDialectEffectProbes.dll";

// Each filter probe or effect is called through a managed method on the loaded instance. The value
// is copied from the address of `value`, so T must have the managed field's layout; bool fields
// take `mono_bool`. A missing field fails the assertion and returns from this helper only, so the
// calling test goes on.
template <class T>
void SetFieldValue(MonoBehaviour* behaviour, const char* name, T value) {
  MonoObject* instance = behaviour->GetInstance();
  MonoClassField* field = instance ? FindField(instance, name) : nullptr;
  ASSERT_NE(field, nullptr) << name;
  mono_field_set_value(instance, field, &value);
}
// An instance method of the behaviour's class or a base, by name and
// argument count; no managed exception may escape it.
MonoObject* Call(MonoBehaviour* behaviour, const char* name, std::vector<void*> arguments = {}) {
  MonoObject* instance = behaviour->GetInstance();
  for (MonoClass* klass = mono_object_get_class(instance); klass; klass = mono_class_get_parent(klass)) {
    MonoMethod* method = mono_class_get_method_from_name(klass, name, int(arguments.size()));
    if (!method) continue;
    MonoObject* exception = nullptr;
    // An empty argument list is handed to the runtime as null rather than as the data pointer of
    // an empty vector.
    MonoObject* result = mono_runtime_invoke(method, instance, arguments.empty() ? nullptr : arguments.data(), &exception);
    EXPECT_EQ(exception, nullptr) << name;
    return result;
  }
  // Reached only when no class in the chain has a method of this name and argument count. The
  // failure is recorded and null is returned, so callers see the same answer as a null managed
  // result.
  ADD_FAILURE() << "no method " << name;
  return nullptr;
}
// Unboxes the managed bool result. A missing method or a null result reads as false, so a false
// answer together with a recorded failure means the call itself was not found.
bool CallBool(MonoBehaviour* behaviour, const char* name, std::vector<void*> arguments = {}) {
  MonoObject* result = Call(behaviour, name, std::move(arguments));
  return result && *static_cast<mono_bool*>(mono_object_unbox(result));
}
// Turns the managed object the method returns into its native object. A null managed result gives
// null, which the material tests use to tell a refused material from a made one.
Object* CallObject(MonoBehaviour* behaviour, const char* name) {
  MonoObject* result = Call(behaviour, name);
  return result ? ScriptingObjectTo<Object>(result) : nullptr;
}

// A value stored into an 8-bit channel and read back as 0 .. 1.
float Q(float v) { return float(Stored(v)) / 255.0f; }
// Bounds a curve value before it is quantised. Curves such as the 1.5 and -0.5 lines go outside
// the range a baked 8-bit texel can hold, and this clamp matches what the bake stores.
float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// The rig fixture extended with loading from the dialect module or its probe assembly, scene
// helpers for grey test images, and colour checks. Many tests run several cases in one body by
// calling TearDown and SetUp between them.
class DialectEffectTest : public EffectBundleTest {
 public:
  // A shader object for the bundle, naming a shader file under the source tree's effect shaders by
  // its base name.
  static std::string DialectShader(int pathID, const std::string& file) {
    return "{\"class\": \"Shader\", \"pathID\": " + std::to_string(pathID) + ", \"shaderFile\": \"" +
           std::string(KORVO_SOURCE_DIR) + "/managed/effects/KorvoScript/Shaders/" + file + ".shader\"}";
  }
  // The effect's shader fields from path id 300 on, given as field name and
  // shader file ("" leaves the field unset); the JSON fields and objects.
  struct Shaders {
    std::string fields, objects;
    std::vector<int> ids;
  };
  // Path ids are handed out only to pairs with a file, so an empty file shifts the later shaders
  // down. For example, {shaderA: X, shaderB: "", shaderC: Y} gives "shaderA" Ref(300) and
  // "shaderC" Ref(301), objects at 300 and 301, and ids {300, 301}.
  static Shaders ShaderFields(const std::vector<std::pair<std::string, std::string>>& pairs) {
    Shaders s;
    int id = 300;
    for (const auto& [field, file] : pairs) {
      if (file.empty()) continue;
      s.fields += (s.fields.empty() ? "" : ", ") + ("\"" + field + "\": " + Ref(id));
      s.objects += (s.objects.empty() ? "" : ", ") + DialectShader(id, file);
      s.ids.push_back(id++);
    }
    return s;
  }

 protected:
  // As the rig's LoadEffect, from the dialect module (or its probes).
  MonoBehaviour* Load(const std::string& className, const Shaders& shaders, const std::string& fields = "",
                      bool probe = false, const std::string& extraObjects = "", std::vector<int> extraIDs = {}) {
    // Shader fields, extra fields and extra objects are joined with a comma only when both sides
    // are non-empty, so the JSON stays well formed when either is absent.
    std::string all = shaders.fields;
    if (!fields.empty()) all += (all.empty() ? "" : ", ") + fields;
    std::string objects = shaders.objects;
    if (!extraObjects.empty()) objects += (objects.empty() ? "" : ", ") + extraObjects;
    std::vector<int> ids = shaders.ids;
    ids.insert(ids.end(), extraIDs.begin(), extraIDs.end());
    // With `probe` set, the class is looked up in the probe assembly under its test name, and the
    // probes are appended after the dialect module. The module itself stays listed in both cases,
    // since the probes derive from its classes.
    EffectAssembly from{probe ? kProbes : kModule, probe ? "KorvoDialectEffectTests" : "", {kModule}};
    if (probe) from.assemblies.push_back(kProbes);
    return LoadEffectFrom(from, className, all, objects, ids);
  }

  // Turns on entry 1 of the render-texture formats, which the tests treat as the depth format.
  // Tests that need it call this before Load, so it is in place when the effect's Start checks
  // support.
  static void SwitchDepthFormatOn() { GetGraphicsCaps().supportsRenderTextureFormat[1] = true; }
  // A ground of one grey with a square of another over its middle half.
  RenderTexture* Square(int width, int height, float ground, float square) {
    RenderTexture* texture = Filled(width, height, ColorRGBA(ground, ground, ground, 1));
    RenderTexture::SetActive(texture, -1);
    GfxDevice& device = GetGfxDevice();
    device.SetScissorRect(width / 4, height / 4, width / 2, height / 2);
    device.Clear(kGfxClearColor, ColorRGBA(square, square, square, 1), 1, 0);
    device.DisableScissor();
    RenderTexture::SetActive(nullptr, -1);
    return texture;
  }
  // Exact float comparison per channel, used for property values the effect computes from its
  // fields rather than for read-back pixels.
  static void ExpectColor(const ColorRGBA& actual, float r, float g, float b, float a) {
    EXPECT_FLOAT_EQ(actual.r, r);
    EXPECT_FLOAT_EQ(actual.g, g);
    EXPECT_FLOAT_EQ(actual.b, b);
    EXPECT_FLOAT_EQ(actual.a, a);
  }
  // Checks only the three colour channels against the quantised grey, within `tolerance` steps of
  // 8 bits; alpha is not read.
  void ExpectGrey(RenderTexture* texture, int x, int y, float grey, int tolerance = 2) {
    const std::array<int, 4> pixel = PixelAt(texture, x, y);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(pixel[i], Stored(grey), tolerance) << "channel " << i << " at " << x << ", " << y;
  }
};

}  // namespace

namespace {
// Tests use this shader text wherever the device must report a shader as unsupported, and they
// count kNotSupported lines in the console to see it.
const char* const kUnsupportedText = "Shader \"Test/Unsupported\" { SubShader { Pass { Blend One One, Zero One } } }";
const char* const kNotSupported = "is not supported on this platform";
}  // namespace

// ---- The filter-effect base ------------------------------------------------

TEST_F(DialectEffectTest, RequireMaterialAndMaterialForKeepMakeOrRefuseTheMaterial) {
  // kSame and kOther load SwitchWarm as "shader" and SwitchHalf as "otherShader". kMissing loads
  // no shader field at all. kUnsupported loads the unsupported shader text as "shader".
  enum ShaderCase { kSame, kOther, kMissing, kUnsupported };
  struct Case {
    const char* call;
    ShaderCase shader;
    bool disables;
    int notSupportedLines;
  };
  // RequireMaterial switches the effect off on a missing or unsupported shader and logs two
  // not-supported lines for the latter. MaterialFor just answers null and leaves the effect
  // enabled and the console quiet.
  const Case cases[] = {
      {"CallRequireMaterial", kSame, false, 0},       {"CallMaterialFor", kSame, false, 0},
      {"CallRequireMaterial", kOther, false, 0},      {"CallMaterialFor", kOther, false, 0},
      {"CallRequireMaterial", kMissing, true, 0},     {"CallMaterialFor", kMissing, false, 0},
      {"CallRequireMaterial", kUnsupported, true, 2}, {"CallMaterialFor", kUnsupported, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " case " + std::to_string(int(c.shader)));
    Shaders s;
    if (c.shader == kSame || c.shader == kOther) s = ShaderFields({{"shader", "SwitchWarm"}, {"otherShader", "SwitchHalf"}});
    if (c.shader == kUnsupported) {
      s.fields = "\"shader\": " + Ref(300);
      s.objects = OwnShaderObject(300, "unsupported", kUnsupportedText);
      s.ids = {300};
    }
    MonoBehaviour* effect = Load("BaseProbe", s, "", true);
    ASSERT_NE(effect, nullptr);
    int otherID = 0;
    // UseOther makes the probe hold a material of the other shader first. The call under test must
    // then replace it with one of the requested shader rather than return the old one.
    if (c.shader == kOther) {
      Call(effect, "UseOther");
      otherID = FieldObject(effect, "other")->GetInstanceID();
    }
    ConsoleCapture console;
    Object* made = CallObject(effect, c.call);
    if (c.shader == kSame || c.shader == kOther) {
      ASSERT_NE(made, nullptr);
      EXPECT_EQ(made->GetHideFlags(), 4);
      EXPECT_EQ(std::string(static_cast<Material*>(made)->GetShader()->GetName()), "Hidden/KorvoScript/SwitchWarm");
      EXPECT_NE(made->GetInstanceID(), otherID);
      // The dropped material of the other shader is left alive.
      if (otherID) {
        EXPECT_NE(IDToPointer(otherID), nullptr);
      }
      // A second call with the same shader must hand back the identical material object, not a new
      // one.
      EXPECT_EQ(CallObject(effect, c.call), made) << "the material of the requested shader is kept";
    } else {
      EXPECT_EQ(made, nullptr);
      EXPECT_EQ(FieldObject(effect, "material"), nullptr);
    }
    EXPECT_EQ(console.Count("Missing shader in"), c.shader == kMissing ? 1 : 0) << console.Text();
    EXPECT_EQ(console.Count(kNotSupported), c.notSupportedLines) << console.Text();
    EXPECT_EQ(effect->GetEnabled(), !c.disables);
    // Each case gets a freshly loaded rig and bundle; the fixture's own TearDown runs once more
    // when the test ends.
    TearDown();
    SetUp();
  }
}

TEST_F(DialectEffectTest, VerifySupportAsksForTheDepthFormatOnlyWhenTold) {
  struct Case {
    bool imageEffects, renderTextures, depth;
    const char* call;
    bool needsDepth;
    bool passes;
  };
  // The first three rows show that the depth format is consulted only when needsDepth is passed
  // true, and the default overload behaves like needsDepth false. The last four show that missing
  // image-effect support or missing render textures fail regardless of the depth flag.
  const Case cases[] = {
      {true, true, false, "CallVerifySupport", false, true},  {true, true, false, "CallVerifySupport", true, false},
      {true, true, true, "CallVerifySupport", true, true},    {true, true, false, "CallVerifySupportDefault", false, true},
      {false, true, true, "CallVerifySupport", false, false}, {false, true, true, "CallVerifySupport", true, false},
      {true, false, true, "CallVerifySupport", false, false}, {true, false, true, "CallVerifySupportDefault", false, false},
  };
  MonoBehaviour* effect = Load("BaseProbe", {}, "", true);
  ASSERT_NE(effect, nullptr);
  // The caps are copied once so each case starts from the same device and the device is left as it
  // was after the loop.
  const GraphicsCaps saved = GetGraphicsCaps();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + (c.needsDepth ? " with depth" : "") + (c.imageEffects ? "" : ", no image effects") +
                 (c.renderTextures ? "" : ", no render textures") + (c.depth ? ", depth format" : ""));
    GetGraphicsCaps() = saved;
    // This test produces the case without image-effect support by zeroing `npotSupport`.
    if (!c.imageEffects) GetGraphicsCaps().npotSupport = 0;
    GetGraphicsCaps().hasRenderToTexture = c.renderTextures;
    GetGraphicsCaps().supportsRenderTextureFormat[1] = c.depth;
    // A failing case switches the effect off, so it is enabled again before every case to make
    // `GetEnabled` reflect only this call.
    effect->SetEnabled(true);
    ConsoleCapture console;
    mono_bool needsDepth = c.needsDepth;
    const bool passes = std::string(c.call) == "CallVerifySupportDefault" ? CallBool(effect, c.call)
                                                                           : CallBool(effect, c.call, {&needsDepth});
    EXPECT_EQ(passes, c.passes);
    EXPECT_EQ(effect->GetEnabled(), c.passes);
    EXPECT_EQ(console.Count(kNotSupported), c.passes ? 0 : 1) << console.Text();
  }
  GetGraphicsCaps() = saved;
}

// ReportShader answers false whether or not the shader runs. Only the unsupported shader logs the
// not-supported line and disables the effect; both log the check line once.
TEST_F(DialectEffectTest, ReportShaderLogsTheShaderAndAnswersFalseEvenWhenItRuns) {
  for (const bool supported : {true, false}) {
    SCOPED_TRACE(supported ? "supported" : "unsupported");
    Shaders s;
    s.fields = "\"shader\": " + Ref(300);
    s.objects = supported ? DialectShader(300, "SwitchWarm") : OwnShaderObject(300, "unsupported", kUnsupportedText);
    s.ids = {300};
    MonoBehaviour* effect = Load("BaseProbe", s, "", true);
    ASSERT_NE(effect, nullptr);
    ConsoleCapture console;
    EXPECT_FALSE(CallBool(effect, "CallReportShader"));
    EXPECT_EQ(console.Count("Checking the shader"), 1) << console.Text();
    EXPECT_EQ(console.Count(kNotSupported), supported ? 0 : 1) << console.Text();
    EXPECT_EQ(effect->GetEnabled(), supported);
    TearDown();
    SetUp();
  }
}

// The composite shader at 300 is supported and the blur shader at 301 is the unsupported text.
// Start's RequireMaterial of the blur shader must reach the derived override, which only logs and
// leaves the effect enabled. The later VerifySupport with depth fails on the default device, which
// has no depth format, and again reaches only the override.
TEST_F(DialectEffectTest, TheBaseReachesAnOverriddenDisableAsUnsupportedThroughTheVirtualTable) {
  Shaders s = ShaderFields({{"compositeShader", "QuarterGlowComposite"}});
  s.fields += ", \"blurShader\": " + Ref(301);
  s.objects += ", " + OwnShaderObject(301, "unsupported", kUnsupportedText);
  s.ids.push_back(301);
  MonoBehaviour* effect = Load("OverriddenDisableEffect", s, "", true);
  ASSERT_NE(effect, nullptr);
  ConsoleCapture console;
  Frame();  // Start: RequireMaterial of the unsupported blur shader
  EXPECT_EQ(console.Count("probe: the override was reached"), 1) << console.Text();
  EXPECT_TRUE(effect->GetEnabled()) << "only the override answers";
  mono_bool needsDepth = true;
  EXPECT_FALSE(CallBool(effect, "CallVerifySupport", {&needsDepth}));
  EXPECT_EQ(console.Count("probe: the override was reached"), 2) << console.Text();
  EXPECT_TRUE(effect->GetEnabled());
}

TEST_F(DialectEffectTest, FrameEdgeQuadsDrawsAOnePixelFrameOncePerPass) {
  struct Case {
    const char* what;
    const char* shader;
    ColorRGBA ground;
    int edgeRed, edgeBlue;
  };
  // With one opaque pass, the edge turns red and loses its blue. With two additive passes of 0.25
  // red over the blue ground, the edge becomes 0 + 0.25 + 0.25 = 0.5 red (about 128) and keeps
  // blue 255, which shows that each pass draws the frame once.
  const Case cases[] = {
      {"one pass", "Shader \"Test/EdgeRed\" { SubShader { Pass { ZTest Always Cull Off ZWrite Off "
                   "Color (1, 0, 0, 1) } } }",
       ColorRGBA(0, 0, 1, 1), 255, 0},
      {"two additive passes",
       "Shader \"Test/EdgeAdd\" { SubShader { Pass { ZTest Always Cull Off ZWrite Off Blend One One "
       "Color (0.25, 0, 0, 0) } Pass { ZTest Always Cull Off "
       "ZWrite Off Blend One One Color (0.25, 0, 0, 0) } } }",
       ColorRGBA(0, 0, 1, 1), 128, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Shaders s;
    s.fields = "\"shader\": " + Ref(300);
    s.objects = OwnShaderObject(300, "edge", c.shader);
    s.ids = {300};
    MonoBehaviour* effect = Load("BaseProbe", s, "", true);
    ASSERT_NE(effect, nullptr);
    RenderTexture* destination = Filled(128, 64, c.ground);
    Call(effect, "CallFrameEdgeQuads", {ObjectToScriptingObject(destination)});
    EXPECT_EQ(RenderTexture::GetActive(), destination);
    // The edge points sit on the left and right columns, the top and bottom rows, and the side
    // columns one texel in from the corners, which the frame must also cover.
    const int edges[][2] = {{0, 32}, {127, 32}, {64, 0}, {64, 63}, {0, 1}, {127, 62}};
    for (const auto& e : edges) {
      const std::array<int, 4> pixel = PixelAt(destination, e[0], e[1]);
      EXPECT_NEAR(pixel[0], c.edgeRed, 2) << "edge " << e[0] << ", " << e[1];
      EXPECT_EQ(pixel[2], c.edgeBlue) << "edge " << e[0] << ", " << e[1];
    }
    // One texel inside each edge, the centre and a near-corner point must keep the ground exactly:
    // the frame is one pixel wide.
    const int inside[][2] = {{1, 32}, {126, 32}, {64, 1}, {64, 62}, {64, 32}, {1, 1}};
    for (const auto& p : inside) {
      const std::array<int, 4> pixel = PixelAt(destination, p[0], p[1]);
      EXPECT_EQ(pixel[0], 0) << "inside " << p[0] << ", " << p[1];
      EXPECT_EQ(pixel[2], 255) << "inside " << p[0] << ", " << p[1];
    }
    TearDown();
    SetUp();
  }
}

// ---- Mode switch -----------------------------------------------------------

namespace {
// The six fields take path ids 300 to 305. Without B, shaderB is left unset and C to F move down
// to 301 to 304.
DialectEffectTest::Shaders ModeSwitchShaders(bool withB = true) {
  return DialectEffectTest::ShaderFields({{"shaderA", "SwitchHalf"},
                                          {"shaderB", withB ? "SwitchTwoPass" : ""},
                                          {"shaderC", "SwitchParameters"},
                                          {"shaderD", "SwitchInvert"},
                                          {"shaderE", "SwitchDouble"},
                                          {"shaderF", "SwitchWarm"}});
}
}  // namespace

TEST_F(DialectEffectTest, EveryModeBlitsItsShadersPassesAndLeavesTheAnisotropicLevelAsThePartPins) {
  // Source s; each mode's colour from its shader's combiner equation.
  const float s[3] = {Q(0.5f), Q(0.4f), Q(0.6f)};
  struct Blit {
    const char* shader;
    int pass;
    int anisoDuring;
  };
  struct Case {
    std::string fields;
    std::vector<Blit> blits;
    int anisoAfter;  // -1: the level set before
    std::array<float, 3> colour;
    int tolerance = 1;  // the first pass's 8-bit rounding, scaled by the second
  };
  // Applies a per-channel formula to the three source channels. The channel index lets the warm
  // case pick its own factor per channel.
  auto each = [&](auto f) { return std::array<float, 3>{f(s[0], 0), f(s[1], 1), f(s[2], 2)}; };
  const float warm[3] = {1.0f, 0.8f, 0.6f};
  // Modes -1 and 0 both pick SwitchWarm, and 6 and 9 both fall to the plain copy. Mode 1 sets the
  // source's anisotropic level to 4 during its blit and leaves 0 after. Modes 3 and 5 set 0 during
  // and after, and the others leave the 7 set before. Mode 3 adds paramC1 on pass 0 or subtracts
  // 0.2 on pass 1. Mode 5 halves into a temporary and then doubles, or quadruples with altPassB,
  // so the first pass's rounding is scaled and the tolerance grows to 2 and 4.
  const Case cases[] = {
      {"\"mode\": -1", {{"Hidden/KorvoScript/SwitchWarm", -1, 7}}, -1, each([&](float v, int i) { return v * warm[i]; })},
      {"\"mode\": 0", {{"Hidden/KorvoScript/SwitchWarm", -1, 7}}, -1, each([&](float v, int i) { return v * warm[i]; })},
      {"\"mode\": 1", {{"Hidden/KorvoScript/SwitchInvert", -1, 4}}, 0, each([](float v, int) { return 1 - v; })},
      {"\"mode\": 2", {{"Hidden/KorvoScript/SwitchDouble", -1, 7}}, -1, each([](float v, int) { return 2 * v; })},
      {"\"mode\": 3, \"paramC1\": 0.3", {{"Hidden/KorvoScript/SwitchParameters", 0, 0}}, 0,
       each([](float v, int) { return v + 0.3f; })},
      {"\"mode\": 3, \"altPassC\": 1", {{"Hidden/KorvoScript/SwitchParameters", 1, 0}}, 0,
       each([](float v, int) { return v - 0.2f; })},
      {"\"mode\": 4", {{"Hidden/KorvoScript/SwitchHalf", -1, 7}}, -1, each([](float v, int) { return v * 0.5f; })},
      {"\"mode\": 5", {{"Hidden/KorvoScript/SwitchTwoPass", 0, 0}, {"Hidden/KorvoScript/SwitchTwoPass", 1, 0}}, 0,
       each([](float v, int) { return 2 * Q(v * 0.5f); }), 2},
      {"\"mode\": 5, \"altPassB\": 1",
       {{"Hidden/KorvoScript/SwitchTwoPass", 0, 0}, {"Hidden/KorvoScript/SwitchTwoPass", 2, 0}}, 0,
       each([](float v, int) { return 4 * Q(v * 0.5f); }), 4},
      {"\"mode\": 6", {{kCopy, -1, 7}}, -1, each([](float v, int) { return v; })},
      {"\"mode\": 9", {{kCopy, -1, 7}}, -1, each([](float v, int) { return v; })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    // The float properties the recorder copies into each blit record. The SwitchParameters check
    // below reads both from the first record.
    recorder.watchedFloats = {"_SwitchFirst", "_SwitchSecond"};
    MonoBehaviour* effect = Load("ModeSwitchEffect", ModeSwitchShaders(), c.fields);
    ASSERT_NE(effect, nullptr);
    Frame();
    ASSERT_TRUE(effect->GetEnabled());
    RenderTexture* source = Filled(64, 32, ColorRGBA(s[0], s[1], s[2], 1));
    source->SetAnisoLevel(7);
    RenderTexture* destination = Target(64, 32);
    // The count of temporaries in use before the render. Equality after it is how the test checks
    // that every temporary was returned.
    const size_t baseline = Taken();
    ConsoleCapture console;
    ASSERT_TRUE(Render(effect, source, destination));
    EXPECT_EQ(Taken(), baseline);
    ASSERT_EQ(recorder.records.size(), c.blits.size());
    for (size_t i = 0; i < c.blits.size(); ++i) {
      const BlitRecord& blit = recorder.records[i];
      EXPECT_EQ(blit.shaderName, c.blits[i].shader) << "blit " << i;
      EXPECT_EQ(blit.pass, c.blits[i].pass) << "blit " << i;
      // The anisotropic level is checked only during the first blit, which is the one that reads
      // the original source.
      if (i == 0) {
        EXPECT_EQ(blit.sourceAnisoLevel, c.blits[i].anisoDuring);
      }
    }
    EXPECT_EQ(recorder.records.front().sourceID, source->GetInstanceID());
    EXPECT_EQ(recorder.records.back().destinationID, destination->GetInstanceID());
    // In the two-pass modes the first blit writes a temporary of the source's 64 x 32 size, and
    // the second reads exactly that temporary.
    if (c.blits.size() == 2) {
      // One temporary of the source's size between the two passes.
      const BlitRecord& first = recorder.records[0];
      EXPECT_EQ(first.destinationWidth, 64);
      EXPECT_EQ(first.destinationHeight, 32);
      EXPECT_EQ(recorder.records[1].sourceID, first.destinationID);
    }
    if (std::string(c.blits[0].shader) == "Hidden/KorvoScript/SwitchParameters") {
      // `_SwitchSecond` is 18 in both parameter cases. `_SwitchFirst` is the paramC1 value when it
      // is given, and 0.2 otherwise.
      EXPECT_FLOAT_EQ(recorder.records[0].floats.at("_SwitchSecond"), 18.0f);
      EXPECT_FLOAT_EQ(recorder.records[0].floats.at("_SwitchFirst"), c.fields.find("0.3") != std::string::npos ? 0.3f : 0.2f);
    }
    // An `anisoAfter` of -1 means the mode restores the source's original level of 7.
    EXPECT_EQ(source->GetSettings().m_Aniso, c.anisoAfter < 0 ? 7 : c.anisoAfter);
    const std::array<int, 4> pixel = PixelAt(destination, 32, 16);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(pixel[i], Stored(c.colour[size_t(i)]), c.tolerance) << "channel " << i;
    EXPECT_EQ(console.Count("rror"), 0) << console.Text();
    TearDown();
    SetUp();
  }
}

TEST_F(DialectEffectTest, AMissingShaderOfAModeNotSelectedStillSwitchesTheModeSwitchOff) {
  // Mode 0 uses only SwitchWarm, but Start prepares every mode's material. The unset shaderB
  // therefore switches the effect off with one missing-shader line. The F material is still made,
  // so preparation goes on past the missing one. A disabled effect's render returns false.
  MonoBehaviour* effect = Load("ModeSwitchEffect", ModeSwitchShaders(false), "\"mode\": 0");
  ASSERT_NE(effect, nullptr);
  ConsoleCapture console;
  Frame();
  EXPECT_FALSE(effect->GetEnabled());
  EXPECT_EQ(console.Count("Missing shader in"), 1) << console.Text();
  EXPECT_EQ(FieldObject(effect, "materialB"), nullptr);
  EXPECT_NE(FieldObject(effect, "materialF"), nullptr);
  EXPECT_FALSE(Render(effect, Filled(16, 16, ColorRGBA(1, 0, 0, 1)), Target(16, 16)));
}

// ---- Glow and lens flares --------------------------------------------------

namespace {
// The seven glow shaders take path ids 300 to 306 in this order.
DialectEffectTest::Shaders GlowShaders() {
  return DialectEffectTest::ShaderFields({{"ghostShader", "GlowGhosts"},
                                          {"fadeShader", "GlowFade"},
                                          {"blurShader", "OffsetBlur"},
                                          {"addShader", "GlowAdd"},
                                          {"compositeShader", "GlowComposite"},
                                          {"stretchShader", "GlowStretch"},
                                          {"brightShader", "GlowBright"}});
}
// Shortens names for the sequence lists. "Hidden/KorvoScript/GlowComposite" becomes "Composite",
// OffsetBlur becomes "Blur", and the copy shader keeps its full name.
std::string Short(const std::string& shader) {
  const std::string prefix = "Hidden/KorvoScript/Glow";
  if (shader.rfind(prefix, 0) == 0) return shader.substr(prefix.size());
  if (shader == "Hidden/KorvoScript/OffsetBlur") return "Blur";
  return shader;
}
std::vector<std::string> Sequence(const std::vector<BlitRecord>& records) {
  std::vector<std::string> out;
  // Appends the pass when one was recorded, so pass 2 of the composite reads "Composite2" and a
  // pass-less blit reads just the shader name.
  for (const BlitRecord& r : records) out.push_back(Short(r.shaderName) + (r.pass >= 0 ? std::to_string(r.pass) : ""));
  return out;
}
std::vector<std::string> Repeat(std::vector<std::string> part, int times) {
  std::vector<std::string> out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), part.begin(), part.end());
  return out;
}
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
}  // namespace

TEST_F(DialectEffectTest, TheGlowBlitsItsPassesWithTheOffsetsThresholdsAndTintsOfEachFlareMode) {
  // Every offset the glow sets is a multiple of this base step.
  const float base = 1.0f / 512.0f;
  // Two downsampling blits with composite pass 2, from the source to half and from half to a
  // quarter, then the bright pass.
  const std::vector<std::string> head = {"Composite2", "Composite2", "Bright"};
  // The streak stretch passes in order; the three pass-1 blits carry the widening widths checked
  // further on.
  const std::vector<std::string> streaks = {"Stretch2", "Stretch3", "Stretch1", "Stretch1", "Stretch1"};
  struct Case {
    std::string fields;
    int storedBlurPasses;
    std::vector<std::string> flares;
  };
  // A blurPasses of 0 or -3 is stored as 1. Without flaresEnabled the flare mode has no effect.
  // Mode 0 adds bright, two blurs, fade and ghosts. Mode 1 adds the streaks, one blur pair per
  // streak pass and an add. Mode 2 adds streaks, two blur pairs, fade, ghosts and add. Mode 7 with
  // no streak passes gives the same order as mode 2 without blur pairs and composites with pass 1.
  const Case cases[] = {
      {"\"blurPasses\": 2", 2, {}},
      {"\"blurPasses\": 0", 1, {}},
      {"\"blurPasses\": -3, \"spread\": 2.5", 1, {}},
      {"\"blurPasses\": 3, \"flareMode\": 0", 3, {}},  // flares off: their settings change nothing
      {"\"flaresEnabled\": 1, \"flareMode\": 0, \"tintGain\": 2", 2, {"Bright", "Blur", "Blur", "Fade", "Ghosts"}},
      {"\"flaresEnabled\": 1, \"flareMode\": 1, \"streakPasses\": 3", 2,
       Join({streaks, Repeat({"Blur", "Blur"}, 3), {"Add"}})},
      {"\"flaresEnabled\": 1, \"flareMode\": 2, \"tintGain\": 0.5", 2,
       Join({streaks, Repeat({"Blur", "Blur"}, 2), {"Fade", "Ghosts", "Add"}})},
      {"\"flaresEnabled\": 1, \"flareMode\": 7, \"streakPasses\": 0, \"compositePass\": 1", 2,
       Join({streaks, {"Fade", "Ghosts", "Add"}})},
      {"\"flaresEnabled\": 1, \"flareMode\": 0, \"flareCut\": 1", 2, {"Bright", "Blur", "Blur", "Fade", "Ghosts"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    recorder.watchedColors = {"_Offsets", "_Threshold", "_FlareThreshold", "_StreakTint",
                              "_Tint1",   "_Tint2",     "_Tint3",          "_Tint4"};
    recorder.watchedFloats = {"_StretchWidth", "_CompositeIntensity", "_AddIntensity", "_BrightValue", "_FadeValue"};
    recorder.watchedTextures = {"_SourceTex"};
    MonoBehaviour* effect = Load("GlowFlareEffect", GlowShaders(), c.fields);
    ASSERT_NE(effect, nullptr);
    Frame();
    ASSERT_TRUE(effect->GetEnabled());
    RenderTexture* source = Filled(128, 64, ColorRGBA(0.3f, 0.3f, 0.3f, 1));
    RenderTexture* destination = Target(128, 64);
    const size_t baseline = Taken();
    ConsoleCapture console;
    ASSERT_TRUE(Render(effect, source, destination));
    EXPECT_EQ(Taken(), baseline) << "every temporary given back";
    EXPECT_EQ(console.Count("rror"), 0) << console.Text();
    // The stored, mended blurPasses decides the expected count, so the sequence is built from the
    // field read back after the render.
    const int passes = c.storedBlurPasses;
    EXPECT_EQ(FieldValue<int>(effect, "blurPasses"), passes);
    const float spread = FieldValue<float>(effect, "spread");
    const int compositePass = FieldValue<int>(effect, "compositePass");
    const std::vector<std::string> expected =
        Join({head, Repeat({"Blur", "Blur"}, passes), c.flares, {"Composite" + std::to_string(compositePass)}});
    const std::vector<BlitRecord>& r = recorder.records;
    ASSERT_EQ(Sequence(r), expected);
    if (c.flares.empty()) {
      // Without flares: 2 downsamples, 1 bright pass, 2 blits per blur pass and 1 composite, so
      // blurPasses 2 gives 8 blits.
      EXPECT_EQ(r.size(), size_t(2 + 1 + 2 * passes + 1));
    }
    // Downsampling through the half-size texture into the quarters.
    EXPECT_EQ(r[0].sourceID, source->GetInstanceID());
    // The 128 x 64 source is reduced to 64 x 32 and then to 32 x 16.
    EXPECT_EQ(r[0].destinationWidth, 64);
    EXPECT_EQ(r[0].destinationHeight, 32);
    EXPECT_EQ(r[1].destinationWidth, 32);
    EXPECT_EQ(r[1].destinationHeight, 16);
    const float threshold = FieldValue<float>(effect, "brightThreshold");
    const ColorRGBA bright = r[2].colors.at("_Threshold");
    // The bright threshold is handed as (t, 1 / (1 - t), 0, 0); a threshold of 0.5 gives (0.5, 2,
    // 0, 0).
    ExpectColor(bright, threshold, 1.0f / (1.0f - threshold), 0, 0);
    EXPECT_FLOAT_EQ(r[2].floats.at("_BrightValue"), FieldValue<float>(effect, "brightPassValue"));
    // Every iteration's offsets from blurPasses x spread.
    const float s = float(passes) * spread;
    for (int i = 0; i < passes; ++i) {
      SCOPED_TRACE("iteration " + std::to_string(i));
      const BlitRecord& vertical = r[size_t(3 + 2 * i)];
      const BlitRecord& horizontal = r[size_t(4 + 2 * i)];
      ExpectColor(vertical.colors.at("_Offsets"), 0, s * base, 0, 0);
      ExpectColor(horizontal.colors.at("_Offsets"), base * s / 2.0f, 0, 0, 0);
      // The first vertical blur reads the bright pass's output and each later one reads the
      // previous horizontal blit's target. Every horizontal blur writes back into the quarter
      // texture that the second downsample filled.
      EXPECT_EQ(vertical.sourceID, i == 0 ? r[2].destinationID : r[2 + 2 * i].destinationID);
      EXPECT_EQ(horizontal.destinationID, r[1].destinationID) << "the glow lies in the first quarter";
    }
    // The flare blits begin right after the last blur pair.
    const size_t flareStart = size_t(3 + 2 * passes);
    const ColorRGBA tintA = FieldValue<ColorRGBA>(effect, "tintA");
    const float gain = FieldValue<float>(effect, "tintGain");
    for (size_t i = 0; i < c.flares.size(); ++i) {
      const BlitRecord& blit = r[flareStart + i];
      if (c.flares[i] == "Bright") {
        const float cut = FieldValue<float>(effect, "flareCut");
        EXPECT_FLOAT_EQ(blit.colors.at("_Threshold").r, cut);
        // A flare cut of 1 makes 1 / (1 - cut) a division by zero in float, which the effect hands
        // on as positive infinity.
        if (cut == 1.0f) {
          EXPECT_EQ(blit.colors.at("_Threshold").g, std::numeric_limits<float>::infinity());
        }
        // The flares' bright pass uses a value of 0 and reads the same bright-pass output the glow
        // blurs started from.
        EXPECT_FLOAT_EQ(blit.floats.at("_BrightValue"), 0);
        EXPECT_EQ(blit.sourceID, r[2].destinationID) << "the flares start from the bright pass";
      } else if (c.flares[i] == "Ghosts") {
        const char* tints[] = {"tintA", "tintB", "tintC", "tintD"};
        for (int k = 0; k < 4; ++k) {
          const ColorRGBA tint = FieldValue<ColorRGBA>(effect, tints[k]);
          // Each ghost tint is its field scaled by tintGain in all four channels, alpha included.
          ExpectColor(blit.colors.at("_Tint" + std::to_string(k + 1)), tint.r * gain, tint.g * gain, tint.b * gain,
                      tint.a * gain);
        }
      } else if (c.flares[i] == "Stretch2") {
        const float cut = FieldValue<float>(effect, "flareCut");
        ExpectColor(blit.colors.at("_FlareThreshold"), cut, 1.0f / (1.0f - cut), 0, 0);
        // The streak tint is tintA multiplied by its own alpha and then by the gain, so its alpha
        // channel holds a x a x gain.
        ExpectColor(blit.colors.at("_StreakTint"), tintA.r * tintA.a * gain, tintA.g * tintA.a * gain,
                    tintA.b * tintA.a * gain, tintA.a * tintA.a * gain);
      } else if (c.flares[i] == "Add") {
        EXPECT_FLOAT_EQ(blit.floats.at("_AddIntensity"), 1.0f);
        EXPECT_EQ(blit.destinationID, r[1].destinationID);
      } else if (c.flares[i] == "Fade") {
        // The fade value is 0.975 in the five-blit mode-0 flares and 1 when the fade follows the
        // streaks.
        EXPECT_FLOAT_EQ(blit.floats.at("_FadeValue"), c.flares.size() == 5 ? 0.975f : 1.0f);
      }
    }
    // The three stretch widths, then the streak blurs' offsets.
    if (!c.flares.empty() && c.flares[0] == "Stretch2") {
      const float width = FieldValue<float>(effect, "streakWidth");
      for (int k = 0; k < 3; ++k) {
        const BlitRecord& blit = r[flareStart + 2 + size_t(k)];
        EXPECT_FLOAT_EQ(blit.floats.at("_StretchWidth"), width * float(1 << k));
        ExpectColor(blit.colors.at("_Offsets"), base * spread / 2.0f, 0, 0, 0);
      }
      const int streakPasses = FieldValue<int>(effect, "streakPasses");
      for (int k = 0; k < 2 * streakPasses; ++k)
        ExpectColor(r[flareStart + 5 + size_t(k)].colors.at("_Offsets"), base * width * 2 / 2.0f, 0, 0, 0);
    }
    const BlitRecord& composite = r.back();
    // The composite reads the quarter texture that holds the glow, writes the destination, and
    // gets the untouched source as `_SourceTex`.
    EXPECT_EQ(composite.sourceID, r[1].destinationID);
    EXPECT_EQ(composite.destinationID, destination->GetInstanceID());
    EXPECT_EQ(composite.textureIDs.at("_SourceTex"), source->GetInstanceID());
    EXPECT_FLOAT_EQ(composite.floats.at("_CompositeIntensity"), FieldValue<float>(effect, "glowIntensity"));
    TearDown();
    SetUp();
  }
}

TEST_F(DialectEffectTest, TheGlowWithoutFlaresAddsTheBrightPartOverABrightSquare) {
  MonoBehaviour* effect = Load("GlowFlareEffect", GlowShaders());
  ASSERT_NE(effect, nullptr);
  Frame();
  const float ground = Q(0.1f), square = Q(0.7f);
  RenderTexture* destination = Target(128, 128);
  // With a 0.5 threshold, the square near 0.7 gives a glow near 0.2 and a centre near 0.9. The
  // ground near 0.1 gives no glow and stays as it was.
  ASSERT_TRUE(Render(effect, Square(128, 128, ground, square), destination));
  // Bright pass: c - 0.5 (never below 0); blurs copy a flat region; the
  // composite's pass 0 adds glow x 1.0 to the image.
  ExpectGrey(destination, 64, 64, square + Q(square - 0.5f));
  ExpectGrey(destination, 8, 8, ground);
}

// ---- Curve grading ---------------------------------------------------------

namespace {
struct Key {
  float time, value, inSlope, outSlope;
};
// Cubic Hermite between neighbouring keys, held at the ends.
float Hermite(const std::vector<Key>& keys, float t) {
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  size_t i = 0;
  while (t > keys[i + 1].time) ++i;
  const Key& a = keys[i];
  const Key& b = keys[i + 1];
  // The segment length and the local parameter are worked in double, so the expectation does not
  // add its own float rounding to the bake's.
  const double dt = double(b.time) - a.time, s = (t - a.time) / dt;
  const double s2 = s * s, s3 = s2 * s;
  return float((2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * dt * a.outSlope + (-2 * s3 + 3 * s2) * b.value +
               (s3 - s2) * dt * b.inSlope);
}
// Two keys at times 0 and 1 sharing one slope for both tangents.
std::vector<Key> Line(float from, float to, float slope) { return {{0, from, slope, slope}, {1, to, slope, slope}}; }
// The probe's curves by kind (GradingProbe.UseCurves); empty: none.
struct Curves {
  std::vector<Key> red, green, blue, depth, depthRed, depthGreen, depthBlue;
};
// Kinds 0 to 2 set the three channel curves, kind 2 with values outside 0 to 1. Any other kind,
// such as 3, leaves them empty. Every kind gets the same depth curves, and depthBlue is always
// left empty so its row must keep the prefilled marker.
Curves CurvesOf(int kind) {
  Curves c;
  if (kind == 0) {
    c.red = Line(0, 1, 1), c.green = Line(1, 0, -1), c.blue = Line(0.25f, 0.75f, 0.5f);
  } else if (kind == 1) {
    c.red = {{0, 0, 0, 0}, {0.5f, 0.8f, 0, 0}, {1, 1, 0, 0}};
    c.green = Line(0, 1, 0);
    c.blue = {{0, 0.2f, 2, 2}, {1, 0.6f, -1, -1}};
  } else if (kind == 2) {
    c.red = Line(1.5f, 1.5f, 0), c.green = Line(-0.5f, -0.5f, 0), c.blue = Line(0, 1, 1);
  }
  c.depth = Line(1, 0, -1), c.depthRed = Line(0, 1, 1), c.depthGreen = Line(0.5f, 0.5f, 0);
  return c;
}
// The prefill colour for all texels. Any texel the bake skips keeps its stored red and alpha,
// which the checks compare against.
const ColorRGBA kMarker(0, 0, 1, 0.5f);
}  // namespace

class CurveGradingTest : public DialectEffectTest {
 protected:
  // By default the probe subclass from the probe assembly, which adds UseCurves, Prefill, Pixel
  // and a bake counter; with `probe` false the plain module effect.
  MonoBehaviour* LoadGrading(const std::string& fields = "", bool probe = true) {
    return Load(probe ? "GradingProbe" : "CurveGradingEffect",
                ShaderFields({{"simpleShader", "CurveLookup"},
                              {"depthShader", "CurveDepthLookup"},
                              {"selectiveShader", "SelectiveColor"}}),
                fields, probe);
  }
  static void UseCurves(MonoBehaviour* effect, int kind) { Call(effect, "UseCurves", {&kind}); }
  static void Prefill(MonoBehaviour* effect) {
    ColorRGBA marker = kMarker;
    Call(effect, "Prefill", {&marker});
  }
  // The stored byte of a texel's red and alpha, read through GetPixel.
  static std::array<int, 2> Texel(MonoBehaviour* effect, int which, int x, int y) {
    MonoObject* boxed = Call(effect, "Pixel", {&which, &x, &y});
    const ColorRGBA c = boxed ? *static_cast<ColorRGBA*>(mono_object_unbox(boxed)) : ColorRGBA(-1, -1, -1, -1);
    return {int(std::lround(c.r * 255)), int(std::lround(c.a * 255))};
  }
};

TEST_F(CurveGradingTest, BakingWritesEveryColumnOnceFromTheCurvesLimitedToTheRangeAndLeavesRowThree) {
  for (const int kind : {0, 1, 2}) {
    SCOPED_TRACE("curves " + std::to_string(kind));
    SwitchDepthFormatOn();
    MonoBehaviour* effect = LoadGrading();
    ASSERT_NE(effect, nullptr);
    Frame();
    ASSERT_TRUE(effect->GetEnabled());
    UseCurves(effect, kind);
    Prefill(effect);
    // The first render after Prefill does the bake, so the bake counter must read exactly 1.
    ASSERT_TRUE(Render(effect, Filled(16, 16, ColorRGBA(0.5f, 0.5f, 0.5f, 1)), Target(16, 16)));
    EXPECT_EQ(FieldValue<int>(effect, "bakes"), 1);
    const Curves curves = CurvesOf(kind);
    // The bake's own single-precision steps: each column's last writer.
    std::vector<float> columnTime(256, -1);
    int steps = 0;
    // Repeats the bake's float loop with the same single-precision step, so each column records
    // the time of the last step that wrote it. The loop checks that no column is written twice and
    // that there are 256 steps.
    for (float t = 0; t <= 1.0f; t += 0.003921568859368563f, ++steps) {
      const int x = int(std::floor(t * 255.0f));
      ASSERT_LT(x, 256);
      EXPECT_LT(columnTime[size_t(x)], 0) << "column " << x << " written twice";
      columnTime[size_t(x)] = t;
    }
    EXPECT_EQ(steps, 256);
    // Texture 0 holds the red, green and blue curves in rows 0 to 2; texture 1 holds the three
    // depth-channel curves; texture 2 holds only the depth curve, in row 0.
    const std::vector<Key>* rows[3][3] = {{&curves.red, &curves.green, &curves.blue},
                                          {&curves.depthRed, &curves.depthGreen, &curves.depthBlue},
                                          {&curves.depth, nullptr, nullptr}};
    const int markerRed = Stored(kMarker.r), markerAlpha = Stored(kMarker.a);
    int mismatches = 0;
    for (int which = 0; which < 3; ++which)
      for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 3; ++y) {
          const std::vector<Key>* curve = rows[which][y];
          // Texture 2 has only one row, so rows past 0 are not read.
          if (which == 2 && y > 0) break;
          const std::array<int, 2> texel = Texel(effect, which, x, y);
          // A row with no curve, such as depthBlue, must still hold the marker's red and alpha.
          if (!curve || curve->empty()) {
            mismatches += texel != std::array<int, 2>{markerRed, markerAlpha};  // a missing depth curve's row stays
            continue;
          }
          const int expected = Stored(Clamp01(Hermite(*curve, columnTime[size_t(x)])));
          if (texel[0] != expected || texel[1] != 255) {
            // Only the first few mismatches are reported in detail; the rest are only counted.
            if (++mismatches < 5) ADD_FAILURE() << "texture " << which << " (" << x << ", " << y << "): " << texel[0] << " against " << expected;
          }
        }
        // Row 3 of the two four-row textures is never baked and must keep the marker.
        if (which < 2) mismatches += Texel(effect, which, x, 3) != std::array<int, 2>{markerRed, markerAlpha};
      }
    EXPECT_EQ(mismatches, 0);
    if (kind == 2) {
      // The constant 1.5 red curve is clamped to 255 and the -0.5 green curve to 0.
      EXPECT_EQ(Texel(effect, 0, 100, 0)[0], 255);
      EXPECT_EQ(Texel(effect, 0, 100, 1)[0], 0);
    }
    TearDown();
    SetUp();
  }
}

TEST_F(CurveGradingTest, AMissingChannelCurveLeavesTheTexturesAndTheRenderStillRuns) {
  SwitchDepthFormatOn();
  MonoBehaviour* effect = LoadGrading();
  ASSERT_NE(effect, nullptr);
  Frame();
  // Kind 3 gives no channel curves. The textures keep the marker and the render still does its
  // single lookup blit.
  UseCurves(effect, 3);
  Prefill(effect);
  RenderTexture* destination = Target(16, 16);
  ASSERT_TRUE(Render(effect, Filled(16, 16, ColorRGBA(0.5f, 0.25f, 0.75f, 1)), destination));
  ASSERT_EQ(recorder.records.size(), 1u);
  EXPECT_EQ(recorder.records[0].shaderName, "Hidden/KorvoScript/CurveLookup");
  for (int which = 0; which < 3; ++which)
    for (const int x : {0, 128, 255}) EXPECT_EQ(Texel(effect, which, x, 0)[0], Stored(kMarker.r));
  // The lookup copies the image on this device.
  EXPECT_NEAR(PixelAt(destination, 8, 8)[1], Stored(0.25f), 1);
}

TEST_F(CurveGradingTest, TheFirstRenderBakesAndLaterOnesOnlyAfterRebakeCurves) {
  SwitchDepthFormatOn();
  MonoBehaviour* effect = LoadGrading();
  ASSERT_NE(effect, nullptr);
  Frame();
  UseCurves(effect, 0);
  RenderTexture* source = Filled(16, 16, ColorRGBA(0.5f, 0.5f, 0.5f, 1));
  ASSERT_TRUE(Render(effect, source, Target(16, 16)));
  ASSERT_TRUE(Render(effect, source, Target(16, 16)));
  // The second render reuses the first bake. RebakeCurves bakes straight away, and the render
  // after it does not bake again.
  EXPECT_EQ(FieldValue<int>(effect, "bakes"), 1);
  EXPECT_FALSE(FieldValue<mono_bool>(effect, "texturesDirty"));
  Call(effect, "RebakeCurves");
  EXPECT_EQ(FieldValue<int>(effect, "bakes"), 2);
  ASSERT_TRUE(Render(effect, source, Target(16, 16)));
  EXPECT_EQ(FieldValue<int>(effect, "bakes"), 2);
  // The textures the effect made.
  const struct {
    const char* field;
    int height;
  } textures[] = {{"rgbTexture", 4}, {"depthRgbTexture", 4}, {"depthCurveTexture", 1}};
  for (const auto& t : textures) {
    SCOPED_TRACE(t.field);
    Texture2D* texture = dynamic_korvo_cast<Texture2D>(FieldObject(effect, t.field));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 256);
    EXPECT_EQ(texture->GetDataHeight(), t.height);
    EXPECT_EQ(texture->GetTextureFormat(), 5);
    EXPECT_FALSE(texture->HasMipMap());
    EXPECT_EQ(texture->GetSettings().m_WrapMode, 1);
    EXPECT_EQ(texture->GetHideFlags(), 4);
  }
}

TEST_F(CurveGradingTest, SelectiveColourAndDepthModeBlitThroughTheirMaterials) {
  struct Case {
    std::string fields;
    std::vector<std::string> shaders;
    bool depthBit;
  };
  // The plain case does one lookup blit. Selective colour adds a second blit through its own
  // material. Depth mode swaps in the depth lookup and makes OnEnable set the camera's
  // depth-texture bit.
  const Case cases[] = {
      {"", {"Hidden/KorvoScript/CurveLookup"}, false},
      {"\"selectiveColor\": 1, \"keyColor\": {\"r\": 1, \"g\": 0, \"b\": 0, \"a\": 1}, "
       "\"targetColor\": {\"r\": 0, \"g\": 1, \"b\": 0, \"a\": 1}",
       {"Hidden/KorvoScript/CurveLookup", "Hidden/KorvoScript/SelectiveColor"}, false},
      {"\"depthMode\": 1", {"Hidden/KorvoScript/CurveDepthLookup"}, true},
      {"\"depthMode\": 1, \"selectiveColor\": 1",
       {"Hidden/KorvoScript/CurveDepthLookup", "Hidden/KorvoScript/SelectiveColor"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    recorder.watchedTextures = {"_CurveTex", "_DepthCurveTex", "_DepthChannelTex"};
    recorder.watchedColors = {"_KeyColor", "_TargetColor"};
    SwitchDepthFormatOn();
    MonoBehaviour* effect = LoadGrading(c.fields, false);
    ASSERT_NE(effect, nullptr);
    Frame();
    ASSERT_TRUE(effect->GetEnabled());
    EXPECT_EQ(GetCamera()->GetDepthTextureMode() & 1, c.depthBit ? 1 : 0) << "OnEnable";
    RenderTexture* source = Filled(48, 24, ColorRGBA(0.5f, 0.5f, 0.5f, 1));
    RenderTexture* destination = Target(48, 24);
    const size_t baseline = Taken();
    ASSERT_TRUE(Render(effect, source, destination));
    EXPECT_EQ(Taken(), baseline);
    const std::vector<BlitRecord>& r = recorder.records;
    ASSERT_EQ(ShaderNames(), c.shaders);
    EXPECT_EQ(r[0].sourceID, source->GetInstanceID());
    EXPECT_EQ(r.back().destinationID, destination->GetInstanceID());
    // The curve texture is always bound to the first blit; the two depth textures are bound only
    // in depth mode.
    EXPECT_EQ(r[0].textureIDs.at("_CurveTex"), FieldObject(effect, "rgbTexture")->GetInstanceID());
    if (c.depthBit) {
      EXPECT_EQ(r[0].textureIDs.at("_DepthCurveTex"), FieldObject(effect, "depthCurveTexture")->GetInstanceID());
      EXPECT_EQ(r[0].textureIDs.at("_DepthChannelTex"), FieldObject(effect, "depthRgbTexture")->GetInstanceID());
    }
    // With selective colour the lookup writes a temporary of the source's 48 x 24 size, and the
    // selective blit reads it and gets the key and target colours from the fields.
    if (r.size() == 2) {
      EXPECT_EQ(r[0].destinationWidth, 48);
      EXPECT_EQ(r[0].destinationHeight, 24);
      EXPECT_NE(r[0].destinationID, destination->GetInstanceID());
      EXPECT_EQ(r[1].sourceID, r[0].destinationID);
      const ColorRGBA key = FieldValue<ColorRGBA>(effect, "keyColor");
      const ColorRGBA target = FieldValue<ColorRGBA>(effect, "targetColor");
      ExpectColor(r[1].colors.at("_KeyColor"), key.r, key.g, key.b, key.a);
      ExpectColor(r[1].colors.at("_TargetColor"), target.r, target.g, target.b, target.a);
    }
    // The render leaves the depth-texture bit as OnEnable set it.
    EXPECT_EQ(GetCamera()->GetDepthTextureMode() & 1, c.depthBit ? 1 : 0);
    TearDown();
    SetUp();
  }
}

TEST_F(DialectEffectTest, WithoutTheDepthFormatTheGradingAndTheDepthOverlayAreOffFromStartWithOneError) {
  for (const char* className : {"CurveGradingEffect", "DepthOverlayBlurEffect"}) {
    SCOPED_TRACE(className);
    // Each SetUp leaves the depth format off, which this case relies on.
    ASSERT_FALSE(GetGraphicsCaps().supportsRenderTextureFormat[1]);
    const Shaders s = std::string(className) == "CurveGradingEffect"
                          ? ShaderFields({{"simpleShader", "CurveLookup"}, {"depthShader", "CurveDepthLookup"},
                                          {"selectiveShader", "SelectiveColor"}})
                          : ShaderFields({{"blurShader", "OffsetBlur"}, {"depthShader", "DepthOverlayPass"},
                                          {"compositeShader", "DepthOverlayComposite"}});
    MonoBehaviour* effect = Load(className, s);
    ASSERT_NE(effect, nullptr);
    ConsoleCapture console;
    // Two frames show that the not-supported line is logged once from Start and not again while
    // the effect stays off.
    Frame();
    Frame();
    EXPECT_FALSE(effect->GetEnabled());
    EXPECT_EQ(console.Count(kNotSupported), 1) << console.Text();
    EXPECT_FALSE(Render(effect, Filled(16, 16, ColorRGBA(1, 0, 0, 1)), Target(16, 16)));
    TearDown();
    SetUp();
  }
}

// ---- Blur-and-composite effects --------------------------------------------

namespace {
DialectEffectTest::Shaders QuarterGlowShaders() {
  return DialectEffectTest::ShaderFields({{"blurShader", "OffsetBlur"}, {"compositeShader", "QuarterGlowComposite"}});
}
DialectEffectTest::Shaders DepthOverlayShaders() {
  return DialectEffectTest::ShaderFields(
      {{"blurShader", "OffsetBlur"}, {"depthShader", "DepthOverlayPass"}, {"compositeShader", "DepthOverlayComposite"}});
}
DialectEffectTest::Shaders BlurredOverlayShaders() {
  return DialectEffectTest::ShaderFields(
      {{"combineShader", "OverlayCombine"}, {"blurShader", "OffsetBlur"}, {"passShader", "OverlayPass"}});
}
// The blur shader shared by the three blur-and-composite effects.
const char* const kBlur = "Hidden/KorvoScript/OffsetBlur";
}  // namespace

TEST_F(DialectEffectTest, TheBlurAndCompositeEffectsTakeTheirTemporariesAndBlitTheirSequences) {
  const float base = 1.0f / 512.0f;
  // 130 x 66: the quarter sizes round down (32 x 16), the halves 65 x 33.
  const int w = 130, h = 66;
  const float aspect = float(w) / float(h);
  recorder.watchedColors = {"_Offsets"};
  recorder.watchedFloats = {"_AddIntensity", "_Threshold", "_CompositeIntensity", "_SecondValue", "_FinalValue"};
  recorder.watchedTextures = {"_GlowTex", "_FullTex", "_BlurredTex", "_OverlayTex"};
  struct Size {
    int w, h;
  };
  // An `ASSERT_EQ` inside the lambda returns from the lambda only; the caller continues to its
  // other checks.
  auto expectSizes = [](const std::vector<BlitRecord>& r, const std::vector<Size>& sizes) {
    ASSERT_EQ(r.size(), sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
      EXPECT_EQ(r[i].destinationWidth, sizes[i].w) << "blit " << i;
      EXPECT_EQ(r[i].destinationHeight, sizes[i].h) << "blit " << i;
    }
  };
  {
    SCOPED_TRACE("QuarterGlowEffect");
    MonoBehaviour* effect = Load("QuarterGlowEffect", QuarterGlowShaders(), "\"spread\": 2, \"gain\": 0.7, \"cutoff\": 0.1");
    ASSERT_NE(effect, nullptr);
    Frame();
    RenderTexture* source = Filled(w, h, ColorRGBA(0.2f, 0.2f, 0.2f, 1));
    RenderTexture* destination = Target(w, h);
    const size_t baseline = Taken();
    ASSERT_TRUE(Render(effect, source, destination));
    EXPECT_EQ(Taken(), baseline);
    const std::vector<BlitRecord>& r = recorder.records;
    // A copy to half size, a copy to a quarter, a vertical and a horizontal blur, then the
    // composite at full size.
    ASSERT_EQ(ShaderNames(), (std::vector<std::string>{kCopy, kCopy, kBlur, kBlur, "Hidden/KorvoScript/QuarterGlowComposite"}));
    expectSizes(r, {{65, 33}, {32, 16}, {32, 16}, {32, 16}, {w, h}});
    // Offsets in texels of the quarter texture itself.
    ExpectColor(r[2].colors.at("_Offsets"), 0, 2.0f / 16.0f, 0, 0);
    ExpectColor(r[3].colors.at("_Offsets"), 2.0f / 32.0f, 0, 0, 0);
    EXPECT_EQ(r[3].destinationID, r[1].destinationID);
    EXPECT_EQ(r[4].sourceID, source->GetInstanceID());
    EXPECT_EQ(r[4].textureIDs.at("_GlowTex"), r[1].destinationID);
    // gain 0.7 arrives as `_AddIntensity` and cutoff 0.1 as `_Threshold`.
    EXPECT_FLOAT_EQ(r[4].floats.at("_AddIntensity"), 0.7f);
    EXPECT_FLOAT_EQ(r[4].floats.at("_Threshold"), 0.1f);
    TearDown();
    SetUp();
  }
  for (const int passes : {0, 2}) {
    SCOPED_TRACE("DepthOverlayBlurEffect, blurPasses " + std::to_string(passes));
    recorder.watchedColors = {"_Offsets"};
    recorder.watchedFloats = {"_AddIntensity"};
    recorder.watchedTextures = {"_FullTex", "_BlurredTex"};
    SwitchDepthFormatOn();
    MonoBehaviour* effect =
        Load("DepthOverlayBlurEffect", DepthOverlayShaders(), "\"blurPasses\": " + std::to_string(passes) + ", \"spread\": 3");
    ASSERT_NE(effect, nullptr);
    Frame();
    ASSERT_TRUE(effect->GetEnabled());
    EXPECT_EQ(GetCamera()->GetDepthTextureMode() & 1, 1) << "OnEnable turns the depth texture on";
    RenderTexture* source = Filled(w, h, ColorRGBA(0.2f, 0.2f, 0.2f, 1));
    RenderTexture* destination = Target(w, h);
    const size_t baseline = Taken();
    ASSERT_TRUE(Render(effect, source, destination));
    EXPECT_EQ(Taken(), baseline);
    const std::vector<BlitRecord>& r = recorder.records;
    // The depth pass writes a full-size temporary and a copy makes the 65 x 33 half. Each blur
    // round is a pair at half size, and the composite writes full size.
    std::vector<std::string> names = {"Hidden/KorvoScript/DepthOverlayPass", kCopy};
    std::vector<Size> sizes = {{w, h}, {65, 33}};
    for (int i = 0; i < passes; ++i) {
      names.insert(names.end(), {kBlur, kBlur});
      sizes.insert(sizes.end(), {{65, 33}, {65, 33}});
    }
    names.push_back("Hidden/KorvoScript/DepthOverlayComposite");
    sizes.push_back({w, h});
    ASSERT_EQ(ShaderNames(), names);
    expectSizes(r, sizes);
    for (int i = 0; i < passes; ++i) {
      // Vertical offsets are spread x base. Horizontal ones are divided by the 130 / 66 aspect, so
      // with spread 3 they are 3 / 512 / 1.97.
      ExpectColor(r[size_t(2 + 2 * i)].colors.at("_Offsets"), 0, 3 * base, 0, 0);
      ExpectColor(r[size_t(3 + 2 * i)].colors.at("_Offsets"), base * 3 / aspect, 0, 0, 0);
      EXPECT_EQ(r[size_t(3 + 2 * i)].destinationID, r[1].destinationID);
    }
    const BlitRecord& composite = r.back();
    EXPECT_EQ(composite.textureIDs.at("_FullTex"), r[0].destinationID);
    // With no blur rounds the half-size copy itself is composited.
    EXPECT_EQ(composite.textureIDs.at("_BlurredTex"), r[1].destinationID);
    // No intensity field is given, so 0.5 is the effect's own value.
    EXPECT_FLOAT_EQ(composite.floats.at("_AddIntensity"), 0.5f);
    TearDown();
    SetUp();
  }
  {
    SCOPED_TRACE("BlurredOverlayEffect");
    recorder.watchedColors = {"_Offsets"};
    recorder.watchedFloats = {"_CompositeIntensity", "_SecondValue", "_FinalValue"};
    recorder.watchedTextures = {"_OverlayTex"};
    MonoBehaviour* effect = Load("BlurredOverlayEffect", BlurredOverlayShaders());
    ASSERT_NE(effect, nullptr);
    Frame();
    RenderTexture* source = Filled(w, h, ColorRGBA(0.2f, 0.2f, 0.2f, 1));
    RenderTexture* destination = Target(w, h);
    const size_t baseline = Taken();
    ASSERT_TRUE(Render(effect, source, destination));
    EXPECT_EQ(Taken(), baseline);
    const std::vector<BlitRecord>& r = recorder.records;
    const char* pass = "Hidden/KorvoScript/OverlayPass";
    // OverlayPass pass 0 into a half-size temporary, a copy to a quarter, two blur rounds,
    // OverlayCombine at full size, and OverlayPass pass 1 into the destination.
    ASSERT_EQ(ShaderNames(), (std::vector<std::string>{pass, kCopy, kBlur, kBlur, kBlur, kBlur,
                                                       "Hidden/KorvoScript/OverlayCombine", pass}));
    expectSizes(r, {{65, 33}, {32, 16}, {32, 16}, {32, 16}, {32, 16}, {32, 16}, {w, h}, {w, h}});
    EXPECT_EQ(r.front().pass, 0);
    EXPECT_EQ(r.back().pass, 1);
    for (int i = 0; i < 2; ++i) {
      // Both rounds use 1.5 x base vertically and the same divided by the aspect horizontally.
      ExpectColor(r[size_t(2 + 2 * i)].colors.at("_Offsets"), 0, 1.5f * base, 0, 0);
      ExpectColor(r[size_t(3 + 2 * i)].colors.at("_Offsets"), base * 1.5f / aspect, 0, 0, 0);
    }
    EXPECT_EQ(r[6].sourceID, source->GetInstanceID());
    EXPECT_EQ(r[6].textureIDs.at("_OverlayTex"), r[1].destinationID);
    // With no fields given, 0.375, 0.1 and 0.2 are the effect's own values for the combine and the
    // final pass.
    EXPECT_FLOAT_EQ(r[6].floats.at("_CompositeIntensity"), 0.375f);
    EXPECT_FLOAT_EQ(r[6].floats.at("_SecondValue"), 0.1f);
    EXPECT_EQ(r[7].sourceID, r[6].destinationID);
    EXPECT_EQ(r[7].destinationID, destination->GetInstanceID());
    EXPECT_FLOAT_EQ(r[7].floats.at("_FinalValue"), 0.2f);
  }
}

TEST_F(DialectEffectTest, TheQuarterGlowAndTheBlurredOverlayFollowTheirShadersOverABrightSquare) {
  const float ground = Q(0.1f), square = Q(0.6f);
  {
    SCOPED_TRACE("QuarterGlowEffect");
    MonoBehaviour* effect = Load("QuarterGlowEffect", QuarterGlowShaders(), "\"cutoff\": 0.2");
    ASSERT_NE(effect, nullptr);
    Frame();
    RenderTexture* destination = Target(128, 128);
    ASSERT_TRUE(Render(effect, Square(128, 128, ground, square), destination));
    // image + max(glow - cutoff, 0) x gain
    ExpectGrey(destination, 64, 64, square + Q(square - 0.2f) * 0.5f);
    ExpectGrey(destination, 8, 8, ground);
    TearDown();
    SetUp();
  }
  {
    SCOPED_TRACE("BlurredOverlayEffect");
    MonoBehaviour* effect = Load("BlurredOverlayEffect", BlurredOverlayShaders());
    ASSERT_NE(effect, nullptr);
    Frame();
    RenderTexture* destination = Target(128, 128);
    ASSERT_TRUE(Render(effect, Square(128, 128, ground, square), destination));
    // Prepass c x c; combine image + blurred x 0.375 - 0.1; final x (1 - 0.2).
    auto expected = [](float c) { return Q(Q(c + Q(c * c) * 0.375f - 0.1f) * 0.8f); };
    ExpectGrey(destination, 64, 64, expected(square));
    ExpectGrey(destination, 8, 8, expected(ground));
  }
}

TEST_F(DialectEffectTest, AScriptsMainRunsBeforeItsStartAndEachOnceUnlessItDestroysItsComponent) {
  for (const bool destroys : {false, true}) {
    SCOPED_TRACE(destroys ? "Main destroys its component" : "plain Main");
    MonoBehaviour* script = Load(destroys ? "MainDestroysItselfProbe" : "MainAndStartProbe", {}, "", true);
    ASSERT_NE(script, nullptr);
    const int id = script->GetInstanceID();
    ConsoleCapture console;
    Frame();
    Frame();
    const std::string text = console.Text();
    EXPECT_EQ(console.Count("probe: Main ran"), 1) << text;
    EXPECT_EQ(console.Count("probe: Start ran"), destroys ? 0 : 1) << text;
    if (!destroys) {
      // When both run, Main's line must come before Start's in the console text.
      EXPECT_LT(text.find("probe: Main ran"), text.find("probe: Start ran")) << text;
    }
    // The component is gone exactly when Main destroys it; otherwise it survives both frames.
    EXPECT_EQ(IDToPointer(id) == nullptr, destroys);
    TearDown();
    SetUp();
  }
}

// ---- Sprite mesh caches ----------------------------------------------------

namespace {
// A class operation of the dialect module; no managed exception may escape.
MonoObject* StaticCall(const char* className, const char* name, std::vector<void*> arguments = {}) {
  MonoClass* klass = GetMonoManager()->FindScriptClass(className, "", kModule);
  EXPECT_NE(klass, nullptr) << className;
  if (!klass) return nullptr;
  MonoMethod* method = mono_class_get_method_from_name(klass, name, int(arguments.size()));
  EXPECT_NE(method, nullptr) << name;
  if (!method) return nullptr;
  MonoObject* exception = nullptr;
  MonoObject* result = mono_runtime_invoke(method, nullptr, arguments.empty() ? nullptr : arguments.data(), &exception);
  EXPECT_EQ(exception, nullptr) << className << "::" << name;
  return result;
}
// Converts a managed Mesh array element by element. Null elements are kept as null so sizes still
// compare and each element can be checked.
std::vector<Mesh*> MeshesOf(MonoObject* array) {
  std::vector<Mesh*> meshes;
  if (!array) return meshes;
  MonoArray* a = reinterpret_cast<MonoArray*>(array);
  for (uintptr_t i = 0; i < mono_array_length(a); ++i) {
    MonoObject* element = mono_array_get(a, MonoObject*, i);
    meshes.push_back(element ? ScriptingObjectTo<Mesh>(element) : nullptr);
  }
  return meshes;
}
MonoObject* Grid(const char* cache, int width, int height) {
  return StaticCall(cache, "MeshesForGrid", {&width, &height});
}
}  // namespace

TEST_F(DialectEffectTest, MeshCachesSplitTheGridBelowTheIndexLimit) {
  struct Case {
    const char* cache;
    int width, height;
    std::vector<int> sprites;
    int verticesPerSprite, indicesPerSprite;
  };
  // 100 x 100 fits in one mesh. 20000 quads split as 10833 + 9167, since 10833 x 6 = 64998
  // indices. 30000 triangles split as 21666 + 8334, since 21666 x 3 = 64998. A 1 x 1 grid gives
  // one sprite.
  const Case cases[] = {
      {"QuadMeshCache", 100, 100, {10000}, 4, 6},
      {"QuadMeshCache", 200, 100, {10833, 9167}, 4, 6},
      {"TriangleMeshCache", 200, 150, {21666, 8334}, 3, 3},
      {"QuadMeshCache", 1, 1, {1}, 4, 6},
  };
  // An effect is loaded first so the module's cache classes can be found by the static calls.
  ASSERT_NE(Load("StrengthVectorEffect", ShaderFields({{"shader", "StrengthVector"}})), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cache) + " " + std::to_string(c.width) + " x " + std::to_string(c.height));
    const std::vector<Mesh*> meshes = MeshesOf(Grid(c.cache, c.width, c.height));
    ASSERT_EQ(meshes.size(), c.sprites.size());
    for (size_t i = 0; i < meshes.size(); ++i) {
      ASSERT_NE(meshes[i], nullptr);
      EXPECT_EQ(meshes[i]->GetHideFlags(), 4);
      EXPECT_EQ(meshes[i]->GetVertexCount(), c.sprites[i] * c.verticesPerSprite);
      EXPECT_EQ(int(meshes[i]->GetUV().size()), c.sprites[i] * c.verticesPerSprite);
      EXPECT_EQ(int(meshes[i]->GetUV1().size()), c.sprites[i] * c.verticesPerSprite);
      std::vector<uint32_t> triangles;
      meshes[i]->GetAllTriangles(triangles);
      EXPECT_EQ(int(triangles.size()), c.sprites[i] * c.indicesPerSprite);
    }
    // The cache is emptied after each case, so the next grid is built anew rather than taken from
    // the cache.
    StaticCall(c.cache, "DestroyCache");
  }
}

TEST_F(DialectEffectTest, MeshCachesLayEachSpriteOnItsCell) {
  ASSERT_NE(Load("StrengthVectorEffect", ShaderFields({{"shader", "StrengthVector"}})), nullptr);
  const int width = 4, height = 3;
  for (const char* cache : {"QuadMeshCache", "TriangleMeshCache"}) {
    SCOPED_TRACE(cache);
    const bool quads = std::string(cache) == "QuadMeshCache";
    const int per = quads ? 4 : 3;
    const std::vector<Mesh*> meshes = MeshesOf(Grid(cache, width, height));
    ASSERT_EQ(meshes.size(), 1u);
    const Mesh& mesh = *meshes[0];
    std::vector<uint32_t> triangles;
    mesh.GetAllTriangles(triangles);
    for (int cell = 0; cell < width * height; ++cell) {
      // Cell 5 of a 4-wide, 3-high grid is column 1 and row 1, so x is 0.25 and y is 1 / 3. Its
      // vertices lie at x x 2 - 1 = -0.5 and y x 2 - 1.
      const float x = float(cell % width) / width, y = float(cell / width) / height;
      for (int k = 0; k < per; ++k) {
        const int v = cell * per + k;
        EXPECT_FLOAT_EQ(mesh.GetVertices()[v].x, x * 2 - 1) << cell;
        EXPECT_FLOAT_EQ(mesh.GetVertices()[v].y, y * 2 - 1) << cell;
        EXPECT_FLOAT_EQ(mesh.GetVertices()[v].z, 1.0f) << cell;
        EXPECT_FLOAT_EQ(mesh.GetUV1()[v].x, x) << cell;
        EXPECT_FLOAT_EQ(mesh.GetUV1()[v].y, y) << cell;
        // Every vertex of a cell takes its corner's UV in this order; a triangle cell uses only
        // the first three.
        const float corners[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        EXPECT_EQ(mesh.GetUV()[v].x, corners[k][0]) << cell;
        EXPECT_EQ(mesh.GetUV()[v].y, corners[k][1]) << cell;
      }
      // A quad's six indices reuse vertices 1 and 2 for its second triangle; a triangle cell uses
      // its three vertices as they are.
      const std::vector<int> order = quads ? std::vector<int>{0, 1, 2, 1, 2, 3} : std::vector<int>{0, 1, 2};
      for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(int(triangles[cell * order.size() + i]), cell * per + order[i]) << cell;
    }
    // Cell 5 of a 4-wide grid: x 0.25, y 1 / height.
    EXPECT_FLOAT_EQ(mesh.GetVertices()[5 * per].x, -0.5f);
    EXPECT_FLOAT_EQ(mesh.GetVertices()[5 * per].y, 2.0f / height - 1);
    StaticCall(cache, "DestroyCache");
  }
}

TEST_F(DialectEffectTest, MeshCachesRebuildOnlyForAnotherShapeOrALostMeshAndDestroyWhatTheyReplace) {
  ASSERT_NE(Load("StrengthVectorEffect", ShaderFields({{"shader", "StrengthVector"}})), nullptr);
  // Called on a cache that holds nothing, to show that this is allowed before any grid was built.
  StaticCall("QuadMeshCache", "DestroyCache");  // empty: nothing happens
  MonoObject* first = Grid("QuadMeshCache", 80, 120);
  const std::vector<Mesh*> firstMeshes = MeshesOf(first);
  ASSERT_EQ(firstMeshes.size(), 1u);
  const int firstID = firstMeshes[0]->GetInstanceID();
  // Asking again for the same size returns the identical managed array, not a rebuilt one.
  EXPECT_EQ(Grid("QuadMeshCache", 80, 120), first) << "the same size returns the cached array";
  EXPECT_EQ(MeshesOf(first)[0]->GetInstanceID(), firstID);

  // A rotated buffer: the same count, other cells.
  const std::vector<Mesh*> rotated = MeshesOf(Grid("QuadMeshCache", 120, 80));
  ASSERT_EQ(rotated.size(), 1u);
  EXPECT_NE(rotated[0]->GetInstanceID(), firstID);
  EXPECT_EQ(IDToPointer(firstID), nullptr) << "the replaced mesh is destroyed";
  // Cell 121 of a 120-wide grid is the first cell of row 1, so its first vertex, 4 x 121, has a
  // UV1 y of 1 / 80.
  EXPECT_FLOAT_EQ(rotated[0]->GetUV1()[4 * 121].y, 1.0f / 80) << "cell 121 lies on the second row of 120";

  // A destroyed element rebuilds every mesh.
  std::vector<Mesh*> two = MeshesOf(Grid("QuadMeshCache", 200, 100));
  ASSERT_EQ(two.size(), 2u);
  const int keptID = two[1]->GetInstanceID();
  // Destroying one of the two meshes makes the next request rebuild both, and the surviving old
  // mesh is destroyed too.
  DestroyObjectImmediate(two[0]);
  const std::vector<Mesh*> rebuilt = MeshesOf(Grid("QuadMeshCache", 200, 100));
  ASSERT_EQ(rebuilt.size(), 2u);
  EXPECT_NE(rebuilt[1]->GetInstanceID(), keptID);
  EXPECT_EQ(IDToPointer(keptID), nullptr);
  const int lastID = rebuilt[0]->GetInstanceID();
  StaticCall("QuadMeshCache", "DestroyCache");
  EXPECT_EQ(IDToPointer(lastID), nullptr);
  // A second DestroyCache, on the cache just emptied, must pass without a managed exception.
  StaticCall("QuadMeshCache", "DestroyCache");
}

// ---- Effect drawing utility ------------------------------------------------

namespace {
const char* const kEdgeRed = "Shader \"Test/EdgeRed\" { SubShader { Pass { ZTest Always Cull Off ZWrite Off Color (1, 0, 0, 1) } } }";
const char* const kThreeAdds =
    "Shader \"Test/ThreeAdds\" { SubShader { Pass { ZTest Always Cull Off ZWrite Off Blend One One Color (0.25, 0, 0, 0) } "
    "Pass { ZTest Always Cull Off ZWrite Off Blend One One Color (0.25, 0, 0, 0) } "
    "Pass { ZTest Always Cull Off ZWrite Off Blend One One Color (0.25, 0, 0, 0) } } }";
}  // namespace

TEST_F(DialectEffectTest, DrawingUtilityQuadsCoverTheirAreaOncePerPass) {
  // A material of the copy shader (through an effect's own preparation).
  MonoBehaviour* copying = Load("StrengthVectorEffect", ShaderFields({{"shader", "StrengthVector"}}));
  ASSERT_NE(copying, nullptr);
  Frame();
  Object* copy = FieldObject(copying, "material");
  ASSERT_NE(copy, nullptr);
  MonoObject* copyObject = ObjectToScriptingObject(copy);

  // A source with a dark lower half and a bright upper half arrives flipped.
  RenderTexture* source = Filled(32, 32, ColorRGBA(0.2f, 0.2f, 0.2f, 1));
  RenderTexture::SetActive(source, -1);
  GetGfxDevice().SetScissorRect(0, 16, 32, 16);
  GetGfxDevice().Clear(kGfxClearColor, ColorRGBA(0.8f, 0.8f, 0.8f, 1), 1, 0);
  GetGfxDevice().DisableScissor();
  RenderTexture* flipped = Filled(32, 32, ColorRGBA(0, 0, 1, 1));
  float x1 = 0, x2 = 1, y1 = 0, y2 = 1;
  StaticCall("EffectDrawUtility", "DrawViewportQuad",
             {&x1, &x2, &y1, &y2, ObjectToScriptingObject(source), ObjectToScriptingObject(flipped), copyObject});
  for (int y : {0, 8, 15}) ExpectGrey(flipped, 16, y, 0.8f);
  for (int y : {16, 24, 31}) ExpectGrey(flipped, 16, y, 0.2f);
  for (int x : {0, 31}) ExpectGrey(flipped, x, 4, 0.8f);

  // The plane at distance 1 before a 90-degree camera of aspect 2 fills its view.
  Camera* camera = GetCamera();
  camera->SetFov(90);
  camera->SetAspect(2);
  RenderTexture* plain = Filled(16, 16, ColorRGBA(0.4f, 0.6f, 0.2f, 1));
  RenderTexture* view = Filled(64, 32, ColorRGBA(0, 0, 1, 1));
  float distance = 1;
  StaticCall("EffectDrawUtility", "DrawPlaneInView",
             {&distance, ObjectToScriptingObject(plain), ObjectToScriptingObject(view), copyObject,
              ObjectToScriptingObject(camera)});
  for (const auto& p : std::vector<std::array<int, 2>>{{0, 0}, {63, 0}, {0, 31}, {63, 31}, {32, 16}}) {
    const std::array<int, 4> pixel = PixelAt(view, p[0], p[1]);
    EXPECT_NEAR(pixel[0], Stored(0.4f), 2) << p[0] << ", " << p[1];
    EXPECT_NEAR(pixel[1], Stored(0.6f), 2) << p[0] << ", " << p[1];
    EXPECT_NEAR(pixel[2], Stored(0.2f), 2) << p[0] << ", " << p[1];
  }
  TearDown();
  SetUp();

  // Three additive passes draw each quad three times; the class's frame
  // quads are the base's.
  for (const char* text : {kThreeAdds, kEdgeRed}) {
    Shaders s;
    s.fields = "\"shader\": " + Ref(300);
    s.objects = OwnShaderObject(300, "drawn", text);
    s.ids = {300};
    MonoBehaviour* probe = Load("BaseProbe", s, "", true);
    ASSERT_NE(probe, nullptr);
    Object* material = CallObject(probe, "CallRequireMaterial");
    ASSERT_NE(material, nullptr);
    // The quad from 0.25 to 0.75 on 16 x 16 covers texels 4 to 11. Three additive 0.25 passes give
    // 0.75 red at the centre, and x 2 outside the quad keeps 0.
    if (text == kThreeAdds) {
      RenderTexture* target = Filled(16, 16, ColorRGBA(0, 0, 0, 1));
      RenderTexture* unused = Filled(4, 4, ColorRGBA(0, 0, 0, 1));
      float a = 0.25f, b = 0.75f;
      StaticCall("EffectDrawUtility", "DrawViewportQuad",
                 {&a, &b, &a, &b, ObjectToScriptingObject(unused), ObjectToScriptingObject(target),
                  ObjectToScriptingObject(material)});
      EXPECT_NEAR(PixelAt(target, 8, 8)[0], Stored(0.75f), 2);
      EXPECT_EQ(PixelAt(target, 2, 8)[0], 0);
    } else {
      // The utility's frame quads and the base class's are drawn with the same material into
      // separate images and must match at every sampled texel near and away from the edges.
      RenderTexture* byClass = Filled(128, 64, ColorRGBA(0, 0, 1, 1));
      RenderTexture* byBase = Filled(128, 64, ColorRGBA(0, 0, 1, 1));
      StaticCall("EffectDrawUtility", "FrameEdgeQuads", {ObjectToScriptingObject(byClass), ObjectToScriptingObject(material)});
      Call(probe, "CallFrameEdgeQuads", {ObjectToScriptingObject(byBase)});
      for (int y = 0; y < 64; y += 3)
        for (int x : {0, 1, 2, 64, 125, 126, 127}) ASSERT_EQ(PixelAt(byClass, x, y), PixelAt(byBase, x, y)) << x << ", " << y;
      for (int x = 0; x < 128; x += 5)
        for (int y : {0, 1, 62, 63}) ASSERT_EQ(PixelAt(byClass, x, y), PixelAt(byBase, x, y)) << x << ", " << y;
      EXPECT_EQ(PixelAt(byClass, 0, 32)[0], 255);
    }
    TearDown();
    SetUp();
  }
}

// ---- Single-pass parameter effects -----------------------------------------

TEST_F(DialectEffectTest, DepthContrastPicksItsPassByModeAndBlendsTowardTheBackground) {
  // Each pair is a mode and the pass it must select: mode 0 takes pass 0, and 1, 2 and -1 all take
  // pass 1.
  const int modes[][2] = {{0, 0}, {1, 1}, {2, 1}, {-1, 1}};
  for (const auto& m : modes) {
    SCOPED_TRACE("mode " + std::to_string(m[0]));
    recorder.watchedFloats = {"_BlendValue"};
    recorder.watchedColors = {"_Sensitivity", "_BackgroundColor"};
    SwitchDepthFormatOn();
    MonoBehaviour* effect = Load("DepthContrastEffect", ShaderFields({{"shader", "DepthContrast"}}),
                                 "\"mode\": " + std::to_string(m[0]) +
                                     ", \"sensitivityA\": 0.3, \"sensitivityB\": 0.7, \"blend\": 0.25, "
                                     "\"backgroundColor\": {\"r\": 1, \"g\": 0, \"b\": 0.5, \"a\": 1}");
    ASSERT_NE(effect, nullptr);
    Frame();
    ASSERT_TRUE(effect->GetEnabled());
    EXPECT_EQ(GetCamera()->GetDepthTextureMode(), 2) << "OnEnable adds the depth-and-normals bit";
    RenderTexture* source = Filled(32, 16, ColorRGBA(0.2f, 0.6f, 0.4f, 1));
    // The source is set to filter mode 1 before the render; the check after it shows the effect
    // leaves it at 0.
    source->SetFilterMode(1);
    RenderTexture* destination = Target(32, 16);
    ASSERT_TRUE(Render(effect, source, destination));
    ASSERT_EQ(recorder.records.size(), 1u);
    const BlitRecord& r = recorder.records[0];
    EXPECT_EQ(r.pass, m[1]);
    EXPECT_EQ(r.shaderName, "Hidden/KorvoScript/DepthContrast");
    // The two sensitivity fields arrive packed as (0.3, 0.7, 1, 0.7).
    ExpectColor(r.colors.at("_Sensitivity"), 0.3f, 0.7f, 1.0f, 0.7f);
    ExpectColor(r.colors.at("_BackgroundColor"), 1, 0, 0.5f, 1);
    EXPECT_FLOAT_EQ(r.floats.at("_BlendValue"), 0.25f);
    EXPECT_EQ(source->GetSettings().m_FilterMode, 0) << "the source is left at point filtering";
    // image x (1 - blend) + background x blend
    const std::array<int, 4> pixel = PixelAt(destination, 16, 8);
    // Red: about 0.2 x 0.75 + 1 x 0.25 = 0.4. Green: 0.6 x 0.75 = 0.45. Blue: 0.4 x 0.75 + 0.5 x
    // 0.25 = 0.425.
    EXPECT_NEAR(pixel[0], Stored(Q(0.2f) * 0.75f + 0.25f), 2);
    EXPECT_NEAR(pixel[1], Stored(Q(0.6f) * 0.75f), 2);
    EXPECT_NEAR(pixel[2], Stored(Q(0.4f) * 0.75f + 0.125f), 2);
    TearDown();
    SetUp();
  }
}

TEST_F(DialectEffectTest, ParameterEffectsAskForTheDepthFormatAsTheyNeed) {
  struct Case {
    const char* className;
    const char* shader;
    bool depth;
    bool enabled;
  };
  // Depth contrast and fog need the depth format and are off without it, logging one not-supported
  // line. The strength vector needs none.
  const Case cases[] = {
      {"DepthContrastEffect", "DepthContrast", false, false}, {"DepthContrastEffect", "DepthContrast", true, true},
      {"StrengthVectorEffect", "StrengthVector", false, true}, {"FrustumFogEffect", "FrustumFog", false, false},
      {"FrustumFogEffect", "FrustumFog", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.className) + (c.depth ? " with the depth format" : ""));
    if (c.depth) SwitchDepthFormatOn();
    MonoBehaviour* effect = Load(c.className, ShaderFields({{"shader", c.shader}}));
    ASSERT_NE(effect, nullptr);
    ConsoleCapture console;
    Frame();
    EXPECT_EQ(effect->GetEnabled(), c.enabled);
    EXPECT_EQ(console.Count(kNotSupported), c.enabled ? 0 : 1) << console.Text();
    TearDown();
    SetUp();
  }
}

TEST_F(DialectEffectTest, StrengthVectorScalesTheStrengthsByTheAspectAndCopiesFlatRegions) {
  recorder.watchedColors = {"_AddIntensity"};
  MonoBehaviour* effect = Load("StrengthVectorEffect", ShaderFields({{"shader", "StrengthVector"}}));
  ASSERT_NE(effect, nullptr);
  Frame();
  ASSERT_TRUE(effect->GetEnabled());
  RenderTexture* source = Filled(960, 640, ColorRGBA(0.3f, 0.5f, 0.7f, 1));
  RenderTexture* destination = Target(960, 640);
  ASSERT_TRUE(Render(effect, source, destination));
  ASSERT_EQ(recorder.records.size(), 1u);
  EXPECT_EQ(recorder.records[0].pass, -1);
  // The 960 x 640 aspect is 1.5, so 0.0078125 x 1.5 = 0.01171875 in the red and blue channels,
  // while green and alpha keep 0.0078125.
  const ColorRGBA v = recorder.records[0].colors.at("_AddIntensity");
  EXPECT_NEAR(v.r, 0.01171875, 1e-8);
  EXPECT_NEAR(v.g, 0.0078125, 1e-8);
  EXPECT_NEAR(v.b, 0.01171875, 1e-8);
  EXPECT_NEAR(v.a, 0.0078125, 1e-8);
  // The effect leaves a flat image as it was: the centre keeps the source colour within one step.
  const std::array<int, 4> pixel = PixelAt(destination, 480, 320);
  EXPECT_NEAR(pixel[0], Stored(0.3f), 1);
  EXPECT_NEAR(pixel[1], Stored(0.5f), 1);
  EXPECT_NEAR(pixel[2], Stored(0.7f), 1);
}

// ---- Frustum-corner fog ----------------------------------------------------

TEST_F(DialectEffectTest, FrustumFogHandsTheCornerRaysAndDrawsItsQuadOverTheWholeImage) {
  SwitchDepthFormatOn();
  MonoBehaviour* effect = Load("FrustumFogEffect", ShaderFields({{"shader", "FrustumFog"}}),
                               "\"fogStart\": 20, \"thickness\": 50, \"heightFalloff\": 4, \"baseHeight\": 2, "
                               "\"hazeColor\": {\"r\": 1, \"g\": 0.5, \"b\": 0, \"a\": 1}");
  ASSERT_NE(effect, nullptr);
  Camera* camera = GetCamera();
  camera->SetNear(1);
  camera->SetFar(100);
  camera->SetFov(90);
  camera->SetAspect(1);
  Frame();
  ASSERT_TRUE(effect->GetEnabled());
  EXPECT_EQ(camera->GetDepthTextureMode() & 1, 1);
  RenderTexture* source = Filled(32, 32, ColorRGBA(0.2f, 0.4f, 0.6f, 1));
  RenderTexture* destination = Target(32, 32);
  ASSERT_TRUE(Render(effect, source, destination));
  EXPECT_FLOAT_EQ(FieldValue<float>(effect, "nearPlane"), 1);
  EXPECT_FLOAT_EQ(FieldValue<float>(effect, "farPlane"), 100);
  EXPECT_FLOAT_EQ(FieldValue<float>(effect, "viewAngle"), 90);
  EXPECT_FLOAT_EQ(FieldValue<float>(effect, "viewAspect"), 1);

  Material* material = static_cast<Material*>(FieldObject(effect, "material"));
  ASSERT_NE(material, nullptr);
  const Matrix4x4f* corners = material->GetProperties().GetMatrix(GetPropertyNameID("_FrustumCorners"));
  ASSERT_NE(corners, nullptr);
  // Camera at the origin looking down +z: rows top left, top right, bottom right, bottom left.
  const float length = 100 * std::sqrt(3.0f), side = 100;
  const float rows[4][3] = {{-side, side, side}, {side, side, side}, {side, -side, side}, {-side, -side, side}};
  for (int row = 0; row < 4; ++row) {
    float squared = 0;
    for (int column = 0; column < 3; ++column) {
      EXPECT_NEAR(corners->Get(row, column), rows[row][column], 1e-3) << row << ", " << column;
      squared += corners->Get(row, column) * corners->Get(row, column);
    }
    EXPECT_NEAR(std::sqrt(squared), length, 1e-3);
    EXPECT_EQ(corners->Get(row, 3), 0.0f);
  }
  // `_FogDistance` holds 1 / fogStart and the far corner's length less fogStart: 1 / 20 = 0.05 and
  // about 153.2. The line after it checks the large green value within a tolerance again.
  ExpectColor(material->GetColor(GetPropertyNameID("_FogDistance")), 1.0f / 20, length - 20, 0, 0);
  EXPECT_NEAR(material->GetColor(GetPropertyNameID("_FogDistance")).g, length - 20, 1e-3);
  // `_FogHeight` holds the base height 2 and 1 / heightFalloff = 0.25.
  ExpectColor(material->GetColor(GetPropertyNameID("_FogHeight")), 2, 0.25f, 0, 0);
  EXPECT_FLOAT_EQ(material->GetFloat(GetPropertyNameID("_FogDensity")), 0.5f);
  // The quad covers every texel: image x (1 - density) + fog colour x density.
  for (const auto& p : std::vector<std::array<int, 2>>{{0, 0}, {31, 0}, {0, 31}, {31, 31}, {16, 16}}) {
    const std::array<int, 4> pixel = PixelAt(destination, p[0], p[1]);
    // Red: about 0.2 x 0.5 + 1 x 0.5 = 0.6. Green: 0.4 x 0.5 + 0.5 x 0.5 = 0.45. Blue: 0.6 x 0.5 =
    // 0.3.
    EXPECT_NEAR(pixel[0], Stored(Q(0.2f) * 0.5f + 0.5f), 2) << p[0] << ", " << p[1];
    EXPECT_NEAR(pixel[1], Stored(Q(0.4f) * 0.5f + 0.25f), 2) << p[0] << ", " << p[1];
    EXPECT_NEAR(pixel[2], Stored(Q(0.6f) * 0.5f), 2) << p[0] << ", " << p[1];
  }

  // The fields follow the camera; a mode past the passes is the API's pass error.
  camera->SetFar(50);
  camera->SetFov(60);
  SetFieldValue<int>(effect, "mode", 7);
  ConsoleCapture console;
  ASSERT_TRUE(Render(effect, source, destination));
  EXPECT_FLOAT_EQ(FieldValue<float>(effect, "farPlane"), 50);
  EXPECT_FLOAT_EQ(FieldValue<float>(effect, "viewAngle"), 60);
  EXPECT_EQ(console.Count("Trying to access pass 7"), 1) << console.Text();
}

// ---- Radial light shafts ---------------------------------------------------

namespace {
// The shafts shader takes path id 300 and the clear shader 301.
DialectEffectTest::Shaders ShaftsShaders() {
  return DialectEffectTest::ShaderFields({{"shaftsShader", "RadialShafts"}, {"clearShader", "ShaftsClear"}});
}
}  // namespace

TEST_F(DialectEffectTest, RadialShaftsSmearInWideningPassesAndCompositeByMode) {
  struct Case {
    std::string fields;
    int iterationsStored;
    int divider;
    int composite;
  };
  // By default there are 2 smear iterations at half size with composite pass 0. 0 iterations are
  // stored as 1 and workSize 0 means a quarter. 7 iterations are stored as 4 and workSize 2 means
  // full size. compositeMode 1 or -2 selects pass 4, and workSize 3 also means a quarter.
  const Case cases[] = {
      {"", 2, 2, 0},
      {"\"smearIterations\": 0, \"workSize\": 0", 1, 4, 0},
      {"\"smearIterations\": 7, \"workSize\": 2, \"compositeMode\": 1", 4, 1, 4},
      {"\"workSize\": 3, \"compositeMode\": -2", 2, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    recorder.watchedColors = {"_BlurRadius", "_LightPosition", "_ShaftsColor"};
    recorder.watchedFloats = {"_MaskThreshold"};
    recorder.watchedTextures = {"_SourceTex"};
    SwitchDepthFormatOn();
    MonoBehaviour* effect = Load("RadialShaftsEffect", ShaftsShaders(), c.fields);
    ASSERT_NE(effect, nullptr);
    Frame();
    ASSERT_TRUE(effect->GetEnabled());
    EXPECT_EQ(GetCamera()->GetDepthTextureMode() & 1, 1);
    RenderTexture* source = Filled(96, 64, ColorRGBA(0.5f, 0.5f, 0.5f, 1));
    RenderTexture* destination = Target(96, 64);
    const size_t baseline = Taken();
    ASSERT_TRUE(Render(effect, source, destination));
    EXPECT_EQ(Taken(), baseline);
    EXPECT_EQ(FieldValue<int>(effect, "smearIterations"), c.iterationsStored);
    const std::vector<BlitRecord>& r = recorder.records;
    // One mask blit, a pair of smear blits per stored iteration, and the composite.
    ASSERT_EQ(r.size(), size_t(2 + 2 * c.iterationsStored));
    EXPECT_EQ(r[0].pass, 2) << "the mask from depth";
    EXPECT_EQ(r[0].destinationWidth, 96 / c.divider);
    EXPECT_EQ(r[0].destinationHeight, 64 / c.divider);
    EXPECT_FLOAT_EQ(r[0].floats.at("_MaskThreshold"), 1 - 0.75f);
    ExpectColor(r[0].colors.at("_BlurRadius"), 2.5f, 2.5f, 0, 0);
    // No light transform: the centre of the screen.
    ExpectColor(r[0].colors.at("_LightPosition"), 0.5f, 0.5f, 0, 0.75f);
    const int maskID = r[0].destinationID;
    for (int k = 0; k < c.iterationsStored; ++k) {
      const BlitRecord& there = r[1 + 2 * k];
      const BlitRecord& back = r[2 + 2 * k];
      EXPECT_EQ(there.pass, 1);
      EXPECT_EQ(back.pass, 1);
      EXPECT_EQ(there.sourceID, maskID);
      EXPECT_EQ(back.destinationID, maskID);
      EXPECT_EQ(back.sourceID, there.destinationID);
      // Blit n of the smear has the radius 2.5 x 6n / 768; the very first blit instead uses 2.5 /
      // 768. For k 1, the outward blit uses 2.5 x 12 / 768 and the return blit 2.5 x 18 / 768.
      const float first = k == 0 ? 2.5f / 768 : 2.5f * (k * 2 * 6) / 768;
      EXPECT_NEAR(there.colors.at("_BlurRadius").r, first, 1e-7) << k;
      EXPECT_NEAR(back.colors.at("_BlurRadius").g, 2.5f * ((k * 2 + 1) * 6) / 768, 1e-7) << k;
    }
    const BlitRecord& last = r.back();
    // The composite still carries the radius the loop would use next, 2.5 x 12N / 768 for N
    // iterations.
    EXPECT_NEAR(last.colors.at("_BlurRadius").r, 2.5f * (c.iterationsStored * 2 * 6) / 768, 1e-7) << "left set after the loop";
    EXPECT_EQ(last.pass, c.composite);
    EXPECT_EQ(last.sourceID, source->GetInstanceID());
    EXPECT_EQ(last.destinationID, destination->GetInstanceID());
    EXPECT_EQ(last.textureIDs.at("_SourceTex"), maskID);
    // The shafts colour the composite gets is 1.15 in every channel.
    ExpectColor(last.colors.at("_ShaftsColor"), 1.15f, 1.15f, 1.15f, 1.15f);
    TearDown();
    SetUp();
  }
}

TEST_F(DialectEffectTest, RadialShaftsMaskTheSkyboxWithoutDepthAndClearTheMasksFrame) {
  recorder.watchedTextures = {"_SkyTex"};
  recorder.watchedColors = {"_ShaftsColor", "_LightPosition"};
  // The default device has no depth format: with the default mask the effect is off.
  {
    MonoBehaviour* effect = Load("RadialShaftsEffect", ShaftsShaders());
    ASSERT_NE(effect, nullptr);
    ConsoleCapture console;
    Frame();
    EXPECT_FALSE(effect->GetEnabled());
    EXPECT_EQ(console.Count(kNotSupported), 1) << console.Text();
    TearDown();
    SetUp();
  }
  recorder.watchedTextures = {"_SkyTex"};
  recorder.watchedColors = {"_ShaftsColor", "_LightPosition"};
  // A light transform behind the camera adds nothing.
  const std::string light = TransformJSON(1100, 1101) + ", " +
                            GameObjectJSON(1101, "Light", {{4, 1100}});
  MonoBehaviour* effect = Load("RadialShaftsEffect", ShaftsShaders(),
                               "\"maskFromDepth\": 0, \"maskThreshold\": 0.5, \"lightTransform\": " + Ref(1100), false,
                               light, {1100, 1101});
  ASSERT_NE(effect, nullptr);
  Frame();
  ASSERT_TRUE(effect->GetEnabled());
  EXPECT_EQ(GetCamera()->GetDepthTextureMode() & 1, 0);
  // A skybox of one bright grey.
  Material* skyMaterial = Material::CreateMaterialFromShaderText(
      "Shader \"Test/GreySky\" { SubShader { Pass { ZTest Always Cull Off ZWrite Off Color (0.9, 0.9, 0.9, 1) } } }", 4);
  ASSERT_NE(skyMaterial, nullptr);
  Skybox* skybox = static_cast<Skybox*>(AddComponent(GetCamera()->GetGameObject(), ClassID(Skybox)));
  ASSERT_NE(skybox, nullptr);
  skybox->SetMaterial(skyMaterial);
  Transform* lightTransform = static_cast<Transform*>(FieldObject(effect, "lightTransform"));
  ASSERT_NE(lightTransform, nullptr);
  // The camera looks down +z from the origin, so a light at z -10 lies behind it. The test expects
  // a negative third component of the light position and a zero shafts colour.
  lightTransform->SetPosition(Vector3f(0, 0, -10));
  RenderTexture* source = Filled(64, 32, ColorRGBA(0.9f, 0.9f, 0.9f, 1));
  RenderTexture* destination = Target(64, 32);
  const size_t baseline = Taken();
  ASSERT_TRUE(Render(effect, source, destination));
  EXPECT_EQ(Taken(), baseline) << "the skybox texture is given back";
  const std::vector<BlitRecord>& r = recorder.records;
  // The sky mask with pass 3, two smear pairs and the composite.
  ASSERT_EQ(r.size(), 6u);
  EXPECT_EQ(r[0].pass, 3);
  const Object* sky = IDToPointer(r[0].textureIDs.at("_SkyTex"));
  ASSERT_NE(sky, nullptr);
  EXPECT_EQ(static_cast<const RenderTexture*>(sky)->GetWidth(), 64) << "a full-size skybox render";
  EXPECT_EQ(static_cast<const RenderTexture*>(sky)->GetHeight(), 32);
  EXPECT_LT(r[0].colors.at("_LightPosition").b, 0);
  ExpectColor(r.back().colors.at("_ShaftsColor"), 0, 0, 0, 0);
  // The composite adds nothing: the image comes through as it was.
  ExpectGrey(destination, 32, 16, 0.9f);
  // The mask's outer texels were drawn over by the clear material before the smear.
  // The mask's outer texels were drawn over by the clear material before the
  // smear (whose passes copy); inside lies the skybox less the threshold.
  RenderTexture* mask = static_cast<RenderTexture*>(IDToPointer(r[0].destinationID));
  ASSERT_NE(mask, nullptr);
  const int skyGrey = PixelAt(const_cast<RenderTexture*>(static_cast<const RenderTexture*>(sky)), 32, 16)[0];
  EXPECT_NEAR(skyGrey, Stored(0.9f), 2) << "the skybox fills its render";
  // The mask is half of 64 x 32. Its centre holds the sky grey less the 0.5 threshold, never below
  // 0, and the four edge-middle texels are 0.
  EXPECT_NEAR(PixelAt(mask, 16, 8)[0], std::max(0, skyGrey - Stored(0.5f)), 2);
  for (const auto& p : std::vector<std::array<int, 2>>{{0, 8}, {31, 8}, {16, 0}, {16, 15}})
    EXPECT_EQ(PixelAt(mask, p[0], p[1])[0], 0) << p[0] << ", " << p[1];
}

// ---- Simple depth of field -------------------------------------------------

TEST_F(DialectEffectTest, SimpleFocusBuildsTheLayersAndCompositesThem) {
  struct Case {
    std::string fields;
    int reduceStored, blurStored;
    bool nearLayer;
    int composite;
  };
  // By default the blit reduces by 2, does 2 blur rounds, builds a near layer and composites with
  // pass 1. reduceBy 0 is stored as 1, blurPasses -1 as 0, and the near layer can be turned off.
  // reduceBy 9 and blurPasses 5 are stored as 4, and debugView composites with pass 4.
  const Case cases[] = {
      {"", 2, 2, true, 1},
      {"\"reduceBy\": 0, \"blurPasses\": -1, \"nearLayerOn\": 0", 1, 0, false, 1},
      {"\"reduceBy\": 9, \"blurPasses\": 5, \"nearPasses\": 1, \"debugView\": 1", 4, 4, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    recorder.watchedColors = {"_FocusCurve", "_Offsets"};
    recorder.watchedTextures = {"_ForegroundTex", "_BackgroundTex"};
    SwitchDepthFormatOn();
    MonoBehaviour* effect = Load("SimpleFocusEffect", ShaderFields({{"shader", "SimpleFocus"}}), c.fields);
    ASSERT_NE(effect, nullptr);
    GetCamera()->SetNear(0.5f);
    GetCamera()->SetFar(100);
    Frame();
    ASSERT_TRUE(effect->GetEnabled());
    EXPECT_EQ(GetCamera()->GetDepthTextureMode() & 1, 1);
    RenderTexture* source = Filled(96, 64, ColorRGBA(0.3f, 0.6f, 0.9f, 1));
    RenderTexture* destination = Target(96, 64);
    const size_t baseline = Taken();
    ASSERT_TRUE(Render(effect, source, destination));
    EXPECT_EQ(Taken(), baseline) << "the four temporaries are given back";
    EXPECT_EQ(FieldValue<int>(effect, "reduceBy"), c.reduceStored);
    EXPECT_EQ(FieldValue<int>(effect, "blurPasses"), c.blurStored);
    // The focal plane 30 ahead, between the planes: the edges stay at 0 and 1.
    EXPECT_FLOAT_EQ(FieldValue<float>(effect, "focusDepthFraction"), 0.3f);
    EXPECT_EQ(FieldValue<float>(effect, "nearEdge"), 0.0f);
    EXPECT_EQ(FieldValue<float>(effect, "farEdge"), 1.0f);
    const std::vector<BlitRecord>& r = recorder.records;
    const int nearPasses = FieldValue<int>(effect, "nearPasses");
    // The near layer is pass 0, a copy to the reduced size, a pair per near pass, and pass 7 back
    // at full size.
    const size_t nearBlits = c.nearLayer ? 3 + 2 * nearPasses : 0;
    ASSERT_EQ(r.size(), nearBlits + 3 + 2 * c.blurStored);
    // `_FocusCurve` holds (0, the focus fraction 0.3, 1, 1.65 x 0.3).
    ExpectColor(r[0].colors.at("_FocusCurve"), 0, 0.3f, 1, 1.65f * 0.3f);
    const float aspect = 96.0f / 64.0f, b = 1.0f / 512;
    if (c.nearLayer) {
      EXPECT_EQ(r[0].pass, 0);
      EXPECT_EQ(r[1].shaderName, kCopy);
      EXPECT_EQ(r[1].destinationWidth, 96 / c.reduceStored);
      for (int i = 0; i < nearPasses; ++i) {
        EXPECT_EQ(r[2 + 2 * i].pass, 3);
        // Near blurs use 0.75 of the 1.5 spread, and the horizontal offsets are divided by the 96
        // / 64 aspect.
        ExpectColor(r[2 + 2 * i].colors.at("_Offsets"), 0, 1.5f * 0.75f * b, 0, 0);
        ExpectColor(r[3 + 2 * i].colors.at("_Offsets"), 1.5f * 0.75f / aspect * b, 0, 0, 0);
      }
      EXPECT_EQ(r[nearBlits - 1].pass, 7);
      EXPECT_EQ(r[nearBlits - 1].destinationWidth, 96);
    }
    const BlitRecord& background = r[nearBlits];
    EXPECT_EQ(background.pass, 5);
    EXPECT_EQ(background.sourceID, source->GetInstanceID());
    const int full1 = background.destinationID;
    const int layer = background.textureIDs.at("_ForegroundTex");
    EXPECT_NE(layer, full1) << "pass 5 never reads its own target";
    if (c.nearLayer) {
      EXPECT_EQ(layer, r[nearBlits - 1].destinationID);
    } else {
      // Without a near layer, pass 5 reads a full-width texture of zeros instead.
      RenderTexture* black = static_cast<RenderTexture*>(IDToPointer(layer));
      ASSERT_NE(black, nullptr);
      EXPECT_EQ(black->GetWidth(), 96);
      EXPECT_EQ(PixelAt(black, 48, 32), (std::array<int, 4>{0, 0, 0, 0}));
    }
    const BlitRecord& reduced = r[nearBlits + 1];
    EXPECT_EQ(reduced.shaderName, kCopy);
    EXPECT_EQ(reduced.destinationWidth, 96 / c.reduceStored);
    EXPECT_EQ(reduced.destinationHeight, 64 / c.reduceStored);
    for (int i = 0; i < c.blurStored; ++i) {
      EXPECT_EQ(r[nearBlits + 2 + 2 * i].pass, 6);
      // Background blur rounds use the full 1.5 spread with pass 6.
      ExpectColor(r[nearBlits + 2 + 2 * i].colors.at("_Offsets"), 0, 1.5f * b, 0, 0);
      ExpectColor(r[nearBlits + 3 + 2 * i].colors.at("_Offsets"), 1.5f / aspect * b, 0, 0, 0);
    }
    const BlitRecord& composite = r.back();
    EXPECT_EQ(composite.pass, c.composite);
    EXPECT_EQ(composite.destinationID, destination->GetInstanceID());
    EXPECT_EQ(composite.textureIDs.at("_ForegroundTex"), full1);
    // With no blur rounds the background is the reduced copy itself.
    EXPECT_EQ(composite.textureIDs.at("_BackgroundTex"), reduced.destinationID);
    // A flat source comes through the whole chain unchanged at its centre.
    const std::array<int, 4> pixel = PixelAt(destination, 48, 32);
    EXPECT_NEAR(pixel[0], Stored(0.3f), 1);
    EXPECT_NEAR(pixel[1], Stored(0.6f), 1);
    EXPECT_NEAR(pixel[2], Stored(0.9f), 1);
    TearDown();
    SetUp();
  }
}

// ---- Depth of field with bokeh ---------------------------------------------

namespace {
const char* const kFocusMain = "Hidden/KorvoScript/FocusMain";
const char* const kFocusBlur = "Hidden/KorvoScript/FocusBlur";
}  // namespace

class FocusBlurTest : public DialectEffectTest {
 protected:
  // The sprite shader from its file, or from shader text when it is one.
  static Shaders FocusShaders(const std::string& sprite = "FocusSprite") {
    // Shader text is recognised by a brace. The sprite field then points at the shader object made
    // from that text, at 302, after the blur and main shaders at 300 and 301.
    const bool text = sprite.find('{') != std::string::npos;
    Shaders s = ShaderFields(
        {{"blurShader", "FocusBlur"}, {"mainShader", "FocusMain"}, {"spriteShader", text ? "" : sprite}});
    if (text) {
      s.fields += ", \"spriteShader\": " + Ref(302);
      s.objects += ", " + OwnShaderObject(302, "sprite", sprite);
      s.ids.push_back(302);
    }
    return s;
  }
  MonoBehaviour* LoadFocus(const std::string& fields, const std::string& sprite = "FocusSprite") {
    recorder.watchedColors = {"_Offsets", "_CurveParams", "_TexelSize", "_FlareThreshold", "_BokehScale"};
    recorder.watchedFloats = {"_ForegroundExtrude", "_CompositeIntensity"};
    recorder.watchedTextures = {"_LowTex", "_MediumTex", "_DefocusTex", "_ForegroundTex"};
    SwitchDepthFormatOn();
    MonoBehaviour* effect = Load("FocusBlurEffect", FocusShaders(sprite), fields);
    if (!effect) return nullptr;
    // The camera planes are set before the first frame so that the effect's Start sees them.
    GetCamera()->SetNear(0.5f);
    GetCamera()->SetFar(100);
    Frame();
    EXPECT_TRUE(effect->GetEnabled());
    return effect;
  }
  // One step over a 96 x 64 source; the temporaries all given back.
  bool Step(MonoBehaviour* effect) {
    source = Filled(96, 64, ColorRGBA(0.4f, 0.5f, 0.6f, 1));
    destination = Target(96, 64);
    const size_t baseline = Taken();
    const bool ran = Render(effect, source, destination);
    EXPECT_EQ(Taken(), baseline) << "every temporary is released";
    return ran;
  }
  RenderTexture* source = nullptr;
  RenderTexture* destination = nullptr;
};

TEST_F(FocusBlurTest, TheBackgroundPathBlursReducedCopiesAtTheQualitysSizes) {
  // The divisors of the middle and low buffers per quality level 0 to 4.
  const int dividers[5][2] = {{1, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 4}};
  for (int quality = 0; quality < 5; ++quality) {
    SCOPED_TRACE("quality " + std::to_string(quality));
    MonoBehaviour* effect = LoadFocus("\"qualityLevel\": " + std::to_string(quality));
    ASSERT_NE(effect, nullptr);
    ASSERT_TRUE(Step(effect));
    const std::vector<BlitRecord>& r = recorder.records;
    ASSERT_EQ(r.size(), 12u);
    // Pass 3 draws into a temporary of the source's size, copied back.
    EXPECT_EQ(r[0].pass, 3);
    EXPECT_EQ(r[0].sourceID, source->GetInstanceID());
    EXPECT_NE(r[0].destinationID, source->GetInstanceID());
    EXPECT_EQ(r[0].destinationWidth, 96);
    EXPECT_EQ(r[1].shaderName, kCopy);
    EXPECT_EQ(r[1].sourceID, r[0].destinationID);
    EXPECT_EQ(r[1].destinationID, source->GetInstanceID());
    EXPECT_EQ(PixelAt(source, 48, 32)[3], 0) << "the source holds the blur information afterwards";
    // At quality 4, for example, mid is 96 / 2 = 48 and low is 96 / 4 = 24.
    const int mid = 96 / dividers[quality][0], low = 96 / dividers[quality][1];
    EXPECT_EQ(r[2].pass, 6);
    EXPECT_EQ(r[2].destinationWidth, mid);
    // The texel size is that of the middle buffer: 1 / its width and 1 / (64 / divisor).
    ExpectColor(r[2].colors.at("_TexelSize"), 1.0f / mid, 1.0f / (64 / dividers[quality][0]), 0, 0);
    EXPECT_EQ(r[3].pass, 4);
    EXPECT_EQ(r[4].pass, 4);
    EXPECT_EQ(r[4].destinationID, r[2].destinationID);
    EXPECT_EQ(r[5].pass, 6);
    EXPECT_EQ(r[5].destinationWidth, low);
    // Blits 6 to 9 are the four pass-0 blur blits of two rounds, as in the two-iteration case of
    // the next test.
    for (int i = 6; i < 10; ++i) EXPECT_EQ(r[i].pass, 0);
    EXPECT_EQ(r[10].shaderName, kFocusBlur);
    EXPECT_EQ(r[10].pass, 3);
    // A recorded source id of 0 means the defocus pass was drawn without a source texture.
    EXPECT_EQ(r[10].sourceID, 0) << "the defocus pass has no source";
    EXPECT_EQ(r[10].textureIDs.at("_LowTex"), r[5].destinationID);
    EXPECT_EQ(r[10].textureIDs.at("_MediumTex"), r[2].destinationID);
    EXPECT_EQ(r[11].pass, 0);
    EXPECT_EQ(r[11].shaderName, kFocusMain);
    EXPECT_EQ(r[11].destinationID, destination->GetInstanceID());
    EXPECT_EQ(r[11].textureIDs.at("_DefocusTex"), r[10].destinationID);
    EXPECT_EQ(source->GetSettings().m_FilterMode, 1);
    EXPECT_EQ(FieldObject(effect, "midBuffer"), nullptr) << "no temporary is held between steps";
    TearDown();
    SetUp();
  }
}

TEST_F(FocusBlurTest, BlurRoundsAreSeparableHexagonalOrBoth) {
  const float b = 1.0f / 512, a = 96.0f / 64.0f, s = 1.75f;
  struct Case {
    int iterations;
    std::vector<std::array<float, 2>> offsets;
  };
  // One round is a vertical and a horizontal blit. The second round adds the two diagonals. A
  // third round repeats the first.
  const Case cases[] = {
      {1, {{0, s * b}, {s / a * b, 0}}},
      {2, {{0, s * b}, {s / a * b, 0}, {s / a * b, s * b}, {s / a * b, -s * b}}},
      {3, {{0, s * b}, {s / a * b, 0}, {s / a * b, s * b}, {s / a * b, -s * b}, {0, s * b}, {s / a * b, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("iterations " + std::to_string(c.iterations));
    MonoBehaviour* effect = LoadFocus("\"blurPasses\": " + std::to_string(c.iterations));
    ASSERT_NE(effect, nullptr);
    ASSERT_TRUE(Step(effect));
    const std::vector<BlitRecord>& r = recorder.records;
    // The 8 other blits plus one per offset.
    ASSERT_EQ(r.size(), 8 + c.offsets.size());
    const int low = r[5].destinationID;
    for (size_t i = 0; i < c.offsets.size(); ++i) {
      const BlitRecord& blit = r[6 + i];
      EXPECT_EQ(blit.pass, 0);
      EXPECT_FLOAT_EQ(blit.colors.at("_Offsets").r, c.offsets[i][0]) << i;
      EXPECT_FLOAT_EQ(blit.colors.at("_Offsets").g, c.offsets[i][1]) << i;
      // Odd blits land in the buffer, even ones in the scratch texture.
      EXPECT_EQ(blit.destinationID == low, i % 2 == 1) << i;
    }
    TearDown();
    SetUp();
  }
}

TEST_F(FocusBlurTest, TheFocusAndTheCurveFollowTheModeTheAnchorAndTheForegroundTest) {
  struct Case {
    std::string fields;
    bool anchor;
    float fraction;
    std::array<float, 4> curve;
    bool foreground;
  };
  // The focus fraction is (distance - near) / (far - near): (5 - 0.5) / (100 - 0.5), about 0.0452.
  const float fraction5 = 4.5f / 99.5f;
  const Case cases[] = {
      {"\"focusDistance\": 5, \"falloff\": 0.5, \"sharpZone\": 9.95", false, fraction5,
       {1 / (fraction5 * 0.5f), 1 / (fraction5 * 0.5f), 0.05f, fraction5}, false},
      {"\"distanceMode\": 0, \"focusDistanceExplicit\": 20, \"nearEdge\": 0.3, \"farEdge\": 0.7", false,
       19.5f / 99.5f, {0.3f, 0.7f, 0, 19.5f / 99.5f}, false},
      // The anchor moves the focus; the foreground test still reads focusDistance.
      {"\"sidesMode\": 2, \"focusDistance\": 0.5", true, 0.1f, {1 / 0.05f, 1 / 0.05f, 0, 0.1f}, false},
      {"\"sidesMode\": 2, \"focusDistance\": 3", true, 0.1f, {1 / 0.05f, 1 / 0.05f, 0, 0.1f}, true},
      {"\"sidesMode\": 2, \"focusDistance\": 0.4", false, -0.1f / 99.5f, {0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields + (c.anchor ? " with an anchor" : ""));
    std::string fields = c.fields;
    std::string extra;
    std::vector<int> ids;
    if (c.anchor) {
      fields += ", \"focusAnchor\": " + Ref(1100);
      extra = TransformJSON(1100, 1101) + ", " + GameObjectJSON(1101, "Focus", {{4, 1100}});
      ids = {1100, 1101};
    }
    recorder.watchedColors = {"_CurveParams"};
    recorder.watchedTextures = {"_ForegroundTex"};
    SwitchDepthFormatOn();
    MonoBehaviour* effect = Load("FocusBlurEffect", FocusShaders(), fields, false, extra, ids);
    ASSERT_NE(effect, nullptr);
    GetCamera()->SetNear(0.5f);
    GetCamera()->SetFar(100);
    if (c.anchor) static_cast<Transform*>(FieldObject(effect, "focusAnchor"))->SetPosition(Vector3f(0, 0, 10));
    Frame();
    ASSERT_TRUE(Step(effect));
    EXPECT_NEAR(FieldValue<float>(effect, "focusDepthFraction"), c.fraction, 1e-6);
    const std::vector<BlitRecord>& r = recorder.records;
    // The curve is compared only for cases that give one, which all have non-zero slopes.
    if (c.curve[0] != 0 || c.curve[1] != 0) {
      const ColorRGBA curve = r[0].colors.at("_CurveParams");
      EXPECT_NEAR(curve.r, c.curve[0], 1e-3);
      EXPECT_NEAR(curve.g, c.curve[1], 1e-3);
      EXPECT_NEAR(curve.b, c.curve[2], 1e-6);
      EXPECT_NEAR(curve.a, c.curve[3], 1e-6);
    }
    // The foreground adds its layer, pass 5, a reduction, two near blurs,
    // the near blur rounds into the low buffer, a copy and the composite.
    ASSERT_EQ(r.size(), c.foreground ? 12u + 10u : 12u);
    if (c.foreground) {
      // With a foreground, the background blits into a temporary instead of the destination. Pass
      // 5 then writes the source, and the later passes build the near layer the last pass
      // composites.
      EXPECT_NE(r[11].destinationID, destination->GetInstanceID()) << "the background goes to the near layer";
      EXPECT_EQ(r[12].pass, 5);
      EXPECT_EQ(r[12].sourceID, r[11].destinationID);
      EXPECT_EQ(r[12].destinationID, source->GetInstanceID());
      for (int i : {14, 15}) EXPECT_EQ(r[i].pass, 2);
      for (int i : {16, 17, 18, 19}) EXPECT_EQ(r[i].pass, 1);
      EXPECT_EQ(r[20].shaderName, kCopy);
      EXPECT_EQ(r.back().pass, 4);
      EXPECT_EQ(r.back().destinationID, destination->GetInstanceID());
      EXPECT_EQ(r.back().textureIDs.at("_ForegroundTex"), r[20].destinationID);
    } else {
      EXPECT_EQ(r.back().destinationID, destination->GetInstanceID());
    }
    TearDown();
    SetUp();
  }
}

TEST_F(FocusBlurTest, SettingsAreMendedAndUnsupportedSpritesStayOff) {
  MonoBehaviour* effect = LoadFocus("\"falloff\": -1, \"spritesOn\": 1", kUnsupportedText);
  ASSERT_NE(effect, nullptr);
  ASSERT_TRUE(Step(effect));
  // A negative falloff is stored as 0.
  EXPECT_EQ(FieldValue<float>(effect, "falloff"), 0.0f);
  EXPECT_FALSE(FieldValue<mono_bool>(effect, "spritesSupported"));
  EXPECT_FALSE(FieldValue<mono_bool>(effect, "spritesOn"));
  EXPECT_EQ(recorder.records.size(), 12u) << "no sprite passes";
  // Switching sprites on again between steps does not hold: the next step turns them off again,
  // since the sprite shader is unsupported.
  SetFieldValue<mono_bool>(effect, "spritesOn", true);
  ASSERT_TRUE(Step(effect));
  EXPECT_FALSE(FieldValue<mono_bool>(effect, "spritesOn"));
  TearDown();
  SetUp();

  // On the default device (no depth format) the effect is off from Start.
  MonoBehaviour* plain = Load("FocusBlurEffect", FocusShaders());
  ASSERT_NE(plain, nullptr);
  ConsoleCapture console;
  Frame();
  EXPECT_FALSE(plain->GetEnabled());
  EXPECT_EQ(console.Count(kNotSupported), 1) << console.Text();
}

TEST_F(FocusBlurTest, SpritesAreDrawnFromTheCachedMeshesAndAddedOntoTheirTarget) {
  for (const int reduce : {2, 0}) {
    SCOPED_TRACE("spriteReduce " + std::to_string(reduce));
    MonoBehaviour* effect = LoadFocus("\"spritesOn\": 1, \"spriteReduce\": " + std::to_string(reduce));
    ASSERT_NE(effect, nullptr);
    GfxDeviceStats& stats = GetGfxDevice().GetFrameStats();
    stats.ResetFrame();
    ASSERT_TRUE(Step(effect));
    const std::vector<BlitRecord>& r = recorder.records;
    // Sprite buffers at 1 / (4 x reduce), a reduction below 1 counting as 1.
    const int divider = 4 * std::max(reduce, 1);
    const int bw = 96 / divider, bh = 64 / divider;
    ASSERT_EQ(r.size(), 14u);
    EXPECT_EQ(r[5].pass, 11);
    EXPECT_EQ(r[5].destinationWidth, bw);
    EXPECT_EQ(r[5].destinationHeight, bh);
    // The flare threshold the sprite extraction gets is (0.1, 0.55, 0.95, 0).
    ExpectColor(r[5].colors.at("_FlareThreshold"), 0.1f, 0.55f, 0.95f, 0);
    EXPECT_EQ(r[6].pass, 10);
    const float b = 1.0f / 512, s = 1.75f * 2;
    EXPECT_FLOAT_EQ(r[7].colors.at("_Offsets").g, s * b) << "the sprites' blur is twice as wide";
    EXPECT_EQ(r[11].pass, 3);
    const BlitRecord& sprites = r[12];
    EXPECT_EQ(sprites.pass, 8);
    EXPECT_EQ(sprites.shaderName, kFocusMain);
    EXPECT_EQ(sprites.destinationID, r[11].destinationID) << "added onto the defocus buffer";
    EXPECT_EQ(sprites.sourceWidth, bw);
    EXPECT_NE(sprites.sourceID, r[5].destinationID) << "drawn through the scratch buffer";
    // The sprite material's values.
    Material* spriteMaterial = static_cast<Material*>(FieldObject(effect, "spriteMaterial"));
    ASSERT_NE(spriteMaterial, nullptr);
    // For 12 x 8 buffers the sprite size is 2 / 12 + 2.4 x 1.75 x 2 / 512, about 0.183, and its
    // second component is scaled by the 1.5 buffer aspect.
    const float size = 2.0f / bw + 2.4f * 1.75f * 2.0f / 512, aspect = float(bw) / bh;
    const ColorRGBA scale = spriteMaterial->GetColor(GetPropertyNameID("_BokehScale"));
    EXPECT_FLOAT_EQ(scale.r, size);
    EXPECT_FLOAT_EQ(scale.g, size * aspect);
    EXPECT_FLOAT_EQ(scale.b, 0.5f);
    EXPECT_FLOAT_EQ(scale.a, 0.5f * aspect);
    EXPECT_FLOAT_EQ(spriteMaterial->GetFloat(GetPropertyNameID("_CompositeIntensity")), 0.15f);
    Texture* spots = spriteMaterial->GetTexture(GetPropertyNameID("_BokehSource"));
    ASSERT_NE(spots, nullptr);
    EXPECT_EQ(spots->GetInstanceID(), r[5].destinationID);
    EXPECT_EQ(spots->GetSettings().m_FilterMode, 1) << "bilinear again after the draw";
    // The scratch is cleared and the degenerate sprites add nothing to it.
    RenderTexture* scratch = static_cast<RenderTexture*>(IDToPointer(sprites.sourceID));
    ASSERT_NE(scratch, nullptr);
    EXPECT_EQ(PixelAt(scratch, bw / 2, bh / 2), (std::array<int, 4>{0, 0, 0, 0}));
    // One mesh of bw x bh sprites drawn: its vertices on top of the blits' quads.
    EXPECT_GE(stats.GetDraw().vertices, bw * bh * 4);
    // The quad cache is still valid after the step, so the meshes are kept between steps until the
    // effect is disabled.
    MonoObject* valid = StaticCall("QuadMeshCache", "CacheIsValid");
    ASSERT_NE(valid, nullptr);
    EXPECT_TRUE(*static_cast<mono_bool*>(mono_object_unbox(valid)));
    // Disabling the effect empties the shared cache.
    effect->SetEnabled(false);
    valid = StaticCall("QuadMeshCache", "CacheIsValid");
    EXPECT_FALSE(*static_cast<mono_bool*>(mono_object_unbox(valid)));
    TearDown();
    SetUp();
  }
}
