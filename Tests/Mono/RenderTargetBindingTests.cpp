// Render textures and lightmaps that scripts make, seen from the native
// side: the sizes, depth and colour formats they end with, the temporary
// pool's depth buffers, the instance ids a lightmap list holds, and the
// read-access refusal.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Mono/MonoTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

// Each test gets a GLES device through the host below, a render buffer manager, and managers
// loaded from the "rendertargets" bundle. TearDown takes them down roughly in reverse.
class RenderTargetBindingTest : public ScriptBundleTest {
 protected:
  void SetUp() override {
    ScriptBundleTest::SetUp();
    ASSERT_TRUE(EnsureTestGLContext());
    ConsoleCapture quiet;
    // The host is installed before the device is initialised, and its one override hands out a
    // GLES device.
    SetGfxDeviceHost(&host);
    ASSERT_TRUE(InitializeGfxDevice());
    InitRenderBufferManager();
    ASSERT_EQ(LoadManagers(Build("rendertargets", "", {})), "");
  }
  void TearDown() override {
    // The active render texture is cleared first. Then the buffer manager, the script bundle and
    // the device go, in the reverse of SetUp's order, and the host is unset last.
    RenderTexture::SetActive(nullptr);
    CleanupRenderBufferManager();
    ScriptBundleTest::TearDown();
    DestroyGfxDevice();
    SetGfxDeviceHost(nullptr);
  }
  // Runs a static method of the script class RenderTargetChecks. Each element of arguments points
  // at a value, which is the form mono's invoke takes.
  MonoObject* Call(const char* method, void** arguments = nullptr) {
    return CallTestScriptStatic("RenderTargetChecks", method, arguments);
  }
  // Width, height and depth are passed by address, and the returned managed object is turned into
  // the native RenderTexture.
  RenderTexture* Made(const char* method, int width, int height, int depth) {
    void* arguments[] = {&width, &height, &depth};
    return ScriptingObjectTo<RenderTexture>(Call(method, arguments));
  }
  class Host : public GfxDeviceHost {
   public:
    GfxDevice* CreateMainWindowAndDevice() override { return CreateGfxDeviceGLES(); }
  } host;
};

TEST_F(RenderTargetBindingTest, AScriptsRenderTextureTakesItsSizeDepthAndTheDevicesDefaultFormat) {
  // 16 depth bits give depth format 1, the same as in the temporary table below. A texture made by
  // script is not yet created on the device.
  RenderTexture* texture = Made("New", 64, 32, 16);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->GetWidth(), 64);
  EXPECT_EQ(texture->GetHeight(), 32);
  EXPECT_EQ(texture->GetDepthFormat(), 1);
  EXPECT_EQ(texture->GetColorFormat(), GetGfxDevice().GetDefaultRTFormat());
  EXPECT_FALSE(texture->IsCreated());
  DestroySingleObject(texture);
}

TEST_F(RenderTargetBindingTest, TemporaryTexturesTurnDepthBitsIntoDepthFormats) {
  const struct {
    int bits, format;
  } cases[] = {{24, 2}, {17, 2}, {16, 1}, {1, 1}, {0, 0}, {-3, 0}};
  for (const auto& c : cases) {
    RenderTexture* texture = Made("Temporary", 8, 8, c.bits);
    ASSERT_NE(texture, nullptr) << c.bits;
    EXPECT_EQ(texture->GetDepthFormat(), c.format) << c.bits;
    EXPECT_EQ(texture->GetColorFormat(), GetGfxDevice().GetDefaultRTFormat()) << c.bits;
    EXPECT_EQ(texture->GetWidth(), 8);
    void* arguments[] = {ObjectToScriptingObject(texture)};
    // Each texture goes back through the script, so nothing stays taken from the pool.
    Call("Release", arguments);
  }
  EXPECT_EQ(GetRenderBufferManager()->GetTakenCount(), 0u);
  // Each released texture is reused by the next request with the same depth format. 24 creates, 17
  // reuses, 16 creates, 1 reuses, 0 creates and -3 reuses, which makes three created.
  EXPECT_EQ(GetRenderBufferManager()->GetCreatedCount(), 3);
}

TEST_F(RenderTargetBindingTest, ALightmapListFromAScriptHoldsItsTexturesInstanceIDsInOrder) {
  LightmapSettings* settings = static_cast<LightmapSettings*>(Object::CreateInstance(ClassID(LightmapSettings)));
  settings->Reset();
  // The settings are registered in the manager context, where the script's SetLightmaps finds
  // them. They are unregistered before they are destroyed.
  SetManagerPtrInContext(ManagerContext::kLightmapSettings, settings);
  Texture2D* a = ScriptingObjectTo<Texture2D>(Call("NewTexture"));
  Texture2D* b = ScriptingObjectTo<Texture2D>(Call("NewTexture"));
  ASSERT_TRUE(a && b);
  void* arguments[] = {ObjectToScriptingObject(a), ObjectToScriptingObject(b)};
  ASSERT_NE(Call("SetLightmaps", arguments), nullptr);
  const std::vector<LightmapData>& lightmaps = settings->GetLightmaps();
  ASSERT_EQ(lightmaps.size(), 3u);
  // Two textures give three entries. Entry 0 holds (a, b), entry 1 holds (none, a) and entry 2
  // holds (b, none), and an empty slot reads as instance id 0.
  const int expected[3][2] = {{a->GetInstanceID(), b->GetInstanceID()}, {0, a->GetInstanceID()},
                              {b->GetInstanceID(), 0}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(lightmaps[i].m_Lightmap.GetInstanceID(), expected[i][0]) << i;
    EXPECT_EQ(lightmaps[i].m_IndirectLightmap.GetInstanceID(), expected[i][1]) << i;
  }
  SetManagerPtrInContext(ManagerContext::kLightmapSettings, nullptr);
  DestroySingleObject(settings);
  DestroySingleObject(a);
  DestroySingleObject(b);
}

TEST_F(RenderTargetBindingTest, ATextureWithoutReadAccessRaisesASecurityExceptionWithItsName) {
  Texture2D* texture = ScriptingObjectTo<Texture2D>(Call("NewTexture"));
  ASSERT_NE(texture, nullptr);
  texture->SetName("downloaded");
  void* arguments[] = {ObjectToScriptingObject(texture)};
  // Converts the returned managed string to std::string and frees mono's UTF-8 buffer.
  auto Read = [&] {
    char* text = mono_string_to_utf8(reinterpret_cast<MonoString*>(Call("Read", arguments)));
    const std::string result(text);
    mono_free(text);
    return result;
  };
  EXPECT_EQ(Read(), "read");
  texture->SetReadAllowed(false);
  // Once reading is refused, the script returns the exception text, which ends with the name set
  // above.
  EXPECT_EQ(Read(), "System.Security.SecurityException: No read access to the texture data: downloaded");
  DestroySingleObject(texture);
}

}  // namespace
