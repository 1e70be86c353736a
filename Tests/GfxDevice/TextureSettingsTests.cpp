// The texture base on the real OpenGL ES context: settings reach the device
// only when they change, the sampling parameters GL holds afterwards, the
// effective anisotropy under the three filtering modes, and the global
// policies that re-apply or re-upload every texture.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Platform/Shell/GLES.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture.h"
#include "Tests/GLSupport/GLCallRecorder.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/TestStartUp.h"

// Class ID under which TextureTestObject is registered for Object::CreateInstance in Make.
enum TextureTestClassID : int { CLASS_TextureTestObject = 189 };

// A concrete texture with a 1x1 image uploaded by raw GL on request.
class TextureTestObject : public Texture {
  REGISTER_DERIVED_CLASS(TextureTestObject, Texture)

 public:
  // Forwards allocator and creation mode to Texture; fields start with hasMips false and reuploads
  // 0.
  TextureTestObject(BaseAllocator* allocator, ObjectCreationMode mode) : Texture(allocator, mode) {}
  int GetDimension() const override { return 2; }
  bool CopyImageInto(ImageReference&) const override { return false; }
  int GetDataWidth() const override { return 1; }
  int GetDataHeight() const override { return 1; }
  // Tests set hasMips to choose whether ApplySettings picks a mipmapped GL minification filter, as
  // FilterModesAsGLHoldsThem checks.
  bool HasMipMap() const override { return hasMips; }
  // Only counts calls, so the master-limit test sees which textures a limit change reached without
  // any real upload.
  void ReuploadToDevice() override { ++reuploads; }

  // The texture's own ID is used as the GL name; once this upload runs, the name holds an image
  // and later setting changes bind it and set parameters on it. Binding 0 afterwards leaves GL
  // bound differently from what the device last set, hence the InvalidateState that follows.
  void UploadWithRawGL() {
    const unsigned char pixel[4] = {255, 255, 255, 255};
    glBindTexture(GL_TEXTURE_2D, GetTextureID());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glBindTexture(GL_TEXTURE_2D, 0);
    // GL work outside the device.
    GetGfxDevice().InvalidateState();
  }
  // Writes the stored bias only; nothing reaches GL or the environments until ApplySettings runs.
  void SetMipBias(float bias) { m_TextureSettings.m_MipBias = bias; }
  // Exposes the protected SetUVScale; listeners hear the values only on NotifyUVScale.
  void SetUVScaleForTest(float u, float v) { SetUVScale(u, v); }

  bool hasMips = false;
  int reuploads = 0;
};

IMPLEMENT_CLASS(TextureTestObject)

namespace {

// Hook for KORVO_TEST_CLASS_REGISTRATION so TextureTestObject is registered before tests create
// it.
void RegisterTextureTestClasses() { RegisterClass_TextureTestObject(); }
KORVO_TEST_CLASS_REGISTRATION(RegisterTextureTestClasses);

// Keeps the last mip bias and UV scale a texture sent; the -1 starting values show when no
// notification arrived. The link, built with this listener, is what a texture's environment list
// holds.
struct RecordingEnvironment : TextureEnvironmentListener {
  RecordingEnvironment() : link(this) {}
  void SetMipBiasFromTexture(float bias) override { mipBias = bias; }
  void SetUVScaleFromTexture(float u, float v) override {
    uvU = u;
    uvV = v;
  }
  TextureEnvironmentLink link;
  float mipBias = -1.0f, uvU = -1.0f, uvV = -1.0f;
};

// Reads a parameter back from GL for the given name. It rebinds texture units behind the device,
// so callers run InvalidateState before the device makes further calls.
GLint TexParameter(unsigned int texture, GLenum name) {
  GLint value = 0;
  glBindTexture(GL_TEXTURE_2D, texture);
  glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
  glBindTexture(GL_TEXTURE_2D, 0);
  return value;
}

class TextureSettingsTest : public ::testing::Test {
 protected:
  // Needs the shared GL context, registered classes and the host before the device can start; the
  // ConsoleCapture swallows start-up output.
  void SetUp() override {
    ASSERT_TRUE(EnsureTestGLContext());
    EnsureGfxTestClassesRegistered();
    ConsoleCapture quiet;
    SetGfxDeviceHost(&host);
    ASSERT_TRUE(InitializeGfxDevice());
  }
  // Puts the global filtering mode back to 1 and the master limit to 0, the values the next test
  // starts from, then destroys textures while the device still exists.
  void TearDown() override {
    {
      ConsoleCapture quiet;
      Texture::SetAnisotropicFilteringMode(1);
      Texture::SetMasterTextureLimit(0, false);
    }
    for (TextureTestObject* texture : textures) DestroySingleObject(texture);
    // Each test's device issues ids from 1 again, while the context keeps
    // the names: a later test must not find this test's uploads.
    for (GLuint name : uploadedNames) glDeleteTextures(1, &name);
    // Any GL error raised during the test surfaces here rather than in a later test.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    DestroyGfxDevice();
    SetGfxDeviceHost(nullptr);
    ResetTestGLState();
  }
  // Reset gives each new texture the default settings the tests assume; uploaded names are
  // recorded for deletion in TearDown.
  TextureTestObject* Make(bool uploaded = true) {
    TextureTestObject* texture =
        static_cast<TextureTestObject*>(Object::CreateInstance(ClassID(TextureTestObject)));
    texture->Reset();
    textures.push_back(texture);
    if (uploaded) {
      texture->UploadWithRawGL();
      uploadedNames.push_back(texture->GetTextureID());
    } else {
      // The shared context may hold a name under this id from an earlier
      // test's resources; a never-uploaded texture must find none.
      const GLuint name = texture->GetTextureID();
      glDeleteTextures(1, &name);
    }
    return texture;
  }

  // Makes InitializeGfxDevice create the OpenGL ES device on the test context.
  class Host : public GfxDeviceHost {
   public:
    GfxDevice* CreateMainWindowAndDevice() override { return CreateGfxDeviceGLES(); }
  } host;
  std::vector<TextureTestObject*> textures;
  std::vector<GLuint> uploadedNames;
};

// After Reset: filter 1, aniso 1, mip bias 0, wrap 0, unit UV scale and texel size; a second Reset
// clears a lightmap format set in between.
TEST_F(TextureSettingsTest, DefaultsAndDistinctIds) {
  TextureTestObject* a = Make(false);
  TextureTestObject* b = Make(false);
  EXPECT_NE(a->GetTextureID(), 0u);
  EXPECT_NE(a->GetTextureID(), b->GetTextureID());
  const GLTextureSettings& s = a->GetSettings();
  EXPECT_EQ(s.m_FilterMode, 1);
  EXPECT_EQ(s.m_Aniso, 1);
  EXPECT_EQ(s.m_MipBias, 0.0f);
  EXPECT_EQ(s.m_WrapMode, 0);
  EXPECT_EQ(a->GetUVScaleX(), 1.0f);
  EXPECT_EQ(a->GetTexelSizeY(), 1.0f);
  EXPECT_EQ(a->GetLightmapFormat(), 0);
  EXPECT_EQ(a->GetDeviceWidth(), a->GetDataWidth());
  EXPECT_EQ(a->GetUnstretchedTextureID(), a->GetTextureID());
  a->SetLightmapFormat(3);
  a->Reset();
  EXPECT_EQ(a->GetLightmapFormat(), 0);
}

// Filter is clamped to 0..2 and wrap to 0..1 (5 becomes 2, -4 becomes 0) while aniso and mip bias
// keep even out-of-range values. One texture serves every case, each setting all four fields.
TEST_F(TextureSettingsTest, ConsistencyCheckClampsFilterAndWrapOnly) {
  struct Case {
    int filter, wrap, aniso;
    float mipBias;
    int wantFilter, wantWrap;
  };
  const Case cases[] = {{5, 3, 40, -2.5f, 2, 1}, {-1, -4, -3, 7.0f, 0, 0}, {2, 1, 9, 0.5f, 2, 1}};
  TextureTestObject* texture = Make(false);
  for (const Case& c : cases) {
    GLTextureSettings& s = texture->GetSettings();
    s.m_FilterMode = c.filter;
    s.m_WrapMode = c.wrap;
    s.m_Aniso = c.aniso;
    s.m_MipBias = c.mipBias;
    texture->CheckConsistency();
    EXPECT_EQ(s.m_FilterMode, c.wantFilter) << c.filter;
    EXPECT_EQ(s.m_WrapMode, c.wantWrap) << c.wrap;
    EXPECT_EQ(s.m_Aniso, c.aniso);
    EXPECT_EQ(s.m_MipBias, c.mipBias);
  }
}

// Mode 0 gives 1 for any stored value; mode 1 keeps the stored level but caps 20 at 16; mode 2
// raises stored 2 to 9; point filtering gives 1 in every mode.
TEST_F(TextureSettingsTest, EffectiveAnisotropyUnderTheFilteringModes) {
  struct Case {
    int mode, stored, filter, want;
  };
  const Case cases[] = {
      {0, 0, 1, 1}, {0, 2, 1, 1},  {0, 20, 2, 1},  //
      {1, 0, 1, 1}, {1, 2, 1, 2},  {1, 20, 1, 16},  //
      {2, 0, 1, 1}, {2, 2, 1, 9},  {2, 20, 2, 16},  //
      {2, 2, 0, 1}, {1, 20, 0, 1},                  // point filtering: off whatever the limits
  };
  const GraphicsCaps& caps = GetGraphicsCaps();
  for (const Case& c : cases) {
    TextureTestObject* texture = Make();
    texture->GetSettings().m_Aniso = c.stored;
    texture->GetSettings().m_FilterMode = c.filter;
    {
      ConsoleCapture quiet;
      // A repeated mode re-applies nothing, so switching to a different mode first makes the
      // recorded call a real change.
      Texture::SetAnisotropicFilteringMode(c.mode == 1 ? 0 : 1);  // a real change below
      GLCallRecorder recorder;
      Texture::SetAnisotropicFilteringMode(c.mode);
      EXPECT_EQ(texture->GetSettings().GetEffectiveAniso(), c.want)
          << "mode " << c.mode << " stored " << c.stored << " filter " << c.filter;
      if (caps.hasAnisoFilter) {
        // The device receives the effective level cut to the hardware maximum.
        const double deviceValue = std::min(c.want, caps.maxAnisoLevel);
        EXPECT_TRUE(recorder.Has("TexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, deviceValue}))
            << recorder.Describe();
      } else {
        // Every live texture was re-applied all the same.
        EXPECT_TRUE(recorder.Has("BindTexture", {GL_TEXTURE_2D, static_cast<double>(texture->GetTextureID())}))
            << recorder.Describe();
      }
    }
    // Each case gets a fresh texture; popping it keeps TearDown from destroying it twice.
    DestroySingleObject(texture);
    textures.pop_back();
  }
}

// Make leaves filter 1, aniso 1 and wrap 0, so setting those same values issues no GL call at all.
TEST_F(TextureSettingsTest, SettersReachTheDeviceOnlyOnChange) {
  TextureTestObject* texture = Make();
  GLCallRecorder recorder;
  texture->SetFilterMode(1);
  texture->SetAnisoLevel(1);
  texture->SetWrapMode(0);
  EXPECT_EQ(recorder.Count(), 0) << recorder.Describe();

  texture->SetWrapMode(1);
  EXPECT_GT(recorder.Count("TexParameteri"), 0);
  // Wrap mode 1 reaches GL as clamp-to-edge on both axes.
  EXPECT_EQ(TexParameter(texture->GetTextureID(), GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
  EXPECT_EQ(TexParameter(texture->GetTextureID(), GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
  // The read-back rebinding above must not make the next recorded calls depend on stale device
  // state.
  GetGfxDevice().InvalidateState();
  recorder.Clear();
  texture->SetAnisoLevel(4);
  EXPECT_GT(recorder.Count("TexParameteri"), 0);
}

// Without an upload there is no GL name to bind, so only the stored setting changes.
TEST_F(TextureSettingsTest, TextureNeverUploadedIsSkipped) {
  TextureTestObject* texture = Make(false);
  GLCallRecorder recorder;
  texture->SetFilterMode(0);
  EXPECT_EQ(texture->GetSettings().m_FilterMode, 0);  // stored for the next upload
  EXPECT_EQ(recorder.Count("TexParameteri"), 0);
  EXPECT_EQ(recorder.Count("BindTexture"), 0);
}

// With mips, filter 0 to 2 gives nearest, bilinear and trilinear minification; without mips,
// minification equals magnification.
TEST_F(TextureSettingsTest, FilterModesAsGLHoldsThem) {
  struct Case {
    int filter;
    bool mips;
    GLint mag, min;
  };
  const Case cases[] = {
      {0, true, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST}, {1, true, GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST},
      {2, true, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR},    {0, false, GL_NEAREST, GL_NEAREST},
      {1, false, GL_LINEAR, GL_LINEAR},                 {2, false, GL_LINEAR, GL_LINEAR},
  };
  for (const Case& c : cases) {
    TextureTestObject* texture = Make();
    texture->hasMips = c.mips;
    texture->GetSettings().m_FilterMode = c.filter;
    texture->ApplySettings();
    EXPECT_EQ(TexParameter(texture->GetTextureID(), GL_TEXTURE_MAG_FILTER), c.mag) << c.filter << " " << c.mips;
    EXPECT_EQ(TexParameter(texture->GetTextureID(), GL_TEXTURE_MIN_FILTER), c.min) << c.filter << " " << c.mips;
    GetGfxDevice().InvalidateState();
  }
}

TEST_F(TextureSettingsTest, RepeatedFilteringModeReappliesNothing) {
  Make();
  GLCallRecorder recorder;
  Texture::SetAnisotropicFilteringMode(Texture::GetAnisotropicFilteringMode());
  EXPECT_EQ(recorder.Count(), 0) << recorder.Describe();
}

// With false the limit changes without re-uploading; with true, only an actual change re-uploads
// each texture, so repeating 2 leaves the count at 1.
TEST_F(TextureSettingsTest, MasterTextureLimitReuploadsOnlyOnChange) {
  TextureTestObject* a = Make(false);
  TextureTestObject* b = Make(false);
  Texture::SetMasterTextureLimit(1, false);
  EXPECT_EQ(Texture::GetMasterTextureLimit(), 1);
  EXPECT_EQ(a->reuploads, 0);
  Texture::SetMasterTextureLimit(2, true);
  EXPECT_EQ(a->reuploads, 1);
  EXPECT_EQ(b->reuploads, 1);
  Texture::SetMasterTextureLimit(2, true);
  EXPECT_EQ(a->reuploads, 1);
}

// Out-of-range limits are reported once each yet stored as given; going back to 1 and 16 adds no
// report.
TEST_F(TextureSettingsTest, AnisoLimitReportsDoNotStopTheChange) {
  ConsoleCapture capture;
  SetGlobalAnisoLimits(0, 20);
  EXPECT_EQ(capture.Count("gUserMinAniso < 1"), 1) << capture.Text();
  EXPECT_EQ(capture.Count("gUserMaxAniso > 16"), 1);
  EXPECT_EQ(gUserMinAniso, 0);
  EXPECT_EQ(gUserMaxAniso, 20);
  SetGlobalAnisoLimits(1, 16);
  EXPECT_EQ(capture.Count("gUserMinAniso < 1"), 1);
}

// Both links hear the bias on ApplySettings and the scale on NotifyUVScale; destroying the texture
// takes each link out of its list while the listeners still live.
TEST_F(TextureSettingsTest, EnvironmentsHearMipBiasAndUVScaleUntilTheTextureDies) {
  TextureTestObject* texture = Make();
  RecordingEnvironment first, second;
  texture->GetEnvironments().PushBack(first.link);
  texture->GetEnvironments().PushBack(second.link);
  texture->SetMipBias(-0.5f);
  texture->ApplySettings();
  EXPECT_EQ(first.mipBias, -0.5f);
  EXPECT_EQ(second.mipBias, -0.5f);
  texture->SetUVScaleForTest(0.5f, 0.75f);
  texture->NotifyUVScale();
  EXPECT_EQ(second.uvU, 0.5f);
  EXPECT_EQ(second.uvV, 0.75f);

  DestroySingleObject(texture);
  // The texture is already destroyed; clearing keeps TearDown from destroying it again.
  textures.clear();
  EXPECT_FALSE(first.link.IsInList());
  EXPECT_FALSE(second.link.IsInList());
}

}  // namespace
