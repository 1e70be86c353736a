// The built-in textures: their pixels in memory (computed here from their
// definitions), what the device got (a texture drawn and read back), the
// names they are bound to, and that a second initialisation makes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Platform/Shell/GLES.h"
#include "External/pixwright/Library/texenv.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/DefaultTextureTable.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Tests/GfxDevice/RenderTargetTestEnvironment.h"

namespace {

class BuiltinTexturesTest : public RenderTargetTest {
 protected:
  // Removes the built-in textures and resets the texture environments before the base teardown, so
  // each test starts without built-ins.
  void TearDown() override {
    CleanupBuiltinTextures();
    Pixwright::ResetDefaultTexEnvs();
    RenderTargetTest::TearDown();
  }
  // Counts every live Texture2D object, not just the built-ins, so tests compare differences from
  // a baseline.
  static int CountTextures() { return Object::FindObjectsOfClass(ClassID(Texture2D), nullptr); }
  static const uint8_t* Pixel(Texture2D* texture, int x, int y, int level = 0) {
    ImageReference image;
    EXPECT_TRUE(texture->GetImageReference(&image, 0, level));
    // Address of pixel (x, y) in the given mip level: the row pointer plus x times the format's
    // pixel size; for RGBA32 at (3, 2), that is row 2 plus 12 bytes.
    return image.GetRowPtr(y) + x * GetBytesPerPixel(texture->GetTextureFormat());
  }
  static Texture2D* Named(int index) { return static_cast<Texture2D*>(GetBuiltinTextureForName(index)); }
};

TEST_F(BuiltinTexturesTest, ContentsNamesAndDefaults) {
  const int before = CountTextures();
  RenderSettings::InitializeClass();
  // RenderSettings::InitializeClass already creates the nine textures; calling InitBuiltinTextures
  // afterwards must add none.
  EXPECT_EQ(CountTextures() - before, 9);  // no cube or volume default on this device
  InitBuiltinTextures();
  EXPECT_EQ(CountTextures() - before, 9);

  // Names: white 0, black 1, red 2, gray 3, grey 4, the two ramps 5 and 6,
  // bump 7, the three lightmap names 8 to 10.
  struct Case {
    int name;
    int width, height, format;
    uint8_t r, g, b, a;
    int wrap;
  };
  // Black and red have alpha 0, unlike white; bump is (127, 127, 255, 127). All of these are 4 x 4
  // RGBA32 with wrap mode 0.
  const Case cases[] = {
      {0, 4, 4, kTexFormatRGBA32, 255, 255, 255, 255, 0}, {1, 4, 4, kTexFormatRGBA32, 0, 0, 0, 0, 0},
      {2, 4, 4, kTexFormatRGBA32, 255, 0, 0, 0, 0},       {3, 4, 4, kTexFormatRGBA32, 127, 127, 127, 127, 0},
      {7, 4, 4, kTexFormatRGBA32, 127, 127, 255, 127, 0},
  };
  for (const Case& c : cases) {
    Texture2D* texture = Named(c.name);
    ASSERT_NE(texture, nullptr) << c.name;
    EXPECT_EQ(texture->GetDataWidth(), c.width);
    EXPECT_EQ(texture->GetTextureFormat(), c.format);
    EXPECT_EQ(texture->GetSettings().m_WrapMode, c.wrap);
    EXPECT_EQ(texture->GetSettings().m_Aniso, 0);
    EXPECT_EQ(texture->GetHideFlags(), 13);
    EXPECT_TRUE(GetGfxDevice().IsTextureValid(texture->GetTextureID())) << c.name;
    // (3, 2) is an interior texel of the 4 x 4 images, away from the first row and column.
    const uint8_t* p = Pixel(texture, 3, 2);
    EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{c.r, c.g, c.b, c.a})) << c.name;
  }
  EXPECT_EQ(Named(3), Named(4));
  // All three lightmap names resolve to the black texture, and both spellings of gray to one
  // texture.
  for (int name : {8, 9, 10}) EXPECT_EQ(Named(name), Named(1));
  EXPECT_EQ(GetBuiltinBlackTextureID(), Named(1)->GetTextureID());
  EXPECT_EQ(GetBuiltinWhiteTexture(), Named(0));
  EXPECT_EQ(Named(11), nullptr);
  // The render settings bound each name's texture into its environment.
  for (int name = 0; name < Pixwright::kBuiltinTexEnvCount; ++name) {
    EXPECT_EQ(Pixwright::GetBuiltinTexEnv(name)->effectiveTextureName, Named(name)->GetTextureID()) << name;
    EXPECT_EQ(Pixwright::GetBuiltinTexEnv(name)->dimension, 2) << name;
  }

  // Red: three mip levels, all red.
  Texture2D* red = Named(2);
  ASSERT_TRUE(red->HasMipMap());
  // A 4 x 4 texture has three mip levels: 4 x 4, 2 x 2 and 1 x 1.
  EXPECT_EQ(CalculateMipMapCount(red->GetDataWidth(), red->GetDataHeight()), 3);
  for (int level = 0; level < 3; ++level) {
    const uint8_t* p = Pixel(red, 0, 0, level);
    EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{255, 0, 0, 0})) << level;
  }

  // The ramp: 256 x 2, value x in every channel, clamped.
  Texture2D* ramp = Named(5);
  // Both ramp names resolve to the same texture object.
  EXPECT_EQ(Named(6), ramp);
  EXPECT_EQ(ramp->GetDataWidth(), 256);
  EXPECT_EQ(ramp->GetSettings().m_WrapMode, 1);
  for (int x : {0, 17, 200, 255}) {
    const uint8_t* p = Pixel(ramp, x, 1);
    EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{x, x, x, x})) << x;
  }

  // Halo falloff: 1 - d inside the inscribed circle.
  Texture2D* halo = GetBuiltinHaloTexture();
  ASSERT_NE(halo, nullptr);
  EXPECT_EQ(halo->GetTextureFormat(), kTexFormatAlpha8);
  EXPECT_EQ(Pixel(halo, 0, 0)[0], 0);
  EXPECT_EQ(Pixel(halo, 32, 32)[0], 255);
  // Point (32, 0) lies 32 pixels from the centre, on the circle, and reads 0; point (48, 32) lies
  // halfway out and reads 191, about three quarters of 255.
  EXPECT_EQ(Pixel(halo, 48, 32)[0], 191);
  EXPECT_EQ(Pixel(halo, 32, 0)[0], 0);  // on the circle

  // Attenuation: the light falloff sampled across 1024 columns.
  Texture2D* attenuation = GetBuiltinAttenuationTexture();
  ASSERT_NE(attenuation, nullptr);
  EXPECT_EQ(attenuation->GetDataWidth(), 1024);
  for (int x : {0, 512, 700, 1023}) {
    // Expected values are rounded as floor(0.5 + f * 255); for x = 512, f = 1 / 13.5, and 255 /
    // 13.5 = 18.9, which gives 19.
    const float falloff = x == 0 ? 1.0f : (x == 512 ? 1.0f / 13.5f : LightAttenuation(x / 1024.0f));
    EXPECT_EQ(Pixel(attenuation, x, 0)[0], static_cast<int>(std::floor(0.5f + falloff * 255))) << x;
  }
  // Ties the x = 512 case above to the falloff function: half the range gives exactly 1 / 13.5.
  EXPECT_FLOAT_EQ(LightAttenuation(0.5f), 1.0f / 13.5f);
  EXPECT_NEAR(LightAttenuation(1.0f), 0.0f, 1e-6f);
  EXPECT_EQ(LightAttenuation(1.5f), 0.0f);

  // Defaults by dimension.
  const unsigned default2D = GetDefaultTextureIDForDimension(2);
  EXPECT_NE(default2D, 0u);
  EXPECT_EQ(GetDefaultTextureIDForDimension(5), default2D);
  // Dimensions 3 and 4 are those the volume and cube textures report in the cube-map tests, and
  // neither has a default here.
  EXPECT_EQ(GetDefaultTextureIDForDimension(4), 0u);
  EXPECT_EQ(GetDefaultTextureIDForDimension(3), 0u);
  EXPECT_EQ(GetDefaultTextureIDForDimension(9), 0u);
}

TEST_F(BuiltinTexturesTest, TheDeviceHoldsTheRamp) {
  InitBuiltinTextures();
  Texture2D* ramp = Named(5);
  glViewport(0, 0, kScreenWidth, kScreenHeight);
  // Clearing to blue means a column the quad misses reads (0, 0, 255) and fails the compare unless
  // the texel happens to match.
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  static const float positions[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  static const float uvs[] = {0, 0, 1, 0, 0, 1, 1, 1};
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, ramp->GetTextureID());
  // Nearest filtering gives each pixel exactly one texel; linear filtering would blend neighbours
  // and shift the expected values.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Replace mode writes the texel itself, unmodulated by the current colour.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, positions);
  glTexCoordPointer(2, GL_FLOAT, 0, uvs);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisable(GL_TEXTURE_2D);
  // The raw GL calls above changed state behind the device's back; invalidating makes the device
  // set its state again next time.
  GetGfxDevice().InvalidateState();
  // Column x samples the texel under its centre: 256 / 64 x (x + 0.5).
  const std::vector<unsigned char> pixels = m_Screen->Read();
  int wrong = 0;
  for (int x = 0; x < kScreenWidth; ++x) {
    // For example, on a 64-column screen, column 10 maps to 10.5 * 4 = 42.
    const int texel = static_cast<int>((x + 0.5f) * 256 / kScreenWidth);
    // Only row 10 and the colour channels 0 to 2 are compared; alpha is ignored.
    for (int c = 0; c < 3; ++c) wrong += TestFramebuffer::Pixel(pixels, kScreenWidth, x, 10)[c] != texel;
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
