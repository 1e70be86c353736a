// The matrix stacks behind GL.PushMatrix / GL.PopMatrix, alone and over the
// device's matrices on the real context.
#include <gtest/gtest.h>

#include <memory>

#include "Platform/Shell/GLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/Graphics/MatrixStack.h"
#include "Runtime/Math/Vector3.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

// Gives each stack entry a distinct x translation, so a wrong pop shows up as a wrong matrix.
Matrix4x4f Translation(float x) {
  Matrix4x4f m;
  m.SetTranslate(Vector3f(x, 0, 0));
  return m;
}

// Uses a 1e-6 tolerance, because the matrices come back through float maths and GL.
bool Same(const Matrix4x4f& a, const Matrix4x4f& b) { return CompareApproximately(a, b, 1e-6f); }

TEST(MatrixStack, PopGivesBackWhatTheMatchingPushSaved) {
  MatrixStack stack;
  ConsoleCapture capture;
  // Each Push saves the matrix it is given; the pop that matches it hands that matrix back, so
  // these pushes leave 2 and then 1 to be restored.
  stack.Push(Translation(1));
  stack.Push(Translation(2));
  stack.Pop();
  EXPECT_TRUE(Same(stack.GetTop(), Translation(2)));
  stack.Pop();
  EXPECT_TRUE(Same(stack.GetTop(), Translation(1)));
  EXPECT_EQ(capture.Count("Matrix stack"), 0);
  // This third pop has no matching push: it logs one error that names the source file, and it
  // leaves the top and a depth of 1 in place.
  stack.Pop();
  EXPECT_EQ(capture.Count("Matrix stack empty"), 1);
  EXPECT_EQ(capture.Count("Runtime/Graphics/MatrixStack"), 1) << capture.Text();
  EXPECT_TRUE(Same(stack.GetTop(), Translation(1)));
  EXPECT_EQ(stack.GetDepth(), 1);
}

TEST(MatrixStack, FifteenPushesFitAndTheSixteenthIsRefused) {
  MatrixStack stack;
  ConsoleCapture capture;
  // The stack starts at depth 1, so 15 pushes bring it to 16, the full depth.
  for (int i = 1; i <= 15; ++i) stack.Push(Translation(float(i)));
  EXPECT_EQ(capture.Count("Matrix stack"), 0);
  EXPECT_EQ(stack.GetDepth(), 16);
  // The refused push logs a message and changes neither the depth nor any saved entry.
  stack.Push(Translation(99));
  EXPECT_EQ(capture.Count("Matrix stack full depth reached"), 1);
  EXPECT_EQ(stack.GetDepth(), 16);
  // Nothing was overwritten: the pops come back in reverse order.
  for (int i = 15; i >= 1; --i) {
    stack.Pop();
    EXPECT_TRUE(Same(stack.GetTop(), Translation(float(i)))) << i;
  }
  // Reset returns the stack to depth 1 with the identity on top.
  stack.Reset();
  EXPECT_EQ(stack.GetDepth(), 1);
  EXPECT_TRUE(Same(stack.GetTop(), Matrix4x4f::identity));
}

// The global device, made through a host as the player makes it.
class DeviceMatrixStackTest : public ::testing::Test {
 protected:
  // The host's factory is the one that InitializeGfxDevice calls through SetGfxDeviceHost, so the
  // test gets the GLES device over the test context.
  struct Host : GfxDeviceHost {
    GfxDevice* CreateMainWindowAndDevice() override { return CreateGfxDeviceGLES(); }
  };
  void SetUp() override {
    ASSERT_TRUE(EnsureTestGLContext());
    // Captures the console while the device starts up, so that start-up output stays out of the
    // test log.
    ConsoleCapture quiet;
    SetGfxDeviceHost(&host);
    ASSERT_TRUE(InitializeGfxDevice());
    // Clears whatever depth earlier code left on the global stacks, so every test starts with
    // nothing pushed.
    ResetMatrixStacks();
  }
  // Undoes SetUp in reverse order: stacks first, then the device, then its host and the GL state.
  void TearDown() override {
    ResetMatrixStacks();
    DestroyGfxDevice();
    SetGfxDeviceHost(nullptr);
    ResetTestGLState();
  }
  Host host;
};

TEST_F(DeviceMatrixStackTest, PopRestoresWhatPushSaved) {
  GfxDevice& device = GetGfxDevice();
  const Matrix4x4f view = Translation(1), world = Translation(2), projection = Translation(3);
  device.SetViewMatrix(view);
  device.SetWorldMatrix(world);
  device.SetProjectionMatrix(projection);
  // Saves the view, world and projection matrices together; the single pop below restores all
  // three.
  PushDeviceMatrices();
  device.SetViewMatrix(Translation(10));
  device.SetWorldMatrix(Translation(20));
  device.SetProjectionMatrix(Translation(30));
  ConsoleCapture capture;
  PopDeviceMatrices();
  EXPECT_EQ(capture.Count("Matrix stack"), 0);
  EXPECT_TRUE(Same(device.GetViewMatrix(), view));
  EXPECT_TRUE(Same(device.GetWorldMatrix(), world));
  EXPECT_TRUE(Same(device.GetProjectionMatrix(), projection));
  // And GL holds them: model-view is view x world.
  GLfloat modelView[16], projected[16];
  // GL stores matrices column-major, so element 12 is the x translation: model-view is view(1) +
  // world(2) = 3, and the projection is 3.
  glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
  glGetFloatv(GL_PROJECTION_MATRIX, projected);
  EXPECT_FLOAT_EQ(modelView[12], 3.0f);
  EXPECT_FLOAT_EQ(projected[12], 3.0f);
}

TEST_F(DeviceMatrixStackTest, PopWithoutPushReportsThriceAndLoadsTheOutermostMatrices) {
  GfxDevice& device = GetGfxDevice();
  device.SetViewMatrix(Translation(5));
  device.SetWorldMatrix(Translation(6));
  device.SetProjectionMatrix(Translation(7));
  ConsoleCapture capture;
  // The view, world and projection stacks each report being empty, which gives three messages, and
  // the outermost matrices they load are identities.
  PopDeviceMatrices();
  EXPECT_EQ(capture.Count("Matrix stack empty"), 3);
  EXPECT_TRUE(Same(device.GetViewMatrix(), Matrix4x4f::identity));
  EXPECT_TRUE(Same(device.GetWorldMatrix(), Matrix4x4f::identity));
  EXPECT_TRUE(Same(device.GetProjectionMatrix(), Matrix4x4f::identity));
  // After a push and its pop, an extra pop loads what that push saved.
  device.SetViewMatrix(Translation(8));
  PushDeviceMatrices();
  PopDeviceMatrices();
  device.SetViewMatrix(Translation(9));
  // This extra pop brings back Translation(8), which is what the last push saved, not the
  // Translation(9) set after it.
  PopDeviceMatrices();
  EXPECT_TRUE(Same(device.GetViewMatrix(), Translation(8)));
}

}  // namespace
