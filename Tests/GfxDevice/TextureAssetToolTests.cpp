// The bundle builder's Texture2D assets: generated and PNG images in each
// format the builder writes, read back by the engine's Texture2D; the dump's
// summary of them.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureDecoder.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/File.h"
#include "Tests/GfxDevice/TextureTestSupport.h"
#include "Tests/GfxDevice/TextureUploadTestFixture.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/BundleBuilder/BuiltinSkin.h"
#include "Tools/BundleBuilder/SceneDescription.h"
#include "Tools/BundleBuilder/TextureAsset.h"
#include "Tools/Dump/SerializedFileDump.h"
#include "Tools/Shared/ClassLayout.h"

namespace {

class TextureAssetToolTest : public TextureDeviceTest {
 protected:
  // Base setup runs first, then the device starts; TearDown destroys the built textures before the
  // base teardown runs.
  void SetUp() override {
    TextureDeviceTest::SetUp();
    StartDevice();
  }
  void TearDown() override {
    for (Texture2D* texture : textures) DestroySingleObject(texture);
    TextureDeviceTest::TearDown();
  }
  // The Texture2D the builder writes for the image description.
  Texture2D* Build(const OrderedJson& image) {
    // Follows the builder's own path. It starts from the class layout's defaults and overlays the
    // fields BuildTextureFields makes from the image description. It then encodes the result to
    // bytes and reads them into a fresh Texture2D. Failures are non-fatal expectations, so a
    // texture is still returned after them; only a missing layout returns null.
    std::string error;
    const ClassLayout* layout = layouts.Get(ClassID(Texture2D), error);
    EXPECT_NE(layout, nullptr) << error;
    if (!layout) return nullptr;
    // fields starts as a copy of the layout's defaults, so any field the image does not set keeps
    // its default value.
    OrderedJson pixels = OrderedJson::object(), fields = layout->defaults;
    EXPECT_TRUE(BuildTextureFields(image, pixels, error)) << error;
    EXPECT_TRUE(OverlayFields(layout->tree, pixels, fields, error)) << error;
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(EncodeObjectBytes(layout->tree, fields, bytes, error)) << error;
    Texture2D* texture = static_cast<Texture2D*>(Object::CreateInstance(ClassID(Texture2D)));
    // Recorded before reading, so TearDown destroys it even when the read fails.
    textures.push_back(texture);
    EXPECT_TRUE(ReadObjectFromVector(texture, bytes));
    return texture;
  }
  // Shared by every Build call in a test; the dump test also hands it to the builder and the dump.
  ClassLayoutCache layouts;
  // Every texture Build creates, owned by the fixture until TearDown.
  std::vector<Texture2D*> textures;
};

// A 16 x 8 checker of 4-pixel cells, 4 x 2 cells in all: opaque red in one colour slot and blue at
// alpha 128 in the other.
const char* kChecker = R"({"pattern": "checker", "width": 16, "height": 8, "cell": 4,
                            "colors": [[255, 0, 0, 255], [0, 0, 255, 128]]})";

TEST_F(TextureAssetToolTest, GeneratedImagesInEachFormat) {
  struct Case {
    const char* format;
    int value;
  };
  // Each format name the description can give, paired with the engine value the texture must
  // report.
  const Case cases[] = {{"RGBA32", kTexFormatRGBA32}, {"ARGB32", kTexFormatARGB32}, {"RGB24", kTexFormatRGB24},
                        {"Alpha8", kTexFormatAlpha8}, {"RGB565", kTexFormatRGB565}, {"ARGB4444", kTexFormatARGB4444},
                        {"ETC_RGB4", kTexFormatETC_RGB4}};
  for (const Case& c : cases) {
    OrderedJson image = {{"generate", OrderedJson::parse(kChecker)}, {"format", c.format}, {"mipmap", true}};
    Texture2D* texture = Build(image);
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->GetRawImageData(), nullptr) << c.format;
    EXPECT_EQ(texture->GetTextureFormat(), c.value);
    EXPECT_EQ(texture->GetDataWidth(), 16);
    EXPECT_TRUE(texture->HasMipMap());
    // The stored size must equal the engine's size for the whole mip chain of 16 x 8, so the
    // builder writes every level.
    EXPECT_EQ(texture->GetCompleteImageSize(), CalculateImageMipMapSize(16, 8, c.value)) << c.format;
    // Level 0 as RGBA: through the image code, or the decoder for ETC.
    std::vector<uint8_t> rgba(16 * 8 * 4);
    if (c.value == kTexFormatETC_RGB4) {
      // ETC level 0 is decoded from the raw bytes straight into the 16 x 8 RGBA buffer.
      ASSERT_TRUE(DecodeCompressedImage(c.value, 16, 8, texture->GetRawImageData(), 16, 8, rgba.data()));
    } else {
      ImageReference level;
      ASSERT_TRUE(texture->GetImageReference(&level));
      // Converts level 0 into the RGBA32 buffer, whose rows are 16 x 4 = 64 bytes.
      ImageReference(16, 8, 64, kTexFormatRGBA32, rgba.data()).BlitImage(level);
    }
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) {
        // A cell is red when its column plus row of cells is even: (8, 0) gives 2 + 0, red; (5, 2)
        // gives 1 + 0, blue.
        const bool red = ((x / 4) + (y / 4)) % 2 == 0;
        const uint8_t* p = &rgba[(y * 16 + x) * 4];
        // ETC's block compression drifts furthest. In 4-bit channels, 128 can only be reached to
        // within a step's rounding. The other formats stay within 4.
        const int tolerance = c.value == kTexFormatETC_RGB4 ? 24 : (c.value == kTexFormatARGB4444 ? 8 : 4);
        // Alpha8 keeps no colour, so only its alpha is checked.
        if (c.value != kTexFormatAlpha8) {
          EXPECT_NEAR(p[0], red ? 255 : 0, tolerance) << c.format << " " << x << "," << y;
          EXPECT_NEAR(p[2], red ? 0 : 255, tolerance) << c.format << " " << x << "," << y;
        }
        // Only formats that store alpha are checked for the 255 and 128 of the two cells.
        const bool alpha = c.value == kTexFormatAlpha8 || c.value == kTexFormatARGB32 || c.value == kTexFormatRGBA32 ||
                           c.value == kTexFormatARGB4444;
        if (alpha) {
          EXPECT_NEAR(p[3], red ? 255 : 128, tolerance) << c.format;
        }
      }
  }
}

TEST_F(TextureAssetToolTest, PngImagesKeepTheirRowOrderThroughEncodeAndBuild) {
  // A texture's PNG (the engine's encoder) built back into a texture gives the same pixels.
  Texture2D* source = Build({{"generate", OrderedJson::parse(R"({"pattern": "gradient", "width": 5, "height": 3,
                              "colors": [[0, 10, 20, 255], [250, 200, 100, 255]]})")},
                             {"format", "ARGB32"}});
  ASSERT_NE(source, nullptr);
  source->SetPixel(0, 0, 2, ColorRGBA(1, 1, 1, 1));  // marks the last row
  std::vector<uint8_t> png;
  ASSERT_TRUE(source->EncodeToPNG(png));
  const std::string path = TestTemporaryPath("texture.png");
  ASSERT_TRUE(WriteBytesToFile(png.data(), static_cast<int>(png.size()), path));
  // Rebuilt as RGB24, which drops alpha; every source pixel is opaque, so the pixels must still
  // compare equal, and a flipped row order would move the white pixel from row 2 to row 0.
  Texture2D* built = Build({{"png", path}, {"format", "RGB24"}});
  ASSERT_NE(built, nullptr);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(built->GetPixel(0, x, y), source->GetPixel(0, x, y)) << x << "," << y;
}

// Each symbol at points whose place on or off the shape follows from its
// drawing: (x, y) in pixels of a 32 x 32 image, the shape in red on blue.
TEST_F(TextureAssetToolTest, SymbolsAreDrawnInTheirTwoColours) {
  struct Case {
    const char* shape;
    int onX, onY, offX, offY;
  };
  const Case cases[] = {
      {"bars", 16, 16, 16, 10}, {"arrows", 2, 16, 16, 2}, {"frame", 3, 16, 16, 16}, {"diamond", 16, 16, 2, 2},
      {"star", 16, 28, 16, 16 - 9}, {"corners", 2, 2, 16, 16}, {"cross", 16, 4, 8, 8}, {"ring", 16, 26, 16, 16},
      {"dot", 16, 16, 2, 2},
  };
  for (const Case& c : cases) {
    OrderedJson generator = {{"pattern", "symbol"}, {"shape", c.shape}, {"width", 32}, {"height", 32},
                             {"colors", {{255, 0, 0, 255}, {0, 0, 255, 255}}}};
    Texture2D* texture = Build({{"generate", generator}, {"format", "RGB24"}});
    ASSERT_NE(texture, nullptr);
    // RGB24 keeps exact bytes, so pure red and blue compare exactly.
    EXPECT_EQ(texture->GetPixel(0, c.onX, c.onY), ColorRGBA(1, 0, 0, 1)) << c.shape << " on its shape";
    EXPECT_EQ(texture->GetPixel(0, c.offX, c.offY), ColorRGBA(0, 0, 1, 1)) << c.shape << " off its shape";
  }
}

TEST_F(TextureAssetToolTest, BadImageDescriptionsAreRefusedWithAReason) {
  struct Case {
    const char* image;
    const char* reason;
  };
  // Each description must fail with an error containing its reason text. For example, the 12 x 12
  // mipmapped ETC image is whole blocks at level 0, but level 1 is 12 / 2 = 6 x 6, so it is
  // refused.
  const Case cases[] = {
      {R"({"generate": {"pattern": "stripes", "width": 4, "height": 4}})", "unknown \"pattern\""},
      {R"({"generate": {"pattern": "solid", "width": 0, "height": 4}})", "1..10000"},
      {R"({"generate": {"pattern": "solid", "width": 4, "height": 4}, "format": "DXT5"})", "\"format\" must be"},
      {R"({"png": "/nonexistent/file.png"})", "cannot read the PNG"},
      {R"({"format": "RGB24"})", "needs \"png\" or \"generate\""},
      // ETC's stored size would cut blocks of a level that is not whole blocks.
      {R"({"generate": {"pattern": "solid", "width": 8, "height": 6}, "format": "ETC_RGB4"})",
       "ETC_RGB4 stores only whole 4 x 4 blocks: level 0 is 8 x 6"},
      {R"({"generate": {"pattern": "solid", "width": 12, "height": 12}, "format": "ETC_RGB4", "mipmap": true})",
       "level 1 is 6 x 6"},
      {R"({"generate": {"pattern": "symbol", "shape": "heart", "width": 4, "height": 4}})", "unknown symbol \"shape\""},
  };
  for (const Case& c : cases) {
    OrderedJson fields = OrderedJson::object();
    std::string error;
    // Only BuildTextureFields runs, writing into an empty fields object; no layout or texture is
    // involved.
    EXPECT_FALSE(BuildTextureFields(OrderedJson::parse(c.image), fields, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST_F(TextureAssetToolTest, TheDumpSummarisesTexturesAndKeepsTheirBytesInJson) {
  // One 8 x 8 ETC_RGB4 checker with mipmaps: levels 8, 4, 2 and 1 pixels wide, hence the 4 levels
  // in the summary.
  const std::string description = R"({"objects": [{"class": "Texture2D", "pathID": 1,
      "fields": {"m_Name": "Checker"},
      "image": {"generate": {"pattern": "checker", "width": 8, "height": 8, "cell": 2},
                "format": "ETC_RGB4", "mipmap": true}}]})";
  std::vector<uint8_t> file;
  std::string error;
  ASSERT_TRUE(BuildSerializedFileFromText(description, layouts, file, error)) << error;
  const std::string path = TestTemporaryPath("textures.assets");
  ASSERT_TRUE(WriteBytesToFile(file.data(), static_cast<int>(file.size()), path));
  std::ostringstream text;
  ASSERT_TRUE(DumpSerializedFileText(path, layouts, text, error)) << error;
  // ETC_RGB4 takes 8 bytes per 4 x 4 block. Level 0 is 4 blocks, 32 bytes, and the 4 x 4, 2 x 2
  // and 1 x 1 levels take one block each: 32 + 8 + 8 + 8 = 56.
  EXPECT_NE(text.str().find("texture: 8x8 ETC_RGB4 (34), 4 levels, 1 images, 56 bytes of image data"),
            std::string::npos)
      << text.str();
  OrderedJson described;
  // The JSON description must carry the image bytes, since building from it again has to give a
  // byte-identical file.
  ASSERT_TRUE(DescribeSerializedFile(path, layouts, described, error)) << error;
  std::vector<uint8_t> again;
  ASSERT_TRUE(BuildSerializedFileFromText(described.dump(), layouts, again, error)) << error;
  EXPECT_EQ(again, file);
}

// The built-in skin's textures: each a frame of its border colour, 4 pixels
// wide, around its fill colour, as the skin's table gives them.
TEST_F(TextureAssetToolTest, TheBuiltinSkinTexturesAreFramesOfTheirTwoColours) {
  const OrderedJson objects = BuiltinSkinObjects();
  int seen = 0;
  for (const OrderedJson& object : objects) {
    if (object["class"] != "Texture2D") continue;
    const int pathID = object["pathID"].get<int>();
    const BuiltinSkinTexture* table = nullptr;
    // Looks up the skin table row with this object's pathID; a Texture2D with no row fails the
    // test.
    for (const BuiltinSkinTexture& t : kBuiltinSkinTextures)
      if (t.pathID == pathID) table = &t;
    ASSERT_NE(table, nullptr) << pathID;
    Texture2D* texture = Build(object["image"]);
    ASSERT_NE(texture, nullptr);
    ++seen;
    EXPECT_EQ(texture->GetDataWidth(), 16);
    // Converts the table's 0..255 bytes to the 0..1 floats GetPixel returns.
    auto color = [](const uint8_t* c) { return ColorRGBA(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f); };
    struct {
      int x, y;
      bool border;
    } cases[] = {{0, 0, true}, {3, 8, true}, {4, 8, false}, {11, 11, false}, {12, 8, true}, {8, 15, true}, {8, 4, false}};
    for (const auto& c : cases)
      EXPECT_EQ(texture->GetPixel(0, c.x, c.y), color(c.border ? table->border : table->fill))
          << table->name << " at " << c.x << "," << c.y;
  }
  // Every Texture2D object the skin lists is checked, 26 in all.
  EXPECT_EQ(seen, 26);
}

}  // namespace
