// Cameras in the render manager's order, their pixel rectangle, aspect and
// stored-form rules, and their rendering on the real OpenGL ES context:
// the clear read back against the camera's background colour, messages to
// scripts in order, and an explicit render giving the caller's state back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "External/pixwright/Library/ChannelBindingSet.h"
#include "Platform/Shell/GLES.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CameraTimeSource.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Camera/CameraScriptStandIn.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

// Size of the test framebuffer. It is used for the centre pixel (24, 16) and for the half-viewport
// checks.
const int kWidth = 48, kHeight = 32;

// Gives each test a GL context, render-manager and render-settings managers, a framebuffer and a
// GLES device. TearDown takes these down in reverse order.
class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(EnsureTestGLContext());
    manager = static_cast<RenderManager*>(MakeTestManager(ClassID(RenderManager), ManagerContext::kRenderManager));
    settings = static_cast<RenderSettings*>(MakeTestManager(ClassID(RenderSettings), ManagerContext::kRenderSettings));
    framebuffer.reset(new TestFramebuffer(kWidth, kHeight));
    // Captures console output for the rest of SetUp, which includes the device's start-up.
    ConsoleCapture quiet;
    SetGfxDeviceHost(&host);
    ASSERT_TRUE(InitializeGfxDevice());
    // Matching the window rect to the framebuffer makes an on-screen camera's pixel rect map
    // one-to-one onto the pixels read back.
    manager->SetWindowRect(Rectf(0, 0, kWidth, kHeight));
  }
  void TearDown() override {
    // Game objects are destroyed first, while the device and the managers they register with still
    // exist.
    for (Korvo::GameObject* gameObject : gameObjects) DestroyGameObjectHierarchy(*gameObject);
    DestroyGfxDevice();
    SetGfxDeviceHost(nullptr);
    framebuffer.reset();
    ResetTestGLState();
    RemoveTestManager(settings, ManagerContext::kRenderSettings);
    RemoveTestManager(manager, ManagerContext::kRenderManager);
  }
  Camera* MakeCamera(const char* name, float depth) {
    Korvo::GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
    gameObjects.push_back(gameObject);
    Camera* camera = static_cast<Camera*>(AddComponent(*gameObject, ClassID(Camera)));
    camera->SetDepth(depth);
    // Re-added so the depth takes effect.
    camera->SetEnabled(false);
    camera->SetEnabled(true);
    return camera;
  }
  CameraScriptStandIn* AddScript(Camera* camera, const char* label) {
    CameraScriptStandIn* script = static_cast<CameraScriptStandIn*>(
        AddComponent(camera->GetGameObject(), ClassID(CameraScriptStandIn)));
    script->label = label;
    return script;
  }
  // Dereferences the manager's PPtr list so it can be compared with a plain vector of cameras.
  std::vector<Camera*> Order(const RenderManager::CameraContainer& list) {
    std::vector<Camera*> cameras;
    for (const PPtr<Camera>& entry : list) cameras.push_back(entry.Deref());
    return cameras;
  }

  class Host : public GfxDeviceHost {
   public:
    // Makes InitializeGfxDevice create a GLES device on the test's context.
    GfxDevice* CreateMainWindowAndDevice() override { return CreateGfxDeviceGLES(); }
  } host;
  RenderManager* manager = nullptr;
  RenderSettings* settings = nullptr;
  std::unique_ptr<TestFramebuffer> framebuffer;
  std::vector<Korvo::GameObject*> gameObjects;
};

// Cameras sort by ascending depth, and equal depths keep their order of arrival, so -1 comes
// first, then a and c at depth 1.
TEST_F(CameraTest, CamerasRenderInDepthOrder) {
  Camera* a = MakeCamera("a", 1);
  Camera* b = MakeCamera("b", -1);
  Camera* c = MakeCamera("c", 1);  // equal depth: after a
  EXPECT_EQ(Order(manager->GetOnscreenCameras()), (std::vector<Camera*>{b, a, c}));
  // Re-added: behind the others of its depth.
  a->SetEnabled(false);
  a->SetEnabled(true);
  EXPECT_EQ(Order(manager->GetOnscreenCameras()), (std::vector<Camera*>{b, c, a}));
  a->SetEnabled(false);
  EXPECT_EQ(Order(manager->GetOnscreenCameras()), (std::vector<Camera*>{b, c}));
  // No camera has a target texture, so the off-screen list stays empty.
  EXPECT_TRUE(manager->GetOffscreenCameras().empty());
}

TEST_F(CameraTest, CameraChangesInsideARenderStepWaitForItsEnd) {
  Camera* a = MakeCamera("a", 0);
  Camera* b = MakeCamera("b", 1);
  Camera* c = MakeCamera("c", 2);
  // The event list is static and outlives each test, so it is cleared before this test records.
  CameraScriptStandIn::Events().clear();
  // a's script disables b and disables and re-enables itself: the lists
  // stay as they are during the step; b, disabled when its turn comes, is
  // not rendered.
  CameraScriptStandIn* script = AddScript(a, "a");
  // b's script records nothing, because b is disabled before its turn; c has no script.
  AddScript(b, "b");
  script->onMessage = [&](const std::string& message) {
    if (message != "OnPreRender") return;
    b->SetEnabled(false);
    a->SetEnabled(false);
    a->SetEnabled(true);
    EXPECT_EQ(Order(manager->GetOnscreenCameras()), (std::vector<Camera*>{a, b, c}));
    // a left the manager: the current camera moved on at once, to the
    // first listed camera that is not a (a itself is still listed).
    EXPECT_EQ(manager->GetCurrentCamera(), b);
  };
  manager->RenderCameras();
  // Only a's three messages appear, since b is skipped and c records nothing.
  EXPECT_EQ(CameraScriptStandIn::Events(),
            (std::vector<std::string>{"OnPreCull a", "OnPreRender a", "OnPostRender a"}));
  // Removals first, then insertions: a is listed again, in depth order.
  EXPECT_EQ(Order(manager->GetOnscreenCameras()), (std::vector<Camera*>{a, c}));
  EXPECT_EQ(manager->GetCurrentCamera(), c);  // the last camera visited stays current
  EXPECT_FALSE(manager->IsInsideRenderOrCull());
  // The hook captures this test's locals by reference, so it is cleared before they go out of
  // scope.
  script->onMessage = nullptr;
}

TEST_F(CameraTest, ACameraDisabledInOnPreCullIsNotRendered) {
  Camera* a = MakeCamera("a", 0);
  CameraScriptStandIn* script = AddScript(a, "a");
  CameraScriptStandIn::Events().clear();
  script->onMessage = [&](const std::string& message) {
    if (message == "OnPreCull") a->SetEnabled(false);
  };
  manager->RenderCameras();
  // Disabling the camera in OnPreCull stops it before OnPreRender, so only the cull message is
  // recorded.
  EXPECT_EQ(CameraScriptStandIn::Events(), (std::vector<std::string>{"OnPreCull a"}));
  // The camera also leaves the list once the step ends.
  EXPECT_TRUE(manager->GetOnscreenCameras().empty());
  script->onMessage = nullptr;
}

TEST_F(CameraTest, PixelRectAndAspectFollowTheViewport) {
  manager->SetWindowRect(Rectf(0, 0, 480, 320));
  Camera* camera = MakeCamera("cam", 0);
  struct Case {
    Rectf viewport;
    Rectf pixels;
    bool valid;
  };
  // The viewport is clipped to [0, 1] and then scaled to 480x320. For x -0.25 with width 0.5, the
  // clipped span 0 to 0.25 gives x 0 and width 120. For x 1.5 the span is empty, so the width is 0
  // and x stays at 720. Any zero-size rect is not valid to render.
  const Case cases[] = {
      {Rectf(0.5f, 0, 1, 1), Rectf(240, 0, 240, 320), true},
      {Rectf(0, 0, 1, 1), Rectf(0, 0, 480, 320), true},
      {Rectf(-0.25f, 0.5f, 0.5f, 0.25f), Rectf(0, 160, 120, 80), true},
      {Rectf(1.5f, 0, 1, 1), Rectf(720, 0, 0, 320), false},
      {Rectf(0, 0, 0, 1), Rectf(0, 0, 0, 320), false},
  };
  for (const Case& c : cases) {
    camera->SetNormalizedViewportRect(c.viewport);
    const Rectf rect = camera->GetPixelRect();
    EXPECT_EQ(rect.x, c.pixels.x) << c.viewport.x;
    EXPECT_EQ(rect.y, c.pixels.y) << c.viewport.x;
    EXPECT_EQ(rect.width, c.pixels.width) << c.viewport.x;
    EXPECT_EQ(rect.height, c.pixels.height) << c.viewport.x;
    EXPECT_EQ(camera->IsValidToRender(), c.valid) << c.viewport.x;
  }
  camera->SetNormalizedViewportRect(Rectf(0.5f, 0, 1, 1));
  manager->SetWindowRect(Rectf(0, 0, 480, 320));  // on-screen cameras recompute an implicit aspect
  // The viewport (0.5, 0, 1, 1) clips to a 240x320 pixel rect, which gives an aspect of 240/320 =
  // 0.75.
  EXPECT_FLOAT_EQ(camera->GetAspect(), 0.75f);
  // A script's aspect stays.
  camera->SetAspect(2);
  manager->SetWindowRect(Rectf(0, 0, 480, 320));
  EXPECT_FLOAT_EQ(camera->GetAspect(), 2.0f);
  // A script's projection stays until reset.
  Matrix4x4f custom = Matrix4x4f::identity;
  // Marks the first element of the matrix, so the check below shows whether SetFov rebuilt the
  // projection.
  custom[0] = 3;
  camera->SetProjectionMatrix(custom);
  camera->SetFov(30);
  EXPECT_EQ(camera->GetProjectionMatrix()[0], 3.0f);
  camera->ResetProjectionMatrix();
  // After the reset, the fov-derived projection replaces the custom one.
  EXPECT_NE(camera->GetProjectionMatrix()[0], 3.0f);
}

TEST_F(CameraTest, StoredValuesAreMadeConsistentAndOldClearFlagsConverted) {
  Camera* camera = MakeCamera("cam", 0);
  struct Case {
    uint32_t stored, loaded;
  };
  // Each pair is an old stored value and the flag it converts to when no skybox takes over. The
  // values 1 to 4 are current flags and pass through unchanged, for example {3, 3}.
  const Case cases[] = {{0x4100, 2}, {0x4000, 2}, {0, 4}, {0x100, 3}, {0x4001, 1}, {3, 3}, {1, 1}};
  // An enabled Skybox with a scene skybox material on a perspective camera
  // turns every old value into the skybox clear; values 1 to 4 stay.
  Material* sky = static_cast<Material*>(Object::CreateInstance(ClassID(Material)));
  sky->Reset();
  settings->SetSkyboxMaterial(RenderSettings::MaterialReference(sky->GetInstanceID()));
  Skybox* skybox = static_cast<Skybox*>(AddComponent(camera->GetGameObject(), ClassID(Skybox)));
  struct Setup {
    const char* name;
    bool skyboxEnabled, orthographic;
    bool skyboxWins;
  } setups[] = {{"no skybox", false, false, false}, {"skybox", true, false, true}, {"orthographic", true, true, false}};
  for (const Setup& setup : setups) {
    skybox->SetEnabled(setup.skyboxEnabled);
    camera->SetOrthographic(setup.orthographic);
    for (const Case& c : cases) {
      camera->SetClearFlags(c.stored);
      camera->ConvertLegacyClearFlags();
      // With the skybox in use, any value outside 1 to 4 becomes 1. For example, 0x4100 loads as 1
      // instead of 2.
      const uint32_t want = setup.skyboxWins && (c.stored < 1 || c.stored > 4) ? 1u : c.loaded;
      EXPECT_EQ(camera->GetClearFlags(), want) << setup.name << " " << std::hex << c.stored;
    }
  }
  // The settings drop their reference before the material is destroyed.
  settings->SetSkyboxMaterial(RenderSettings::MaterialReference());
  DestroySingleObject(sky);
  camera->SetOrthographic(false);
  // Perspective: a zero near plane is raised to 0.01, and the far plane is pushed to 0.02 so it
  // stays beyond it.
  camera->SetNear(0);
  camera->SetFar(0.005f);
  camera->CheckConsistency();
  EXPECT_FLOAT_EQ(camera->GetNear(), 0.01f);
  EXPECT_FLOAT_EQ(camera->GetFar(), 0.02f);
  camera->SetOrthographic(true);
  // Orthographic keeps a zero near plane and only raises the far plane, here to 0.01.
  camera->SetNear(0);
  camera->SetFar(0.005f);
  camera->CheckConsistency();
  EXPECT_FLOAT_EQ(camera->GetNear(), 0.0f);
  EXPECT_FLOAT_EQ(camera->GetFar(), 0.01f);
}

TEST_F(CameraTest, ProjectAndUnprojectThroughTheCamera) {
  manager->SetWindowRect(Rectf(0, 0, 480, 320));
  Camera* camera = MakeCamera("cam", 0);
  // The default camera sits at the origin looking along +z, so the window centre (240, 160) at
  // depth 10 maps to world (0, 0, 10).
  const Vector3f world = camera->ScreenToWorldPoint(Vector3f(240, 160, 10));
  EXPECT_NEAR(world.x, 0, 1e-4);
  EXPECT_NEAR(world.y, 0, 1e-4);
  EXPECT_NEAR(world.z, 10, 1e-3);
  const Vector3f screen = camera->WorldToScreenPoint(Vector3f(0, 0, 10));
  EXPECT_NEAR(screen.x, 240, 1e-3);
  EXPECT_NEAR(screen.y, 160, 1e-3);
  const Vector3f viewport = camera->WorldToViewportPoint(Vector3f(0, 0, 10));
  EXPECT_NEAR(viewport.x, 0.5f, 1e-5);
  const Ray ray = camera->ScreenPointToRay(Vector3f(240, 160, 0));
  EXPECT_NEAR(ray.direction.z, 1, 1e-5);
  // The ray starts on the near plane, not at the camera's position.
  EXPECT_NEAR(ray.origin.z, camera->GetNear(), 1e-4);
}

// The clear colour as GL stores it in an 8-bit channel.
unsigned char Byte(float value) { return static_cast<unsigned char>(value * 255.0f + 0.5f); }

TEST_F(CameraTest, ClearFlagsDecideWhatIsCleared) {
  Camera* camera = MakeCamera("cam", 0);
  const ColorRGBA background(0.2f, 0.4f, 0.6f, 1.0f);
  camera->SetBackgroundColor(background);
  struct Case {
    uint32_t flags;
    bool colour, depth;
  };
  // No skybox material anywhere: Skybox clears like solid colour.
  const Case cases[] = {{kCameraClearSkybox, true, true},
                        {kCameraClearSolidColor, true, true},
                        {kCameraClearDepthOnly, false, true},
                        {kCameraClearDontClear, false, false}};
  for (const Case& c : cases) {
    // Filling with red and depth 0.25 first makes anything the camera leaves uncleared show
    // through.
    glClearColor(1, 0, 0, 1);
    glClearDepthf(0.25f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Raw GL calls bypass the device, so its state is invalidated before and after them.
    GetGfxDevice().InvalidateState();
    camera->SetClearFlags(c.flags);
    manager->RenderCameras();
    const std::vector<unsigned char> pixels = framebuffer->Read();
    const unsigned char* p = TestFramebuffer::Pixel(pixels, kWidth, kWidth / 2, kHeight / 2);
    if (c.colour) {
      EXPECT_EQ(p[0], Byte(background.r)) << c.flags;
      EXPECT_EQ(p[1], Byte(background.g)) << c.flags;
      EXPECT_EQ(p[2], Byte(background.b)) << c.flags;
    } else {
      EXPECT_EQ(p[0], 255) << c.flags;
      EXPECT_EQ(p[1], 0) << c.flags;
    }
    // Depth: a raw-GL quad at depth 0.5 passes only where depth was cleared to 1.
    const GLfloat quad[] = {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0};
    GetGfxDevice().InvalidateState();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // With depth writes off, the quad leaves the depth buffer as the camera left it.
    glDepthMask(GL_FALSE);
    glColor4f(1, 1, 1, 1);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, quad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    GetGfxDevice().InvalidateState();
    const std::vector<unsigned char> after = framebuffer->Read();
    const unsigned char* q = TestFramebuffer::Pixel(after, kWidth, kWidth / 2, kHeight / 2);
    // A passed white quad makes green and blue both 255. Neither the background (0.4, 0.6) nor the
    // red fill can give that.
    EXPECT_EQ(q[1] == 255 && q[2] == 255, c.depth) << c.flags;
    // The camera's render must leave the scissor test switched off.
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << c.flags;
  }
}

TEST_F(CameraTest, AViewportClearsOnlyItsPixels) {
  Camera* camera = MakeCamera("cam", 0);
  camera->SetClearFlags(kCameraClearSolidColor);
  camera->SetBackgroundColor(ColorRGBA(0, 1, 0, 1));
  // On a 48x32 target this is the quarter at x >= 24 and y >= 16, and only that quarter turns
  // green. The rest keeps the blue fill.
  camera->SetNormalizedViewportRect(Rectf(0.5f, 0.5f, 0.5f, 0.5f));
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  GetGfxDevice().InvalidateState();
  manager->RenderCameras();
  const std::vector<unsigned char> pixels = framebuffer->Read();
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const unsigned char* p = TestFramebuffer::Pixel(pixels, kWidth, x, y);
      const bool inside = x >= kWidth / 2 && y >= kHeight / 2;
      ASSERT_EQ(p[1], inside ? 255 : 0) << x << "," << y;
      ASSERT_EQ(p[2], inside ? 0 : 255) << x << "," << y;
    }
  }
  int viewport[4];
  // After the render the device viewport stays at the camera's rect: x 24 and width 24.
  GetGfxDevice().GetViewport(viewport);
  EXPECT_EQ(viewport[0], kWidth / 2);
  EXPECT_EQ(viewport[2], kWidth / 2);
  EXPECT_EQ(manager->GetCurrentViewport(), RectInt(kWidth / 2, kHeight / 2, kWidth / 2, kHeight / 2));
}

TEST_F(CameraTest, BuiltinValuesOfTheCamera) {
  Camera* camera = MakeCamera("cam", 0);
  camera->SetNear(0.5f);
  camera->SetFar(100);
  // Pins the frame time at 2 seconds. The hook is reset after rendering so that other tests get
  // the default source.
  SetCameraTimeSource([] {
    CameraFrameTime time;
    time.currentTime = 2.0;
    return time;
  });
  manager->RenderCameras();
  SetCameraTimeSource(nullptr);
  const BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
  const Vector4f z = values.GetVectorParam(kShaderVecZBufferParams);
  // With near 0.5 and far 100: x = 1 - far/near = -199, y = far/near = 200, z = x/far and w =
  // y/far = 2.
  EXPECT_FLOAT_EQ(z.x, 1 - 200.0f);
  EXPECT_FLOAT_EQ(z.y, 200.0f);
  EXPECT_FLOAT_EQ(z.z, (1 - 200.0f) / 100.0f);
  EXPECT_FLOAT_EQ(z.w, 2.0f);
  const Vector4f projection = values.GetVectorParam(kShaderVecProjectionParams);
  // The projection params carry near (0.5) in y and 1/far (0.01) in w.
  EXPECT_FLOAT_EQ(projection.y, 0.5f);
  EXPECT_FLOAT_EQ(projection.w, 0.01f);
  const Vector4f t = values.GetVectorParam(kShaderVecTime);
  // For t = 2 the time vector is (t/20, t, 2t, 3t) = (0.1, 2, 4, 6).
  EXPECT_FLOAT_EQ(t.x, 0.1f);
  EXPECT_FLOAT_EQ(t.y, 2.0f);
  EXPECT_FLOAT_EQ(t.z, 4.0f);
  EXPECT_FLOAT_EQ(t.w, 6.0f);
  const Vector4f pi = values.GetVectorParam(kShaderVecPiTime);
  // Each value is a multiple of t reduced modulo pi. For example, 2t = 4 gives 4 - pi = 0.858407,
  // and 4t = 8 gives 8 - 2pi = 1.716815.
  EXPECT_NEAR(pi.x, 2.0f, 1e-5);
  EXPECT_NEAR(pi.y, 0.858407f, 1e-5);
  EXPECT_NEAR(pi.z, 2.858407f, 1e-5);
  EXPECT_NEAR(pi.w, 1.716815f, 1e-5);
  EXPECT_NEAR(values.GetVectorParam(kShaderVecSinTime).w, std::sin(2.0f), 1e-6);
  const Vector4f screen = values.GetVectorParam(kShaderVecScreenParams);
  EXPECT_FLOAT_EQ(screen.x, kWidth);
  // Screen params hold the pixel width (48) in x and 1 + 1/48 in z.
  EXPECT_FLOAT_EQ(screen.z, 1 + 1.0f / kWidth);
}

TEST_F(CameraTest, AnExplicitRenderGivesTheCallersStateBack) {
  Camera* onscreen = MakeCamera("main", 0);
  Camera* other = MakeCamera("other", 1);
  other->SetEnabled(false);
  other->SetClearFlags(kCameraClearSolidColor);
  other->SetBackgroundColor(ColorRGBA(1, 1, 0, 1));
  other->SetNormalizedViewportRect(Rectf(0, 0, 0.5f, 0.5f));
  GfxDevice& device = GetGfxDevice();
  manager->SetCurrentCamera(onscreen);
  // The caller's viewport, current camera and matrices are set to distinctive values so that their
  // return can be checked after the render.
  device.SetViewport(1, 2, 3, 4);
  Matrix4x4f view, world, projection;
  view.SetTranslate(Vector3f(1, 2, 3));
  world.SetScale(Vector3f(2, 3, 4));
  projection.SetOrtho(0, 10, 0, 10, -1, 1);
  device.SetViewMatrix(view);
  device.SetWorldMatrix(world);
  device.SetProjectionMatrix(projection);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);

  other->RenderExplicit(kRenderFlagSetRenderTarget);  // disabled, still rendered
  const std::vector<unsigned char> pixels = framebuffer->Read();
  // One pixel inside the other camera's lower quarter turns yellow (red 255), while the opposite
  // corner keeps the black fill.
  EXPECT_EQ(TestFramebuffer::Pixel(pixels, kWidth, 1, 1)[0], 255);
  EXPECT_EQ(TestFramebuffer::Pixel(pixels, kWidth, kWidth - 1, kHeight - 1)[0], 0);
  int viewport[4];
  device.GetViewport(viewport);
  EXPECT_EQ(viewport[0], 1);
  EXPECT_EQ(viewport[3], 4);
  // The explicit render puts back the current camera, the viewport and all three matrices.
  EXPECT_EQ(manager->GetCurrentCamera(), onscreen);
  EXPECT_TRUE(CompareApproximately(device.GetViewMatrix(), view, 1e-6f));
  EXPECT_TRUE(CompareApproximately(device.GetWorldMatrix(), world, 1e-6f));
  EXPECT_TRUE(CompareApproximately(device.GetProjectionMatrix(), projection, 1e-6f));
}

TEST_F(CameraTest, ACameraWithATargetTextureDrawsIntoItAndTheNextDrawsToTheScreen) {
  RenderTexture* target = static_cast<RenderTexture*>(Object::CreateInstance(ClassID(RenderTexture)));
  target->Reset();
  target->SetWidth(16);
  target->SetHeight(8);
  target->PostLoad(4);
  Camera* offscreen = MakeCamera("offscreen", 0);
  Camera* onscreen = MakeCamera("onscreen", 1);
  for (Camera* camera : {offscreen, onscreen}) camera->SetClearFlags(kCameraClearSolidColor);
  offscreen->SetBackgroundColor(ColorRGBA(0, 1, 0, 1));
  onscreen->SetBackgroundColor(ColorRGBA(1, 0, 1, 1));
  offscreen->SetNormalizedViewportRect(Rectf(0.5f, 0, 0.5f, 1));
  offscreen->SetTargetTexture(target);
  // Setting a target texture moves the camera from the on-screen list to the off-screen list.
  EXPECT_EQ(Order(manager->GetOffscreenCameras()), (std::vector<Camera*>{offscreen}));
  EXPECT_EQ(Order(manager->GetOnscreenCameras()), (std::vector<Camera*>{onscreen}));
  // The pixel rectangle is the texture's, not the window's.
  const Rectf rect = offscreen->GetPixelRect();
  // The viewport (0.5, 0, 0.5, 1) on the 16x8 texture gives x 8, width 8 and height 8.
  EXPECT_EQ(rect.x, 8);
  EXPECT_EQ(rect.width, 8);
  EXPECT_EQ(rect.height, 8);

  // The texture holds red first, so the camera's clear shows where it lands.
  RenderTexture::SetActive(target);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  RenderTexture::SetActive(nullptr);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);

  manager->RenderOffscreenCameras();
  // The off-screen pass leaves the camera's texture active.
  EXPECT_EQ(RenderTexture::GetActive(), target);
  EXPECT_EQ(offscreen->GetCurrentTargetTexture(), target);
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
  const std::vector<unsigned char> texels = ReadFramebufferRGBA(static_cast<unsigned>(bound), 16, 8);
  // Texel x = 3 lies outside the camera's right half and keeps the red fill; x = 12 was cleared
  // green.
  EXPECT_EQ(TestFramebuffer::Pixel(texels, 16, 3, 4)[0], 255);   // left half untouched
  EXPECT_EQ(TestFramebuffer::Pixel(texels, 16, 12, 4)[1], 255);  // right half cleared green
  EXPECT_EQ(TestFramebuffer::Pixel(texels, 16, 12, 4)[0], 0);

  // The on-screen pass rebinds the test framebuffer and uses the full 48-pixel width.
  manager->RenderCameras();
  EXPECT_EQ(RenderTexture::GetActive(), nullptr);
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
  EXPECT_EQ(static_cast<unsigned>(bound), framebuffer->Name());
  int viewport[4];
  GetGfxDevice().GetViewport(viewport);
  EXPECT_EQ(viewport[2], kWidth);
  const std::vector<unsigned char> pixels = framebuffer->Read();
  // The on-screen camera's magenta clear reads as red 255 and green 0.
  EXPECT_EQ(TestFramebuffer::Pixel(pixels, kWidth, kWidth - 1, 0)[0], 255);
  EXPECT_EQ(TestFramebuffer::Pixel(pixels, kWidth, kWidth - 1, 0)[1], 0);

  // An explicit render into the texture gives the screen back.
  offscreen->RenderExplicit(kRenderFlagSetRenderTarget);
  EXPECT_EQ(RenderTexture::GetActive(), nullptr);
  // Without its texture the camera is an on-screen camera of the window's size.
  DestroySingleObject(target);
  // With the texture destroyed, the rect falls back to the window: half of 48 is 24.
  EXPECT_EQ(offscreen->GetPixelRect().width, kWidth / 2);
  offscreen->SetTargetTexture(nullptr);
  // Clearing the target moves the camera back off the off-screen list.
  EXPECT_TRUE(manager->GetOffscreenCameras().empty());
}

// A drawable box at a world position, recording what the scene tells it.
class TestRenderer : public BaseRenderer {
 public:
  // The layer defaults to 0, which every mask used here includes.
  TestRenderer(const Vector3f& position, int layer = 0) : BaseRenderer(kRendererMesh), position(position), layer(layer) {}
  // Culling needs only the bounds, position and layer, so drawing does nothing.
  void Render(int, const ChannelBindingSet&) override {}
  PPtr<Material> GetMaterial(int) const override { return PPtr<Material>(); }
  void GetPositionAndRotation(Vector3f& p, Quaternionf& r) const override {
    p = position;
    r = Quaternionf(0, 0, 0, 1);
  }
  void GetLocalAABB(AABB& out) const override { out = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)); }
  int GetLayer() const override { return layer; }
  // Culling fixtures: nothing to draw.
  int GetMaterialCount() const override { return 0; }
  Matrix4x4f GetTransformWorldMatrix() const override {
    Matrix4x4f m;
    m.SetTranslate(position);
    return m;
  }
  Matrix4x4f GetTransformWorldToLocalNoScale() const override {
    Matrix4x4f m;
    m.SetTranslate(-position);
    return m;
  }
  // wantsWillRender decides whether the cull sends SendWillRenderObject. The counters below record
  // each message, and the hooks let a test act from inside it.
  bool WantsWillRenderObject() const override { return wantsWillRender; }
  void SendWillRenderObject() override {
    ++willRender;
    if (onWillRender) onWillRender();
  }
  void BecameVisible() override {
    ++visible;
    if (onVisible) onVisible();
  }
  void BecameInvisible() override { ++invisible; }

  Vector3f position;
  int layer;
  bool wantsWillRender = false;
  int willRender = 0, visible = 0, invisible = 0;
  std::function<void()> onWillRender;
  std::function<void()> onVisible;
};

class CullingTest : public CameraTest {
 protected:
  void SetUp() override {
    CameraTest::SetUp();
    scene = static_cast<Scene*>(MakeTestManager(ClassID(Scene), ManagerContext::kScene));
  }
  // Renderers are destroyed while the scene they are registered with still exists.
  void TearDown() override {
    renderers.clear();
    RemoveTestManager(scene, ManagerContext::kScene);
    CameraTest::TearDown();
  }
  // The vector owns the renderer. The raw pointer returned stays valid until that vector entry is
  // reset or erased.
  TestRenderer* Add(const Vector3f& position, int layer = 0) {
    renderers.emplace_back(new TestRenderer(position, layer));
    scene->AddRenderer(*renderers.back());
    return renderers.back().get();
  }
  Scene* scene = nullptr;
  std::vector<std::unique_ptr<TestRenderer>> renderers;
};

TEST_F(CullingTest, TwoCamerasShareOneSlotAndTheUnseenBecomeInvisibleAFrameLater) {
  Camera* first = MakeCamera("first", 0);
  Camera* second = MakeCamera("second", 1);
  TestRenderer* seen = Add(Vector3f(0, 0, 10));
  TestRenderer* behind = Add(Vector3f(0, 0, -10));
  manager->RenderCameras();
  EXPECT_EQ(seen->visible, 1);
  EXPECT_EQ(behind->visible, 0);
  ASSERT_EQ(first->GetVisibleList().size(), 1u);
  ASSERT_EQ(second->GetVisibleList().size(), 1u);
  // Both cameras sit at the origin and see the same renderer, so their visible lists hold the same
  // shared entry.
  EXPECT_EQ(first->GetVisibleList()[0], second->GetVisibleList()[0]);
  EXPECT_EQ(first->GetVisibleList()[0]->node->renderer, seen);

  // Driven by frame: seen in frame 1, not in frame 2 -> invisible at the
  // start of frame 3 (the sweep takes frame 2's counter).
  Culler& culler = first->GetCuller();
  // A zero layer distance means no per-layer limit, as otherLayer at 60 shows in
  // LayerCullDistanceAndMask.
  float distances[32] = {};
  // Mask ~0u culls every layer. The last argument is the frame number stamped on each renderer
  // that is seen.
  culler.Cull(first->GetPosition(), first->GetWorldToClipMatrix(), ~0u, distances, 1);
  scene->ReleaseUnseenSlots(1);
  EXPECT_TRUE(seen->HasSceneSlot());
  seen->position = Vector3f(0, 0, -20);
  // The scene must be told of the move, or the next cull would use the old bounds.
  scene->UpdateRendererBounds(seen->GetSceneNode());
  culler.Cull(first->GetPosition(), first->GetWorldToClipMatrix(), ~0u, distances, 2);
  EXPECT_EQ(seen->invisible, 0);
  scene->ReleaseUnseenSlots(2);
  // The frame-2 sweep drops the slot not stamped in frame 2 and sends BecameInvisible once.
  EXPECT_EQ(seen->invisible, 1);
  EXPECT_FALSE(seen->HasSceneSlot());
  // Losing the slot does not count as a fresh visibility; visible stays at 1 from frame 1.
  EXPECT_EQ(seen->visible, 1);
}

// The sweep is skipped when every held slot was stamped in the frame: a
// renderer seen and then taken out of the scene in that frame must not make
// an unseen one look seen.
TEST_F(CullingTest, TheSweepReleasesEveryUnseenSlotWhatEverLeftTheSceneInTheFrame) {
  Camera* camera = MakeCamera("cam", 0);
  TestRenderer* a = Add(Vector3f(0, 0, 10));
  TestRenderer* b = Add(Vector3f(1, 0, 10));
  TestRenderer* c = Add(Vector3f(-1, 0, 10));
  Culler& culler = camera->GetCuller();
  float distances[32] = {};
  auto cull = [&](int frame) {
    culler.Cull(camera->GetPosition(), camera->GetWorldToClipMatrix(), ~0u, distances, frame);
    culler.Flush();
  };
  auto move = [&](TestRenderer* r, float z) {
    r->position.z = z;
    scene->UpdateRendererBounds(r->GetSceneNode());
  };
  cull(1);
  scene->ReleaseUnseenSlots(1);
  EXPECT_TRUE(a->HasSceneSlot() && b->HasSceneSlot() && c->HasSceneSlot());
  EXPECT_EQ(a->invisible + b->invisible + c->invisible, 0);

  // Frame 2: a and b seen, c behind; a then leaves the scene.
  move(c, -10);
  cull(2);
  // a is removed after it was stamped in frame 2 but before that frame's sweep.
  scene->RemoveRenderer(a->GetSceneNode());
  scene->ReleaseUnseenSlots(2);
  EXPECT_TRUE(b->HasSceneSlot());
  EXPECT_FALSE(c->HasSceneSlot());
  EXPECT_EQ(c->invisible, 1);
  EXPECT_EQ(a->invisible, 0);  // removed silently

  // Frame 3: c seen again, b twice over (the same frame, two culls), then a
  // frame in which nothing is culled releases both.
  move(c, 10);
  cull(3);
  cull(3);
  scene->ReleaseUnseenSlots(3);
  EXPECT_TRUE(b->HasSceneSlot() && c->HasSceneSlot());
  // c was seen in frame 1 and then again after losing its slot in frame 2, which makes 2. b kept
  // its slot, so the second cull of frame 3 adds nothing.
  EXPECT_EQ(c->visible, 2);
  scene->ReleaseUnseenSlots(4);
  EXPECT_FALSE(b->HasSceneSlot() || c->HasSceneSlot());
  EXPECT_EQ(b->invisible, 1);
  EXPECT_EQ(c->invisible, 2);

  // A frame whose only seen renderer is new keeps it and releases nothing else.
  TestRenderer* d = Add(Vector3f(0, 1, 10));
  move(b, -10);
  move(c, -10);
  // b and c are behind the camera, so frame 5 stamps only the new d.
  cull(5);
  scene->ReleaseUnseenSlots(5);
  EXPECT_TRUE(d->HasSceneSlot());
  EXPECT_EQ(d->invisible, 0);
}

TEST_F(CullingTest, LayerCullDistanceAndMask) {
  Camera* camera = MakeCamera("cam", 0);
  TestRenderer* nearOne = Add(Vector3f(0, 0, 40), 3);
  TestRenderer* farOne = Add(Vector3f(0, 0, 60), 3);
  TestRenderer* otherLayer = Add(Vector3f(0, 0, 60), 4);
  float distances[32] = {};
  // Layer 3 is limited to 50. nearOne at 40 stays and farOne at 60 is culled, while layer 4 has no
  // limit and keeps otherLayer at 60.
  distances[3] = 50;
  camera->SetLayerCullDistances(distances);
  manager->RenderCameras();
  EXPECT_TRUE(nearOne->HasSceneSlot());
  EXPECT_FALSE(farOne->HasSceneSlot());
  EXPECT_TRUE(otherLayer->HasSceneSlot());
  // A zero mask culls everything, so no OnWillRenderObject reaches nearOne even though it asks for
  // one.
  camera->SetCullingMask(0);
  nearOne->wantsWillRender = true;
  manager->RenderCameras();
  EXPECT_TRUE(camera->GetVisibleList().empty());
  EXPECT_EQ(nearOne->willRender, 0);
  // Only bit 4 is set, so only the layer-4 renderer is listed.
  camera->SetCullingMask(1u << 4);
  manager->RenderCameras();
  ASSERT_EQ(camera->GetVisibleList().size(), 1u);
  EXPECT_EQ(camera->GetVisibleList()[0]->node->renderer, otherLayer);
}

TEST_F(CullingTest, ARendererRemovedAfterCullingIsNeitherListedNorTouched) {
  Camera* camera = MakeCamera("cam", 0);
  TestRenderer* a = Add(Vector3f(0, 0, 10));
  TestRenderer* b = Add(Vector3f(1, 0, 10));
  a->wantsWillRender = b->wantsWillRender = true;
  // a's "OnWillRenderObject" removes b, which was culled too.
  a->onWillRender = [&] { b->RemoveFromScene(); };
  manager->RenderCameras();
  EXPECT_EQ(a->willRender, 1);
  EXPECT_EQ(b->willRender, 0);  // its entry was dropped
  EXPECT_EQ(b->invisible, 1);   // once, from its own removal
  ASSERT_EQ(camera->GetVisibleList().size(), 1u);
  EXPECT_EQ(camera->GetVisibleList()[0]->node->renderer, a);
  // Destroying a renderer after the cull drops it from the list too.
  a->onWillRender = nullptr;
  manager->RenderCameras();
  // Erasing destroys a after the cull has listed it.
  renderers.erase(renderers.begin());  // a
  EXPECT_TRUE(camera->GetVisibleList().empty());
  b->RemoveFromScene();  // not in the scene: nothing
  EXPECT_EQ(b->invisible, 1);
}

TEST_F(CullingTest, CullingAgainFromItsOwnMessagesIsRefused) {
  Camera* camera = MakeCamera("cam", 0);
  TestRenderer* a = Add(Vector3f(0, 0, 10));
  a->wantsWillRender = true;
  ConsoleCapture console;
  a->onWillRender = [&] {
    float distances[32] = {};
    camera->GetCuller().Cull(camera->GetPosition(), camera->GetWorldToClipMatrix(), ~0u, distances, 0);
  };
  manager->RenderCameras();
  // The nested cull is refused with a single console message. The outer cull still lists its one
  // renderer.
  EXPECT_EQ(console.Count("Recursive culling with the same camera is not possible"), 1);
  EXPECT_EQ(camera->GetVisibleList().size(), 1u);
}

// "OnBecameVisible" of the middle of three renderers takes one of them out
// of the scene (the one before, itself, the next), in the cameras' walk and
// in the projectors' (the scene's walk without visibility data): the walk
// goes on and the others are all seen.
TEST_F(CullingTest, ARendererRemovedByABecameVisibleMessageLeavesTheWalkGoing) {
  struct Case {
    const char* name;
    int removed;  // 0, 1 or 2
  };
  const Case cases[] = {{"the one before", 0}, {"itself", 1}, {"the next", 2}};
  Camera* camera = MakeCamera("cam", 0);
  for (bool projectorWalk : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (projectorWalk ? ", projector walk" : ", camera walk"));
      renderers.clear();
      // The renderers sit at x -1, 0 and 1, all 10 units in front of the camera.
      TestRenderer* three[3] = {Add(Vector3f(-1, 0, 10)), Add(Vector3f(0, 0, 10)), Add(Vector3f(1, 0, 10))};
      TestRenderer* removed = three[c.removed];
      // The middle renderer's BecameVisible removes the chosen one, which may be itself.
      three[1]->onVisible = [removed] { removed->RemoveFromScene(); };
      if (projectorWalk) {
        Plane planes[6];
        ExtractProjectionPlanes(camera->GetWorldToClipMatrix(), planes);
        float far[32];
        for (float& distance : far) distance = planes[5].distance;
        // This walks the scene directly. The callback acquires a slot for each node reached, which
        // is what sends BecameVisible.
        scene->Cull(camera->GetPosition(), planes, ~0u, far,
                    [](void*, SceneNode& node, const Plane*, int frame, bool) {
                      if (Scene* current = GetScene()) current->AcquireSceneSlot(node, frame);
                    },
                    nullptr, 1, false);
      } else {
        manager->RenderCameras();
      }
      for (int i = 0; i < 3; ++i) {
        // The one before was seen before it was removed; the next never was.
        EXPECT_EQ(three[i]->visible, i == 2 && c.removed == 2 ? 0 : 1) << i;
        EXPECT_EQ(three[i]->HasSceneSlot(), i != c.removed) << i;
      }
      // Three were added and one was removed, which leaves two nodes.
      EXPECT_EQ(scene->GetNodeCount(), 2);
    }
  }
}

// "OnBecameVisible" of the first renderer takes the last out of the scene,
// destroys the one before it and adds a new one: the walk skips the two that
// went, the new one waits for the next walk, and the scene's count and later
// walks stay right.
TEST_F(CullingTest, RenderersAddedAndDestroyedDuringTheWalkLeaveTheSceneConsistent) {
  MakeCamera("cam", 0);
  TestRenderer* five[5];
  // The renderers sit at x -2 to 2, all in front of the camera.
  for (int i = 0; i < 5; ++i) five[i] = Add(Vector3f(float(i) - 2, 0, 10));
  TestRenderer* added = nullptr;
  five[0]->onVisible = [&] {
    five[4]->RemoveFromScene();
    // reset deletes five[3] outright rather than only removing it from the scene.
    renderers[3].reset();
    added = Add(Vector3f(0, 1, 10));
  };
  manager->RenderCameras();
  ASSERT_NE(added, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(five[i]->visible, 1) << i;
  EXPECT_EQ(five[4]->visible, 0);
  EXPECT_EQ(added->visible, 0);
  // Five nodes, minus the removed and the destroyed one, plus the new one, give 4.
  EXPECT_EQ(scene->GetNodeCount(), 4);
  five[0]->onVisible = nullptr;
  manager->RenderCameras();
  EXPECT_EQ(added->visible, 1);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(five[i]->HasSceneSlot()) << i;
  added->RemoveFromScene();
  five[0]->RemoveFromScene();
  // Of those four, two more are removed, which leaves 2.
  EXPECT_EQ(scene->GetNodeCount(), 2);
  manager->RenderCameras();
  EXPECT_EQ(five[1]->visible, 1);
  EXPECT_EQ(five[2]->visible, 1);
}

TEST(BaseRenderer, LightmapIndexRange) {
  struct Case {
    int set;
    int stored, got;
    bool reported;
  };
  // Each case is value set, raw value stored, value read back, and whether an error is reported.
  // Raw 255 stands for no lightmap and reads back as -1. So -1 and 255 store 255 silently, while
  // 256 and -2 also store 255 but report an error. 254 is stored and read as given.
  const Case cases[] = {{-1, 255, -1, false}, {255, 255, -1, false}, {0, 0, 0, false},  {253, 253, 253, false},
                        {256, 255, -1, true}, {-2, 255, -1, true},   {254, 254, 254, false}};
  for (const Case& c : cases) {
    TestRenderer renderer(Vector3f(0, 0, 0));
    ConsoleCapture console;
    renderer.SetLightmapIndexInt(c.set);
    EXPECT_EQ(renderer.GetLightmapIndexRaw(), c.stored) << c.set;
    EXPECT_EQ(renderer.GetLightmapIndexInt(), c.got) << c.set;
    EXPECT_EQ(console.Count("Lightmap index must be less than 256"), c.reported ? 1 : 0) << c.set;
  }
  TestRenderer renderer(Vector3f(0, 0, 0));
  renderer.SetLightmapIndexInt(254);
  // 254 can be stored but is not a valid index; 253 is.
  EXPECT_FALSE(renderer.HasValidLightmapIndex());
  renderer.SetLightmapIndexInt(253);
  EXPECT_TRUE(renderer.HasValidLightmapIndex());
  // A renderer that is not in the scene gets no BecameInvisible.
  renderer.RemoveFromScene();  // never added: nothing
  EXPECT_EQ(renderer.invisible, 0);
}

}  // namespace
