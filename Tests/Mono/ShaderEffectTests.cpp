// The shader effect base and the single-pass effects of the plug-in
// assembly on the headless device: the start test, the material's life,
// the properties each member hands its shader, and frames read back against
// the colours the shaders' combiner equations give.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Tests/Mono/EffectTestRig.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

// Fixture for effects that need a shader. Every effect loaded through LoadWithShader has the
// shader object at path kShader in its bundle, and its "shader" field points at that object.
class ShaderEffectTest : public EffectBundleTest {
 protected:
  // Bundle path IDs. The same number names the object in its JSON, is referenced by Ref in a
  // field, and appears in the list of IDs to load.
  static constexpr int kShader = 300;
  static constexpr int kTexture = 400;
  // Only non-empty fields are appended after a comma, so an empty string leaves no trailing comma.
  // For example, "\"amount\": 1" gives "\"shader\": <ref 300>, \"amount\": 1".
  MonoBehaviour* LoadWithShader(const std::string& className, const std::string& shaderFile,
                                const std::string& fields = "", bool probe = false) {
    const std::string all = "\"shader\": " + Ref(kShader) + (fields.empty() ? "" : ", " + fields);
    return LoadEffect(className, all, ShaderObject(kShader, shaderFile), {kShader}, probe);
  }
};

// Each case is disabled by the first Frame, which runs the start test. The render after the
// condition is lifted still fails, which shows the disable lasts.
TEST_F(ShaderEffectTest, AStartOnADeviceWithoutImageEffectsOrWithoutAShaderDisablesTheEffectForGood) {
  struct Case {
    const char* what;
    bool imageEffects;
    bool shader;
  };
  for (const Case c : {Case{"no image effects", false, true}, Case{"no shader", true, false}}) {
    SCOPED_TRACE(c.what);
    // The no-shader case loads with no fields and no shader object, so the effect's shader field
    // stays unset.
    MonoBehaviour* effect = c.shader ? LoadWithShader("PlainShaderEffect", "PlainCopy.shader")
                                     : LoadEffect("PlainShaderEffect", "");
    ASSERT_NE(effect, nullptr);
    // The caps are changed before Frame so the start test sees them. They are set back to 2 before
    // the render.
    if (!c.imageEffects) GetGraphicsCaps().npotSupport = 0;
    ConsoleCapture console;
    Frame();
    EXPECT_FALSE(effect->GetEnabled());
    GetGraphicsCaps().npotSupport = 2;
    EXPECT_FALSE(Render(effect, Filled(8, 8, ColorRGBA(1, 0, 0, 1)), Target(8, 8)));
    EXPECT_TRUE(recorder.records.empty());
    // Counting "rror" catches both "Error" and "error", so the disable must log neither.
    EXPECT_EQ(console.Count("rror"), 0) << console.Text();
    // The fixture is rebuilt so the next case starts with a fresh bundle and caps. gtest still
    // calls TearDown once more after the body.
    TearDown();
    SetUp();
  }
}

TEST_F(ShaderEffectTest, TheMaterialIsMadeOnTheFirstRenderAndRemadeAfterADisableDestroyedIt) {
  MonoBehaviour* effect = LoadWithShader("PlainShaderEffect", "PlainCopy.shader");
  ASSERT_NE(effect, nullptr);
  Frame();
  ASSERT_TRUE(effect->GetEnabled());
  RenderTexture* source = Filled(8, 8, ColorRGBA(0, 1, 0, 1));
  ASSERT_TRUE(Render(effect, source, Target(8, 8)));
  ASSERT_EQ(recorder.records.size(), 1u);
  // Records hold only the last render's blits, as the size check after the third render shows. The
  // first material's ID is kept for later comparison.
  const int first = recorder.records[0].materialID;
  EXPECT_EQ(recorder.records[0].shaderName, "Hidden/Effects/PlainCopy");
  EXPECT_EQ(IDToPointer(first)->GetHideFlags(), 13);
  ASSERT_TRUE(Render(effect, source, Target(8, 8)));
  // A second render on the same enabled effect reuses the material rather than making a new one.
  EXPECT_EQ(recorder.records[0].materialID, first);
  effect->SetEnabled(false);
  // Disabling destroys the material, so its instance ID no longer resolves.
  EXPECT_EQ(IDToPointer(first), nullptr);
  effect->SetEnabled(true);
  ASSERT_TRUE(Render(effect, source, Target(8, 8)));
  ASSERT_EQ(recorder.records.size(), 1u);
  // Re-enabling and rendering makes a new material under a new ID, and that ID resolves.
  EXPECT_NE(recorder.records[0].materialID, first);
  EXPECT_NE(IDToPointer(recorder.records[0].materialID), nullptr);
}

TEST_F(ShaderEffectTest, TwoAccessorCallsInOneRenderGiveOneMaterial) {
  // probe is true here. Exactly one console line with the accessor text is expected from a single
  // render.
  MonoBehaviour* effect = LoadWithShader("TwiceAskedEffect", "PlainCopy.shader", "", true);
  ASSERT_NE(effect, nullptr);
  Frame();
  ConsoleCapture console;
  ASSERT_TRUE(Render(effect, Filled(8, 8, ColorRGBA(0, 0, 1, 1)), Target(8, 8)));
  EXPECT_EQ(console.Count("accessor: one material"), 1) << console.Text();
}

TEST_F(ShaderEffectTest, EachMemberHandsItsSettingsToItsShaderProperties) {
  struct Case {
    const char* className;
    const char* shader;
    std::string fields;
    const char* floatName;
    float floatValue;
    bool textureSet;
  };
  // The strength is squared, so -0.5 gives 0.25 and the sign is lost. An unset texture must leave
  // _EffectTex at ID 0.
  const Case cases[] = {
      {"SquaredStrengthEffect", "SquaredStrength.shader", "\"strength\": -0.5", "_Strength", 0.25f, false},
      {"SquaredStrengthEffect", "SquaredStrength.shader", "", "_Strength", 0.04f, false},
      {"TextureAndAmountEffect", "TextureAndAmount.shader", "\"texture\": " + Ref(kTexture) + ", \"amount\": 0.7",
       "_Amount", 0.7f, true},
      {"TextureAndAmountEffect", "TextureAndAmount.shader", "", "_Amount", 0.0f, false},
      {"SingleTextureEffect", "SingleTexture.shader", "\"texture\": " + Ref(kTexture), nullptr, 0, true},
      {"SingleTextureEffect", "SingleTexture.shader", "", nullptr, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.className) + " " + c.fields);
    // The recorder captures only the names it watches, so they are set before the effect loads and
    // renders.
    recorder.watchedFloats = {"_Strength", "_Amount"};
    recorder.watchedTextures = {"_EffectTex"};
    const std::string all = "\"shader\": " + Ref(kShader) + (c.fields.empty() ? "" : ", " + c.fields);
    // The texture object is in every bundle and is loaded even when no field references it. This
    // means an unset texture really is unset, not missing.
    MonoBehaviour* effect = LoadEffect(c.className, all,
                                       ShaderObject(kShader, c.shader) + ", " + TextureObject(kTexture, 4, 4, {255, 128, 0, 255}),
                                       {kShader, kTexture});
    ASSERT_NE(effect, nullptr);
    Frame();
    ASSERT_TRUE(Render(effect, Filled(8, 8, ColorRGBA(1, 1, 1, 1)), Target(8, 8)));
    ASSERT_EQ(recorder.records.size(), 1u);
    const BlitRecord& blit = recorder.records[0];
    // Each of these single-pass effects records its one blit with pass -1.
    EXPECT_EQ(blit.pass, -1);
    if (c.floatName) {
      EXPECT_FLOAT_EQ(blit.floats.at(c.floatName), c.floatValue);
    }
    // at() throws if the name was not recorded. The recorder must therefore report the watched
    // texture even when it is unset, with 0 standing for none.
    EXPECT_EQ(blit.textureIDs.at("_EffectTex") != 0, c.textureSet);
    if (c.textureSet) {
      EXPECT_EQ(blit.textureIDs.at("_EffectTex"), Find(kTexture)->GetInstanceID());
    }
    TearDown();
    SetUp();
  }
}

// Worked values for red (s 0.5, offset 0.095): amount 1 gives 0.595. The default gives 0.5475,
// which is half the offset. With colorOffset (0.8, -0.7, 0), red reaches 1.3 and clamps to 1,
// green -0.3 clamps to 0, and blue stays 0.6. The two-pass shader gives 0.25, 0.2, 0.3.
TEST_F(ShaderEffectTest, FramesMatchTheShadersEquations) {
  // Source colour s; ColorOffset adds amount × offset per channel, clamped
  // by each stage; the two-pass shader copies, then halves what it drew.
  const ColorRGBA s(0.5f, 0.4f, 0.6f, 1.0f);
  const float offset[3] = {0.095f, -0.0254f, -0.111f};
  struct Case {
    const char* className;
    const char* shader;
    std::string fields;
    float expected[3];
  };
  const float sc[3] = {s.r, s.g, s.b};
  auto shifted = [&](float amount, int i) { return sc[i] + amount * offset[i]; };
  const Case cases[] = {
      {"ColorOffsetEffect", "ColorOffset.shader", "\"amount\": 1", {shifted(1, 0), shifted(1, 1), shifted(1, 2)}},
      {"ColorOffsetEffect", "ColorOffset.shader", "", {shifted(0.5f, 0), shifted(0.5f, 1), shifted(0.5f, 2)}},
      {"ColorOffsetEffect", "ColorOffset.shader",
       "\"amount\": 1, \"colorOffset\": {\"r\": 0.8, \"g\": -0.7, \"b\": 0, \"a\": 0}",
       {1.0f, 0.0f, 0.6f}},
      {"PlainShaderEffect", "PlainCopy.shader", "", {s.r, s.g, s.b}},
      {"PlainShaderEffect", "TwoPassDarken.shader", "", {s.r * 0.5f, s.g * 0.5f, s.b * 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.className) + " " + c.shader + " " + c.fields);
    MonoBehaviour* effect = LoadWithShader(c.className, c.shader, c.fields);
    ASSERT_NE(effect, nullptr);
    Frame();
    // A 16 by 16 target, read at its centre pixel (8, 8).
    RenderTexture* destination = Target(16, 16);
    ConsoleCapture console;
    ASSERT_TRUE(Render(effect, Filled(16, 16, s), destination));
    ASSERT_EQ(recorder.records.size(), 1u);
    // Even the two-pass shader shows up as one blit with pass -1.
    EXPECT_EQ(recorder.records[0].pass, -1);
    const std::array<int, 4> pixel = PixelAt(destination, 8, 8);
    // Each expected float goes through Stored to the 8-bit value, and a difference of one step is
    // allowed for rounding.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(pixel[i], Stored(c.expected[i]), 1) << "channel " << i;
    EXPECT_EQ(console.Count("rror"), 0) << console.Text();
    TearDown();
    SetUp();
  }
}

}  // namespace
