// A camera's depth textures before its scene: the capability test that
// stops them on this player's OpenGL ES 1.1 device, and, with the
// capability record switched on, the pooled depth-and-normals texture
// cleared to its colour, published to shaders and given back at the end.
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include "External/pixwright/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShadersClassRegistration.h"
#include "Tests/GLSupport/CameraFrameRig.h"
#include "Tests/Support/TestStartUp.h"

KORVO_TEST_CLASS_REGISTRATION(RegisterShadersClasses);

namespace {

const int kWidth = 32, kHeight = 24;

class DepthTextureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGfxTestClassesRegistered();
    ASSERT_NO_FATAL_FAILURE(rig.SetUp(kWidth, kHeight));
    saved = GetGraphicsCaps();
    InitRenderBufferManager();
    rig.manager->SetCurrentCamera(rig.camera);
  }
  void TearDown() override {
    GetGraphicsCaps() = saved;
    DisableGlobalShaderKeyword("SOFTPARTICLES_ON");
    if (mapper) RemoveTestManager(mapper, ManagerContext::kScriptMapper);
    CleanupRenderBufferManager();
    rig.TearDown();
  }
  // The built-in depth-and-normals replacement shader, found by name.
  void InstallDepthNormalsShader() {
    mapper = MakeTestManager(ClassID(ScriptMapper), ManagerContext::kScriptMapper);
    ASSERT_NE(mapper, nullptr);
    Shader* shader = static_cast<Shader*>(Object::CreateInstance(ClassID(Shader)));
    shader->Reset();
    shader->SetScript("Shader \"Hidden/Camera-DepthNormalTexture\" { SubShader { Tags { \"RenderType\" = \"Opaque\" }"
                      " Pass { Color (0, 0, 0, 1) } } }");
    rig.objects.push_back(shader);
    static_cast<ScriptMapper*>(mapper)->GetShaders().Add(ShaderReference(shader), shader->GetName());
  }
  CameraFrameRig rig;
  GraphicsCaps saved;
  Object* mapper = nullptr;
};

TEST_F(DepthTextureTest, OnThisDeviceTheCapabilityTestStopsThemAfterSoftParticlesAreDropped) {
  EnableGlobalShaderKeyword("SOFTPARTICLES_ON");
  const uint32_t withKeyword = GlobalShaderKeywords();
  ASSERT_NE(withKeyword, 0u);
  InstallDepthNormalsShader();
  rig.camera->SetDepthTextureMode(3);
  rig.camera->Cull();
  rig.camera->Render(kRenderFlagSetRenderTarget);
  EXPECT_EQ(GlobalShaderKeywords(), 0u);
  EXPECT_EQ(GetRenderBufferManager()->GetCreatedCount(), 0);
  EXPECT_EQ(rig.camera->GetDepthNormalsTexture(), nullptr);
}

TEST_F(DepthTextureTest, WithTheCapabilitiesTheDepthNormalsTextureLivesForOneRender) {
  GetGraphicsCaps().shaderCaps = 30;
  GetGraphicsCaps().supportsRenderTextureFormat[1] = true;
  InstallDepthNormalsShader();
  // Bit 1 asks for the depth texture too; its shader is missing and it is skipped.
  rig.camera->SetDepthTextureMode(3);
  rig.camera->Cull();
  rig.camera->RenderDepthTextures();
  EXPECT_EQ(rig.camera->GetDepthTexture(), nullptr);
  RenderTexture* normals = rig.camera->GetDepthNormalsTexture();
  ASSERT_NE(normals, nullptr);
  EXPECT_EQ(normals->GetWidth(), kWidth);
  EXPECT_EQ(normals->GetHeight(), kHeight);
  EXPECT_EQ(normals->GetDepthFormat(), 1);
  EXPECT_EQ(normals->GetColorFormat(), 0);
  // Nothing is in the scene: the texture holds its clear colour (0.5, 0.5, 1).
  RenderTexture::SetActive(normals, -1);
  unsigned char pixel[4] = {0, 0, 0, 0};
  glReadPixels(kWidth / 2, kHeight / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  RenderTexture::SetActive(nullptr, -1);
  EXPECT_NEAR(pixel[0], 128, 1);
  EXPECT_NEAR(pixel[1], 128, 1);
  EXPECT_EQ(pixel[2], 255);
  EXPECT_EQ(GetRenderBufferManager()->GetTakenCount(), 1u);
  rig.camera->ReleaseTemporaryRenderTextures();
  EXPECT_EQ(rig.camera->GetDepthNormalsTexture(), nullptr);
  EXPECT_EQ(GetRenderBufferManager()->GetTakenCount(), 0u);

  // A whole render takes and gives it back.
  rig.camera->Render(kRenderFlagSetRenderTarget);
  EXPECT_EQ(rig.camera->GetDepthNormalsTexture(), nullptr);
  EXPECT_EQ(GetRenderBufferManager()->GetTakenCount(), 0u);
}

}  // namespace
