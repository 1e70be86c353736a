// Cube maps and volume textures on a device that has neither: their size
// rules, and a stored cube map that keeps its six faces in memory without
// a device texture.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/KorvoDefaultAllocator.h"
#include "Tests/GfxDevice/RenderTargetTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tools/BundleBuilder/CubemapAsset.h"
#include "Tools/Shared/ClassLayout.h"

namespace {

class CubemapTest : public RenderTargetTest {};

TEST_F(CubemapTest, FacesMustBeSquarePowersOfTwo) {
  // Reset puts the new cube map in its default state before InitTexture is called.
  Cubemap* cube = static_cast<Cubemap*>(Object::CreateInstance(ClassID(Cubemap)));
  cube->Reset();
  struct Case {
    int width, height;
    const char* message;
  };
  // 64 x 32 is made of powers of two but is not square, so squareness is reported; 48 x 48 and 16
  // x 12 fail the power-of-two rule.
  const Case cases[] = {{64, 32, "Cubemap faces must be square"},
                        {48, 48, "Texture has non-power of two size"},
                        {16, 12, "Texture has non-power of two size"}};
  for (const Case& c : cases) {
    ConsoleCapture console;
    EXPECT_FALSE(cube->InitTexture(c.width, c.height, kTexFormatARGB32));
    EXPECT_EQ(console.Count(c.message), 1) << c.width << "x" << c.height << console.Text();
    // Each refusal's message names the cube-map source once.
    EXPECT_EQ(console.Count("Runtime/Graphics/CubemapTexture"), 1);
  }
  // The last argument asks for one image, yet a cube map keeps six.
  ASSERT_TRUE(cube->InitTexture(8, 8, kTexFormatARGB32, 0, 1));
  EXPECT_EQ(cube->GetImageCount(), 6);  // whatever count is asked for
  EXPECT_EQ(cube->GetDimension(), 4);
  DestroySingleObject(cube);

  Texture3D* volume = Texture3D::Produce(&GetDefaultAllocator(), kCreateObjectDefault);
  Object::AllocateInstanceID(volume);
  {
    ConsoleCapture console;
    // The 16 x 16 faces are fine, but a depth of 12 is not a power of two.
    EXPECT_FALSE(volume->InitTexture(16, 16, kTexFormatARGB32, 0, 12));
    EXPECT_EQ(console.Count("Texture has non-power of two size"), 1) << console.Text();
    EXPECT_EQ(console.Count("Runtime/Graphics/Texture3D"), 1);
  }
  ASSERT_TRUE(volume->InitTexture(4, 4, kTexFormatARGB32, 0, 8));
  EXPECT_EQ(volume->GetDepth(), 8);
  EXPECT_EQ(volume->GetDimension(), 3);
  ConsoleCapture console;
  // Uploading a volume only logs that it is unsupported; the device still holds no valid texture
  // for it.
  volume->UploadTexture(false);
  EXPECT_EQ(console.Count("3D textures are not supported by OpenGLES!"), 1) << console.Text();
  EXPECT_FALSE(GetGfxDevice().IsTextureValid(volume->GetTextureID()));
  DestroySingleObject(volume);
}

TEST_F(CubemapTest, AStoredCubeMapKeepsItsFacesAndNoDeviceTexture) {
  Cubemap* written = static_cast<Cubemap*>(Object::CreateInstance(ClassID(Cubemap)));
  written->Reset();
  ASSERT_TRUE(written->InitTexture(4, 4, kTexFormatARGB32));
  // A 4 x 4 ARGB32 face is 4 bytes a pixel, so 64 bytes.
  const int faceBytes = written->GetCompleteImageSize();
  ASSERT_EQ(faceBytes, 4 * 4 * 4);
  for (int face = 0; face < 6; ++face)
    std::memset(written->GetRawImageData() + face * faceBytes, 40 * (face + 1), static_cast<size_t>(faceBytes));
  std::vector<uint8_t> bytes;
  WriteObjectToVector(*written, &bytes);
  DestroySingleObject(written);

  Cubemap* cube = static_cast<Cubemap*>(Object::CreateInstance(ClassID(Cubemap)));
  ASSERT_TRUE(ReadObjectFromVector(cube, bytes));
  ConsoleCapture console;
  // Loading a stored cube map must print nothing, which rules out the size refusals tested above.
  cube->PostLoad(0);
  EXPECT_EQ(console.Text(), "");
  EXPECT_EQ(cube->GetDimension(), 4);
  EXPECT_EQ(cube->GetImageCount(), 6);
  ASSERT_NE(cube->GetRawImageData(), nullptr);
  for (int face = 0; face < 6; ++face)
    EXPECT_EQ(cube->GetRawImageData()[face * faceBytes + faceBytes - 1], 40 * (face + 1)) << face;
  EXPECT_FALSE(cube->IsUploaded());
  EXPECT_FALSE(GetGfxDevice().IsTextureValid(cube->GetTextureID()));
  DestroySingleObject(cube);
}

// A size x size solid RGBA32 image description whose colour has red set to value and alpha set to
// 255.
OrderedJson SolidFace(int size, int value) {
  return OrderedJson{{"generate", {{"pattern", "solid"}, {"width", size}, {"height", size},
                                   {"colors", OrderedJson::array({OrderedJson::array({value, 0, 0, 255})})}}},
                     {"format", "RGBA32"}};
}

TEST_F(CubemapTest, TheToolWritesSixFacesTheEngineReads) {
  ClassLayoutCache layouts;
  std::string error;
  // Returns null and fills error when Cubemap has no layout.
  const ClassLayout* layout = layouts.Get(ClassID(Cubemap), error);
  ASSERT_NE(layout, nullptr) << error;
  OrderedJson entry = {{"faces", OrderedJson::array()}};
  for (int face = 0; face < 6; ++face) entry["faces"].push_back(SolidFace(4, 10 * (face + 1)));
  // fields starts from the layout's defaults; pixels holds only what BuildCubemapFields writes,
  // and it is then overlaid onto fields.
  OrderedJson pixels = OrderedJson::object(), fields = layout->defaults;
  ASSERT_TRUE(BuildCubemapFields(entry, pixels, error)) << error;
  ASSERT_TRUE(OverlayFields(layout->tree, pixels, fields, error)) << error;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(EncodeObjectBytes(layout->tree, fields, bytes, error)) << error;
  Cubemap* cube = static_cast<Cubemap*>(Object::CreateInstance(ClassID(Cubemap)));
  ASSERT_TRUE(ReadObjectFromVector(cube, bytes));
  cube->PostLoad(0);
  EXPECT_EQ(cube->GetImageCount(), 6);
  EXPECT_EQ(cube->GetDataWidth(), 4);
  const int faceBytes = cube->GetCompleteImageSize();
  // Byte 0 of each face is its red channel, so it must read 10, 20, ..., 60 in face order.
  for (int face = 0; face < 6; ++face) EXPECT_EQ(cube->GetRawImageData()[face * faceBytes], 10 * (face + 1)) << face;
  EXPECT_FALSE(GetGfxDevice().IsTextureValid(cube->GetTextureID()));
  DestroySingleObject(cube);

  // Descriptions the tool refuses, with the reason.
  OrderedJson five = {{"faces", OrderedJson::array()}};
  for (int face = 0; face < 5; ++face) five["faces"].push_back(SolidFace(4, 1));
  OrderedJson mixed = entry;
  // Face 3 becomes 8 x 8 while face 0 stays 4 x 4, so the widths differ.
  mixed["faces"][3] = SolidFace(8, 1);
  struct Case {
    OrderedJson entry;
    const char* reason;
  };
  // A single 6 x 6 image is square but not a power of two; an empty object has neither "image" nor
  // "faces".
  const Case cases[] = {{five, "six images"},
                        {mixed, "face 3 differs from face 0 in m_Width"},
                        {OrderedJson{{"image", SolidFace(6, 1)}}, "square powers of two"},
                        {OrderedJson::object(), "either \"image\" or \"faces\""}};
  for (const Case& c : cases) {
    OrderedJson out = OrderedJson::object();
    std::string reason;
    EXPECT_FALSE(BuildCubemapFields(c.entry, out, reason)) << c.reason;
    // Only a substring of the reason is required, so the message can carry extra detail.
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
}

}  // namespace
