// The device's fixed-function transform, lighting, material and fog state on
// the real OpenGL ES 1.1 context: values checked as GL holds them afterwards
// and as the recorded calls carried them.
#include <gtest/gtest.h>

#include <memory>

#include "Platform/Shell/GLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Tests/GLSupport/GLCallRecorder.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

// A device on the shared context with no framebuffer of its own. TearDown fails any test that
// leaves a GL error and then restores the GL defaults.
class FixedFunctionStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureTestGLContext());
    ConsoleCapture quiet;
    device.reset(CreateGfxDeviceGLES());
  }
  void TearDown() override {
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    device.reset();
    ResetTestGLState();
  }
  std::unique_ptr<GfxDevice> device;
};

Matrix4x4f Translation(float x, float y, float z) {
  Matrix4x4f m;
  m.SetTranslate(Vector3f(x, y, z));
  return m;
}

Matrix4x4f Scaling(float x, float y, float z) {
  Matrix4x4f m;
  m.SetScale(Vector3f(x, y, z));
  return m;
}

// GL's model-view matrix is view times world. Scaling by 2 after the translation (1,0,0) gives
// column-major element 12, the x translation, equal to 2.
TEST_F(FixedFunctionStateTest, ModelViewIsViewTimesWorld) {
  // The order shows: a scaled view of a translated object moves it twice as
  // far; the other order would not.
  const Matrix4x4f view = Scaling(2, 2, 2);
  const Matrix4x4f world = Translation(1, 0, 0);
  device->SetViewMatrix(view);
  // Before any world matrix is set, the world matrix reads back as identity.
  EXPECT_TRUE(CompareApproximately(device->GetWorldMatrix(), Matrix4x4f::identity, 1e-6f));
  device->SetWorldMatrix(world);
  GLfloat modelView[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
  EXPECT_FLOAT_EQ(modelView[12], 2.0f);  // translation scaled by the view
  EXPECT_FLOAT_EQ(modelView[0], 2.0f);
  EXPECT_TRUE(CompareApproximately(device->GetViewMatrix(), view, 1e-6f));
  EXPECT_TRUE(CompareApproximately(device->GetWorldMatrix(), world, 1e-6f));

  // The projection goes to its own matrix and GL is left in model-view mode.
  const Matrix4x4f projection = Scaling(0.5f, 0.25f, 1);
  // The projection is loaded into GL's projection stack, and element 5, the y scale, is 0.25. The
  // matrix mode is then back on model-view, so later matrix calls affect the model-view stack.
  device->SetProjectionMatrix(projection);
  GLfloat loaded[16];
  GLint mode = 0;
  glGetFloatv(GL_PROJECTION_MATRIX, loaded);
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_FLOAT_EQ(loaded[5], 0.25f);
  EXPECT_EQ(mode, GL_MODELVIEW);
  EXPECT_TRUE(CompareApproximately(device->GetProjectionMatrix(), projection, 1e-6f));

  // After an invalidation the view and projection matrices read back as identity.
  device->InvalidateState();
  EXPECT_TRUE(CompareApproximately(device->GetViewMatrix(), Matrix4x4f::identity, 1e-6f));
  EXPECT_TRUE(CompareApproximately(device->GetProjectionMatrix(), Matrix4x4f::identity, 1e-6f));
}

// With w = 0 the direction is sent negated: (0,0,1,0) reaches GL as (0,0,-1,0). The light's
// ambient is sent as zero, while its colour goes out as both specular and diffuse.
TEST_F(FixedFunctionStateTest, ADirectionalLightIsSentTowardsTheLight) {
  device->SetViewMatrix(Matrix4x4f::identity);
  GfxVertexLight light;
  light.position[0] = 0;
  light.position[1] = 0;
  light.position[2] = 1;
  light.position[3] = 0;
  light.color = ColorRGBA(0.5f, 0.25f, 1, 1);
  GLCallRecorder recorder;
  device->SetLight(0, light);
  EXPECT_TRUE(recorder.Has("Lightfv", {GL_LIGHT0, GL_POSITION, 0, 0, -1, 0}));
  EXPECT_TRUE(recorder.Has("Lightfv", {GL_LIGHT0, GL_AMBIENT, 0, 0, 0, 0}));
  EXPECT_TRUE(recorder.Has("Lightfv", {GL_LIGHT0, GL_SPECULAR, 0.5, 0.25, 1, 1}));
  GLfloat position[4], diffuse[4];
  glGetLightfv(GL_LIGHT0, GL_POSITION, position);
  glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  EXPECT_FLOAT_EQ(position[2], -1.0f);
  EXPECT_FLOAT_EQ(position[3], 0.0f);
  EXPECT_FLOAT_EQ(diffuse[1], 0.25f);
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));

  // A point light keeps its position; colours are re-sent, the rest is not.
  light.position[3] = 1;
  recorder.Clear();
  device->SetLight(0, light);
  EXPECT_TRUE(recorder.Has("Lightfv", {GL_LIGHT0, GL_POSITION, 0, 0, 1, 1}));
  EXPECT_EQ(recorder.Count("Lightfv"), 4);
  EXPECT_EQ(recorder.Count("Lightf"), 0);
  EXPECT_EQ(recorder.Count("Enable"), 0);

  // Disabling from index 0 turns the light off and leaves its diffuse colour at zero.
  device->DisableLights(0);
  EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
  glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
  EXPECT_FLOAT_EQ(diffuse[1], 0.0f);
}

// The cutoff sent is half the angle. An angle of -1 gives 180, GL's no-spot cutoff, and then
// neither exponent nor direction is sent. The exponents expected for 30, 90 and 2 are 15, 9 and
// 17.8.
TEST_F(FixedFunctionStateTest, SpotAngleGivesCutoffAndExponent) {
  struct Case {
    float angle, cutoff;
    bool exponentSent;
    float exponent;
  };
  const Case cases[] = {{30, 15, true, 15}, {-1, 180, false, 0}, {90, 45, true, 9}, {2, 1, true, 17.8f}};
  // Each case uses the next light index, so a light cached by one case cannot absorb the calls of
  // the next.
  int index = 0;
  for (const Case& c : cases) {
    GfxVertexLight light;
    light.spotAngle = c.angle;
    light.spotDirection[2] = -1;
    GLCallRecorder recorder;
    device->SetLight(index, light);
    const GLenum glLight = GL_LIGHT0 + static_cast<GLenum>(index);
    EXPECT_TRUE(recorder.Has("Lightf", {static_cast<double>(glLight), GL_SPOT_CUTOFF, c.cutoff})) << c.angle;
    EXPECT_EQ(recorder.Has("Lightf", {static_cast<double>(glLight), GL_SPOT_EXPONENT}), c.exponentSent) << c.angle;
    EXPECT_EQ(recorder.Has("Lightfv", {static_cast<double>(glLight), GL_SPOT_DIRECTION}), c.angle != -1) << c.angle;
    GLfloat cutoff = 0, exponent = 0;
    glGetLightfv(glLight, GL_SPOT_CUTOFF, &cutoff);
    glGetLightfv(glLight, GL_SPOT_EXPONENT, &exponent);
    EXPECT_FLOAT_EQ(cutoff, c.cutoff) << c.angle;
    if (c.exponentSent) {
      EXPECT_NEAR(exponent, c.exponent, 1e-5) << c.angle;
    }
    // The same light again: the spot and attenuation are not re-sent.
    recorder.Clear();
    device->SetLight(index, light);
    EXPECT_EQ(recorder.Count("Lightf"), 0) << c.angle;
    ++index;
  }
}

// Shininess is clamped to 0..1 and then scaled by 128: 0.5 gives 64, 2 gives 128, and -1 gives 0.
TEST_F(FixedFunctionStateTest, ShininessIsClampedAndScaled) {
  struct Case {
    float shininess, sent;
  };
  const Case cases[] = {{0.5f, 64}, {2, 128}, {-1, 0}, {0, 0}, {1, 128}};
  for (const Case& c : cases) {
    GLCallRecorder recorder;
    device->SetMaterial(ColorRGBA(0, 0, 0, 1), ColorRGBA(1, 1, 1, 1), ColorRGBA(0, 0, 0, 1), ColorRGBA(0, 0, 0, 1),
                        c.shininess);
    EXPECT_TRUE(recorder.Has("Materialf", {GL_FRONT_AND_BACK, GL_SHININESS, c.sent})) << c.shininess;
    GLfloat shininess = -5;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    EXPECT_FLOAT_EQ(shininess, c.sent) << c.shininess;
  }
}

TEST_F(FixedFunctionStateTest, MaterialColoursAndColourTracking) {
  device->SetLightingAndColorMaterial(true, false, kColorMatDisabled);
  const ColorRGBA ambient(0.1f, 0.2f, 0.3f, 0.5f), diffuse(0.4f, 0.5f, 0.6f, 0.7f);
  // Ambient and emission reach GL with alpha 1, whatever alpha they had (0.5 and 0 here), while
  // diffuse keeps its 0.7.
  device->SetMaterial(ambient, diffuse, ColorRGBA(1, 1, 1, 1), ColorRGBA(0.2f, 0, 0, 0), 0.5f);
  GLfloat value[4];
  glGetMaterialfv(GL_FRONT, GL_AMBIENT, value);
  EXPECT_FLOAT_EQ(value[3], 1.0f);  // alpha forced
  glGetMaterialfv(GL_FRONT, GL_DIFFUSE, value);
  EXPECT_FLOAT_EQ(value[3], 0.7f);  // diffuse unchanged
  glGetMaterialfv(GL_FRONT, GL_EMISSION, value);
  EXPECT_FLOAT_EQ(value[0], 0.2f);
  EXPECT_FLOAT_EQ(value[3], 1.0f);
  // Specular, emission and shininess that repeat cost nothing; a colour
  // whose alpha GL forces to 1 differs from its cached form and is re-sent.
  GLCallRecorder recorder;
  // An emission alpha of 0 never matches the cached alpha-1 form, so this identical call still
  // sends the emission again.
  device->SetMaterial(ambient, diffuse, ColorRGBA(1, 1, 1, 1), ColorRGBA(0.2f, 0, 0, 0), 0.5f);
  EXPECT_TRUE(recorder.Has("Materialfv", {GL_FRONT_AND_BACK, GL_EMISSION}));
  recorder.Clear();
  // With alpha already 1 the cache matches, so the call after this one must send no emission, no
  // specular and no shininess.
  device->SetMaterial(ambient, diffuse, ColorRGBA(1, 1, 1, 1), ColorRGBA(0.2f, 0, 0, 1), 0.5f);
  recorder.Clear();
  device->SetMaterial(ambient, diffuse, ColorRGBA(1, 1, 1, 1), ColorRGBA(0.2f, 0, 0, 1), 0.5f);
  EXPECT_FALSE(recorder.Has("Materialfv", {GL_FRONT_AND_BACK, GL_EMISSION}));
  EXPECT_FALSE(recorder.Has("Materialfv", {GL_FRONT_AND_BACK, GL_SPECULAR}));
  EXPECT_EQ(recorder.Count("Materialf"), 0);

  // Emission tracking is not in OpenGL ES: reported, tracked as ambient and diffuse.
  ConsoleCapture console;
  // Any mode other than AmbientAndDiffuse gets exactly this console message. Colour material and
  // lighting are enabled anyway.
  device->SetLightingAndColorMaterial(true, false, kColorMatEmission);
  EXPECT_EQ(console.Count("Unsupported color material mode (only AmbientAndDiffuse is supported by OpenGLES)!"), 1);
  EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  // Lighting off with tracking disabled turns off both GL_COLOR_MATERIAL and GL_LIGHTING.
  device->SetLightingAndColorMaterial(false, false, kColorMatDisabled);
  EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
}

TEST_F(FixedFunctionStateTest, ColourAndAmbientReachGL) {
  device->SetColor(ColorRGBA(0.25f, 0.5f, 0.75f, 1));
  device->SetAmbient(ColorRGBA(0.125f, 0.25f, 0.5f, 1));
  GLfloat color[4], ambient[4];
  // The colour becomes GL's current colour, and the ambient becomes the light-model ambient.
  glGetFloatv(GL_CURRENT_COLOR, color);
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
  EXPECT_FLOAT_EQ(color[2], 0.75f);
  EXPECT_FLOAT_EQ(ambient[2], 0.5f);
}

// Linear fog with start 2 and end 20. Density 0.3 is set as well, so the later checks can see it
// re-sent.
TEST_F(FixedFunctionStateTest, FogAndItsDisabling) {
  GfxFogParams fog;
  fog.mode = kGfxFogLinear;
  fog.start = 2;
  fog.end = 20;
  fog.density = 0.3f;
  fog.color = ColorRGBA(0.5f, 0.25f, 0.125f, 1);
  device->SetFog(fog);
  GLint mode = 0;
  GLfloat value = 0, color[4];
  glGetIntegerv(GL_FOG_MODE, &mode);
  glGetFloatv(GL_FOG_END, &value);
  glGetFloatv(GL_FOG_COLOR, color);
  EXPECT_EQ(mode, GL_LINEAR);
  EXPECT_FLOAT_EQ(value, 20.0f);
  EXPECT_FLOAT_EQ(color[1], 0.25f);
  EXPECT_TRUE(glIsEnabled(GL_FOG));

  device->DisableFog();
  EXPECT_FALSE(glIsEnabled(GL_FOG));
  // The same fog again: mode and density reach GL once more, the rest is cached.
  GLCallRecorder recorder;
  // After DisableFog, setting the same fog sends mode and density again and enables fog. Start,
  // end and colour stay cached, so glFogf for the end is not recorded.
  device->SetFog(fog);
  EXPECT_TRUE(recorder.Has("Fogf", {GL_FOG_DENSITY, 0.3f}));
  EXPECT_TRUE(recorder.Has("Fogx", {GL_FOG_MODE, GL_LINEAR}));
  EXPECT_FALSE(recorder.Has("Fogf", {GL_FOG_END}));
  EXPECT_TRUE(glIsEnabled(GL_FOG));
  glGetFloatv(GL_FOG_DENSITY, &value);
  EXPECT_FLOAT_EQ(value, 0.3f);

  // Only the mode changes, and exp2 reaches GL as GL_EXP2.
  fog.mode = kGfxFogExp2;
  device->SetFog(fog);
  glGetIntegerv(GL_FOG_MODE, &mode);
  EXPECT_EQ(mode, GL_EXP2);
}

TEST_F(FixedFunctionStateTest, NormalizationAndWinding) {
  struct Case {
    int mode;
    bool normalize, rescale;
  };
  // Each mode enables at most one of GL_NORMALIZE and GL_RESCALE_NORMAL and turns the other off.
  const Case cases[] = {{kNormalizationDisabled, false, false}, {kRescaleNormals, false, true}, {kNormalize, true, false}};
  for (const Case& c : cases) {
    device->SetNormalizationBackface(c.mode, false);
    EXPECT_EQ(glIsEnabled(GL_NORMALIZE) != 0, c.normalize) << c.mode;
    EXPECT_EQ(glIsEnabled(GL_RESCALE_NORMAL) != 0, c.rescale) << c.mode;
  }
  // The mirror flag is set here so that the call below differs only in the backface, which must
  // cost exactly one glFrontFace.
  device->SetNormalizationBackface(kNormalize, true);
  GLCallRecorder recorder;
  device->SetNormalizationBackface(kNormalize, false);
  ASSERT_EQ(recorder.Count(), 1) << recorder.Describe();
  EXPECT_TRUE(recorder.Has("FrontFace", {GL_CW}));
  // The user's flip and a mirrored object cancel out.
  device->SetUserBackfaceMode(true);
  EXPECT_TRUE(device->GetUserBackfaceMode());
  GLint frontFace = 0;
  glGetIntegerv(GL_FRONT_FACE, &frontFace);
  EXPECT_EQ(frontFace, GL_CCW);
  device->SetNormalizationBackface(kNormalize, true);
  glGetIntegerv(GL_FRONT_FACE, &frontFace);
  EXPECT_EQ(frontFace, GL_CW);
}

}  // namespace
