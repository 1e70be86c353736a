// The screen elements on the real context, in a headless 480 x 320 frame:
// DrawGUITexture's snapping, a nine-slice GUITexture of a generated
// two-colour texture and a pixel-correct GUIText in the baked built-in font,
// each checked against colours computed here from the shaders' equations
// and the font's own glyph records and atlas; and the elements' placement
// rules.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/RenderLayers/DrawGUITexture.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMeshSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Tests/Filters/MeshTestSupport.h"
#include "Tests/GLSupport/CameraFrameRig.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/BundleBuilder/SceneDescription.h"
#include "Tools/Shared/ClassLayout.h"

namespace {

// Element positions are fractions of this frame, so a viewport position of (0.5, 0.5) is pixel
// (240, 160).
const int kWidth = 480, kHeight = 320;

// Reads the shader source from the bundle builder's resources folder as raw bytes. A file that
// cannot be opened gives an empty string.
std::string ShaderText(const char* name) {
  std::ifstream in(std::string(KORVO_SOURCE_DIR) + "/Tools/BundleBuilder/resources/" + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The built-in resources these elements need: the GUI texture shader, the
// font shader and the font baked as korvo-bundle bakes it.
class GUIResources {
 public:
  // Describes the built-in objects as JSON and builds a serialized file from that text through the
  // class layouts. It writes the file to a temporary path, remaps the built-in resources path to
  // it, and then initialises the built-in resources, which load from that file.
  void SetUp() {
    OrderedJson objects = OrderedJson::array();
    // Each pair is a path id and a shader file name. The name is used both as the object's m_Name
    // and as the file whose text becomes m_Script.
    for (auto shader : {std::make_pair(9002, "Internal-GUITexture.shader"), std::make_pair(10101, "Font.shader")})
      objects.push_back({{"class", "Shader"},
                         {"pathID", shader.first},
                         {"fields", {{"m_Name", shader.second}, {"m_Script", ShaderText(shader.second)}}}});
    // The font entry carries a bake block. The builder bakes the face at size 16 into a texture
    // and a material at the path ids given. The bake uses the font shader, referenced by its path
    // id in this same file (file id 0).
    objects.push_back({{"class", "Font"},
                       {"pathID", 10102},
                       {"fields", {{"m_Name", "Arial"}}},
                       {"bake",
                        {{"face", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
                         {"size", 16},
                         {"texture", 10103},
                         {"material", 10100},
                         {"shader", {{"m_FileID", 0}, {"m_PathID", 10101}}}}}});
    OrderedJson description = {{"objects", objects}};
    ClassLayoutCache layouts;
    std::vector<uint8_t> bytes;
    std::string error;
    // An ASSERT inside this void helper only returns from SetUp, so the fixture wraps the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test.
    ASSERT_TRUE(BuildSerializedFileFromText(description.dump(), layouts, bytes, error)) << error;
    const std::string path = TestTemporaryPath("gui default resources");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the bytes to disk before InitializeBuiltinResources opens the file.
    out.close();
    m_Persistent.reset(new PathNamePersistentManager(2));
    m_Persistent->SetPathRemap("library/korvo default resources", path);
    ResourceManager::InitializeBuiltinResources();
  }
  // Undoes SetUp in reverse. The cached GUI texture material is dropped first, then the loaded
  // font, atlas, material and both shaders are destroyed. After that the table is cleared, and the
  // persistent manager goes last.
  void TearDown() {
    ForgetGUITextureMaterial();
    for (Object* object : {GetBuiltinMaterial("Arial.ttf"), GetBuiltinFont("Arial.ttf"),
                           GetBuiltinTexture2D("Arial.ttf"), GetBuiltinShader("Font.shader"),
                           GetBuiltinShader("Internal-GUITexture.shader")})
      DestroySingleObject(object);
    GetBuiltinResourceManager().Clear();
    m_Persistent.reset();
  }

 private:
  std::unique_ptr<PathNamePersistentManager> m_Persistent;
};

class ScreenElementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMeshTestClassesRegistered();
    // The rig has to be up before the resources load, and each step stops the test on a fatal
    // failure.
    ASSERT_NO_FATAL_FAILURE(rig.SetUp(kWidth, kHeight));
    ASSERT_NO_FATAL_FAILURE(resources.SetUp());
    rig.camera->SetBackgroundColor(ColorRGBA(0, 0, 0, 1));
    // Adds a GUILayer to the camera's game object and sets every bit of the culling mask, so no
    // element made by a test is left out by layer.
    AddComponent(rig.camera->GetGameObject(), ClassID(GUILayer));
    rig.camera->SetCullingMask(~0u);
  }
  void TearDown() override {
    rig.TearDown();
    // The rig is torn down first, so the elements that use the built-in font and material are gone
    // before those resources are destroyed.
    resources.TearDown();
  }
  // The position is in viewport fractions. GUITexture tests pass a scale of (0, 0, 1) so that the
  // size comes from the pixel inset alone.
  Korvo::GameObject* Element(const char* component, const Vector3f& position, const Vector3f& scale) {
    Korvo::GameObject* gameObject = CreateGameObjectWithComponents(component, "Transform", component, nullptr);
    rig.gameObjects.push_back(gameObject);
    Transform* transform = gameObject->QueryComponent<Transform>();
    transform->SetPosition(position);
    transform->SetLocalScale(scale);
    return gameObject;
  }
  // Builds a square RGBA32 texture that is outer within border pixels of any edge and inner
  // elsewhere. For example, size 16 with border 4 leaves texels 4..11 inner on both axes. Filter
  // mode 0 is set before Apply uploads the texture.
  Texture2D* TwoColourTexture(int size, int border, ColorRGBA outer, ColorRGBA inner) {
    Texture2D* texture = static_cast<Texture2D*>(Object::CreateInstance(ClassID(Texture2D)));
    texture->Reset();
    EXPECT_TRUE(texture->InitTexture(size, size, kTexFormatRGBA32));
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const bool edge = x < border || y < border || x >= size - border || y >= size - border;
        texture->SetPixel(0, x, y, edge ? outer : inner);
      }
    texture->SetFilterMode(0);
    texture->Apply(false, false);
    rig.objects.push_back(texture);
    return texture;
  }
  // Renders every camera through the rig's manager and reads the frame back.
  std::vector<unsigned char> Render() {
    rig.manager->RenderCameras();
    return rig.framebuffer->Read();
  }
  static const unsigned char* At(const std::vector<unsigned char>& pixels, int x, int y) {
    return TestFramebuffer::Pixel(pixels, kWidth, x, y);
  }
  CameraFrameRig rig;
  GUIResources resources;
};

// The GUI texture shader: primary × texture, doubled, each channel clamped;
// blended by its alpha over black.
int GUITextureChannel(float primary, float texel, float alpha) {
  // Worked example for red's r channel: primary = 128/255 ≈ 0.502. Then 2 × 0.502 × 0.8 ≈ 0.803,
  // and the alpha 2 × 0.502 clamps to 1. So 0.803 × 255 + 0.5 ≈ 205.3, which truncates to 205.
  const float value = std::min(1.0f, 2 * primary * texel) * std::min(1.0f, alpha);
  return static_cast<int>(value * 255 + 0.5f);
}

TEST_F(ScreenElementTest, NineSliceTextureKeepsItsCornersAndStretchesItsMiddle) {
  const ColorRGBA red(0.8f, 0.2f, 0.1f, 1), blue(0.1f, 0.3f, 0.7f, 1);
  Texture2D* texture = TwoColourTexture(16, 4, red, blue);
  // A zero x/y scale leaves only the pixel inset to size the element, centred on the viewport
  // point (0.5, 0.5).
  Korvo::GameObject* object = Element("GUITexture", Vector3f(0.5f, 0.5f, 0), Vector3f(0, 0, 1));
  GUITexture* element = object->QueryComponent<GUITexture>();
  element->SetTexture(texture);
  // The inset around the centre (240, 160) gives x 200..279 and y 130..189. That is the 80 × 60
  // rectangle checked below.
  element->SetPixelInset(Rectf(-40, -30, 80, 60));
  // The four-pixel borders stay at texture size, while the 8 inner texels stretch over the
  // remaining 72 × 52 pixels.
  element->SetBorders(4, 4, 4, 4);
  const Rectf rect = element->GetScreenRect(Rectf(0, 0, kWidth, kHeight));
  EXPECT_EQ(rect.x, 200);
  EXPECT_EQ(rect.y, 130);
  EXPECT_EQ(rect.width, 80);
  EXPECT_EQ(rect.height, 60);
  const std::vector<unsigned char> pixels = Render();
  // The default colour's alpha is also 0.5, so the doubled alpha 2 × primary clamps to 1 and the
  // blend keeps the full shader colour.
  const float primary = 128 / 255.0f;  // the default colour 0.5 as a byte
  auto expect = [&](int x, int y, const ColorRGBA& texel, const char* what) {
    const unsigned char* p = At(pixels, x, y);
    const int want[3] = {GUITextureChannel(primary, texel.r, 2 * primary),
                         GUITextureChannel(primary, texel.g, 2 * primary),
                         GUITextureChannel(primary, texel.b, 2 * primary)};
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], want[c], 2) << what << " at " << x << "," << y << " channel " << c;
  };
  // Four-pixel borders on every side, whatever the stretch of the middle.
  for (int i = 0; i < 4; ++i) {
    // The border columns are x 200..203 and 276..279, and the border rows are y 130..133 and
    // 186..189.
    expect(200 + i, 160, red, "left border");
    expect(279 - i, 160, red, "right border");
    expect(240, 130 + i, red, "bottom border");
    expect(240, 189 - i, red, "top border");
    expect(200 + i, 130 + i, red, "corner");
  }
  // These points sit past the four-pixel borders, so they land in the stretched middle.
  for (int x : {205, 240, 274}) expect(x, 160, blue, "middle");
  for (int y : {135, 184}) expect(240, y, blue, "middle");
  // Nothing outside the rectangle.
  for (auto p : {std::make_pair(199, 160), std::make_pair(280, 160), std::make_pair(240, 129),
                 std::make_pair(240, 190)})
    EXPECT_EQ(At(pixels, p.first, p.second)[0], 0) << p.first << "," << p.second;
}

TEST_F(ScreenElementTest, DrawGUITextureSnapsItsRectangleToWholePixels) {
  const ColorRGBA white(1, 1, 1, 1);
  Texture2D* texture = TwoColourTexture(4, 0, white, white);
  GfxDevice& device = GetGfxDevice();
  device.SetViewport(0, 0, kWidth, kHeight);
  device.Clear(1, ColorRGBA(0, 0, 0, 1), 1, 0);
  LoadPixelMatrix(Rectf(0, 0, kWidth, kHeight), device, true);
  // The edges round to the nearest pixel: 10.4 becomes 10, 10.4 + 99.8 = 110.2 becomes 110, 20.6
  // becomes 21 and 70.8 becomes 71. Lit pixels are therefore x 10..109 and y 21..70. A grey of 128
  // doubled by the shader gives a value above the 128 threshold.
  DrawGUITextureSimple(Rectf(10.4f, 20.6f, 99.8f, 50.2f), texture, ColorRGBA32(128, 128, 128, 128), nullptr);
  const std::vector<unsigned char> pixels = rig.framebuffer->Read();
  struct Case {
    int x, y;
    bool lit;
  } cases[] = {{10, 21, true},  {109, 70, true}, {9, 21, false},  {110, 21, false},
               {10, 20, false}, {10, 71, false}, {60, 45, true}};
  for (const Case& c : cases) EXPECT_EQ(At(pixels, c.x, c.y)[0] > 128, c.lit) << c.x << "," << c.y;
  {
    ConsoleCapture console;
    DrawGUITextureSimple(Rectf(0, 0, 10, 10), nullptr, ColorRGBA32(), nullptr);
    // A null texture gives exactly one console message.
    EXPECT_EQ(console.Count("DrawGUITexture: texture is null"), 1);
  }
  // Channels clamp to 0..1 and round, so 1.2 gives 255, -0.1 gives 0 and 0.5 gives 128.
  EXPECT_EQ(ColorRGBA(1.2f, -0.1f, 0.5f, 1).ToColorRGBA32(), ColorRGBA32(255, 0, 128, 255));
  // A 100 x 60 texture lives in a 128 x 64 device texture.
  Texture2D* npot = static_cast<Texture2D*>(Object::CreateInstance(ClassID(Texture2D)));
  npot->Reset();
  ASSERT_TRUE(npot->InitTexture(100, 60, kTexFormatRGBA32));
  rig.objects.push_back(npot);
  float sx = 0, sy = 0;
  // Each scale is the image size over the device size: 100 / 128 = 0.78125 and 60 / 64 = 0.9375.
  GetGUITextureScale(*npot, sx, sy);
  EXPECT_FLOAT_EQ(sx, 0.78125f);
  EXPECT_FLOAT_EQ(sy, 0.9375f);
}

TEST_F(ScreenElementTest, PixelCorrectTextMatchesTheAtlasInsideItsGlyphRectangles) {
  Korvo::GameObject* object = Element("GUIText", Vector3f(0.25f, 0.5f, 0), Vector3f(1, 1, 1));
  GUIText* text = object->QueryComponent<GUIText>();
  text->Reset();
  text->SetText("Hg");
  Font* font = static_cast<Font*>(GetBuiltinFont("Arial.ttf"));
  ASSERT_NE(font, nullptr);
  Texture2D* atlas = static_cast<Texture2D*>(GetBuiltinTexture2D("Arial.ttf"));
  ASSERT_NE(atlas, nullptr);
  ImageReference image;
  ASSERT_TRUE(atlas->GetImageReference(&image, 0, 0));

  // Expected frame from the glyph records: the pen starts at the origin
  // pixel (anchor 0: the block's upper left), glyph rows hang below vert.y.
  std::vector<int> expected(static_cast<size_t>(kWidth) * kHeight, 0);
  // Rounding the viewport point gives origin pixel (120, 160).
  const int ox = static_cast<int>(std::floor(0.25f * kWidth + 0.5f)), oy = static_cast<int>(std::floor(0.5f * kHeight + 0.5f));
  float pen = 0;
  int minX = kWidth, maxX = 0, minY = kHeight, maxY = 0;
  for (const char c : std::string("Hg")) {
    Rectf vert, uv;
    bool flipped = false;
    // vert is the glyph's pixel rectangle relative to the pen and baseline. Its height is negative
    // because rows hang below vert.y, so h negates it. uv is the glyph's place in the atlas as
    // fractions of the atlas size.
    font->GetCharacterRenderInfo(c, 0, 0, vert, uv, flipped);
    // Turns the uv fractions into whole atlas texel coordinates, rounded to the nearest texel.
    const int tx = static_cast<int>(uv.x * image.GetWidth() + 0.5f);
    const int ty = static_cast<int>(uv.y * image.GetHeight() + 0.5f);
    const int w = static_cast<int>(vert.width), h = static_cast<int>(-vert.height);
    const int left = ox + static_cast<int>(pen + vert.x), top = oy + static_cast<int>(vert.y);
    for (int row = 0; row < h; ++row)
      for (int column = 0; column < w; ++column) {
        const int x = left + column, y = top - 1 - row;  // y upward
        // The atlas rows run the opposite way to the row counter, so the glyph's top screen row
        // reads atlas row ty + h - 1.
        const uint8_t coverage = image.GetRowPtr(ty + h - 1 - row)[tx + column];
        expected[static_cast<size_t>(y) * kWidth + x] = coverage;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
      }
    // The pen advances by the character width, not by the glyph rectangle, just as the renderer
    // does.
    pen += font->GetCharacterWidth(c, 0, 0);
  }
  // A zero-width span would mean no glyph had any area, which would make the comparison below
  // empty.
  ASSERT_LT(minX, maxX);
  const std::vector<unsigned char> pixels = Render();
  int lit = 0, mismatches = 0, outside = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const int got = At(pixels, x, y)[0];
      const int want = expected[static_cast<size_t>(y) * kWidth + x];
      if (got > 0) ++lit;
      if (got > 0 && (x < minX || x > maxX || y < minY || y > maxY)) ++outside;
      // A tolerance of 2 covers rounding in the blend. Any larger difference, anywhere in the
      // frame, counts as a mismatch.
      if (std::abs(got - want) > 2) ++mismatches;
    }
  // At least 40 lit pixels rules out a blank frame that would trivially match the zeros.
  EXPECT_GT(lit, 40);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(mismatches, 0);
}

TEST_F(ScreenElementTest, TextPlacementFallbacksAndScreenRectangles) {
  Korvo::GameObject* object = Element("GUIText", Vector3f(0.5f, 0.5f, 0), Vector3f(1, 1, 1));
  GUIText* text = object->QueryComponent<GUIText>();
  text->Reset();
  // No font or material of its own: the built-in font and its material.
  Font* font = nullptr;
  Material* material = nullptr;
  // With no font or material set on the text, the built-in font and its material are returned.
  text->GetFontAndMaterial(font, material);
  EXPECT_EQ(static_cast<Object*>(font), GetBuiltinFont("Arial.ttf"));
  EXPECT_EQ(static_cast<Object*>(material), GetBuiltinMaterial("Arial.ttf"));
  // The font's material is the same object under both built-in names.
  EXPECT_EQ(static_cast<Object*>(material), GetBuiltinMaterial("Font.mat"));
  const Rectf camera(0, 0, kWidth, kHeight);
  // Empty text gives a zero-width rectangle at x 0.
  const Rectf empty = text->GetScreenRect(camera);
  EXPECT_EQ(empty.width, 0);
  EXPECT_EQ(empty.x, 0);
  // Pixel-correct at (0.5, 0.5) with offset (0.3, 0): the text's upper left at (240, 160).
  text->SetText("H");
  // Under pixel-correct placement the 0.3 offset is rounded away, so x is exactly 240 and the
  // upper edge is exactly 160.
  text->m_PixelOffset = Vector2f(0.3f, 0);
  TextMeshSettings settings;
  text->SetupTextMeshSettings(settings, *font);
  const float width = font->GetCharacterWidth('H', 0, 0);
  const float lineHeight = font->GetLineSpacing(0);
  const Rectf r = text->GetScreenRect(camera);
  EXPECT_FLOAT_EQ(r.x, 240);
  EXPECT_FLOAT_EQ(r.y + r.height, 160);
  EXPECT_FLOAT_EQ(r.width, width);
  EXPECT_FLOAT_EQ(r.height, lineHeight);
  // Not pixel-correct: a pixel offset of 48 moves it by 0.1 of the width.
  text->m_PixelCorrect = false;
  const Rectf unsnapped = text->GetScreenRect(camera);
  text->m_PixelOffset = Vector2f(48.3f, 0);
  // Without snapping, both offsets apply unrounded, so the shift is 48.3 − 0.3 = 48. That is 0.1
  // of the 480-pixel width.
  EXPECT_NEAR(text->GetScreenRect(camera).x - unsnapped.x, 48, 1e-3f);
  // An anchor with no placement is repaired on load, with one message.
  ConsoleCapture console;
  text->m_Anchor = 12;
  // An anchor of 12 is outside 0..8. PostLoad resets it to 0 and logs the message once.
  text->PostLoad(0);
  EXPECT_EQ(text->m_Anchor, 0);
  EXPECT_EQ(console.Count("GUIText anchor 12 is not 0..8"), 1);
}

// A text above 16383 units is drawn in slices, never with wrapped indices:
// the glyphs at its end are drawn where the pen reaches them.
TEST_F(ScreenElementTest, LongTextsDrawInSlices) {
  Korvo::GameObject* object = Element("GUIText", Vector3f(0, 0.5f, 0), Vector3f(1, 1, 1));
  GUIText* text = object->QueryComponent<GUIText>();
  text->Reset();
  // 16400 spaces put the final "H" past index 16383.
  std::string long_text(16400, ' ');
  long_text += "H";
  text->SetText(long_text);
  Font* font = static_cast<Font*>(GetBuiltinFont("Arial.ttf"));
  const float space = font->GetCharacterWidth(' ', 0, 0);
  // Shift the text left so that its last glyph lands inside the frame.
  text->m_PixelOffset = Vector2f(-16400 * space + 100, 0);
  const std::vector<unsigned char> pixels = Render();
  int lit = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 90; x < 130; ++x) lit += At(pixels, x, y)[0] > 0;
  // More than 10 lit pixels in that band shows the last glyph was drawn where the pen reached it.
  EXPECT_GT(lit, 10);
}

}  // namespace
