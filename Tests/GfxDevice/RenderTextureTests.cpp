// Render textures on the real context: creation by the size and format
// rules, the active target and its viewport, the setters that a created
// texture refuses, grabbing from the screen, and a texture drawn off-screen
// and then used by a second pass on the screen; a texture environment
// samples a render texture's name only while it has its surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "External/pixwright/Library/texenv.h"
#include "Platform/Shell/GLES.h"
#include "Runtime/GfxDevice/opengles/RenderTextureGLES.h"
#include "Runtime/Graphics/RenderTargetHost.h"
#include "Tests/GfxDevice/RenderTargetTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

class RenderTextureTest : public RenderTargetTest {
 protected:
  void TearDown() override {
    RenderTexture::SetActive(nullptr);
    for (RenderTexture* texture : m_Textures) DestroySingleObject(texture);
    RenderTargetTest::TearDown();
  }
  RenderTexture* Make(int width, int height, int colorFormat = 0, int depthFormat = 1, bool cube = false) {
    m_Textures.push_back(MakeRenderTexture(width, height, colorFormat, depthFormat, cube));
    return m_Textures.back();
  }
  std::vector<RenderTexture*> m_Textures;
};

TEST_F(RenderTextureTest, CreationFollowsTheSizeAndFormatRules) {
  GetGraphicsCaps().maxRenderTextureSize = 1024;
  GetGraphicsCaps().npotSupport = 2;
  struct Case {
    int width, height, format;
    bool cube;
    const char* message;  // null: created
    int createdWidth, createdHeight;
  };
  const Case cases[] = {
      {1000, 1000, 0, false, nullptr, 1000, 1000},
      {2048, 1024, 0, false, nullptr, 1024, 512},
      {64, 64, 4, false, nullptr, 64, 64},
      {2000, 2000, 0, false, "RenderTexture.Create failed: requested size is too large.", 0, 0},
      {0, 64, 0, false, "RenderTexture.Create failed: width & height must be larger than 0", 0, 0},
      {256, 128, 0, true, "RenderTexture.Create failed: cube maps must be power of two and width must match height", 0,
       0},
      // The device refuses cube colour surfaces: a cube is no target here.
      {256, 256, 0, true, "RenderTexture.Create failed: cube render textures are not supported.", 0, 0},
      {64, 64, 1, false, "RenderTexture.Create failed: format unsupported.", 0, 0},
      {64, 64, 99, false, "RenderTexture.Create failed: format unsupported.", 0, 0},
  };
  for (const Case& c : cases) {
    RenderTexture* texture = Make(64, 64, c.format, 1, c.cube);
    // PostLoad squares cube maps; set the size afterwards as a script would.
    texture->SetWidth(c.width);
    texture->SetHeight(c.height);
    const int64_t memoryBefore = GetGfxDevice().GetFrameStats().GetRenderTextureMemory();
    ConsoleCapture console;
    const bool created = texture->Create();
    const std::string label = std::to_string(c.width) + "x" + std::to_string(c.height);
    EXPECT_EQ(created, c.message == nullptr) << label << console.Text();
    EXPECT_EQ(texture->IsCreated(), created) << label;
    if (c.message) {
      EXPECT_EQ(console.Count(c.message), 1) << label << console.Text();
      EXPECT_EQ(console.Count("Runtime/Graphics/RenderTexture"), 1) << label;
      EXPECT_EQ(GetGfxDevice().GetFrameStats().GetRenderTextureMemory(), memoryBefore) << label;
      // Making it active falls back to the screen.
      RenderTexture::SetActive(texture);
      EXPECT_EQ(RenderTexture::GetActive(), nullptr) << label;
      EXPECT_EQ(BoundFramebuffer(), static_cast<GLint>(m_Screen->Name())) << label;
    } else {
      EXPECT_EQ(console.Text(), "") << label;
      EXPECT_EQ(texture->GetWidth(), c.createdWidth) << label;
      EXPECT_EQ(texture->GetHeight(), c.createdHeight) << label;
      EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 1.0f / c.createdWidth);
      texture->Release();
    }
  }
  GetGraphicsCaps().maxRenderTextureSize = 3;
  RenderTexture* texture = Make(8, 8);
  ConsoleCapture console;
  EXPECT_FALSE(texture->Create());
  EXPECT_EQ(console.Count("RenderTexture.Create failed: maxRenderTextureSize is too small"), 1);
}

TEST_F(RenderTextureTest, ActiveTargetSetsTheViewportOnlyOnAChange) {
  RenderTexture* texture = Make(32, 16);
  GfxDevice& device = GetGfxDevice();
  RenderTexture::SetActive(texture);
  EXPECT_TRUE(texture->IsCreated());
  EXPECT_EQ(RenderTexture::GetActive(), texture);
  EXPECT_NE(BoundFramebuffer(), static_cast<GLint>(m_Screen->Name()));
  int viewport[4];
  device.GetViewport(viewport);
  EXPECT_EQ(std::vector<int>(viewport, viewport + 4), (std::vector<int>{0, 0, 32, 16}));

  device.SetViewport(1, 2, 3, 4);
  EXPECT_FALSE(
      RenderTexture::SetActiveSurfaces(texture->GetColorSurface(), texture->GetDepthSurface(), texture, 32, 16, -1));
  device.GetViewport(viewport);
  EXPECT_EQ(std::vector<int>(viewport, viewport + 4), (std::vector<int>{1, 2, 3, 4}));

  // Back to the screen: the render manager's current viewport.
  m_RenderManager->SetCurrentViewport(RectInt(4, 5, 40, 30));
  RenderTexture::SetActive(nullptr);
  EXPECT_EQ(RenderTexture::GetActive(), nullptr);
  EXPECT_EQ(BoundFramebuffer(), static_cast<GLint>(m_Screen->Name()));
  device.GetViewport(viewport);
  EXPECT_EQ(std::vector<int>(viewport, viewport + 4), (std::vector<int>{4, 5, 40, 30}));

  // Without a render manager to ask, the viewport stays as it was.
  RenderTargetHost& installed = GetRenderTargetHost();
  SetRenderTargetHost(nullptr);
  RenderTexture::SetActive(texture);
  RenderTexture::SetActive(nullptr);
  device.GetViewport(viewport);
  EXPECT_EQ(std::vector<int>(viewport, viewport + 4), (std::vector<int>{0, 0, 32, 16}));
  SetRenderTargetHost(&installed);

  // Releasing the active texture says so and leaves the screen active.
  RenderTexture::SetActive(texture);
  {
    ConsoleCapture console;
    texture->Release();
    EXPECT_EQ(console.Count("Releasing render texture that is set to be RenderTexture.active!"), 1) << console.Text();
  }
  EXPECT_EQ(RenderTexture::GetActive(), nullptr);
  EXPECT_FALSE(texture->IsCreated());
  EXPECT_EQ(BoundFramebuffer(), static_cast<GLint>(m_Screen->Name()));

  // ReleaseAll: the screen, then every texture without surfaces.
  RenderTexture* other = Make(8, 8);
  RenderTexture::SetActive(texture);
  other->Create();
  RenderTexture::ReleaseAll();
  EXPECT_EQ(RenderTexture::GetActive(), nullptr);
  EXPECT_FALSE(texture->IsCreated());
  EXPECT_FALSE(other->IsCreated());
  EXPECT_EQ(GetGfxDevice().GetFrameStats().GetRenderTextureMemory(), 0);
}

TEST_F(RenderTextureTest, ACreatedTextureRefusesNewSizesAndFormats) {
  RenderTexture* texture = Make(16, 16);
  ASSERT_TRUE(texture->Create());
  struct Setter {
    const char* message;
    void (*change)(RenderTexture&);
  };
  const Setter setters[] = {
      {"Resizing of render texture that is loaded not supported!", [](RenderTexture& t) { t.SetWidth(32); }},
      {"Resizing of render texture that is loaded not supported!", [](RenderTexture& t) { t.SetHeight(32); }},
      {"Setting depth of render texture that is loaded not supported!", [](RenderTexture& t) { t.SetDepthFormat(2); }},
      {"Changing format of render texture that is loaded not supported!",
       [](RenderTexture& t) { t.SetColorFormat(4); }},
      {"Setting cubemap mode of render texture that is loaded not supported!",
       [](RenderTexture& t) { t.SetIsCubemap(true); }},
  };
  for (const Setter& setter : setters) {
    ConsoleCapture console;
    setter.change(*texture);
    EXPECT_EQ(console.Count(setter.message), 1) << setter.message;
  }
  EXPECT_EQ(texture->GetWidth(), 16);
  EXPECT_EQ(texture->GetHeight(), 16);
  EXPECT_EQ(texture->GetDepthFormat(), 1);
  EXPECT_EQ(texture->GetColorFormat(), 0);
  EXPECT_FALSE(texture->GetIsCubemap());
  texture->Release();
  texture->SetWidth(32);
  EXPECT_EQ(texture->GetWidth(), 32);
  EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 1.0f / 32);
}

TEST_F(RenderTextureTest, TheDefaultFormatIsTheScreensWhenRenderTexturesHaveIt) {
  for (bool supported : {true, false}) {
    GetGraphicsCaps().supportsRenderTextureFormat[kRTFormatRGB565] = supported;
    GLuint renderbuffer = 0;
    glGenRenderbuffersOES(1, &renderbuffer);
    glBindRenderbufferOES(GL_RENDERBUFFER_OES, renderbuffer);
    glRenderbufferStorageOES(GL_RENDERBUFFER_OES, GL_RGB565_OES, 8, 8);
    RenderTexture* texture = Make(8, 8, kRTFormatDefault);
    EXPECT_EQ(texture->GetColorFormat(), supported ? kRTFormatRGB565 : kRTFormatARGB32);
    glDeleteRenderbuffersOES(1, &renderbuffer);
  }
}

// Fills the bound framebuffer: left half red, right half blue, as rows of
// RGBA bytes bottom first the caller can compare with.
void ClearHalves(int width, int height) {
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, width / 2, height);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glScissor(width / 2, 0, width - width / 2, height);
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

TEST_F(RenderTextureTest, GrabPixelsClipsToTheTextureAndLandsAtItsOrigin) {
  ClearHalves(kScreenWidth, kScreenHeight);  // red for x < 32, blue from 32
  RenderTexture* texture = Make(64, 64);
  ASSERT_TRUE(texture->Create());
  // Fill the texture with green first, so that what the grab leaves is seen.
  RenderTexture::SetActive(texture);
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  RenderTexture::SetActive(nullptr);

  texture->GrabPixels(-10, 0, 100, 50);  // becomes (0, 0, 64, 50) of the 64 x 48 screen
  GetGfxDevice().InvalidateState();
  RenderTexture::SetActive(texture);
  const std::vector<unsigned char> pixels = ReadFramebufferRGBA(static_cast<unsigned>(BoundFramebuffer()), 64, 64);
  RenderTexture::SetActive(nullptr);
  int wrong = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const unsigned char* p = TestFramebuffer::Pixel(pixels, 64, x, y);
      // The screen has 48 rows: the copy of rows 48 and 49 reads outside it
      // (undefined), and the rows above 50 keep the green.
      if (y >= 48 && y < 50) continue;
      const unsigned char expected[3] = {static_cast<unsigned char>(y < 48 && x < 32 ? 255 : 0),
                                         static_cast<unsigned char>(y >= 50 ? 255 : 0),
                                         static_cast<unsigned char>(y < 48 && x >= 32 ? 255 : 0)};
      for (int c = 0; c < 3; ++c) wrong += p[c] != expected[c];
    }
  EXPECT_EQ(wrong, 0);
}

// Second pass: a full-screen quad textured with the render texture,
// modulated by a colour. The expected pixels are the texel colours times
// that colour, computed here.
void DrawTexturedQuad(unsigned texture, const float colour[4]) {
  static const float positions[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  static const float uvs[] = {0, 0, 1, 0, 0, 1, 1, 1};
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glColor4f(colour[0], colour[1], colour[2], colour[3]);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, positions);
  glTexCoordPointer(2, GL_FLOAT, 0, uvs);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisable(GL_TEXTURE_2D);
}

TEST_F(RenderTextureTest, WhatIsDrawnOffScreenIsSampledByASecondPass) {
  RenderTexture* texture = Make(kScreenWidth, kScreenHeight);
  RenderTexture::SetActive(texture);
  ASSERT_EQ(RenderTexture::GetActive(), texture);
  // First pass into the texture: halves through the device's clear.
  GfxDevice& device = GetGfxDevice();
  device.SetScissorRect(0, 0, kScreenWidth / 2, kScreenHeight);
  device.Clear(kGfxClearAll, ColorRGBA(1, 0.5f, 0, 1), 1, 0);
  device.SetScissorRect(kScreenWidth / 2, 0, kScreenWidth / 2, kScreenHeight);
  device.Clear(kGfxClearAll, ColorRGBA(0, 1, 1, 1), 1, 0);
  device.DisableScissor();
  // The screen meanwhile holds something else.
  RenderTexture::SetActive(nullptr);
  ASSERT_EQ(BoundFramebuffer(), static_cast<GLint>(m_Screen->Name()));
  device.Clear(kGfxClearAll, ColorRGBA(0.2f, 0.2f, 0.2f, 1), 1, 0);

  const float tint[4] = {0.5f, 1.0f, 0.25f, 1.0f};
  glViewport(0, 0, kScreenWidth, kScreenHeight);
  DrawTexturedQuad(texture->GetTextureID(), tint);
  device.InvalidateState();
  const std::vector<unsigned char> pixels = m_Screen->Read();
  auto expected = [&](float texel, int channel) { return texel * tint[channel] * 255.0f; };
  int wrong = 0;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool left = x < kScreenWidth / 2;
      // The texture holds the clear colours quantised to bytes.
      const float texel[3] = {left ? 1.0f : 0.0f, left ? std::round(0.5f * 255) / 255 : 1.0f, left ? 0.0f : 1.0f};
      const unsigned char* p = TestFramebuffer::Pixel(pixels, kScreenWidth, x, y);
      for (int c = 0; c < 3; ++c) wrong += std::fabs(p[c] - expected(texel[c], c)) > 1.0f;
    }
  EXPECT_EQ(wrong, 0) << "first pixel " << int(pixels[0]) << " " << int(pixels[1]) << " " << int(pixels[2]);
}

// Before its surfaces exist the texture's name holds no image: an
// environment bound to it samples its default (here none, so the
// dimension's neutral texture at the stage) and follows the texture as it
// gains and loses its surfaces.
TEST_F(RenderTextureTest, AnEnvironmentSamplesTheTextureOnlyWhileItHasItsSurfaces) {
  RenderTexture* texture = Make(16, 16);
  ASSERT_FALSE(texture->HasImageForSampling());
  Pixwright::TexEnv env;
  env.SetTexture(texture->GetTextureID(), texture->GetDimension(), texture, Pixwright::VectorLocation());
  EXPECT_EQ(env.textureName, texture->GetTextureID());
  EXPECT_EQ(env.effectiveTextureName, 0u) << "an image-less name is not sampled";
  ASSERT_TRUE(texture->Create());
  EXPECT_TRUE(texture->HasImageForSampling());
  EXPECT_EQ(env.effectiveTextureName, texture->GetTextureID()) << "sampled once it has its surfaces";
  texture->Release();
  EXPECT_EQ(env.effectiveTextureName, 0u) << "released: not sampled again";
  RenderTexture::SetActive(texture);
  RenderTexture::SetActive(nullptr);
  EXPECT_EQ(env.effectiveTextureName, texture->GetTextureID()) << "made again by becoming the target";
  // An environment bound while the texture has its surfaces samples it at once.
  Pixwright::TexEnv later;
  later.SetTexture(texture->GetTextureID(), texture->GetDimension(), texture, Pixwright::VectorLocation());
  EXPECT_EQ(later.effectiveTextureName, texture->GetTextureID());
}

}  // namespace
