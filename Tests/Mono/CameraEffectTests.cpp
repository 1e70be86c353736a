// The camera effects beside the single-pass ones, run from bundles on the
// headless device with the blit recorder: the blit sequence each render
// step draws (sizes, shaders, passes, taps and property values), the
// clamps stored back, the run-time objects and their hide flags, the start
// tests with the faults mended (missing shaders and textures switch an
// effect off instead of failing every frame), and flat frames read back
// against the colours the shaders' equations give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Export/ScriptRandom.h"
#include "Runtime/Filters/RandomGenerator.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Mono/EffectTestRig.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace {

// Shader name recorded for a plain copy blit; four-tap blur, frame accumulation and flash glow all
// expect it in their sequences.
const char* const kCopy = "Hidden/BlitCopy";

// A texture's vertical texel size is protected; sources stored upside down
// are made by negating it.
struct TexelSizeAccess : Texture {
  // Keeps the horizontal texel size and negates the vertical one, so a filled render texture reads
  // as stored upside down before it is handed to an effect.
  static void FlipVertically(Texture& texture) {
    // The member pointer is named through the derived struct, which C++ allows for a protected
    // member, and has type pointer-to-Texture-member; calling it on any Texture then skips the
    // protected-access check that a direct texture.SetTexelSize call would fail.
    void (Texture::*set)(float, float) = &TexelSizeAccess::SetTexelSize;
    (texture.*set)(texture.GetTexelSizeX(), -texture.GetTexelSizeY());
  }
};

// One row of an image that is constant down its columns, sampled as the
// device samples a render texture: bilinear between texel centres, clamped
// at the ends; each pass stores 8 bits.
struct Row {
  // Texel values in order, left to right; they stand for every row of the image.
  std::vector<float> v;
  // Texel k's centre sits at k + 0.5, so x is shifted by half a texel before splitting into a
  // whole index and a fraction. With v = {0.2, 0.2, 0.8, 0.8} and x = 2.0: s = 1.5, i = 1, f =
  // 0.5, giving 0.5 × 0.2 + 0.5 × 0.8 = 0.5.
  float At(float x) const {
    const float s = x - 0.5f;
    const int i = int(std::floor(s));
    const float f = s - float(i);
    // Indices are clamped to 0 and size - 1, so taps past either end repeat the end texel. For x =
    // 0.2: s = -0.3, i = -1, f = 0.7, and both texel(-1) and texel(0) read v[0].
    auto texel = [&](int k) { return v[size_t(std::max(0, std::min(int(v.size()) - 1, k)))]; };
    return texel(i) * (1 - f) + texel(i + 1) * f;
  }
};
// A pass into width texels: each destination centre maps onto the source's
// width; sample(source, x) gives the shader's value there.
template <class Sample>
Row Pass(const Row& source, int width, Sample sample) {
  // Builds the destination row one texel at a time; each value is the shader's result at that
  // texel's centre in source coordinates.
  Row out;
  for (int j = 0; j < width; ++j) {
    // Maps destination centre j + 0.5 onto the source width. From 64 source texels into 16: j = 0
    // gives x = 2.0 and j = 15 gives x = 62.0.
    const float x = (float(j) + 0.5f) * float(source.v.size()) / float(width);
    // Clamps to 0..1 and rounds to the nearest of 256 levels, as an 8-bit target would store it. A
    // value of 0.5 becomes round(127.5) = 128, stored as 128/255.
    out.v.push_back(std::round(std::min(1.0f, std::max(0.0f, sample(source, x))) * 255.0f) / 255.0f);
  }
  return out;
}
// Splits at width / 2 with integer division. Width 64 gives texels 0 to 31 at left and 32 to 63 at
// right; an odd width 5 gives 2 left and 3 right, the same split Edge draws.
Row EdgeRow(int width, float left, float right) {
  Row row;
  for (int x = 0; x < width; ++x) row.v.push_back(x < width / 2 ? left : right);
  return row;
}

// Helpers shared by the effect tests: bundle text for shader objects, checks on recorded blits and
// tap offsets, and read-back of rendered rows and colours.
class CameraEffectTest : public EffectBundleTest {
 protected:
  // Shader objects of a test: path ids from 300, in the order given.
  static std::string Shaders(const std::vector<std::string>& files) {
    // Objects are joined with ", " and numbered in the order of files. Three files give path ids
    // 300, 301 and 302, the ids ShaderIDs(3) returns for the same call.
    std::string text;
    for (size_t i = 0; i < files.size(); ++i)
      text += (i ? ", " : "") + ShaderObject(300 + int(i), files[i]);
    return text;
  }
  static std::vector<int> ShaderIDs(size_t count) {
    // The path ids that Shaders assigns, in the same order, so both can be passed to one
    // LoadEffect call.
    std::vector<int> ids;
    for (size_t i = 0; i < count; ++i) ids.push_back(300 + int(i));
    return ids;
  }
  // Expected values that decay per frame are built from this, so they follow whatever frame time
  // the last Frame() produced rather than a fixed step.
  float DeltaTime() { return GetTimeManager()->GetDeltaTime(); }
  // Shader names of the recorded blits in order, so a whole sequence can be compared with one
  // assertion.
  static std::vector<std::string> Names(const std::vector<BlitRecord>& records) {
    std::vector<std::string> names;
    for (const BlitRecord& r : records) names.push_back(r.shaderName);
    return names;
  }
  static void ExpectTaps(const BlitRecord& blit, const std::vector<std::pair<float, float>>& taps) {
    // The count is asserted first, so the loop below never indexes past the recorded taps. The
    // order of taps is checked as well as their values.
    ASSERT_EQ(blit.taps.size(), taps.size());
    for (size_t i = 0; i < taps.size(); ++i) {
      EXPECT_FLOAT_EQ(blit.taps[i].x, taps[i].first) << "tap " << i;
      EXPECT_FLOAT_EQ(blit.taps[i].y, taps[i].second) << "tap " << i;
    }
  }
  // A source whose left half is one grey and right half another.
  RenderTexture* Edge(int width, int height, float left, float right) {
    // Fills the whole texture with the left grey, then clears only the right part to the right
    // grey.
    RenderTexture* texture = Filled(width, height, ColorRGBA(left, left, left, 1));
    // Binds the texture so the scissored clear lands on it and not on whatever target was active.
    RenderTexture::SetActive(texture, -1);
    GfxDevice& device = GetGfxDevice();
    // The scissor starts at width / 2 and covers width - width / 2 columns. Width 7 starts at 3
    // and covers 4 columns, matching EdgeRow's split of the same width.
    device.SetScissorRect(width / 2, 0, width - width / 2, height);
    device.Clear(kGfxClearColor, ColorRGBA(right, right, right, 1), 1, 0);
    // Scissoring is switched off and the texture unbound again, so later clears and draws are not
    // clipped to this rectangle or sent into this texture.
    device.DisableScissor();
    RenderTexture::SetActive(nullptr, -1);
    return texture;
  }
  // The red channel of the destination's middle row against the expected row.
  void ExpectRow(RenderTexture* destination, const Row& expected, int from, int to, int tolerance) {
    // Only columns from to to - 1 are compared; callers leave a margin of two columns at each end.
    // Expected values are turned back into 0..255 with lround so they match the read-back.
    for (int x = from; x < to; ++x)
      EXPECT_NEAR(PixelAt(destination, x, destination->GetHeight() / 2)[0], std::lround(expected.v[size_t(x)] * 255),
                  tolerance)
          << "column " << x;
  }
  // Compares all four channels. The default tolerance suits values passed straight through;
  // callers widen it for values computed from frame time or trigonometry.
  static void ExpectColor(const ColorRGBA& actual, float r, float g, float b, float a, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.r, r, tolerance);
    EXPECT_NEAR(actual.g, g, tolerance);
    EXPECT_NEAR(actual.b, b, tolerance);
    EXPECT_NEAR(actual.a, a, tolerance);
  }
};

// ---- Four-tap blur ---------------------------------------------------------

TEST_F(CameraEffectTest, FourTapBlurDownsamplesBlursWithWideningConesAndCopiesTheLastTargetOut) {
  struct Case {
    int iterations;
    float spread;
    int width, height;
    std::vector<float> cones;  // tap distance of each cone pass
  };
  // Iterations 3 with spread 0.6 gives cone distances 0.5 + i × 0.6 = 0.5, 1.1 and 1.7. Zero and
  // -2 iterations both expect no cones, only downsample and copy. The 1023 × 767 case checks that
  // integer division drives the quarter size, here 255 × 191.
  const Case cases[] = {
      {0, 0.6f, 64, 48, {}},
      {3, 0.6f, 64, 48, {0.5f, 1.1f, 1.7f}},
      {-2, 0.6f, 64, 48, {}},
      {1, 0.6f, 1023, 767, {0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.iterations) + " iterations, " + std::to_string(c.width));
    MonoBehaviour* effect = LoadEffect("FourTapBlurEffect", "\"iterations\": " + std::to_string(c.iterations) +
                                                                ", \"spread\": " + std::to_string(c.spread));
    ASSERT_NE(effect, nullptr);
    Frame();
    ASSERT_TRUE(effect->GetEnabled());
    RenderTexture* source = Filled(c.width, c.height, ColorRGBA(0.2f, 0.4f, 0.6f, 1));
    RenderTexture* destination = Target(c.width, c.height);
    // Taken() must read the same after the render as before it.
    const size_t baseline = Taken();
    ASSERT_TRUE(Render(effect, source, destination));
    EXPECT_EQ(Taken(), baseline);
    const std::vector<BlitRecord>& blits = recorder.records;
    // Downsample, one blit per cone and the final copy. Three cones give 5 blits.
    ASSERT_EQ(blits.size(), c.cones.size() + 2);
    const BlitRecord& down = blits.front();
    EXPECT_EQ(down.shaderName, "Hidden/FourTapBlur");
    EXPECT_EQ(down.sourceID, source->GetInstanceID());
    EXPECT_EQ(down.destinationWidth, c.width / 4);
    EXPECT_EQ(down.destinationHeight, c.height / 4);
    // The downsample taps one texel out along both diagonals, in this order: (-1,-1), (-1,1),
    // (1,1), (1,-1).
    ExpectTaps(down, {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}});
    const int a = down.destinationID;
    // Holds the id of the last target drawn into. Each cone must read it and draw into a different
    // target, and the copy out must read whichever target the last cone wrote.
    int written = a;
    for (size_t i = 0; i < c.cones.size(); ++i) {
      const BlitRecord& cone = blits[i + 1];
      const float o = c.cones[i];
      ExpectTaps(cone, {{-o, -o}, {-o, o}, {o, o}, {o, -o}});
      // A → B, B → A, A → B, ...
      EXPECT_EQ(cone.sourceID, written);
      EXPECT_NE(cone.destinationID, written);
      written = cone.destinationID;
    }
    const BlitRecord& out = blits.back();
    EXPECT_EQ(out.shaderName, kCopy);
    EXPECT_EQ(out.sourceID, written);
    EXPECT_EQ(out.destinationID, destination->GetInstanceID());
    // A flat image stays flat: four quarters of one colour.
    const std::array<int, 4> centre = PixelAt(destination, c.width / 2, c.height / 2);
    EXPECT_NEAR(centre[0], Stored(0.2f), 2);
    EXPECT_NEAR(centre[1], Stored(0.4f), 2);
    EXPECT_NEAR(centre[2], Stored(0.6f), 2);
    // Tearing down and setting up again gives each case a fresh bundle, effect and recorder.
    TearDown();
    SetUp();
  }
}

TEST_F(CameraEffectTest, FourTapBlursOnTwoCamerasShareOneCompiledMaterialThatADisableTakesFromBoth) {
  // A second camera with its own blur, the same script.
  const std::string second =
      GameObjectJSON(1100, "Second Camera", {{4, 1101}, {20, 1102}, {114, 1103}}) + ", " + TransformJSON(1101, 1100) +
      ", {\"class\": \"Camera\", \"pathID\": 1102, \"fields\": {\"m_GameObject\": " + Ref(1100) +
      ", \"m_Enabled\": 1}}, {\"class\": \"MonoBehaviour\", \"pathID\": 1103, \"fields\": {\"m_GameObject\": " +
      Ref(1100) + ", \"m_Enabled\": 1, \"m_Script\": " + Ref(kScript) + "}}";
  // Loads the second camera's objects 1100 to 1103 alongside the first effect, so both behaviours
  // run the same script.
  MonoBehaviour* first = LoadEffect("FourTapBlurEffect", "", second, {1100, 1101, 1102, 1103});
  MonoBehaviour* other = Behaviour(1103);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(other, nullptr);
  Frame();
  RenderTexture* source = Filled(32, 32, ColorRGBA(1, 1, 1, 1));
  ASSERT_TRUE(Render(first, source, Target(32, 32)));
  // recorder.records holds only the latest Render's blits, as the counts checked after repeated
  // renders in these tests show, so front() is this render's first blit.
  const int material = recorder.records.front().materialID;
  ASSERT_TRUE(Render(other, source, Target(32, 32)));
  // The second camera's first blit uses the same material id, so the two effects share one
  // material.
  EXPECT_EQ(recorder.records.front().materialID, material);
  Material* shared = dynamic_korvo_cast<Material>(IDToPointer(material));
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->GetHideFlags(), 13);
  Shader* shader = shared->GetShader();
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(shader->GetHideFlags(), 13);
  const int shaderID = shader->GetInstanceID();

  // Disabling one of the two effects destroys the shared material and its shader, even though the
  // other effect still renders.
  first->SetEnabled(false);
  EXPECT_EQ(IDToPointer(material), nullptr);
  EXPECT_EQ(IDToPointer(shaderID), nullptr);
  // The remaining effect then builds a new material and a new shader with the same hide flags on
  // its next render, instead of drawing with a destroyed one.
  ASSERT_TRUE(Render(other, source, Target(32, 32)));
  const int remade = recorder.records.front().materialID;
  EXPECT_NE(remade, material);
  Material* again = dynamic_korvo_cast<Material>(IDToPointer(remade));
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again->GetShader()->GetInstanceID(), shaderID);
  EXPECT_EQ(again->GetShader()->GetHideFlags(), 13);
}

TEST_F(CameraEffectTest, FourTapBlurSpreadsAnEdgeAsItsTapsAndTheBilinearFilterGive) {
  // 64 texels: the downsample to 16 samples one texel either side of each
  // centre, the cones 0.5, 1.1 and 1.7 texels of the small copy either side,
  // and the copy out stretches it back over 64.
  const int width = 64, height = 32;
  MonoBehaviour* effect = LoadEffect("FourTapBlurEffect", "");
  ASSERT_NE(effect, nullptr);
  Frame();
  RenderTexture* destination = Target(width, height);
  ASSERT_TRUE(Render(effect, Edge(width, height, 0.2f, 0.8f), destination));
  // Downsample from 64 to 16: each small texel averages the source one texel either side of its
  // mapped centre. Small texel 0 maps to x = 2 and averages At(1) and At(3), both 0.2.
  Row row = Pass(EdgeRow(width, 0.2f, 0.8f), width / 4,
                 [](const Row& s, float x) { return (s.At(x - 1) + s.At(x + 1)) / 2; });
  // Cone i taps at 0.5 + i × 0.6 small texels either side: 0.5, 1.1, then 1.7.
  for (int i = 0; i < 3; ++i) {
    const float o = 0.5f + float(i) * 0.6f;
    row = Pass(row, width / 4, [o](const Row& s, float x) { return (s.At(x - o) + s.At(x + o)) / 2; });
  }
  // The copy out samples the 16-texel result plainly at each of the 64 destination centres.
  row = Pass(row, width, [](const Row& s, float x) { return s.At(x); });
  // The far ends are flat; the profile between them rises over the edge.
  EXPECT_NEAR(row.v[4], 0.2f, 0.01f);
  EXPECT_GT(row.v[33], 0.3f);
  EXPECT_LT(row.v[33], 0.7f);
  // Compared from column 2 to 61 within 3 levels, allowing for rounding differences between the
  // model and the device.
  ExpectRow(destination, row, 2, width - 2, 3);
}

TEST_F(CameraEffectTest, FlashGlowAddsItsBlurredEdgeOverTheImage) {
  // Intensity 1: a tap weighs 0.25, the cones keep the small copy's level
  // and the composite adds all of it over the plain copy.
  const int width = 64, height = 32;
  MonoBehaviour* effect = LoadEffect("FlashGlowEffect",
                                     "\"glowIntensity\": 1, \"compositeShader\": " + Ref(300) + ", \"blurShader\": " +
                                         Ref(301) + ", \"downsampleShader\": " + Ref(302),
                                     Shaders({"FlashGlowComposite.shader", "FlashGlowBlur.shader",
                                              "FlashGlowDownsample.shader"}),
                                     ShaderIDs(3));
  ASSERT_NE(effect, nullptr);
  Frame();
  RenderTexture* destination = Target(width, height);
  ASSERT_TRUE(Render(effect, Edge(width, height, 0.1f, 0.4f), destination));
  // The glow level after one frame's fall of 0.75 per second; a frame time of 0.02 gives r =
  // 0.985.
  const float r = 1 - 0.75f * DeltaTime();
  const Row image = EdgeRow(width, 0.1f, 0.4f);
  // The downsample scales the image by r with no tap offsets, sampling at each quarter-size
  // centre.
  Row glow = Pass(image, width / 4, [r](const Row& s, float x) { return s.At(x) * r; });
  for (int i = 0; i < 3; ++i) {
    // Cone distances are 0.5 + i × 0.7: 0.5, 1.2 and 1.9 small texels.
    const float o = 0.5f + float(i) * 0.7f;
    glow = Pass(glow, width / 4, [o](const Row& s, float x) { return (s.At(x + o) + s.At(x - o)) / 2; });
  }
  const Row stretched = Pass(glow, width, [](const Row& s, float x) { return s.At(x); });
  Row expected;
  for (int x = 0; x < width; ++x)
    expected.v.push_back(std::min(1.0f, std::round(image.v[size_t(x)] * 255) / 255 + stretched.v[size_t(x)]));
  ExpectRow(destination, expected, 2, width - 2, 3);
}

// ---- Adaptive levels -------------------------------------------------------

class AdaptiveLevelsTest : public CameraEffectTest {
 protected:
  MonoBehaviour* Load(bool withReduceShader = true) {
    // Shaders take path ids 300 to 303 in file order; the reduce shader is 301.
    std::string fields = "\"firstPassShader\": " + Ref(300) + ", \"adaptShader\": " + Ref(302) +
                         ", \"applyShader\": " + Ref(303);
    // Without withReduceShader the reduce shader object still sits in the bundle, but the effect's
    // field is left unset.
    if (withReduceShader) fields += ", \"reduceShader\": " + Ref(301);
    return LoadEffect("AdaptiveLevelsEffect", fields,
                      Shaders({"LevelsFirstPass.shader", "LevelsReduce.shader", "LevelsAdapt.shader", "LevelsApply.shader"}),
                      ShaderIDs(4));
  }
};

TEST_F(AdaptiveLevelsTest, TheImageHalvesDownToOneTexelThenTheLevelAdaptsAndTheImageIsDrawnWithIt) {
  struct Case {
    int width, height;
    std::vector<std::pair<int, int>> reductions;
  };
  // Each reduction halves both sides with integer division until one texel remains: 5 × 7 becomes
  // 2 × 3, then 1 × 1. A 1 × 1 source needs no reduction at all.
  const Case cases[] = {
      {320, 480, {{160, 240}, {80, 120}, {40, 60}, {20, 30}, {10, 15}, {5, 7}, {2, 3}, {1, 1}}},
      {1, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    MonoBehaviour* effect = Load();
    ASSERT_NE(effect, nullptr);
    Frame();
    ASSERT_TRUE(effect->GetEnabled());
    RenderTexture* source = Filled(c.width, c.height, ColorRGBA(0.5f, 0.5f, 0.5f, 1));
    RenderTexture* destination = Target(c.width, c.height);
    const size_t baseline = Taken();
    ASSERT_TRUE(Render(effect, source, destination));
    EXPECT_EQ(Taken(), baseline);
    const std::vector<BlitRecord>& blits = recorder.records;
    // First pass, each reduction, then adapt and apply. The 320 × 480 case gives 8 + 3 = 11 blits.
    ASSERT_EQ(blits.size(), c.reductions.size() + 3);
    EXPECT_EQ(blits[0].shaderName, "Hidden/Effects/LevelsFirstPass");
    EXPECT_EQ(blits[0].destinationWidth, c.width);
    EXPECT_EQ(blits[0].destinationHeight, c.height);
    for (size_t i = 0; i < c.reductions.size(); ++i) {
      EXPECT_EQ(blits[i + 1].shaderName, "Hidden/Effects/LevelsReduce");
      // Each reduction reads the target of the blit before it, so the chain starts at the first
      // pass's output.
      EXPECT_EQ(blits[i + 1].sourceID, blits[i].destinationID);
      EXPECT_EQ(blits[i + 1].destinationWidth, c.reductions[i].first) << i;
      EXPECT_EQ(blits[i + 1].destinationHeight, c.reductions[i].second) << i;
    }
    // Adapt is always the second to last blit and draws into a single texel.
    const BlitRecord& adapt = blits[blits.size() - 2];
    EXPECT_EQ(adapt.shaderName, "Hidden/Effects/LevelsAdapt");
    EXPECT_EQ(adapt.destinationWidth, 1);
    EXPECT_EQ(blits.back().shaderName, "Hidden/Effects/LevelsApply");
    TearDown();
    SetUp();
  }
}

TEST_F(AdaptiveLevelsTest, TheRateFollowsTheFrameTimeWithinItsClamp) {
  MonoBehaviour* effect = Load();
  ASSERT_NE(effect, nullptr);
  MonoClass* klass = mono_object_get_class(effect->GetInstance());
  // AdaptationRate takes two arguments; it is invoked with no instance below, so the test treats
  // it as static.
  MonoMethod* rate = mono_class_get_method_from_name(klass, "AdaptationRate", 2);
  ASSERT_NE(rate, nullptr);
  const struct {
    float deltaTime, expected;
  } cases[] = {{0.0f, 0.01f}, {1.0f / 30, 0.02f}, {1.0f / 60, 0.0101f}, {1.0f, 0.4545f}};
  for (const auto& c : cases) {
    float speed = 0.02f, dt = c.deltaTime;
    void* arguments[] = {&speed, &dt};
    // The float result comes back boxed, so it is unboxed before comparing.
    MonoObject* result = mono_runtime_invoke(rate, nullptr, arguments, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_NEAR(*static_cast<float*>(mono_object_unbox(result)), c.expected, 0.0001f) << c.deltaTime;
  }
  // The render step hands the rate of its own frame time to the adapt shader.
  recorder.watchedColors = {"_Adaptation"};
  Frame();
  ASSERT_TRUE(Render(effect, Filled(4, 4, ColorRGBA(1, 1, 1, 1)), Target(4, 4)));
  // The adapt blit is second to last, and its _Adaptation colour carries the rate for this frame's
  // own delta time.
  const ColorRGBA sent = recorder.records[recorder.records.size() - 2].colors.at("_Adaptation");
  const float dt = DeltaTime();
  ExpectColor(sent, std::max(0.01f, 1 - std::pow(0.98f, 30 * dt)), 0.2f, 0.6f, 0, 1e-4f);
}

TEST_F(AdaptiveLevelsTest, TwoOneTexelLevelsTakeTurnsAndGoWithTheMaterialsOnDisable) {
  MonoBehaviour* effect = Load();
  ASSERT_NE(effect, nullptr);
  recorder.watchedTextures = {"_LevelTex"};
  Frame();
  // One source is reused over three frames, so only the effect's own level textures change between
  // them.
  RenderTexture* source = Filled(8, 8, ColorRGBA(1, 1, 1, 1));
  std::vector<int> written, materials;
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_TRUE(Render(effect, source, Target(8, 8)));
    const BlitRecord& adapt = recorder.records[recorder.records.size() - 2];
    const BlitRecord& apply = recorder.records.back();
    // The newest level is the one just written, drawn from the other.
    EXPECT_EQ(apply.textureIDs.at("_LevelTex"), adapt.destinationID);
    // Adapt reads one level and writes the other, so it never samples the texel it is drawing.
    EXPECT_NE(adapt.sourceID, adapt.destinationID);
    written.push_back(adapt.destinationID);
    // Material ids are collected from the first frame only, to check after disable that every one
    // of them is gone.
    if (frame == 0)
      for (const BlitRecord& blit : recorder.records) materials.push_back(blit.materialID);
  }
  // The written level alternates with period two: frames 0 and 2 write the same texture and frame
  // 1 writes the other.
  EXPECT_EQ(written[0], written[2]);
  EXPECT_NE(written[0], written[1]);
  // Slot 1 is written first: current goes 1, 0, 1.
  const std::vector<int> slots = {written[1], written[0]};
  EXPECT_EQ(FieldValue<int>(effect, "m_Current"), 1);
  for (int id : slots) {
    RenderTexture* level = dynamic_korvo_cast<RenderTexture>(IDToPointer(id));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetHideFlags(), 13);
    EXPECT_EQ(level->GetWidth(), 1);
    EXPECT_EQ(level->GetHeight(), 1);
  }
  effect->SetEnabled(false);
  for (int id : slots) EXPECT_EQ(IDToPointer(id), nullptr);
  // Several blits share a material, so the ids are de-duplicated before each is checked as
  // destroyed.
  for (int id : std::set<int>(materials.begin(), materials.end())) EXPECT_EQ(IDToPointer(id), nullptr);
  // Enabled again: new levels.
  effect->SetEnabled(true);
  ASSERT_TRUE(Render(effect, source, Target(8, 8)));
  // After re-enabling, adapt writes a texture that is neither of the two destroyed levels.
  const int fresh = recorder.records[recorder.records.size() - 2].destinationID;
  EXPECT_NE(fresh, slots[0]);
  EXPECT_NE(fresh, slots[1]);
}

TEST_F(AdaptiveLevelsTest, AMissingShaderSwitchesTheEffectOffAtStartInsteadOfFailingEveryFrame) {
  ConsoleCapture console;
  // Loads without the reduce shader; the effect must turn itself off on the first frame.
  MonoBehaviour* effect = Load(false);
  ASSERT_NE(effect, nullptr);
  Frame();
  EXPECT_FALSE(effect->GetEnabled());
  // Render reports false for the disabled effect, and the console shows no exception.
  EXPECT_FALSE(Render(effect, Filled(8, 8, ColorRGBA(1, 1, 1, 1)), Target(8, 8)));
  EXPECT_EQ(console.Count("Exception"), 0) << console.Text();
}

// ---- Rotation distortion ---------------------------------------------------

TEST_F(CameraEffectTest, TheRotationBlitHandsOverTheTurnCorrectedForASourceStoredUpsideDown) {
  struct Case {
    const char* className;
    const char* shader;
    std::string fields;
    bool flipped;
    float degrees, centreY, radius, angle;
  };
  // 50 degrees in radians, using the degree-to-radian factor π/180.
  const float rad50 = 50 * 0.0174532924f;
  // Default centre y 0.5 with radius 0.3, or 0.4 for the wide variant. The flipped case sets
  // centre y 0.25 and angle 30; it expects y 0.75, a rotation of -30 degrees and _Angle ≈ -0.5236
  // rad. An angle of 0 gives the identity.
  const Case cases[] = {
      {"RotationDistortionEffect", "RotationDistortion.shader", "", false, 50, 0.5f, 0.3f, rad50},
      {"WideRotationDistortionEffect", "WideRotationDistortion.shader", "", false, 50, 0.5f, 0.4f, rad50},
      {"RotationDistortionEffect", "RotationDistortion.shader",
       "\"centre\": {\"x\": 0.5, \"y\": 0.25}, \"angle\": 30", true, -30, 0.75f, 0.3f, -0.5236f},
      {"RotationDistortionEffect", "RotationDistortion.shader", "\"angle\": 0", false, 0, 0.5f, 0.3f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.className) + " " + c.fields);
    recorder.watchedColors = {"_CentreRadius"};
    recorder.watchedFloats = {"_Angle"};
    recorder.watchedMatrices = {"_Rotation"};
    MonoBehaviour* effect = LoadEffect(c.className, "\"shader\": " + Ref(300) + (c.fields.empty() ? "" : ", " + c.fields),
                                       Shaders({c.shader}), ShaderIDs(1));
    ASSERT_NE(effect, nullptr);
    Frame();
    RenderTexture* source = Filled(16, 16, ColorRGBA(1, 0, 0, 1));
    // Flipping happens before the render, so the effect sees a negative vertical texel size on its
    // source.
    if (c.flipped) TexelSizeAccess::FlipVertically(*source);
    ASSERT_TRUE(Render(effect, source, Target(16, 16)));
    ASSERT_EQ(recorder.records.size(), 1u);
    const BlitRecord& blit = recorder.records[0];
    // _CentreRadius carries x, y, then the radius twice.
    ExpectColor(blit.colors.at("_CentreRadius"), 0.5f, c.centreY, c.radius, c.radius);
    EXPECT_NEAR(blit.floats.at("_Angle"), c.angle, 0.0001f);
    const Matrix4x4f& m = blit.matrices.at("_Rotation");
    // The rotation matrix holds cos and sin of the corrected angle in its upper-left 2 × 2, and 1
    // at (2,2).
    const float r = c.degrees * 0.0174532924f;
    EXPECT_NEAR(m.Get(0, 0), std::cos(r), 1e-5f);
    EXPECT_NEAR(m.Get(1, 0), std::sin(r), 1e-5f);
    EXPECT_NEAR(m.Get(0, 1), -std::sin(r), 1e-5f);
    EXPECT_NEAR(m.Get(1, 1), std::cos(r), 1e-5f);
    EXPECT_NEAR(m.Get(2, 2), 1.0f, 1e-5f);
    // The settings themselves are the caller's and stay.
    EXPECT_FLOAT_EQ(FieldValue<float>(effect, "angle"), c.degrees < 0 ? -c.degrees : c.degrees);
    TearDown();
    SetUp();
  }
}

// ---- Frame accumulation ----------------------------------------------------

class FrameAccumulationTest : public CameraEffectTest {
 protected:
  MonoBehaviour* Load(const std::string& fields = "") {
    // The single shader takes path id 300; extra fields are appended after it.
    return LoadEffect("FrameAccumulationEffect", "\"shader\": " + Ref(300) + (fields.empty() ? "" : ", " + fields),
                      Shaders({"FrameAccumulation.shader"}), ShaderIDs(1));
  }
};

TEST_F(FrameAccumulationTest, WithoutRenderTexturesTheEffectIsOffFromStart) {
  MonoBehaviour* effect = Load();
  ASSERT_NE(effect, nullptr);
  // Render-to-texture support is switched off after loading but before the first frame, so the
  // start check on that frame sees it.
  GetGraphicsCaps().hasRenderToTexture = false;
  ConsoleCapture console;
  Frame();
  EXPECT_FALSE(effect->GetEnabled());
  // Its disable step met no accumulation yet, and that is no error.
  EXPECT_EQ(console.Count("Exception"), 0) << console.Text();
}

TEST_F(FrameAccumulationTest, TheBlendAmountIsClampedStoredBackAndSentAsTheNewFramesWeight) {
  const struct {
    float blend, stored, weight;
  } cases[] = {{0.0f, 0.0f, 1.0f}, {1.0f, 0.92f, 0.08f}, {0.5f, 0.5f, 0.5f}, {-3.0f, 0.0f, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blend);
    recorder.watchedFloats = {"_Weight"};
    MonoBehaviour* effect = Load("\"blendAmount\": " + std::to_string(c.blend));
    ASSERT_NE(effect, nullptr);
    Frame();
    ASSERT_TRUE(Render(effect, Filled(8, 8, ColorRGBA(1, 1, 1, 1)), Target(8, 8)));
    EXPECT_FLOAT_EQ(FieldValue<float>(effect, "blendAmount"), c.stored);
    // First frame: copy in, blend in, copy out.
    ASSERT_EQ(Names(recorder.records),
              (std::vector<std::string>{kCopy, "Hidden/Effects/FrameAccumulation", kCopy}));
    // The weight travels on the middle blit, the accumulation blend.
    EXPECT_FLOAT_EQ(recorder.records[1].floats.at("_Weight"), c.weight);
    TearDown();
    SetUp();
  }
}

TEST_F(FrameAccumulationTest, TheAccumulationIsRemadeForANewSizeAndAfterADisable) {
  MonoBehaviour* effect = Load();
  ASSERT_NE(effect, nullptr);
  Frame();
  ASSERT_TRUE(Render(effect, Filled(16, 16, ColorRGBA(1, 1, 1, 1)), Target(16, 16)));
  // The first blit copies the source into the accumulation texture, so its destination is that
  // texture.
  const int first = recorder.records[0].destinationID;
  EXPECT_EQ(IDToPointer(first)->GetHideFlags(), 13);
  ASSERT_TRUE(Render(effect, Filled(16, 16, ColorRGBA(1, 1, 1, 1)), Target(16, 16)));
  // Same size: no copy in, the same accumulation.
  ASSERT_EQ(recorder.records.size(), 2u);
  EXPECT_EQ(recorder.records[0].destinationID, first);

  // A new size of 8 × 4 brings the copy-in back: a new accumulation of the new width, and the old
  // one is destroyed.
  RenderTexture* smaller = Filled(8, 4, ColorRGBA(1, 1, 1, 1));
  ASSERT_TRUE(Render(effect, smaller, Target(8, 4)));
  ASSERT_EQ(recorder.records.size(), 3u);
  EXPECT_EQ(recorder.records[0].shaderName, kCopy);
  EXPECT_EQ(recorder.records[0].sourceID, smaller->GetInstanceID());
  EXPECT_EQ(recorder.records[0].destinationWidth, 8);
  const int resized = recorder.records[0].destinationID;
  EXPECT_NE(resized, first);
  EXPECT_EQ(IDToPointer(first), nullptr);

  // Disabling destroys the current accumulation; after re-enabling, the next render copies in
  // again, into a new texture.
  effect->SetEnabled(false);
  EXPECT_EQ(IDToPointer(resized), nullptr);
  effect->SetEnabled(true);
  ASSERT_TRUE(Render(effect, smaller, Target(8, 4)));
  ASSERT_EQ(recorder.records.size(), 3u);
  EXPECT_NE(recorder.records[0].destinationID, resized);
}

TEST_F(FrameAccumulationTest, ExtraSmoothingGoesThroughAQuarterSizeTemporary) {
  MonoBehaviour* effect = Load("\"extraSmoothing\": 1");
  ASSERT_NE(effect, nullptr);
  Frame();
  RenderTexture* source = Filled(32, 16, ColorRGBA(1, 1, 1, 1));
  // The first render copies in, so the second is the one checked: it draws without copy-in,
  // through the smoothing step.
  ASSERT_TRUE(Render(effect, source, Target(32, 16)));
  const size_t baseline = Taken();
  ASSERT_TRUE(Render(effect, source, Target(32, 16)));
  EXPECT_EQ(Taken(), baseline + 1);  // the target of this call, not the temporary
  const std::vector<BlitRecord>& blits = recorder.records;
  ASSERT_EQ(blits.size(), 4u);
  // The temporary is a quarter of 32 × 16 in each direction, 8 × 4.
  EXPECT_EQ(blits[0].destinationWidth, 8);
  EXPECT_EQ(blits[0].destinationHeight, 4);
  EXPECT_EQ(blits[1].sourceID, blits[0].destinationID);
  // The second blit reads the quarter-size temporary and writes back into the texture the first
  // blit read from.
  EXPECT_EQ(blits[1].destinationID, blits[0].sourceID);
}

TEST_F(FrameAccumulationTest, AfterAColourSwitchTheNewColourWeighsOneMinusTheKeptShareToTheNth) {
  // blend 0.75: w = 0.25. The oracle is the blend equation
  // a' = w × new + (1 - w) × a, rounded to 8 bits after every frame.
  MonoBehaviour* effect = Load("\"blendAmount\": 0.75");
  ASSERT_NE(effect, nullptr);
  Frame();
  const float w = 0.25f;
  const ColorRGBA before(0.1f, 0.9f, 0.2f, 1), after(0.8f, 0.1f, 0.6f, 1);
  // Frame 0 renders the first colour to fill the accumulation; frames 1 to 5 then feed the second
  // colour.
  RenderTexture* first = Filled(16, 16, before);
  RenderTexture* second = Filled(16, 16, after);
  ASSERT_TRUE(Render(effect, first, Target(16, 16)));
  const float start[3] = {float(Stored(before.r)), float(Stored(before.g)), float(Stored(before.b))};
  float stored[3] = {start[0], start[1], start[2]};
  const float target[3] = {float(Stored(after.r)), float(Stored(after.g)), float(Stored(after.b))};
  for (int n = 1; n <= 5; ++n) {
    RenderTexture* destination = Target(16, 16);
    ASSERT_TRUE(Render(effect, second, destination));
    const std::array<int, 4> pixel = PixelAt(destination, 8, 8);
    for (int i = 0; i < 3; ++i) {
      // Rounding after each frame models the 8-bit accumulation. With a start of 26 and a target
      // of 204, frame 1 gives round(51 + 19.5) = 71, against the closed form's 70.5.
      stored[i] = std::round(w * target[i] + (1 - w) * stored[i]);
      // Also within n steps of the closed form 1 - (1 - w)^n.
      const float closed = start[i] + (target[i] - start[i]) * (1 - std::pow(1 - w, float(n)));
      EXPECT_NEAR(pixel[i], stored[i], 1) << "frame " << n << " channel " << i;
      // Rounding errors can add up by about one level a frame, so the closed form is allowed n
      // levels.
      EXPECT_NEAR(pixel[i], closed, n) << "frame " << n << " channel " << i;
    }
  }
}

// ---- Random overlay --------------------------------------------------------

class RandomOverlayTest : public CameraEffectTest {
 protected:
  void SetUp() override {
    CameraEffectTest::SetUp();
    // The fixture installs its own screen manager, so it requires that no other one is present.
    ASSERT_EQ(GetScreenManagerPtr(), nullptr);
    // The screen manager is owned by its global slot.
    ScreenManager* screen = new ScreenManager();
    // A 480 × 320 screen drives the placement scales checked below.
    screen->SetSize(480, 320);
    SetScreenManager(screen);
  }
  void TearDown() override {
    // The global slot is cleared before the base teardown.
    SetScreenManager(nullptr);
    CameraEffectTest::TearDown();
  }
  // Shaders 300 (primary), 301 (secondary: unsupported when asked), textures 400, 401.
  MonoBehaviour* Load(const std::string& fields, bool secondaryRuns = true, bool shaders = true, bool textures = true) {
    // Fields given by the caller come first; shader and texture references are appended only when
    // requested.
    std::string all = fields;
    // A separator is added only when something is already there, so an empty caller string leaves
    // no leading comma.
    auto add = [&all](const std::string& member) { all += (all.empty() ? "" : ", ") + member; };
    if (shaders) add("\"primaryShader\": " + Ref(300) + ", \"secondaryShader\": " + Ref(301));
    if (textures) add("\"flickerTexture\": " + Ref(400) + ", \"jumpTexture\": " + Ref(401));
    // With secondaryRuns false, object 301 is built from inline shader source instead of the
    // secondary shader file.
    const std::string secondary =
        secondaryRuns ? ShaderObject(301, "RandomOverlaySecondary.shader")
                      : OwnShaderObject(301, "unsupported-overlay",
                                        "Shader \"Test/Unsupported\" { SubShader { Pass { Blend One One, Zero One } } }");
    return LoadEffect("RandomOverlayEffect", all,
                      ShaderObject(300, "RandomOverlayPrimary.shader") + ", " + secondary + ", " +
                          TextureObject(400, 128, 128, {128, 128, 128, 255}) + ", " +
                          TextureObject(401, 64, 32, {128, 128, 128, 255}),
                      {300, 301, 400, 401});
  }
};

TEST_F(RandomOverlayTest, PlacementsAndStrengthsAreDrawnInTheirOrderFromTheScriptsGenerator) {
  recorder.watchedColors = {"_FlickerPlacement", "_JumpPlacement", "_OverlayStrength"};
  MonoBehaviour* effect = Load("");
  ASSERT_NE(effect, nullptr);
  Frame();
  ASSERT_TRUE(effect->GetEnabled());
  // The script's generator and a local RandomGenerator get the same seed, so the oracle repeats
  // the draws in the order the effect makes them.
  gScriptRandom.SetSeed(1234);
  RandomGenerator oracle(1234);
  RenderTexture* source = Filled(48, 32, ColorRGBA(0.5f, 0.5f, 0.5f, 1));
  ASSERT_TRUE(Render(effect, source, Target(48, 32)));
  ASSERT_EQ(recorder.records.size(), 1u);
  const BlitRecord& blit = recorder.records[0];
  // The first frame jumps: time left, offset x, offset y.
  const float timeLeft = oracle.GetFloat() * 2 / 10;
  const float jumpX = oracle.GetFloat(), jumpY = oracle.GetFloat();
  const float fx = oracle.GetFloat(), fy = oracle.GetFloat();
  // Jump placement is the jump offset plus a jitter draw × 0.01 on each axis.
  const float jx = jumpX + oracle.GetFloat() * 0.01f, jy = jumpY + oracle.GetFloat() * 0.01f;
  const float flicker = oracle.Range(0.1f, 0.2f), jump = oracle.Range(0.05f, 0.25f);
  // 480 × 320 over a 128 × 128 texture at texel size 2; the jump texture is 64 × 32.
  ExpectColor(blit.colors.at("_FlickerPlacement"), fx, fy, 1.875f, 1.25f);
  ExpectColor(blit.colors.at("_JumpPlacement"), jx, jy, 7.5f, 10.0f);
  ExpectColor(blit.colors.at("_OverlayStrength"), flicker, jump, 0, 0);
  // After the render the wait has already lost this frame's delta time.
  EXPECT_NEAR(FieldValue<float>(effect, "m_JumpTimeLeft"), timeLeft - DeltaTime(), 1e-6f);
  EXPECT_EQ(blit.shaderName, "Hidden/Effects/RandomOverlayPrimary");
}

TEST_F(RandomOverlayTest, TheRangesAreClampedAndStoredBackSoNoJumpWaitsOverTwoSeconds) {
  MonoBehaviour* effect = Load(
      "\"jumpRate\": 0, \"flickerStrengthMax\": 9, \"jumpStrengthMin\": -1, \"jumpJitter\": 4, "
      "\"flickerTexelSize\": 100");
  ASSERT_NE(effect, nullptr);
  Frame();
  RenderTexture* source = Filled(16, 16, ColorRGBA(0.5f, 0.5f, 0.5f, 1));
  // Twenty seeds vary the drawn wait. Each render must leave a wait that, with the frame's delta
  // added back, is at most 2 s.
  for (int seed = 1; seed <= 20; ++seed) {
    gScriptRandom.SetSeed(uint32_t(seed));
    // Forces a jump on each render.
    MonoObject* instance = effect->GetInstance();
    float zero = 0;
    // Setting m_JumpTimeLeft to 0 forces the next render to draw a new jump.
    mono_field_set_value(instance, FindField(instance, "m_JumpTimeLeft"), &zero);
    ASSERT_TRUE(Render(effect, source, Target(16, 16)));
    EXPECT_LE(FieldValue<float>(effect, "m_JumpTimeLeft") + DeltaTime(), 2.0f);
  }
  // Clamped results: jumpRate 0 → 1, flickerStrengthMax 9 → 5, jumpStrengthMin -1 → 0, jumpJitter
  // 4 → 1, flickerTexelSize 100 → 50.
  EXPECT_FLOAT_EQ(FieldValue<float>(effect, "jumpRate"), 1);
  EXPECT_FLOAT_EQ(FieldValue<float>(effect, "flickerStrengthMax"), 5);
  EXPECT_FLOAT_EQ(FieldValue<float>(effect, "jumpStrengthMin"), 0);
  EXPECT_FLOAT_EQ(FieldValue<float>(effect, "jumpJitter"), 1);
  EXPECT_FLOAT_EQ(FieldValue<float>(effect, "flickerTexelSize"), 50);
}

TEST_F(RandomOverlayTest, WithoutSecondarySupportThePrimaryDrawsAndNoSecondaryMaterialIsMade) {
  // preferPrimary is 0 and shader 301 is the inline one, so the fallback to the primary is what
  // this test covers.
  MonoBehaviour* effect = Load("\"preferPrimary\": 0", false);
  ASSERT_NE(effect, nullptr);
  Frame();
  ASSERT_TRUE(effect->GetEnabled());
  ASSERT_TRUE(Render(effect, Filled(16, 16, ColorRGBA(0.5f, 0.5f, 0.5f, 1)), Target(16, 16)));
  ASSERT_EQ(recorder.records.size(), 1u);
  EXPECT_EQ(recorder.records[0].shaderName, "Hidden/Effects/RandomOverlayPrimary");
  // No secondary material is created at all, while the primary one is.
  EXPECT_EQ(FieldObject(effect, "m_SecondaryMaterial"), nullptr);
  EXPECT_NE(FieldObject(effect, "m_PrimaryMaterial"), nullptr);
}

TEST_F(RandomOverlayTest, MissingShadersOrTexturesAreReportedOnceAndSwitchTheEffectOff) {
  struct Case {
    const char* what;
    bool shaders, textures;
    const char* line;
  };
  // Cases are copied by value out of the initializer list.
  for (const Case c : {Case{"no shaders", false, true, "needs its primary and secondary shaders"},
                       Case{"no textures", true, false, "needs its flicker and jump textures"}}) {
    SCOPED_TRACE(c.what);
    ConsoleCapture console;
    MonoBehaviour* effect = Load("", true, c.shaders, c.textures);
    ASSERT_NE(effect, nullptr);
    // Two frames run, so a check repeated each frame would show up as a second log line.
    Frame();
    Frame();
    EXPECT_FALSE(effect->GetEnabled());
    EXPECT_FALSE(Render(effect, Filled(8, 8, ColorRGBA(1, 1, 1, 1)), Target(8, 8)));
    // Exactly one line is expected even across two frames and a render attempt.
    EXPECT_EQ(console.Count(c.line), 1) << console.Text();
    EXPECT_EQ(console.Count("Exception"), 0) << console.Text();
    TearDown();
    SetUp();
  }
}

// ---- Depth occlusion -------------------------------------------------------

class DepthOcclusionTest : public CameraEffectTest {
 protected:
  MonoBehaviour* Load(const std::string& fields = "", bool withRandomTexture = true, bool fivePasses = true) {
    // The random texture reference is optional; the shader reference always comes first.
    std::string all = "\"shader\": " + Ref(300);
    if (withRandomTexture) all += ", \"randomTexture\": " + Ref(400);
    if (!fields.empty()) all += ", " + fields;
    // Without fivePasses, object 300 is an inline shader with four empty passes.
    const std::string shader =
        fivePasses ? ShaderObject(300, "DepthOcclusion.shader")
                   : OwnShaderObject(300, "four-pass",
                                     "Shader \"Test/FourPasses\" { SubShader { Pass { } Pass { } Pass { } Pass { } } }");
    // Random texture 400 is 64 × 32, the size the noise tiling is divided by.
    return LoadEffect("DepthOcclusionEffect", all, shader + ", " + TextureObject(400, 64, 32, {128, 128, 255, 255}),
                      {300, 400});
  }
  // Sets caps entry 1, which the next test asserts is false by default.
  static void SwitchDepthFormatOn() { GetGraphicsCaps().supportsRenderTextureFormat[1] = true; }
};

TEST_F(DepthOcclusionTest, OnThePlayersDeviceTheDepthFormatIsMissingAndTheEffectIsOffWithoutAMaterial) {
  MonoBehaviour* effect = Load();
  ASSERT_NE(effect, nullptr);
  // The caps entry is still false here, so the effect must switch off on its first frame without
  // creating a material.
  ASSERT_FALSE(GetGraphicsCaps().supportsRenderTextureFormat[1]);
  Frame();
  EXPECT_FALSE(effect->GetEnabled());
  EXPECT_EQ(FieldObject(effect, "m_Material"), nullptr);
  EXPECT_FALSE(Render(effect, Filled(8, 8, ColorRGBA(1, 1, 1, 1)), Target(8, 8)));
}

TEST_F(DepthOcclusionTest, TheFirstPassTheOptionalSeparableBlurAndTheCompositeDrawInTurn) {
  struct Case {
    int blur, downsampling, width, height;
    int firstWidth, firstHeight;
  };
  // Downsampling 2 on 64 × 48 gives 32 × 24. Downsampling 8 is stored back as 6, so 480 × 320
  // gives 80 × 53 by integer division.
  for (const Case c : {Case{0, 2, 64, 48, 32, 24}, Case{2, 2, 64, 48, 32, 24}, Case{2, 8, 480, 320, 80, 53}}) {
    SCOPED_TRACE("blur " + std::to_string(c.blur) + ", downsampling " + std::to_string(c.downsampling));
    SwitchDepthFormatOn();
    recorder.watchedColors = {"_BlurStep", "_NoiseTiling", "_Params"};
    recorder.watchedTextures = {"_OcclusionTex", "_RandomTex"};
    MonoBehaviour* effect =
        Load("\"blur\": " + std::to_string(c.blur) + ", \"downsampling\": " + std::to_string(c.downsampling));
    ASSERT_NE(effect, nullptr);
    Frame();
    ASSERT_TRUE(effect->GetEnabled());
    RenderTexture* source = Filled(c.width, c.height, ColorRGBA(0.3f, 0.6f, 0.9f, 1));
    RenderTexture* destination = Target(c.width, c.height);
    const size_t baseline = Taken();
    ASSERT_TRUE(Render(effect, source, destination));
    EXPECT_EQ(Taken(), baseline);
    EXPECT_EQ(FieldValue<int>(effect, "downsampling"), std::min(c.downsampling, 6));
    const std::vector<BlitRecord>& blits = recorder.records;
    // With blur: first pass, horizontal, vertical and composite, 4 blits. Without it only the
    // first pass and the composite, 2.
    ASSERT_EQ(blits.size(), c.blur ? 4u : 2u);
    const BlitRecord& first = blits[0];
    EXPECT_EQ(first.pass, 1);
    // With blur the first pass records source id 0; without blur it records the source image.
    EXPECT_EQ(first.sourceID, c.blur ? 0 : source->GetInstanceID());
    EXPECT_EQ(first.destinationWidth, c.firstWidth);
    EXPECT_EQ(first.destinationHeight, c.firstHeight);
    // Tiling is the first pass's size over the 64 × 32 texture: 32 / 64 = 0.5 and 24 / 32 = 0.75.
    ExpectColor(first.colors.at("_NoiseTiling"), c.firstWidth / 64.0f, c.firstHeight / 32.0f, 0, 0);
    ExpectColor(first.colors.at("_Params"), 0.4f, 0.01f, 1.0f, 1.5f);
    EXPECT_EQ(first.textureIDs.at("_RandomTex"), Find(400)->GetInstanceID());
    if (c.blur) {
      const BlitRecord& h = blits[1];
      const BlitRecord& v = blits[2];
      EXPECT_EQ(h.pass, 3);
      EXPECT_EQ(h.sourceID, 0);
      EXPECT_EQ(h.destinationWidth, c.width);
      EXPECT_EQ(h.textureIDs.at("_OcclusionTex"), first.destinationID);
      // The horizontal step is 2 / width, so 2 / 64 = 0.03125 for the first case.
      ExpectColor(h.colors.at("_BlurStep"), 2.0f / c.width, 0, 0, 0);
      EXPECT_EQ(v.pass, 3);
      EXPECT_EQ(v.sourceID, source->GetInstanceID());
      EXPECT_EQ(v.textureIDs.at("_OcclusionTex"), h.destinationID);
      ExpectColor(v.colors.at("_BlurStep"), 0, 2.0f / c.height, 0, 0);
    }
    const BlitRecord& composite = blits.back();
    EXPECT_EQ(composite.pass, 4);
    EXPECT_EQ(composite.sourceID, source->GetInstanceID());
    EXPECT_EQ(composite.destinationID, destination->GetInstanceID());
    // The composite reads whichever occlusion target was written last, the first pass or the
    // vertical blur.
    EXPECT_EQ(composite.textureIDs.at("_OcclusionTex"), blits[blits.size() - 2].destinationID);
    // This device's passes write no occlusion: the image arrives unchanged.
    const std::array<int, 4> pixel = PixelAt(destination, c.width / 2, c.height / 2);
    EXPECT_NEAR(pixel[0], Stored(0.3f), 1);
    EXPECT_NEAR(pixel[2], Stored(0.9f), 1);
    TearDown();
    SetUp();
  }
}

TEST_F(DepthOcclusionTest, TheFarCornerComesFromTheCameraAndTheTilingFromTheFirstPassWithoutATexture) {
  SwitchDepthFormatOn();
  recorder.watchedColors = {"_FarCorner", "_NoiseTiling"};
  // No random texture, so the tiling falls back to the first pass's own size.
  MonoBehaviour* effect = Load("\"blur\": 0", false);
  ASSERT_NE(effect, nullptr);
  Camera* camera = GetCamera();
  camera->SetFov(60);
  camera->SetFar(1000);
  camera->SetAspect(1.5f);
  Frame();
  ASSERT_TRUE(Render(effect, Filled(40, 30, ColorRGBA(1, 1, 1, 1)), Target(40, 30)));
  // With fov 60 and far 1000: y = tan 30° × 1000 ≈ 577.35, x = y × aspect 1.5 ≈ 866.03, z = 1000.
  ExpectColor(recorder.records[0].colors.at("_FarCorner"), 866.03f, 577.35f, 1000, 0, 0.01f);
  // The 40 × 30 source gives a first pass of 20 × 15.
  ExpectColor(recorder.records[0].colors.at("_NoiseTiling"), 20, 15, 0, 0);
}

TEST_F(DepthOcclusionTest, AShaderWithoutFivePassesSwitchesTheEffectOff) {
  SwitchDepthFormatOn();
  MonoBehaviour* effect = Load("", true, false);
  ASSERT_NE(effect, nullptr);
  Frame();
  // Even with the caps entry on, a shader with four passes is enough to switch the effect off.
  EXPECT_FALSE(effect->GetEnabled());
}

TEST_F(DepthOcclusionTest, EnablingAsksTheCameraForDepthAndNormalsAndKeepsTheOtherBits) {
  MonoBehaviour* effect = Load();
  ASSERT_NE(effect, nullptr);
  Camera* camera = GetCamera();
  EXPECT_EQ(camera->GetDepthTextureMode(), 2);  // enabled with the level
  effect->SetEnabled(false);
  // Mode bit 1 is set while the effect is off, to see whether enabling keeps it.
  camera->SetDepthTextureMode(1);
  effect->SetEnabled(true);
  // Enabling adds bit 2 to the 1 already set, giving 3.
  EXPECT_EQ(camera->GetDepthTextureMode(), 3);
  effect->SetEnabled(false);
  // Disabling clears neither bit.
  EXPECT_EQ(camera->GetDepthTextureMode(), 3);
}

// ---- Flash glow ------------------------------------------------------------

class FlashGlowTest : public CameraEffectTest {
 protected:
  MonoBehaviour* Load(const std::string& fields = "", bool blur = true, bool composite = true, bool downsample = true) {
    // Intensity 1.5 is the base value; a case's own glowIntensity field is appended after it.
    std::string all = "\"glowIntensity\": 1.5";
    if (composite) all += ", \"compositeShader\": " + Ref(300);
    if (blur) all += ", \"blurShader\": " + Ref(301);
    if (downsample) all += ", \"downsampleShader\": " + Ref(302);
    if (!fields.empty()) all += ", " + fields;
    return LoadEffect("FlashGlowEffect", all,
                      Shaders({"FlashGlowComposite.shader", "FlashGlowBlur.shader", "FlashGlowDownsample.shader"}),
                      ShaderIDs(3));
  }
};

TEST_F(FlashGlowTest, TheDownsampleConesCopyAndGlowDrawWithTheColoursTheSettingsGive) {
  struct Case {
    std::string fields;
    int iterations;
    float blurAlpha, compositeAlpha;
  };
  // The cases' numbers fit a cone alpha of 0.25 × intensity held within 1 to 5, and a composite
  // alpha of the intensity capped at 1. So 1.5 gives 0.375 and 1; 0.5 gives 0.25 and 0.5; 40 gives
  // 1.25 and 1.
  const Case cases[] = {
      {"", 3, 0.375f, 1.0f},
      {"\"glowIntensity\": 0.5", 3, 0.25f, 0.5f},
      {"\"blurIterations\": 0", 0, 0.375f, 1.0f},
      {"\"glowIntensity\": 40, \"blurSpread\": 3", 3, 1.25f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    recorder.watchedColors = {"_Color"};
    MonoBehaviour* effect = Load(c.fields);
    ASSERT_NE(effect, nullptr);
    Frame();
    ASSERT_TRUE(effect->GetEnabled());
    RenderTexture* source = Filled(64, 48, ColorRGBA(0.2f, 0.2f, 0.2f, 1));
    RenderTexture* destination = Target(64, 48);
    const size_t baseline = Taken();
    ASSERT_TRUE(Render(effect, source, destination));
    EXPECT_EQ(Taken(), baseline);
    const std::vector<BlitRecord>& blits = recorder.records;
    ASSERT_EQ(blits.size(), size_t(c.iterations) + 3);
    EXPECT_EQ(blits[0].shaderName, "Hidden/Effects/FlashGlowDownsample");
    // The downsample is a quarter of 64 × 48, 16 × 12.
    EXPECT_EQ(blits[0].destinationWidth, 16);
    EXPECT_EQ(blits[0].destinationHeight, 12);
    const int a = blits[0].destinationID;
    int written = a;
    // A blurSpread of 3 is expected to draw with a step of 1; otherwise the default step is 0.7.
    const float spread = c.fields.find("blurSpread") != std::string::npos ? 1.0f : 0.7f;
    for (int i = 0; i < c.iterations; ++i) {
      const BlitRecord& cone = blits[size_t(i) + 1];
      // With the default spread the cones tap at 0.5, 1.2 and 1.9.
      const float o = 0.5f + i * spread;
      ExpectTaps(cone, {{o, o}, {-o, o}, {o, -o}, {-o, -o}});
      EXPECT_NEAR(cone.colors.at("_Color").a, c.blurAlpha, 1e-6f);
      EXPECT_EQ(cone.sourceID, written);
      written = cone.destinationID;
    }
    // The plain copy of the source is second to last, so the glow is composited over an unblurred
    // image.
    const BlitRecord& copy = blits[blits.size() - 2];
    EXPECT_EQ(copy.shaderName, kCopy);
    EXPECT_EQ(copy.sourceID, source->GetInstanceID());
    const BlitRecord& glow = blits.back();
    EXPECT_EQ(glow.shaderName, "Hidden/Effects/FlashGlowComposite");
    EXPECT_EQ(glow.sourceID, written);  // B after an odd count, A after none
    EXPECT_EQ(glow.destinationID, destination->GetInstanceID());
    EXPECT_NEAR(glow.colors.at("_Color").a, c.compositeAlpha, 1e-6f);
    TearDown();
    SetUp();
  }
}

TEST_F(FlashGlowTest, TheTintsRedFallsByThreeQuartersASecondAndEndsTheFlash) {
  recorder.watchedColors = {"_Color"};
  MonoBehaviour* effect = Load("\"tint\": {\"r\": 0.3, \"g\": 0.9, \"b\": 0.9, \"a\": 1}");
  ASSERT_NE(effect, nullptr);
  Frame();
  RenderTexture* source = Filled(32, 32, ColorRGBA(0.2f, 0.2f, 0.2f, 1));
  // Starts from the tint's red of 0.3; each render lowers it by 0.75 × delta time.
  float r = 0.3f;
  std::vector<float> sent;
  while (Render(effect, source, Target(32, 32))) {
    // Caps the loop, so a level that never ends the flash fails the test instead of looping
    // forever.
    ASSERT_LE(sent.size(), 100u);
    r = r - 0.75f * DeltaTime();
    // Every render still draws, the last one at a level at or below 0.
    ExpectColor(recorder.records[0].colors.at("_Color"), r, r, r, 0.25f, 1e-5f);
    sent.push_back(recorder.records[0].colors.at("_Color").r);
    // A frame between renders advances time, so each render's delta is current.
    Frame();
  }
  // The first render that leaves the level at or below 0 is the last.
  ASSERT_GE(sent.size(), 2u);
  EXPECT_LE(sent.back(), 0.0f);
  EXPECT_GT(sent[sent.size() - 2], 0.0f);
  EXPECT_FALSE(effect->GetEnabled());
  // Enabled again with the level spent: one frame, then off.
  effect->SetEnabled(true);
  EXPECT_TRUE(Render(effect, source, Target(32, 32)));
  EXPECT_FALSE(effect->GetEnabled());
  EXPECT_FALSE(Render(effect, source, Target(32, 32)));
}

TEST_F(FlashGlowTest, AFlatImageGainsItsTintedGlow) {
  // Intensity 1: the blur weight is 0.25 a tap, so the cones keep a flat
  // image's level and the composite adds it at full strength:
  // destination = s + s × r, with r the tint's level after one fall.
  MonoBehaviour* effect = Load("\"glowIntensity\": 1");
  ASSERT_NE(effect, nullptr);
  Frame();
  const float s = 0.3f;
  RenderTexture* destination = Target(64, 64);
  ASSERT_TRUE(Render(effect, Filled(64, 64, ColorRGBA(s, s, s, 1)), destination));
  const float r = 1 - 0.75f * DeltaTime();
  // The glow is rounded to 8 bits on its own, then added to the stored source level; the tolerance
  // of 2 covers the two roundings.
  const float glow = std::round(s * r * 255.0f);
  const std::array<int, 4> pixel = PixelAt(destination, 32, 32);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(pixel[i], Stored(s) + glow, 2) << "channel " << i;
}

TEST_F(FlashGlowTest, MissingShadersSwitchTheEffectOffAndOnlyTheDownsampleIsReported) {
  struct Case {
    const char* what;
    bool blur, composite, downsample;
    int reported;
  };
  // Missing blur or composite shaders turn the effect off silently; only a missing downsample
  // shader logs its line once.
  for (const Case c : {Case{"no blur", false, true, true, 0}, Case{"no composite", true, false, true, 0},
                       Case{"no downsample", true, true, false, 1}}) {
    SCOPED_TRACE(c.what);
    ConsoleCapture console;
    MonoBehaviour* effect = Load("", c.blur, c.composite, c.downsample);
    ASSERT_NE(effect, nullptr);
    Frame();
    EXPECT_FALSE(effect->GetEnabled());
    EXPECT_FALSE(Render(effect, Filled(8, 8, ColorRGBA(1, 1, 1, 1)), Target(8, 8)));
    EXPECT_EQ(console.Count("needs its downsample shader"), c.reported) << console.Text();
    EXPECT_EQ(console.Count("Exception"), 0) << console.Text();
    TearDown();
    SetUp();
  }
}

}  // namespace
