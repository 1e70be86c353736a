// Immediate-mode drawing from scripts on the real OpenGL ES context: the
// script modes reach the driver as the right primitives, the matrix calls
// save and restore the device's three matrices, and a quad lands where the
// orthographic projection puts it.
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/Graphics/MatrixStack.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/GLSupport/GLCallRecorder.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Mono/MonoTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

// Builds a pure translation along x, and along y when given, so each matrix set in these tests
// differs from identity and from the others by its translation alone.
Matrix4x4f Translation(float x, float y = 0) {
  Matrix4x4f m;
  m.SetTranslate(Vector3f(x, y, 0));
  return m;
}

// Matrices are compared element by element within 1e-6, so float round-off from the device's copy
// does not fail the check.
bool Same(const Matrix4x4f& a, const Matrix4x4f& b) { return CompareApproximately(a, b, 1e-6f); }

// Each test gets a GLES device over the real test context, reset matrix stacks and the "gl" script
// bundle loaded; TearDown takes these down roughly in the reverse order.
class GLBindingTest : public ScriptBundleTest {
 protected:
  void SetUp() override {
    ScriptBundleTest::SetUp();
    // A GL context must exist before the device can be initialised, so the test stops here when
    // none can be made.
    ASSERT_TRUE(EnsureTestGLContext());
    // The console is captured only until SetUp returns, which keeps messages printed during device
    // start-up out of the test output.
    ConsoleCapture quiet;
    // The host is registered before InitializeGfxDevice, and its CreateMainWindowAndDevice hands
    // back the GLES device.
    SetGfxDeviceHost(&host);
    ASSERT_TRUE(InitializeGfxDevice());
    // Stacks start empty at every test, so the depth checks of 1 in the tests count only what the
    // scripts push and pop.
    ResetMatrixStacks();
    ASSERT_EQ(LoadManagers(Build("gl", "", {})), "");
  }
  void TearDown() override {
    ScriptBundleTest::TearDown();
    // The stacks are reset again after the scripts are unloaded, so one test's pushes cannot carry
    // into the next test's expected depth of 1.
    ResetMatrixStacks();
    DestroyGfxDevice();
    SetGfxDeviceHost(nullptr);
    ResetTestGLState();
  }
  // Runs a script method; false when it threw.
  bool Run(const char* method, void** arguments = nullptr) {
    // A null return from the static call is taken as a thrown exception; this only works for
    // script methods that return an object on success.
    return CallTestScriptStatic("GLChecks", method, arguments) != nullptr;
  }
  // Returns the script's own message: "" means it drew without complaint. "<exception>" stands for
  // a null result, and the UTF-8 copy from Mono is freed after it is copied into the std::string.
  std::string Draw(int mode) {
    void* arguments[] = {&mode};
    MonoObject* text = CallTestScriptStatic("GLChecks", "Draw", arguments);
    if (!text) return "<exception>";
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(text));
    std::string result(utf8);
    mono_free(utf8);
    return result;
  }
  void SetMatrices(const Matrix4x4f& view, const Matrix4x4f& world, const Matrix4x4f& projection) {
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    device.SetProjectionMatrix(projection);
  }
  // Checks all three device matrices, labelling each failure with the step and the matrix name.
  void ExpectMatrices(const Matrix4x4f& view, const Matrix4x4f& world, const Matrix4x4f& projection,
                      const char* what) {
    const GfxDevice& device = GetGfxDevice();
    EXPECT_TRUE(Same(device.GetViewMatrix(), view)) << what << ": view";
    EXPECT_TRUE(Same(device.GetWorldMatrix(), world)) << what << ": world";
    EXPECT_TRUE(Same(device.GetProjectionMatrix(), projection)) << what << ": projection";
  }
  // A nested host whose only job is to make the device a GLES one; the member instance lives as
  // long as the fixture.
  class Host : public GfxDeviceHost {
   public:
    GfxDevice* CreateMainWindowAndDevice() override { return CreateGfxDeviceGLES(); }
  } host;
};

// Mode 4 maps to triangles, 5 to a triangle strip, 7 to quads drawn as indexed triangles and 1 to
// lines; any other value must be refused with a message and no draw call.
TEST_F(GLBindingTest, BeginTakesTheFourScriptModesAndRefusesEveryOther) {
  TestFramebuffer framebuffer(8, 8);
  struct Case {
    int mode;
    const char* call;  // the draw call the driver sees
    double primitive;
  };
  const Case drawn[] = {{4, "DrawArrays", GL_TRIANGLES},
                        {5, "DrawArrays", GL_TRIANGLE_STRIP},
                        {7, "DrawElements", GL_TRIANGLES},  // quads as indexed triangle pairs
                        {1, "DrawArrays", GL_LINES}};
  // A fresh recorder per case means calls.size() counts only this mode's draw.
  for (const Case& c : drawn) {
    GLCallRecorder recorder;
    EXPECT_EQ(Draw(c.mode), "") << c.mode;
    const std::vector<GLCall> calls = recorder.Named(c.call);
    ASSERT_EQ(calls.size(), 1u) << c.mode << "\n" << recorder.Describe();
    EXPECT_EQ(calls[0].args[0], c.primitive) << c.mode;
    // Six vertices, or for quads the six indices of the one whole quad (the
    // two trailing vertices are not drawn).
    const bool indexed = std::string(c.call) == "DrawElements";
    // glDrawArrays takes (mode, first, count), so the count is argument 2. glDrawElements takes
    // (mode, count, type, indices), so the count is argument 1.
    EXPECT_EQ(calls[0].args[indexed ? 1 : 2], 6) << c.mode;
  }
  // Boundary and gap values around the accepted ones, 0, 2, 3, 6, 8 and -1, must all fail before
  // anything reaches the driver.
  for (int mode : {0, 2, 3, 6, 8, -1}) {
    GLCallRecorder recorder;
    EXPECT_EQ(Draw(mode), "Invalid mode for GL.Begin") << mode;
    EXPECT_EQ(recorder.Count("DrawArrays") + recorder.Count("DrawElements"), 0) << mode;
  }
}

// Three distinct translations (x = 1, 2, 3) let each restored matrix be told apart from the others
// and from what LoadOrtho or LoadIdentity leave behind.
TEST_F(GLBindingTest, PopRestoresAllThreeMatricesOverLoadOrthoAndLoadIdentity) {
  const Matrix4x4f view = Translation(1), world = Translation(2), projection = Translation(3);
  SetMatrices(view, world, projection);
  ConsoleCapture capture;
  ASSERT_TRUE(Run("PushChangePop"));
  ExpectMatrices(view, world, projection, "after the pop");
  EXPECT_EQ(capture.Count("Matrix stack"), 0) << capture.Text();
  // Depth 1 after a balanced push and pop means nothing was left on the view stack.
  EXPECT_EQ(GetViewMatrixStack().GetDepth(), 1);
}

TEST_F(GLBindingTest, LoadOrthoCoversTheUnitSquareAndLoadIdentityChangesOnlyTheView) {
  SetMatrices(Translation(1), Translation(2), Translation(3));
  ASSERT_TRUE(Run("LoadOrtho"));
  Matrix4x4f ortho;
  // The expected projection maps x and y from 0..1 onto the whole clip range, with depth from -1
  // to 100.
  ortho.SetOrtho(0, 1, 0, 1, -1, 100);
  EXPECT_TRUE(Same(GetGfxDevice().GetProjectionMatrix(), ortho));
  EXPECT_TRUE(Same(GetGfxDevice().GetViewMatrix(), Matrix4x4f::identity));
  SetMatrices(Translation(1), Translation(2), Translation(3));
  ASSERT_TRUE(Run("LoadIdentity"));
  ExpectMatrices(Matrix4x4f::identity, Translation(2), Translation(3), "LoadIdentity");
  // And GL draws with view x world = the world alone.
  GLfloat modelView[16];
  // GL stores the matrix column-major, so element 12 is the x translation. With the view at
  // identity and the world a translation by 2, it must read 2.
  glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
  EXPECT_FLOAT_EQ(modelView[12], 2.0f);
}

TEST_F(GLBindingTest, AnUnmatchedPopReportsEachStackAndLoadsTheIdentity) {
  SetMatrices(Translation(1), Translation(2), Translation(3));
  ConsoleCapture capture;
  ASSERT_TRUE(Run("PopMatrix"));
  // One "Matrix stack empty" report is expected for each of the view, world and projection stacks.
  EXPECT_EQ(capture.Count("Matrix stack empty"), 3) << capture.Text();
  ExpectMatrices(Matrix4x4f::identity, Matrix4x4f::identity, Matrix4x4f::identity, "the unmatched pop");
  // After the unmatched pop the stack is back at its base depth of 1 rather than below it.
  EXPECT_EQ(GetWorldMatrixStack().GetDepth(), 1);
}

// Translations 4, 5 and 6 are set so any reset to identity or to an earlier test's values would
// show.
TEST_F(GLBindingTest, InvalidateStateKeepsTheMatricesAndLeavesTheStacksAsTheyWere) {
  const Matrix4x4f view = Translation(4), world = Translation(5), projection = Translation(6);
  SetMatrices(view, world, projection);
  ConsoleCapture capture;
  ASSERT_TRUE(Run("InvalidateState"));
  ExpectMatrices(view, world, projection, "after the invalidation");
  EXPECT_EQ(GetProjectionMatrixStack().GetDepth(), 1);
  EXPECT_EQ(capture.Count("Matrix stack"), 0);
}

TEST_F(GLBindingTest, AQuadLandsWhereTheOrthoProjectionPutsItOverTheClearColour) {
  const int size = 16;
  TestFramebuffer framebuffer(size, size);
  GetGfxDevice().SetColor(ColorRGBA(1.0f, 0.5f, 0.0f, 1.0f));
  // The quad's corners are fractions of the 16-pixel target: x from 0.25 to 0.75 and y from 0.5 to
  // 1.
  float width = size, height = size, x0 = 0.25f, y0 = 0.5f, x1 = 0.75f, y1 = 1.0f;
  void* arguments[] = {&width, &height, &x0, &y0, &x1, &y1};
  ASSERT_TRUE(Run("ClearAndDrawQuad", arguments));
  const std::vector<unsigned char> pixels = framebuffer.Read();
  // Pixel centres inside the quad's 0.25..0.75 x 0.5..1 of the target.
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Pixel centres never fall on an edge: at x = 3 the centre is 3.5/16 = 0.21875, which is
      // outside, and at x = 4 it is 0.28125, which is inside. The strict comparisons therefore
      // decide every pixel.
      const float cx = (x + 0.5f) / size, cy = (y + 0.5f) / size;
      const bool inside = cx > x0 && cx < x1 && cy > y0 && cy < y1;
      const unsigned char* p = TestFramebuffer::Pixel(pixels, size, x, y);
      // Inside, the device colour (1, 0.5, 0) becomes bytes 255, 127.5 rounded to 128, and 0.
      // Outside the bytes must be 51, 102 and 153.
      const int expected[3] = {inside ? 255 : 51, inside ? 128 : 102, inside ? 0 : 153};
      // Only red, green and blue are compared, each within 1 to allow rounding; alpha is not
      // checked.
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], expected[c], 1) << x << "," << y << " channel " << c;
    }
  }
  // The script's push and pop left the device's matrices as they were.
  EXPECT_EQ(GetViewMatrixStack().GetDepth(), 1);
}

// The same camera is cleared twice: first with no Skybox component, then with one whose material
// is flat green. The red background and the translation-by-9 matrices show what each run touched.
TEST_F(GLBindingTest, ClearWithSkyboxDrawsTheCamerasSkyboxUnderItsMatricesAndNothingWithoutOne) {
  const int size = 8;
  TestFramebuffer framebuffer(size, size);
  GetGfxDevice().SetViewport(0, 0, size, size);
  MonoObject* cameraObject = CallTestScriptStatic("GLChecks", "SkyCamera", nullptr);
  Camera* camera = ScriptingObjectTo<Camera>(cameraObject);
  ASSERT_NE(camera, nullptr);
  float r = 0.0f, g = 1.0f, b = 0.0f;
  void* colour[] = {&r, &g, &b};
  Material* material = ScriptingObjectTo<Material>(CallTestScriptStatic("GLChecks", "FlatMaterial", colour));
  ASSERT_NE(material, nullptr);
  void* arguments[] = {cameraObject};
  auto Centre = [&] {
    const std::vector<unsigned char> pixels = framebuffer.Read();
    const unsigned char* p = TestFramebuffer::Pixel(pixels, size, size / 2, size / 2);
    return std::vector<int>{p[0], p[1], p[2]};
  };
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // Setting all three matrices to a translation by 9 means any matrix the call loads would be
  // noticed.
  const Matrix4x4f unchanged = Translation(9);
  SetMatrices(unchanged, unchanged, unchanged);
  {
    // Neither a Skybox component nor render settings: nothing happens.
    GLCallRecorder recorder;
    ASSERT_TRUE(Run("ClearWithSkybox", arguments));
    EXPECT_EQ(recorder.Count("Clear") + recorder.Count("DrawArrays") + recorder.Count("DrawElements"), 0);
    EXPECT_EQ(Centre(), (std::vector<int>{255, 0, 0}));
    ExpectMatrices(unchanged, unchanged, unchanged, "without a skybox");
  }
  // The Skybox is added only after the first run, so that run checks the branch with nothing to
  // draw.
  Skybox* skybox = static_cast<Skybox*>(AddComponent(camera->GetGameObject(), ClassID(Skybox)));
  ASSERT_NE(skybox, nullptr);
  skybox->SetMaterial(material);
  GLCallRecorder recorder;
  ASSERT_TRUE(Run("ClearWithSkybox", arguments));
  // Only the depth and stencil bits are cleared, so the green seen next comes from the skybox
  // drawing over the red, not from a colour clear.
  EXPECT_TRUE(recorder.Has("Clear", {GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT})) << recorder.Describe();
  EXPECT_EQ(Centre(), (std::vector<int>{0, 255, 0}));
  // The camera's matrices stay loaded.
  EXPECT_TRUE(Same(GetGfxDevice().GetProjectionMatrix(), camera->GetProjectionMatrix()));
  EXPECT_TRUE(Same(GetGfxDevice().GetViewMatrix(), camera->GetWorldToCameraMatrix()));
  DestroyObjectImmediate(camera->GetGameObjectPtr());
  // The shader is fetched before its material is destroyed, because it is reached through the
  // material.
  Shader* shader = material->GetShader();
  DestroySingleObject(material);
  DestroySingleObject(shader);
}

}  // namespace
