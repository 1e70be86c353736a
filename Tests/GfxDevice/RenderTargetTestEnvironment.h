#pragma once
// What render-texture tests share: the real device over the test context,
// a screen framebuffer of its own (the device's main framebuffer) and a
// render manager for the viewport and the current camera. The capability
// record is restored afterwards, so tests may narrow it.
#include <gtest/gtest.h>

#include <memory>

#include "Platform/Shell/GLES.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Tests/GLSupport/GLESTestContext.h"

class RenderTargetTest : public ::testing::Test {
 protected:
  static constexpr int kScreenWidth = 64, kScreenHeight = 48;

  class DeviceHost : public GfxDeviceHost {
   public:
    GfxDevice* CreateMainWindowAndDevice() override { return CreateGfxDeviceGLES(); }
  };

  void SetUp() override {
    ASSERT_TRUE(EnsureTestGLContext());
    EnsureGfxTestClassesRegistered();
    m_Screen.reset(new TestFramebuffer(kScreenWidth, kScreenHeight));
    SetGfxDeviceHost(&m_Host);
    ASSERT_TRUE(InitializeGfxDevice());
    m_SavedCaps = GetGraphicsCaps();
    m_RenderManager =
        static_cast<RenderManager*>(MakeTestManager(ClassID(RenderManager), ManagerContext::kRenderManager));
    m_RenderManager->SetWindowRect(Rectf(0, 0, kScreenWidth, kScreenHeight));
    m_RenderManager->SetCurrentViewport(RectInt(0, 0, kScreenWidth, kScreenHeight));
  }
  void TearDown() override {
    RenderTexture::SetActive(nullptr);
    if (m_RenderManager) RemoveTestManager(m_RenderManager, ManagerContext::kRenderManager);
    GetGraphicsCaps() = m_SavedCaps;
    DestroyGfxDevice();
    SetGfxDeviceHost(nullptr);
    m_Screen.reset();
    ResetTestGLState();
  }

  // A render texture as a script makes one (Reset, then PostLoad).
  static RenderTexture* MakeRenderTexture(int width, int height, int colorFormat = 0, int depthFormat = 1,
                                          bool cube = false) {
    RenderTexture* texture = static_cast<RenderTexture*>(Object::CreateInstance(ClassID(RenderTexture)));
    texture->Reset();
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(colorFormat);
    texture->SetDepthFormat(depthFormat);
    texture->SetIsCubemap(cube);
    texture->PostLoad(4);
    return texture;
  }

  static GLint BoundFramebuffer() {
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
    return bound;
  }

  DeviceHost m_Host;
  std::unique_ptr<TestFramebuffer> m_Screen;
  GraphicsCaps m_SavedCaps;
  RenderManager* m_RenderManager = nullptr;
};
