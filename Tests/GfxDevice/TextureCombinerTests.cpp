// Texture stages as OpenGL ES texture combiners on the real context: what
// the device refuses, the GL calls a stage becomes (and which repeats send
// nothing), texture matrices and generation, and pixels drawn through a
// combiner against colours computed here from the combiner equations.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "External/pixwright/Library/FastPropertyName.h"
#include "External/pixwright/Library/ParserRecords.h"
#include "External/pixwright/Library/properties.h"
#include "External/pixwright/Library/TextureCombiners.h"
#include "External/pixwright/Library/texenv.h"
#include "Platform/Shell/GLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Tests/GLSupport/GLCallRecorder.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

using Pixwright::PropertySheet;
using Pixwright::TextureStage;

// Each word's meaning is given in its trailing comment; the tests check that meaning against the
// GL combine state the word becomes.
const uint32_t kReplaceTexture = 0x01010000u;        // texture colour, scale 1
const uint32_t kReplaceTextureAlpha = 0x01050004u;   // texture alpha, scale 1
const uint32_t kTextureTimesPrimary2x = 0x02010103u;  // texture * primary colour, scale 2
const uint32_t kLerpByConstantAlpha = 0x01018200u;   // texture * constant.a + previous * (1 - constant.a)
const uint32_t kTextureTimesPrevious = 0x01010100u;  // texture * previous, scale 1
const uint32_t kDot3 = 0x01010603u;                   // texture dot3 primary colour

// Each test gets the shared GL test context and a fresh GLES device made through the fixture's
// Host.
class TextureCombinerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureTestGLContext());
    // Captures console output for the length of device startup.
    ConsoleCapture quiet;
    SetGfxDeviceHost(&host);
    ASSERT_TRUE(InitializeGfxDevice());
    // Caching starts off so each SetTextureCombiners walks its stages. Tests that turn it on rely
    // on TearDown turning it off again.
    TextureCombinerCachingEnabled = false;
  }
  void TearDown() override {
    TextureCombinerCachingEnabled = false;
    // Combiners go first, then the GL textures they referred to, then the library's global
    // properties and default tex envs.
    for (TextureCombiners* combiners : made) Pixwright::DeleteTextureCombiners(combiners);
    for (GLuint name : names) glDeleteTextures(1, &name);
    Pixwright::CleanupGlobalProperties();
    Pixwright::ResetDefaultTexEnvs();
    // Any GL error the test left behind fails it here, before the device is destroyed.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    DestroyGfxDevice();
    SetGfxDeviceHost(nullptr);
    // Leaves unit 0 active before the shared context's state is reset for the next test.
    glActiveTexture(GL_TEXTURE0);
    ResetTestGLState();
  }

  // A 1x1 texture of that colour, sampled with point filtering.
  GLuint MakeTexture(unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
    GLuint name = 0;
    glGenTextures(1, &name);
    names.push_back(name);
    const unsigned char pixel[4] = {r, g, b, a};
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The raw glBindTexture calls above went round the device's binding caches. They are
    // invalidated before the device sets the texture's sampling.
    GetGfxDevice().InvalidateState();
    GetGfxDevice().SetTextureParams(name, 2, 0, 0, 1, false);
    return name;
  }
  // A property of sheet bound to a GL texture name.
  int32_t Bind(PropertySheet& sheet, const char* property, GLuint name, int dimension = 2) {
    // The dimension goes with the texture: ordinary textures use 2, and the refusal test uses 4
    // for its cube and 3 for its volume.
    const int32_t id = GetPropertyNameID(property);
    sheet.GetOrCreateTexture(id).texEnv->SetTexture(name, dimension, nullptr, Pixwright::VectorLocation());
    return id;
  }
  // Unless another alpha word is given, the stage replaces alpha with the texture's alpha.
  TextureStage Stage(int32_t property, uint32_t color, uint32_t alpha = kReplaceTextureAlpha) {
    TextureStage stage;
    stage.textureProperty = property;
    stage.colorCombiner = color;
    stage.alphaCombiner = alpha;
    return stage;
  }
  // Combiners point at the caller's stage array, so the array must outlive them. Non-null results
  // are kept for TearDown to delete.
  TextureCombiners* Make(const std::vector<TextureStage>& stages, const PropertySheet& sheet) {
    TextureCombiners* combiners =
        Pixwright::CreateTextureCombiners(GetGfxDevice(), static_cast<int>(stages.size()), stages.data(), &sheet);
    if (combiners) made.push_back(combiners);
    return combiners;
  }

  class Host : public GfxDeviceHost {
   public:
    // Every test's device is a GLES device created through this host.
    GfxDevice* CreateMainWindowAndDevice() override { return CreateGfxDeviceGLES(); }
  } host;
  std::vector<GLuint> names;
  std::vector<TextureCombiners*> made;
};

// Reads a unit's raw tex env value, then returns to unit 0, where the tests expect the active unit
// to be.
GLint EnvValue(int unit, GLenum name) {
  GLint value = 0;
  glActiveTexture(GL_TEXTURE0 + unit);
  glGetTexEnviv(GL_TEXTURE_ENV, name, &value);
  glActiveTexture(GL_TEXTURE0);
  return value;
}

TEST_F(TextureCombinerTest, RefusesWhatTheDeviceCannotRun) {
  PropertySheet sheet;
  const int32_t flat = Bind(sheet, "_Flat", MakeTexture(255, 255, 255, 255));
  // These names are not made by MakeTexture; the stages using them are expected to be refused for
  // their dimension.
  const int32_t cube = Bind(sheet, "_CubeTex", 12345, 4);
  const int32_t volume = Bind(sheet, "_VolumeTex", 12346, 3);
  GraphicsCaps& caps = GetGraphicsCaps();
  // The cases below assume a device with neither cube nor 3D textures.
  ASSERT_FALSE(caps.hasCubeMaps);
  ASSERT_FALSE(caps.has3DTextures);

  struct Case {
    const char* what;
    std::vector<TextureStage> stages;
    bool accepted;
  };
  // Bit 15 together with bit 13 or 14 is refused, while 13 alone is accepted. The stage count may
  // reach the number of texture units but not pass it.
  const std::vector<Case> cases = {
      {"plain replace", {Stage(flat, kReplaceTexture)}, true},
      {"interpolation", {Stage(flat, kLerpByConstantAlpha)}, true},
      {"bit 15 and 13", {Stage(flat, kLerpByConstantAlpha | 0x2000u)}, false},
      {"bit 15 and 14", {Stage(flat, kLerpByConstantAlpha | 0x4000u)}, false},
      {"bit 13 without 15", {Stage(flat, 0x01012100u)}, true},
      {"inexpressible alpha word", {Stage(flat, kReplaceTexture, kLerpByConstantAlpha | 0x6000u)}, false},
      {"cube texture", {Stage(cube, kReplaceTexture)}, false},
      {"volume texture", {Stage(volume, kReplaceTexture)}, false},
      {"unknown property", {Stage(GetPropertyNameID("_Unknown"), kReplaceTexture)}, true},
      {"no stages", {}, true},
      {"one stage per unit", std::vector<TextureStage>(caps.maxTexUnits, Stage(flat, kReplaceTexture)), true},
      {"more stages than units", std::vector<TextureStage>(caps.maxTexUnits + 1, Stage(flat, kReplaceTexture)),
       false},
  };
  for (const Case& c : cases) {
    TextureCombiners* combiners = Make(c.stages, sheet);
    EXPECT_EQ(combiners != nullptr, c.accepted) << c.what;
    if (combiners) {
      // Accepted combiners keep the caller's array: count and stages describe it directly, not a
      // copy.
      EXPECT_EQ(combiners->count, static_cast<int>(c.stages.size()));
      EXPECT_EQ(combiners->stages, c.stages.data());
    }
  }

  // With the capability a cube stage passes.
  caps.hasCubeMaps = true;
  const std::vector<TextureStage> cubeStage = {Stage(cube, kReplaceTexture)};
  EXPECT_NE(Make(cubeStage, sheet), nullptr);
  // Caps are shared by the whole device, so the capability is cleared again.
  caps.hasCubeMaps = false;

  TextureCombiners* owned = Pixwright::CreateTextureCombiners(GetGfxDevice(), 0, nullptr, &sheet);
  Pixwright::DeleteTextureCombiners(owned);
  EXPECT_EQ(owned, nullptr);
}

TEST_F(TextureCombinerTest, AStageBecomesItsTextureAndCombineState) {
  PropertySheet sheet;
  const GLuint name = MakeTexture(10, 20, 30, 40);
  const int32_t tex = Bind(sheet, "_MainTex", name);
  std::vector<TextureStage> stages = {Stage(tex, kTextureTimesPrimary2x), Stage(tex, kLerpByConstantAlpha)};
  stages[1].hasConstantColor = true;
  // Stage 1's constant colour comes from the sheet's _Tint vector, read when the combiners are
  // set.
  stages[1].constantColor.property = GetPropertyNameID("_Tint");
  sheet.SetVector(stages[1].constantColor.property, Vector4f(0.25f, 0.5f, 0.75f, 1));
  TextureCombiners* combiners = Make(stages, sheet);
  ASSERT_NE(combiners, nullptr);

  GLCallRecorder recorder;
  // Records only GL calls made while the recorder lives, so it sees just this one set.
  Pixwright::SetTextureCombiners(GetGfxDevice(), combiners, &sheet);
  EXPECT_TRUE(recorder.Has("BindTexture", {GL_TEXTURE_2D, static_cast<double>(name)})) << recorder.Describe();
  EXPECT_TRUE(recorder.Has("TexEnvfv", {GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, 0.25, 0.5, 0.75, 1}))
      << recorder.Describe();
  EXPECT_EQ(recorder.Count("TexEnvfv"), 1);  // stage 0 has no constant colour
  // After setting unit 1 the device ends back on unit 0.
  EXPECT_EQ(recorder.Named("ActiveTexture").back().args[0], GL_TEXTURE0);

  // What GL holds afterwards, unit by unit.
  struct Expect {
    int unit;
    GLenum name;
    GLint value;
  };
  // Stage 0 becomes MODULATE of texture and primary colour with RGB scale 2. Stage 1 becomes
  // INTERPOLATE between texture and previous, weighted by the constant's alpha.
  const Expect expected[] = {
      {0, GL_TEXTURE_ENV_MODE, GL_COMBINE},     {0, GL_COMBINE_RGB, GL_MODULATE},
      {0, GL_SRC0_RGB, GL_TEXTURE},             {0, GL_OPERAND0_RGB, GL_SRC_COLOR},
      {0, GL_SRC1_RGB, GL_PRIMARY_COLOR},       {0, GL_OPERAND1_RGB, GL_SRC_COLOR},
      {0, GL_RGB_SCALE, 2},                     {0, GL_COMBINE_ALPHA, GL_REPLACE},
      {0, GL_SRC0_ALPHA, GL_TEXTURE},           {0, GL_OPERAND0_ALPHA, GL_SRC_ALPHA},
      {0, GL_ALPHA_SCALE, 1},                   {1, GL_COMBINE_RGB, GL_INTERPOLATE},
      {1, GL_SRC0_RGB, GL_TEXTURE},             {1, GL_SRC1_RGB, GL_PREVIOUS},
      {1, GL_SRC2_RGB, GL_CONSTANT},            {1, GL_OPERAND2_RGB, GL_SRC_ALPHA},
  };
  // EnvValue switches unit for each read and returns to unit 0.
  for (const Expect& e : expected) EXPECT_EQ(EnvValue(e.unit, e.name), e.value) << e.unit << " " << std::hex << e.name;
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  // Reading the env values left the active unit at 0.
  EXPECT_EQ(active, GL_TEXTURE0);
}

TEST_F(TextureCombinerTest, RepeatsAreCachedAndFewerStagesDisableTheRest) {
  // Three stages need three units; the skip ends the test before anything is bound.
  if (GetGraphicsCaps().maxTexUnits < 3) GTEST_SKIP() << "needs three texture units";
  PropertySheet sheet;
  const int32_t a = Bind(sheet, "_A", MakeTexture(255, 0, 0, 255));
  const int32_t b = Bind(sheet, "_B", MakeTexture(0, 255, 0, 255));
  const std::vector<TextureStage> three = {Stage(a, kReplaceTexture), Stage(b, kTextureTimesPrevious),
                                           Stage(a, kTextureTimesPrevious)};
  const std::vector<TextureStage> one = {Stage(b, kReplaceTexture)};
  TextureCombiners* threeStages = Make(three, sheet);
  TextureCombiners* oneStage = Make(one, sheet);
  GfxDevice& device = GetGfxDevice();
  // Primes the units, so the later sets repeat what is already there.
  Pixwright::SetTextureCombiners(device, threeStages, &sheet);

  {
    // Caching on: the same combiners with the same sheet send nothing.
    TextureCombinerCachingEnabled = true;
    GLCallRecorder recorder;
    Pixwright::SetTextureCombiners(device, threeStages, &sheet);
    EXPECT_EQ(recorder.Count(), 0) << recorder.Describe();
    // A reset of the cache makes the next one walk the stages again (its
    // binds are counted), though the unit caches leave nothing to send.
    const int redundantBefore = device.GetFrameStats().GetDraw().redundantTextureBinds;
    // A rise of 3 means each of the three stages bound again and found its unit already holding
    // the texture.
    device.ResetTextureCombinerCache();
    Pixwright::SetTextureCombiners(device, threeStages, &sheet);
    EXPECT_EQ(device.GetFrameStats().GetDraw().redundantTextureBinds, redundantBefore + 3);
    EXPECT_EQ(recorder.Count(), 0) << recorder.Describe();
    // Turned off inside the block, because the next block checks the uncached path.
    TextureCombinerCachingEnabled = false;
  }
  {
    // Caching off: the binds are redundant and counted, and no GL call goes
    // out at all, not even a unit switch, however often it repeats.
    const int redundantBefore = device.GetFrameStats().GetDraw().redundantTextureBinds;
    GLCallRecorder recorder;
    Pixwright::SetTextureCombiners(device, threeStages, &sheet);
    EXPECT_EQ(recorder.Count(), 0) << recorder.Describe();
    EXPECT_EQ(device.GetFrameStats().GetDraw().redundantTextureBinds, redundantBefore + 3);
  }
  {
    GLCallRecorder recorder;
    // Going from three stages to one must visit units 1 and 2 to disable what the three-stage set
    // left there, then return to unit 0.
    Pixwright::SetTextureCombiners(device, oneStage, &sheet);
    EXPECT_TRUE(recorder.Has("ActiveTexture", {GL_TEXTURE1})) << recorder.Describe();
    EXPECT_TRUE(recorder.Has("ActiveTexture", {GL_TEXTURE2})) << recorder.Describe();
    EXPECT_EQ(recorder.Count("Disable"), 2);
    EXPECT_EQ(recorder.Named("ActiveTexture").back().args[0], GL_TEXTURE0);
  }
  // Checked in GL itself rather than the recorder: units 1 and 2 have 2D texturing off, unit 0
  // still has it on.
  for (int unit = 1; unit < 3; ++unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << unit;
  }
  glActiveTexture(GL_TEXTURE0);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  GLint active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  EXPECT_EQ(active, GL_TEXTURE0);

  // Null combiners are no stages: unit 0 goes off too.
  Pixwright::SetTextureCombiners(device, nullptr, &sheet);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

// A two-stage pass with a constant colour repeated ten times sends nothing
// after the first; a copy from the screen into a texture goes through the
// unit cache, so the next bind on unit 1 really lands on unit 1.
TEST_F(TextureCombinerTest, RepeatedPassesSendNothingAndScreenCopiesKeepTheUnitCache) {
  if (GetGraphicsCaps().maxTexUnits < 2) GTEST_SKIP() << "needs two texture units";
  PropertySheet sheet;
  const GLuint red = MakeTexture(255, 0, 0, 255), green = MakeTexture(0, 255, 0, 255);
  const int32_t a = Bind(sheet, "_A", red);
  const int32_t b = Bind(sheet, "_B", green);
  // Stage 1's constant colour is given by value here, not through a sheet property.
  std::vector<TextureStage> two = {Stage(a, kReplaceTexture), Stage(b, kLerpByConstantAlpha)};
  two[1].constantColor.x.value = 0.2f;
  two[1].constantColor.w.value = 0.5f;
  two[1].hasConstantColor = true;
  TextureCombiners* combiners = Make(two, sheet);
  ASSERT_NE(combiners, nullptr);
  GfxDevice& device = GetGfxDevice();
  // The first set sends the state; the ten repeats that follow must send nothing.
  Pixwright::SetTextureCombiners(device, combiners, &sheet);
  {
    GLCallRecorder recorder;
    for (int i = 0; i < 10; ++i) Pixwright::SetTextureCombiners(device, combiners, &sheet);
    EXPECT_EQ(recorder.Count(), 0) << recorder.Describe();
  }
  const GLuint copy = MakeTexture(0, 0, 0, 255);
  // A 4 x 4 target for the screen copy to read from.
  TestFramebuffer screen(4, 4);
  Pixwright::SetTextureCombiners(device, combiners, &sheet);
  // The copy binds copy on unit 0 through the device's unit cache.
  device.CopyScreenIntoTexture(0, copy, 0, 0, 1, 1);
  // If the copy had changed units behind the cache, this bind would not land on unit 1; the reads
  // below check that unit 1 holds red and unit 0 holds copy.
  device.SetTexture(1, red, 2);
  GLint bound = 0;
  glActiveTexture(GL_TEXTURE1);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(bound, static_cast<GLint>(red));
  glActiveTexture(GL_TEXTURE0);
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(bound, static_cast<GLint>(copy));
  // The raw glActiveTexture calls above went round the device's caches.
  device.InvalidateState();
}

TEST_F(TextureCombinerTest, OnlyChangedWordsAreSentAndDot3KeepsTheAlphaCombiner) {
  PropertySheet sheet;
  const int32_t tex = Bind(sheet, "_MainTex", MakeTexture(255, 255, 255, 255));
  const uint32_t alphaModulate = 0x01050107u;  // texture alpha * primary alpha
  const std::vector<TextureStage> dot3 = {Stage(tex, kDot3, alphaModulate)};
  const std::vector<TextureStage> plain = {Stage(tex, kReplaceTexture, alphaModulate)};
  const std::vector<TextureStage> plainOtherAlpha = {Stage(tex, kReplaceTexture, kReplaceTextureAlpha)};
  GfxDevice& device = GetGfxDevice();
  {
    GLCallRecorder recorder;
    Pixwright::SetTextureCombiners(device, Make(dot3, sheet), &sheet);
    EXPECT_TRUE(recorder.Has("TexEnvi", {GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_DOT3_RGB})) << recorder.Describe();
    // No COMBINE_ALPHA call is made while the dot3 colour word is set.
    EXPECT_FALSE(recorder.Has("TexEnvi", {GL_TEXTURE_ENV, GL_COMBINE_ALPHA})) << recorder.Describe();
  }
  // GL's alpha combiner at this point, compared again after the next set.
  const GLint alphaBefore = EnvValue(0, GL_COMBINE_ALPHA);
  {
    // The alpha word was cached while dot3 held: the colour word changes, the alpha one is not sent.
    GLCallRecorder recorder;
    Pixwright::SetTextureCombiners(device, Make(plain, sheet), &sheet);
    EXPECT_TRUE(recorder.Has("TexEnvi", {GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE})) << recorder.Describe();
    EXPECT_FALSE(recorder.Has("TexEnvi", {GL_TEXTURE_ENV, GL_COMBINE_ALPHA})) << recorder.Describe();
    EXPECT_EQ(recorder.Count("TexEnvf"), 1);  // the RGB scale only
  }
  // The plain stage left GL's alpha combiner as it was, since its alpha word matched the cached
  // one.
  EXPECT_EQ(EnvValue(0, GL_COMBINE_ALPHA), alphaBefore);
  {
    // Only the alpha word differs: the mode and the colour combiner stay.
    GLCallRecorder recorder;
    Pixwright::SetTextureCombiners(device, Make(plainOtherAlpha, sheet), &sheet);
    EXPECT_TRUE(recorder.Has("TexEnvi", {GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE})) << recorder.Describe();
    EXPECT_FALSE(recorder.Has("TexEnvi", {GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE})) << recorder.Describe();
    EXPECT_FALSE(recorder.Has("TexEnvi", {GL_TEXTURE_ENV, GL_COMBINE_RGB})) << recorder.Describe();
  }
}

TEST_F(TextureCombinerTest, TextureMatricesAndGeneration) {
  GfxDevice& device = GetGfxDevice();
  const GLuint name = MakeTexture(255, 255, 255, 255);
  device.SetTexture(0, name, 2);
  // shift translates x by 0.25; element 12 is the x translation, as the loaded matrix below shows.
  Matrix4x4f shift = Matrix4x4f::identity;
  shift[12] = 0.25f;
  {
    // Identity is loaded once, then nothing until it changes.
    GLCallRecorder recorder;
    // After the unit come the dimension 2, texgen mode 0, an identity flag and the matrix. With
    // the flag set, identity is loaded.
    device.SetTextureTransform(0, 2, 0, true, shift);
    device.ApplyTextureMatrices();
    device.ApplyTextureMatrices();
    EXPECT_EQ(recorder.Count("LoadIdentity"), 1) << recorder.Describe();
    device.SetTextureTransform(0, 2, 0, false, shift);
    device.ApplyTextureMatrices();
    EXPECT_TRUE(recorder.Has("LoadMatrixf", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.25})) << recorder.Describe();
    // After loading a texture matrix the device returns to the model-view matrix mode.
    EXPECT_EQ(recorder.Named("MatrixMode").back().args[0], GL_MODELVIEW);
  }
  EXPECT_FALSE(device.IsPositionTexGenActive());
  // Texgen mode 3 turns on position-based generation even with the identity flag set.
  device.SetTextureTransform(0, 2, 3, true, shift);
  EXPECT_TRUE(device.IsPositionTexGenActive());
  EXPECT_FALSE(device.IsNormalTexGenActive());

  // Eye linear: the unit matrix times model-view.
  Matrix4x4f view = Matrix4x4f::identity;
  view[14] = -5;
  Matrix4x4f world = Matrix4x4f::identity;
  // world scales by 2 on each axis; view moves z by -5.
  world[0] = world[5] = world[10] = 2;
  device.SetViewMatrix(view);
  device.SetWorldMatrix(world);
  device.SetTextureTransform(0, 2, 3, false, shift);
  device.ApplyTextureMatrices();
  GLfloat loaded[16];
  glMatrixMode(GL_TEXTURE);
  // Read from GL itself: the matrix the device loaded for unit 0.
  glGetFloatv(GL_TEXTURE_MATRIX, loaded);
  glMatrixMode(GL_MODELVIEW);
  // Traced: the x scale of 2 comes from world, the x translation 0.25 from shift, and the z
  // translation -5 from view.
  EXPECT_FLOAT_EQ(loaded[0], 2);
  EXPECT_FLOAT_EQ(loaded[12], 0.25f);
  EXPECT_FLOAT_EQ(loaded[14], -5);

  // Sphere map: a normal gives the same coordinates whatever the object's scale.
  auto sphereCoordinates = [&](float scale) {
    Matrix4x4f scaled = Matrix4x4f::identity;
    scaled[0] = scaled[5] = scaled[10] = scale;
    device.SetWorldMatrix(scaled);
    device.SetTextureTransform(0, 2, 1, true, Matrix4x4f::identity);
    device.ApplyTextureMatrices();
    glMatrixMode(GL_TEXTURE);
    glGetFloatv(GL_TEXTURE_MATRIX, loaded);
    glMatrixMode(GL_MODELVIEW);
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i) m[i] = loaded[i];
    return m.MultiplyPoint3(Vector3f(0.6f, 0.8f, 0));
  };
  // Texgen mode 1 maps the unit normal (0.6, 0.8, 0) to 0.5 + 0.5 n, giving (0.8, 0.9). The result
  // is the same at world scale 1 and 2.
  const Vector3f unscaled = sphereCoordinates(1);
  const Vector3f scaled = sphereCoordinates(2);
  EXPECT_NEAR(unscaled.x, 0.5f + 0.3f, 1e-5f);
  EXPECT_NEAR(unscaled.y, 0.5f + 0.4f, 1e-5f);
  EXPECT_NEAR(scaled.x, unscaled.x, 1e-5f);
  EXPECT_NEAR(scaled.y, unscaled.y, 1e-5f);
  // Mode 1 counts as normal-based generation and clears the position-based one.
  EXPECT_TRUE(device.IsNormalTexGenActive());
  EXPECT_FALSE(device.IsPositionTexGenActive());

  {
    ConsoleCapture console;
    GLCallRecorder recorder;
    // Mode 4 is refused with a console warning that names the GLES device source, and identity is
    // loaded once in place of shift.
    device.SetTextureTransform(0, 2, 4, false, shift);
    device.ApplyTextureMatrices();
    EXPECT_EQ(recorder.Count("LoadIdentity"), 1);
    EXPECT_NE(console.Text().find("TexGen cube modes are not supported by OpenGLES!"), std::string::npos);
    EXPECT_NE(console.Text().find("Runtime/GfxDevice/opengles/GfxDeviceGLES"), std::string::npos);
  }

  // A deleted texture is forgotten by the unit that held it: binding the
  // name again reaches GL.
  device.DeleteTexture(name);
  // The device deleted the GL texture, so TearDown must not delete the name again.
  names.clear();
  EXPECT_FALSE(device.IsTextureValid(name));
  GLCallRecorder recorder;
  device.SetTexture(0, name, 2);
  // The unit no longer claims the name, so the bind reaches GL.
  EXPECT_EQ(recorder.Count("BindTexture"), 1);
}

// Pixels through one or two combiner stages on a quad covering the target,
// against the combiner equations evaluated here.
TEST_F(TextureCombinerTest, DrawnPixelsFollowTheCombinerEquations) {
  if (GetGraphicsCaps().maxTexUnits < 2) GTEST_SKIP() << "needs two texture units";
  // T is the first texture's bytes over 255: 204, 102 and 51. C is the primary colour set on the
  // device before each draw.
  const float T[3] = {0.8f, 0.4f, 0.2f};
  const float C[3] = {0.5f, 0.25f, 1.0f};
  const float k = 0.25f;  // the constant colour's alpha
  PropertySheet sheet;
  const int32_t tex = Bind(sheet, "_MainTex", MakeTexture(204, 102, 51, 255));
  const int32_t tex2 = Bind(sheet, "_Detail", MakeTexture(128, 255, 64, 255));
  // The detail texture's bytes over 255, used by the two-stage case.
  const float T2bytes[3] = {128 / 255.0f, 1.0f, 64 / 255.0f};

  struct Case {
    const char* what;
    std::vector<TextureStage> stages;
    float want[3];
  };
  std::vector<TextureStage> lerp = {Stage(tex, kLerpByConstantAlpha)};
  lerp[0].hasConstantColor = true;
  lerp[0].constantColor.w.value = k;
  Case cases[] = {
      {"texture x primary x 2", {Stage(tex, kTextureTimesPrimary2x)}, {}},
      {"lerp by constant alpha", lerp, {}},
      {"texture x previous texture", {Stage(tex, kReplaceTexture), Stage(tex2, kTextureTimesPrevious)}, {}},
  };
  // Worked: texture x primary x 2 gives 2 x 0.8 x 0.5 = 0.8, then 0.2 and 0.4. The lerp's red is
  // 0.8 x 0.25 + 0.5 x 0.75 = 0.575, with previous at stage 0 being the primary colour.
  for (int i = 0; i < 3; ++i) {
    cases[0].want[i] = std::fmin(1.0f, 2 * T[i] * C[i]);
    cases[1].want[i] = T[i] * k + C[i] * (1 - k);
    cases[2].want[i] = T[i] * T2bytes[i];
  }

  TestFramebuffer target(8, 8);
  // The quad below spans the whole 8 x 8 viewport.
  glViewport(0, 0, 8, 8);
  GfxDevice& device = GetGfxDevice();
  for (const Case& c : cases) {
    TextureCombiners* combiners = Make(c.stages, sheet);
    ASSERT_NE(combiners, nullptr) << c.what;
    device.SetColor(ColorRGBA(C[0], C[1], C[2], 1));
    Pixwright::SetTextureCombiners(device, combiners, &sheet);
    device.ApplyTextureMatrices();
    const GLfloat positions[] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
    // Every vertex samples at 0.5, 0.5, the centre of the 1 x 1 textures, so each pixel sees the
    // single texel.
    const GLfloat uvs[] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions);
    // Both units get coordinates, so the second stage of the two-stage case samples too.
    for (int unit = 0; unit < 2; ++unit) {
      glClientActiveTexture(GL_TEXTURE0 + unit);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(2, GL_FLOAT, 0, uvs);
    }
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    // The client state was set with raw GL, so it is undone here and the client unit is left at 0.
    for (int unit = 0; unit < 2; ++unit) {
      glClientActiveTexture(GL_TEXTURE0 + unit);
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glClientActiveTexture(GL_TEXTURE0);
    glDisableClientState(GL_VERTEX_ARRAY);
    const std::vector<unsigned char> pixels = target.Read();
    // Pixel (4, 4) of the 8-wide buffer, well inside the quad.
    const unsigned char* pixel = TestFramebuffer::Pixel(pixels, 8, 4, 4);
    // 2.5 of 255 allows for rounding to 8 bits in the combiner and the framebuffer.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(pixel[i], c.want[i] * 255.0f, 2.5f) << c.what << " channel " << i;
  }
  // The raw client-state and viewport calls went round the device's caches.
  device.InvalidateState();
}

}  // namespace
