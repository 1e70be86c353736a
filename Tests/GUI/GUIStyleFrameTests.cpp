// A style's box drawn on a headless 480 x 320 frame inside a group: the
// built-in clip shader comes from a default-resources file written for the
// test, the group comes from the clip stack, and nothing lands beyond the
// group's edge.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/GUI/GUIClip.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "External/pixwright/Library/properties.h"
#include "External/pixwright/Library/texenv.h"
#include "Runtime/GUI/GUIClipRect.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/GLSupport/CameraFrameRig.h"
#include "Tests/GUI/GUITestClasses.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/BundleBuilder/SceneDescription.h"
#include "Tools/Shared/ClassLayout.h"

namespace {

// This test draws a textured box through the GUI clip stack onto the rig's 480 x 320 framebuffer
// and counts the lit pixels to check the group clip. SetUp starts the camera rig and the screen
// manager. It then builds a serialized file holding only the GUI texture-clip shader, read from
// its source text, and remaps the builtin-resources path to that file before the resource manager
// initialises. TearDown destroys the clip material and shader before it clears the resource
// manager, then releases the persistent manager, the textures, the screen manager and the rig.
constexpr int kWidth = 480, kHeight = 320;

// If the file cannot be opened, the stream fails and the result is an empty string.
std::string ShaderText(const char* name) {
  std::ifstream in(std::string(KORVO_SOURCE_DIR) + "/Tools/BundleBuilder/resources/" + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class GUIStyleFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGUITestClassesRegistered();
    // If rig setup fails fatally, SetUp stops here.
    ASSERT_NO_FATAL_FAILURE(rig.SetUp(kWidth, kHeight));
    CreateScreenManager();
    GetScreenManager().SetSize(kWidth, kHeight);
    OrderedJson objects = OrderedJson::array();
    // This is the only object in the file: the clip shader, under the name TearDown later looks up
    // with GetBuiltinShader.
    objects.push_back({{"class", "Shader"},
                       {"pathID", 9000},
                       {"fields",
                        {{"m_Name", "Internal-GUITextureClip.shader"},
                         {"m_Script", ShaderText("Internal-GUITextureClip.shader")}}}});
    OrderedJson description = {{"objects", objects}};
    ClassLayoutCache layouts;
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(BuildSerializedFileFromText(description.dump(), layouts, bytes, error)) << error;
    const std::string path = TestTemporaryPath("gui style default resources");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream is closed so the bytes are on disk before the persistent manager reads the path.
    out.close();
    persistent.reset(new PathNamePersistentManager(2));
    // The remap must precede InitializeBuiltinResources, so that the builtin-resources path
    // resolves to the file written above.
    persistent->SetPathRemap("library/korvo default resources", path);
    ResourceManager::InitializeBuiltinResources();
  }
  void TearDown() override {
    // The clip material may never have been created, so it is destroyed only if present.
    if (Material* material = GetGUIClipMaterial()) DestroySingleObject(material);
    DestroySingleObject(GetBuiltinShader("Internal-GUITextureClip.shader"));
    GetBuiltinResourceManager().Clear();
    persistent.reset();
    CleanupGUIClipTexture();
    CleanupBuiltinTextures();
    ReleaseScreenManager();
    rig.TearDown();
  }
  CameraFrameRig rig;
  std::unique_ptr<PathNamePersistentManager> persistent;
};

TEST_F(GUIStyleFrameTest, ABoxStopsAtItsGroupsEdge) {
  Texture2D* white = static_cast<Texture2D*>(Object::CreateInstance(ClassID(Texture2D)));
  white->Reset();
  ASSERT_TRUE(white->InitTexture(4, 4, kTexFormatRGBA32));
  // All 16 texels are set to white; Apply then uploads them.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) white->SetPixel(0, x, y, ColorRGBA(1, 1, 1, 1));
  white->Apply(false, false);
  rig.objects.push_back(white);
  // The built-in textures bound to their names, as the player has them: the
  // clip shader's "white" default must not win over the clip texture.
  InitBuiltinTextures();
  for (int index = 0; index < Pixwright::kBuiltinTexEnvCount; ++index) {
    Texture* texture = GetBuiltinTextureForName(index);
    Pixwright::TexEnv* environment = Pixwright::GetBuiltinTexEnv(index);
    if (texture && environment)
      environment->SetTexture(texture->GetTextureID(), texture->GetDimension(), texture, Pixwright::VectorLocation());
  }
  ASSERT_NE(GetGUIClipMaterial(), nullptr);
  GfxDevice& device = GetGfxDevice();
  device.SetViewport(0, 0, kWidth, kHeight);
  // The frame is cleared to opaque black, so a red channel above 100 marks only pixels the box
  // drew.
  device.Clear(1, ColorRGBA(0, 0, 0, 1), 1, 0);

  GUIStyle box;
  box.m_States[GUIStyle::kNormal].background = white->GetInstanceID();
  SetGUIColors(ColorRGBA(0.5f, 0.5f, 0.5f, 1), ColorRGBA(1, 1, 1, 1), ColorRGBA(1, 1, 1, 1));
  GUIClipState& clip = GetGUIClipState();
  GUIInputEvent repaint;
  repaint.type = GUIInputEvent::kRepaint;
  clip.Begin(repaint, GUIInputEvent::kRepaint);
  // The group (200, 100, 50, 40); the box starts inside it and runs far past
  // its right and bottom edges.
  clip.Push(repaint, GUIInputEvent::kRepaint, Rectf(200, 100, 50, 40), Vector2f(), Vector2f(), false);
  // The box rect is relative to the group, so it starts at (210, 105). The group ends at x 250 and
  // y 140, which leaves 40 x 35 visible pixels.
  box.Draw(Rectf(10, 5, 200, 200), WideText(), nullptr, false, false, false, false);
  clip.Pop(repaint, GUIInputEvent::kRepaint);
  clip.End(GUIInputEvent::kRepaint);
  // All three GUI colours are put back to white for later tests.
  SetGUIColors(ColorRGBA(1, 1, 1, 1), ColorRGBA(1, 1, 1, 1), ColorRGBA(1, 1, 1, 1));

  const std::vector<unsigned char> pixels = rig.framebuffer->Read();
  // Framebuffer rows count from the bottom, so a y measured from the top is flipped to kHeight - 1
  // - y. Index 0 is the red channel.
  auto lit = [&](int x, int yFromTop) {
    return TestFramebuffer::Pixel(pixels, kWidth, x, kHeight - 1 - yFromTop)[0] > 100;
  };
  struct {
    int x, y;
    bool lit;
  } cases[] = {{210, 105, true}, {249, 139, true}, {209, 120, false}, {230, 104, false},
               {250, 120, false}, {230, 140, false}, {300, 200, false}};
  for (const auto& c : cases) EXPECT_EQ(lit(c.x, c.y), c.lit) << c.x << "," << c.y;
  int count = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) count += lit(x, y);
  // Only the 40 x 35 visible part may be lit anywhere in the frame.
  EXPECT_EQ(count, 40 * 35);
}

}  // namespace
