// A texture as scripts see it: created by a script on the real OpenGL ES
// context, written, read, encoded and made unreadable; a size the engine
// refuses raises in the script.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Mono/MonoTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

// The GL ES context must exist before the device starts. The host installed here creates the GLES
// device when InitializeGfxDevice asks for the main window and device.
class TextureBindingTest : public ScriptBundleTest {
 protected:
  void SetUp() override {
    ScriptBundleTest::SetUp();
    ASSERT_TRUE(EnsureTestGLContext());
    // Device start-up messages go into this capture, which ends with SetUp. The tests' own
    // captures therefore start empty.
    ConsoleCapture quiet;
    SetGfxDeviceHost(&host);
    ASSERT_TRUE(InitializeGfxDevice());
    ASSERT_EQ(LoadManagers(Build("textures", "", {})), "");
  }
  void TearDown() override {
    ScriptBundleTest::TearDown();
    DestroyGfxDevice();
    // The host is cleared only after the device it created is destroyed.
    SetGfxDeviceHost(nullptr);
  }
  // Returns "<exception>" when the script call yields null. Otherwise the managed string is copied
  // into a std::string and the UTF-8 buffer is freed with mono_free.
  std::string Call(const char* method) {
    MonoObject* text = CallTestScriptStatic("TextureChecks", method, nullptr);
    if (!text) return "<exception>";
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(text));
    std::string result(utf8);
    mono_free(utf8);
    return result;
  }
  class Host : public GfxDeviceHost {
   public:
    GfxDevice* CreateMainWindowAndDevice() override { return CreateGfxDeviceGLES(); }
  } host;
};

TEST_F(TextureBindingTest, ScriptsWriteReadEncodeAndLoseReadability) {
  ConsoleCapture console;
  EXPECT_EQ(Call("RoundTrip"),
            "4x2 0.25 (1.00, 0.50, 0.00, 1.00) (0.00, 0.00, 0.00, 0.00) (0.50, 0.25, 0.00, 0.50) png True "
            "[Texture '' is not readable, the texture memory can not be accessed from scripts. You can make the "
            "texture readable in the Texture Import Settings.]");
}

TEST_F(TextureBindingTest, ASizeTheEngineRefusesRaisesInTheScript) {
  ConsoleCapture console;
  // The script returns the exception's message. The engine's own console message must appear
  // exactly once.
  EXPECT_EQ(Call("BadSize"), "Failed to create texture because of invalid parameters.");
  EXPECT_EQ(console.Count("Texture has out of range widht / height"), 1);
}

}  // namespace
