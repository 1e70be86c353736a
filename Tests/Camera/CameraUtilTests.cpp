// Camera math: the rounding of pixel rectangles, projecting and
// unprojecting through real camera matrices, frustum planes, and the saved
// device matrices on the real context.
#include <gtest/gtest.h>

#include <memory>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

TEST(CameraUtil, PixelRectanglesRoundHalvesUp) {
  struct Case {
    Rectf in;
    RectInt out;
  };
  const Case cases[] = {
      {Rectf(-0.5f, 1.49f, 10.6f, 0.4f), RectInt(0, 1, 11, 0)},
      {Rectf(-1.6f, 0.5f, 3, 3), RectInt(-2, 1, 3, 3)},
      {Rectf(-1.0f, 2.5f, 0.49f, 7.5f), RectInt(-1, 3, 0, 8)},
      {Rectf(240, 0, 240, 320), RectInt(240, 0, 240, 320)},
  };
  for (const Case& c : cases) {
    const RectInt r = RoundRectToRectInt(c.in);
    // On failure the message shows the input corner and the whole rounded rectangle.
    EXPECT_EQ(r, c.out) << c.in.x << " " << c.in.y << " -> " << r.x << " " << r.y << " " << r.width << " "
                        << r.height;
  }
}

// A perspective camera at the origin looking along world +z: world-to-camera
// flips z, so the camera-to-world z axis is (0, 0, -1).
struct TestCamera {
  // worldToClip is the projection times worldToCamera, and clipToWorld is its full inverse, which
  // unprojection needs.
  Matrix4x4f worldToCamera, cameraToWorld, projection, worldToClip, clipToWorld;
  RectInt viewport{0, 0, 480, 320};
  explicit TestCamera(bool orthographic) {
    worldToCamera.SetScale(Vector3f(1, 1, -1));
    // A scale by (1, 1, -1) is its own inverse, so one matrix serves both directions.
    cameraToWorld = worldToCamera;
    // Both projections use aspect 1.5, matching the 480 by 320 viewport; the orthographic box is
    // 15 by 10 units.
    if (orthographic)
      projection.SetOrtho(-7.5f, 7.5f, -5, 5, 0.3f, 1000);
    else
      projection.SetPerspective(60, 1.5f, 0.3f, 1000);
    worldToClip = projection;
    // Multiplying on the right makes the camera transform apply before the projection.
    worldToClip *= worldToCamera;
    Matrix4x4f::Invert_Full(worldToClip, clipToWorld);
  }
};

TEST(CameraUtil, ProjectAndUnprojectAtTheViewportCentre) {
  for (bool orthographic : {false, true}) {
    const TestCamera camera(orthographic);
    Vector3f world;
    // Screen (240, 160) is the centre of the viewport, and its z of 10 is a distance along the
    // view direction, so the point comes back 10 units ahead on the axis.
    ASSERT_TRUE(CameraUnProject(Vector3f(240, 160, 10), camera.cameraToWorld, camera.clipToWorld, camera.viewport,
                                world));
    EXPECT_NEAR(world.x, 0, 1e-4) << orthographic;
    EXPECT_NEAR(world.y, 0, 1e-4) << orthographic;
    EXPECT_NEAR(world.z, 10, 1e-3) << orthographic;

    Vector3f screen;
    ASSERT_TRUE(CameraProject(Vector3f(0, 0, 10), camera.cameraToWorld, camera.worldToClip, camera.viewport, screen));
    EXPECT_NEAR(screen.x, 240, 1e-3);
    EXPECT_NEAR(screen.y, 160, 1e-3);
    // Projection returns that distance in screen z, not a depth-buffer value.
    EXPECT_NEAR(screen.z, 10, 1e-4);
    // A point off the centre goes there and back.
    ASSERT_TRUE(CameraProject(Vector3f(1, -2, 20), camera.cameraToWorld, camera.worldToClip, camera.viewport, screen));
    ASSERT_TRUE(CameraUnProject(screen, camera.cameraToWorld, camera.clipToWorld, camera.viewport, world));
    EXPECT_NEAR(world.x, 1, 1e-3);
    EXPECT_NEAR(world.y, -2, 1e-3);
    EXPECT_NEAR(world.z, 20, 1e-3);
  }
  // Behind a perspective camera: still projected, with a negative distance.
  const TestCamera camera(false);
  Vector3f screen;
  EXPECT_TRUE(CameraProject(Vector3f(0, 1, -5), camera.cameraToWorld, camera.worldToClip, camera.viewport, screen));
  EXPECT_NEAR(screen.z, -5, 1e-4);
  // A matrix that maps everything to w = 0 fails.
  Matrix4x4f flat;
  for (int i = 0; i < 16; ++i) flat[i] = 0;
  EXPECT_FALSE(CameraProject(Vector3f(1, 1, 1), camera.cameraToWorld, flat, camera.viewport, screen));
  // The failed call overwrites the output: screen.x held the previous point's result and now reads
  // 0.
  EXPECT_EQ(screen.x, 0);
  Vector3f world;
  EXPECT_FALSE(CameraUnProject(Vector3f(1, 1, 1), camera.cameraToWorld, flat, camera.viewport, world));
}

// The six planes are unit length with normals pointing into the frustum; the checks below show
// that index 0 is left, 3 top, 4 near and 5 far.
TEST(CameraUtil, FrustumPlanesFaceInwards) {
  const TestCamera camera(false);
  Plane planes[6];
  ExtractProjectionPlanes(camera.worldToClip, planes);
  for (const Plane& plane : planes) {
    EXPECT_NEAR(Magnitude(plane.normal), 1, 1e-5);
    EXPECT_GT(plane.GetDistanceToPoint(Vector3f(0, 0, 10)), 0);
  }
  EXPECT_LT(planes[4].GetDistanceToPoint(Vector3f(0, 0, 0.1f)), 0);   // before the near plane
  EXPECT_LT(planes[5].GetDistanceToPoint(Vector3f(0, 0, 1001)), 0);   // beyond the far plane
  // The far plane sits 1000 units out, so the camera origin is about 1000 inside it.
  EXPECT_NEAR(planes[5].GetDistanceToPoint(Vector3f(0, 0, 0)), 1000, 0.5);
  EXPECT_LT(planes[0].GetDistanceToPoint(Vector3f(-100, 0, 10)), 0);  // left of the left plane
  EXPECT_LT(planes[3].GetDistanceToPoint(Vector3f(0, 100, 10)), 0);   // above the top plane
}

TEST(CameraUtil, SavedDeviceMatricesComeBackWorldIncluded) {
  ASSERT_TRUE(EnsureTestGLContext());
  ConsoleCapture quiet;
  std::unique_ptr<GfxDevice> device(CreateGfxDeviceGLES());
  Matrix4x4f view, world, projection;
  view.SetTranslate(Vector3f(0, 0, -5));
  world.SetScale(Vector3f(2, 2, 2));
  projection.SetPerspective(60, 1, 1, 10);
  device->SetViewMatrix(view);
  device->SetWorldMatrix(world);
  device->SetProjectionMatrix(projection);
  {
    // Restores the world, view and projection matrices when it leaves scope, as the three checks
    // after the block confirm.
    DeviceMatrixState saved(*device);
    LoadPixelMatrix(Rectf(0, 0, 480, 320), *device, false);
    // The pixel matrix scales x by 2/480, mapping the 480-pixel width onto a clip range of width
    // 2.
    EXPECT_NEAR(device->GetProjectionMatrix()[0], 2.0f / 480, 1e-7);
  }
  EXPECT_TRUE(CompareApproximately(device->GetWorldMatrix(), world, 1e-6f));
  EXPECT_TRUE(CompareApproximately(device->GetViewMatrix(), view, 1e-6f));
  EXPECT_TRUE(CompareApproximately(device->GetProjectionMatrix(), projection, 1e-6f));
  LoadFullScreenOrthoMatrix(*device);
  // A scale of 2 maps a 0 to 1 range onto clip space.
  EXPECT_NEAR(device->GetProjectionMatrix()[0], 2.0f, 1e-6);
  EXPECT_TRUE(CompareApproximately(device->GetViewMatrix(), Matrix4x4f::identity, 1e-6f));
  // Rounded the same way as RoundRectToRectInt, so -0.5, 1.49, 10.6 and 20.4 become 0, 1, 11 and
  // 20.
  SetViewportRectf(*device, Rectf(-0.5f, 1.49f, 10.6f, 20.4f));
  int viewport[4];
  device->GetViewport(viewport);
  EXPECT_EQ(viewport[0], 0);
  EXPECT_EQ(viewport[1], 1);
  EXPECT_EQ(viewport[2], 11);
  EXPECT_EQ(viewport[3], 20);
  // The device is destroyed here, before the GL state is reset, rather than at scope end after it.
  device.reset();
  ResetTestGLState();
}

}  // namespace
