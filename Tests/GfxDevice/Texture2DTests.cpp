// Texture2D on the real OpenGL ES context: creation and its refusals, the
// two device copies of a texture whose sizes are not powers of two, pixel
// access and its failures, the stored form and the checks on what a file
// holds, pending uploads from the loading thread, read-back, and textures
// drawn and read back from the framebuffer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureDecoder.h"
#include "Runtime/GfxDevice/opengles/GLFunctionsGLES.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/GLSupport/GLCallRecorder.h"
#include "Tests/GfxDevice/TextureTestSupport.h"
#include "Tests/GfxDevice/TextureUploadTestFixture.h"
#include "Tools/BundleBuilder/ETC1Encoder.h"

namespace {

class Texture2DTest : public TextureDeviceTest {
 protected:
  void SetUp() override {
    TextureDeviceTest::SetUp();
    StartDevice();
  }
  void TearDown() override {
    // Every texture created through Make is destroyed here, so a test that destroys one itself
    // must first take it out of textures, as the pending-upload test does with pop_back; otherwise
    // it would be destroyed twice.
    for (Texture2D* texture : textures) DestroySingleObject(texture);
    textures.clear();
    TextureDeviceTest::TearDown();
  }
  // Every texture gets the name "tex" because several console messages checked below quote the
  // texture's name.
  Texture2D* Make() {
    Texture2D* texture = static_cast<Texture2D*>(Object::CreateInstance(ClassID(Texture2D)));
    texture->Reset();
    texture->SetName("tex");
    textures.push_back(texture);
    return texture;
  }
  // The mip flag becomes InitTexture's 1 or 0. The pattern covers GetCompleteImageSize bytes, so
  // every mip level and image is filled, not only level 0. The same seed always gives the same
  // bytes.
  Texture2D* MakeFilled(int width, int height, int format, bool mips, uint32_t seed) {
    Texture2D* texture = Make();
    EXPECT_TRUE(texture->InitTexture(width, height, format, mips ? 1 : 0, 1));
    const std::vector<uint8_t> bytes = PatternBytes(static_cast<size_t>(texture->GetCompleteImageSize()), seed);
    std::memcpy(texture->GetRawImageData(), bytes.data(), bytes.size());
    return texture;
  }
  // Owned by the fixture until TearDown. Each entry is destroyed exactly once there.
  std::vector<Texture2D*> textures;
};

// 10000 is accepted and 10001 refused, so the width limit includes 10000. Formats 0 and 25 fall
// outside the accepted range. A compressed format of 4 x 4 is accepted.
TEST_F(Texture2DTest, InitTextureChecksSizeAndFormatFirst) {
  struct Case {
    int width, height, format;
    bool ok;
    const char* message;
  };
  const Case cases[] = {
      {10000, 1, kTexFormatAlpha8, true, nullptr},
      {10001, 1, kTexFormatAlpha8, false, "Texture has out of range widht / height"},
      {-1, 4, kTexFormatAlpha8, false, "Texture has out of range widht / height"},
      {4, -1, kTexFormatAlpha8, false, "Texture has out of range widht / height"},
      {4, 4, 0, false, "TextureFormat is invalid!"},
      {4, 4, 25, false, "TextureFormat is invalid!"},
      {4, 4, kTexFormatPVRTC_RGB4, true, nullptr},
  };
  for (const Case& c : cases) {
    Texture2D* texture = Make();
    // A fresh capture for each case, so the message count belongs to this InitTexture call alone.
    ConsoleCapture console;
    EXPECT_EQ(texture->InitTexture(c.width, c.height, c.format, 0, 1), c.ok) << c.width << "x" << c.height;
    if (c.message) {
      EXPECT_EQ(console.Count(c.message), 1) << console.Text();
    }
    // A refused call on a fresh texture must not allocate pixel memory.
    if (!c.ok) {
      EXPECT_EQ(texture->GetRawImageData(), nullptr);
    }
  }
}

// Zero-sized textures with mips must still count as uploaded. GetPixel on them returns opaque
// white, the same fallback colour the failing reads below return.
TEST_F(Texture2DTest, EmptyTexturesUploadWithoutReadingPixels) {
  for (int format : {kTexFormatRGBA32, kTexFormatDXT5, kTexFormatETC_RGB4, kTexFormatRGB24}) {
    Texture2D* texture = Make();
    ASSERT_TRUE(texture->InitTexture(0, 0, format, 1, 1));
    // Swallows whatever the zero-sized uploads print, so it cannot reach later captures.
    ConsoleCapture quiet;
    texture->UploadTexture(false);
    EXPECT_TRUE(texture->IsUploaded()) << format;
    EXPECT_EQ(texture->GetPixel(0, 0, 0), ColorRGBA(1, 1, 1, 1));
  }
  // glGetError reports one pending flag per call, so it is called until GL_NO_ERROR to leave no
  // error for tests that check it afterwards.
  while (glGetError() != GL_NO_ERROR) {
  }
}

TEST_F(Texture2DTest, ARefusedRequestLeavesTheTextureAsItWas) {
  Texture2D* texture = MakeFilled(8, 4, kTexFormatRGBA32, true, 5);
  texture->UploadTexture(false);
  ASSERT_TRUE(texture->IsUploaded());
  const uint8_t* pixels = texture->GetRawImageData();
  // A snapshot of every level's bytes, to show that a refused request touched none of them.
  const std::vector<uint8_t> before(pixels, pixels + texture->GetCompleteImageSize());
  struct Case {
    int width, height, format, count;
  };
  // Out of range, invalid, and two whose byte counts overflow 32 bits.
  const Case cases[] = {{10001, 4, kTexFormatRGBA32, 1},
                        {8, 8, 21, 1},
                        {10000, 10000, kTexFormatARGBFloat, 2},
                        {9000, 9000, kTexFormatRGBA32, 7}};
  for (const Case& c : cases) {
    ConsoleCapture quiet;
    // As a worked number for the last case: 9000 x 9000 x 4 bytes is 324,000,000 for level 0
    // alone, and seven images of that is 2,268,000,000. That is past 2,147,483,647 even before
    // mips are added.
    EXPECT_FALSE(texture->InitTexture(c.width, c.height, c.format, 1, c.count));
    EXPECT_EQ(texture->GetDataWidth(), 8);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGBA32);
    // ASSERT, not EXPECT: if the buffer had been replaced, the byte comparison on the next line
    // would read freed memory.
    ASSERT_EQ(texture->GetRawImageData(), pixels);
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + texture->GetCompleteImageSize()), before);
    EXPECT_TRUE(texture->IsUploaded());
    // The GL texture made by the earlier upload must survive the refusal too.
    EXPECT_TRUE(GetGfxDevice().IsTextureValid(texture->GetTextureID()));
  }
}

TEST_F(Texture2DTest, CopiesThatCannotBeAllocatedSkipTheUploadWithAMessage) {
  // Two 10000 x 10000 ETC images (100 MB, untouched) need RGBA32 stretched
  // copies of 2 x 16384 x 16384 x 4 bytes: more than the 32-bit bound.
  Texture2D* texture = Make();
  // With no mips and two images, the compressed data itself fits; only the stretched RGBA32 copies
  // made at upload time are too large.
  ASSERT_TRUE(texture->InitTexture(10000, 10000, kTexFormatETC_RGB4, 0, 2));
  {
    ConsoleCapture console;
    texture->UploadTexture(false);
    EXPECT_EQ(console.Count("Texture 'tex' is not uploaded: its power-of-two copies cannot be allocated"), 1)
        << console.Text();
  }
  EXPECT_FALSE(texture->IsUploaded());
  // The CPU copy is kept even though the upload was skipped.
  EXPECT_NE(texture->GetRawImageData(), nullptr);
  // No GL error shows that nothing reached GL for the skipped upload.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // The device itself refuses null pixels instead of handing them to GL.
  ConsoleCapture console;
  GetGfxDevice().UploadTexture2D(texture->GetTextureID(), 2, nullptr, 4, 4, kTexFormatRGBA32, 1, true, 0);
  EXPECT_EQ(console.Count("Texture upload refused: no pixel data"), 1) << console.Text();
  // The refusal happens before any GL call, so GL records no error.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Bilinear stretch with pixel centres, clamped at the edges: the oracle for
// the stretched copy, computed here from the filter's definition.
uint8_t StretchedTexel(const uint8_t* source, int sw, int sh, int dw, int dh, int x, int y, int channel) {
  // Maps destination index i to a source coordinate through pixel centres, clamped to [0, s-1].
  // For s = 100 and d = 128: i = 0 gives 0.5*100/128 - 0.5 = -0.109, clamped to 0. i = 127 gives
  // 99.609 - 0.5 = 99.109, clamped to 99.
  auto centre = [](int i, int s, int d) {
    return std::clamp((i + 0.5) * s / d - 0.5, 0.0, static_cast<double>(s - 1));
  };
  const double fx = centre(x, sw, dw), fy = centre(y, sh, dh);
  // Both coordinates are at least 0 after clamping, so truncation here is a floor.
  const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  // At the last column or row, x0 and x1 are the same texel, so the weight a or b no longer
  // matters.
  const int x1 = std::min(x0 + 1, sw - 1), y1 = std::min(y0 + 1, sh - 1);
  const double a = fx - x0, b = fy - y0;
  // RGB24 layout: three bytes per texel, rows packed with no padding.
  auto at = [&](int px, int py) { return source[(py * sw + px) * 3 + channel]; };
  const double top = at(x0, y0) * (1 - a) + at(x1, y0) * a, bottom = at(x0, y1) * (1 - a) + at(x1, y1) * a;
  // lround rounds halves away from zero. The test allows 1 of difference, so the device copy may
  // round otherwise.
  return static_cast<uint8_t>(std::lround(top * (1 - b) + bottom * b));
}

TEST_F(Texture2DTest, NonPowerOfTwoTexturesGetAStretchedAndAPaddedCopy) {
  Texture2D* texture = MakeFilled(100, 60, kTexFormatRGB24, true, 11);
  texture->RebuildMipmaps();
  // The device size is the next power of two in each axis: 100 becomes 128 and 60 becomes 64.
  // Texel size follows the device width, 1/128, not the data width.
  EXPECT_EQ(texture->GetDeviceWidth(), 128);
  EXPECT_EQ(texture->GetDeviceHeight(), 64);
  EXPECT_FLOAT_EQ(texture->GetTexelSizeX(), 1.0f / 128);
  GLCallRecorder recorder;
  texture->UploadTexture(false);
  EXPECT_TRUE(texture->HasPaddedCopy());
  // For a non-power-of-two texture, the unstretched ID is the padded copy.
  EXPECT_EQ(texture->GetUnstretchedTextureID(), texture->GetPaddedTextureID());
  const std::vector<GLCall> uploads = recorder.Named("TexImage2D");
  // The 128-wide chain runs 128, 64, 32, 16, 8, 4, 2, 1: eight levels. The checks below assume all
  // stretched levels are uploaded before all padded ones.
  ASSERT_EQ(uploads.size(), 16u);  // 8 device levels for each copy
  EXPECT_TRUE(recorder.Has("BindTexture", {GL_TEXTURE_2D, static_cast<double>(texture->GetTextureID())}));
  EXPECT_TRUE(recorder.Has("BindTexture", {GL_TEXTURE_2D, static_cast<double>(texture->GetPaddedTextureID())}));
  // Only levels 0 and 1 are compared. At level 1 the source is 50 x 30 and the copies are 64 x 32.
  for (int level = 0; level < 2; ++level) {
    const int sw = 100 >> level, sh = 60 >> level, dw = 128 >> level, dh = 64 >> level;
    // Locates the start of this level inside the packed mip chain of the CPU data.
    const uint8_t* source = texture->GetRawImageData() + CalculateMipMapOffset(100, 60, kTexFormatRGB24, level);
    const GLCall& stretched = uploads[level];
    const GLCall& padded = uploads[8 + level];
    // glTexImage2D arguments are target, level, internal format, width, height, so args[3] is the
    // width and args[4] the height.
    ASSERT_EQ(stretched.args[3], dw);
    ASSERT_EQ(padded.args[4], dh);
    int worst = 0;
    for (int y = 0; y < dh; ++y)
      for (int x = 0; x < dw; ++x)
        for (int c = 0; c < 3; ++c) {
          const int got = stretched.data[(y * dw + x) * 3 + c];
          worst = std::max(worst, std::abs(got - StretchedTexel(source, sw, sh, dw, dh, x, y, c)));
          // Padded: the source at the top-left, its last column and row repeated.
          const uint8_t want = source[(std::min(y, sh - 1) * sw + std::min(x, sw - 1)) * 3 + c];
          ASSERT_EQ(padded.data[(y * dw + x) * 3 + c], want) << "level " << level << " " << x << "," << y;
        }
    // One step of difference is allowed per channel, for rounding in the stretch.
    EXPECT_LE(worst, 1) << "level " << level;
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(Texture2DTest, CompressedNonPowerOfTwoTexturesStretchDecodedAndPadBlocks) {
  Texture2D* texture = Make();
  // ETC stores 4 x 4 blocks of 8 bytes. 100 x 60 is 25 x 15 blocks, 3000 bytes.
  ASSERT_TRUE(texture->InitTexture(100, 60, kTexFormatETC_RGB4, 0, 1));
  std::vector<uint8_t> image = PatternBytes(100 * 60 * 4, 3);
  const std::vector<uint8_t> blocks = EncodeETC1Image(image.data(), 100, 60);
  // The encoder's output must match the texture's own size calculation before it is copied in.
  ASSERT_EQ(static_cast<int>(blocks.size()), texture->GetCompleteImageSize());
  std::memcpy(texture->GetRawImageData(), blocks.data(), blocks.size());
  GLCallRecorder recorder;
  texture->UploadTexture(false);
  // Only the stretched copy goes through TexImage2D, decoded to RGBA32. The padded copy stays
  // compressed and is sent through CompressedTexImage2D.
  ASSERT_EQ(recorder.Count("TexImage2D"), 1);  // the stretched copy, in RGBA32
  // args[6] is the pixel format argument of glTexImage2D.
  EXPECT_EQ(recorder.Named("TexImage2D")[0].args[6], GL_RGBA);
  const std::vector<GLCall> compressed = recorder.Named("CompressedTexImage2D");
  ASSERT_EQ(compressed.size(), 1u);
  const std::vector<uint8_t>& padded = compressed[0].data;
  // The 128 x 64 device size is 32 x 16 blocks of 8 bytes each: 4096 bytes.
  ASSERT_EQ(padded.size(), 32u * 16 * 8);
  for (int row = 0; row < 16; ++row) {
    const size_t rowBytes = 32 * 8;
    for (size_t i = 0; i < rowBytes; ++i) {
      // Block rows 0 to 14 and block columns 0 to 24 carry the source blocks. Row 15 and columns
      // 25 to 31 are zero. Unlike the uncompressed padded copy, nothing is repeated here.
      const uint8_t want = (row < 15 && i < 25 * 8) ? blocks[row * 25 * 8 + i] : 0;
      ASSERT_EQ(padded[row * rowBytes + i], want) << row << " " << i;
    }
  }
}

TEST_F(Texture2DTest, PixelAccessAndItsFailures) {
  Texture2D* texture = Make();
  ASSERT_TRUE(texture->InitTexture(4, 2, kTexFormatARGB32, 0, 1));
  EXPECT_EQ(texture->GetPixel(0, 1, 1), ColorRGBA(0, 0, 0, 0));  // new pixels are zero
  texture->SetPixel(0, 1, 1, ColorRGBA(1, 0.5f, 0, 1));
  // Stored channels are bytes, so 0.5 reads back quantised: 127.5 rounds to 128.
  EXPECT_EQ(texture->GetPixel(0, 1, 1), ColorRGBAFromBytes(255, 128, 0, 255));
  // Coordinates repeat per axis: 5 mod 4 is 1 and -1 mod 2 is 1, so (5, -1) reads texel (1, 1).
  EXPECT_EQ(texture->GetPixel(0, 5, -1), ColorRGBAFromBytes(255, 128, 0, 255));  // repeat wraps
  const ColorRGBA half = texture->GetPixelBilinear(0, 1.5f / 4, 1.0f / 2);
  // Only texel (1, 1) has any red, so the expected 0.5 means it contributes exactly half at this
  // sample point.
  EXPECT_NEAR(half.r, 0.5f, 1e-6);
  std::vector<uint8_t> png;
  ASSERT_TRUE(texture->EncodeToPNG(png));
  const DecodedPng decoded = DecodePngBytes(png);
  ASSERT_TRUE(decoded.ok);
  // Texel (1, 0) of the PNG's top row carries the red written at row 1. Offset (0 * 4 + 1) * 4 is
  // that pixel's red byte.
  EXPECT_EQ(decoded.rgba[(0 * 4 + 1) * 4], 255);  // row 1 of the image is the PNG's top row

  struct Case {
    int image;
    const char* message;
  };
  // A texture initialised with one image accepts only image index 0. Indices 1 and -1 both fail
  // with the fallback colour and one message.
  const Case cases[] = {{1, "GetPixel called on an undefined image (valid values are 0 - 0"},
                        {-1, "GetPixel called on an undefined image (valid values are 0 - 0"}};
  for (const Case& c : cases) {
    ConsoleCapture console;
    EXPECT_EQ(texture->GetPixel(c.image, 0, 0), ColorRGBA(1, 1, 1, 1));
    EXPECT_EQ(console.Count(c.message), 1) << console.Text();
  }
  // One capture spans the three calls, so each message must appear exactly once across them.
  ConsoleCapture console;
  texture->SetPixel(1, 0, 0, ColorRGBA(1, 1, 1, 1));
  EXPECT_EQ(texture->GetPixelBilinear(3, 0, 0), ColorRGBA(1, 1, 1, 1));
  texture->ReadPixels(2, 0, 0, 1, 1, 0, 0, false, false);
  EXPECT_EQ(console.Count("SetPixel called on an undefined image (valid values are 0 - 0"), 1);
  EXPECT_EQ(console.Count("GetPixelBilinear called on an undefined image (valid values are 0 - 0"), 1);
  EXPECT_EQ(console.Count("ReadPixels called on undefined image 2 (valid values are 0 - 0"), 1);

  // An ETC texture refuses both SetPixel and PNG encoding, each with its own message.
  Texture2D* etc = Make();
  ASSERT_TRUE(etc->InitTexture(4, 4, kTexFormatETC_RGB4, 0, 1));
  ConsoleCapture formats;
  etc->SetPixel(0, 0, 0, ColorRGBA(1, 1, 1, 1));
  EXPECT_FALSE(etc->EncodeToPNG(png));
  EXPECT_EQ(formats.Count("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"), 1);
  EXPECT_EQ(formats.Count("Unsupported image format - the texture needs to be ARGB32 or RGB24"), 1);
}

TEST_F(Texture2DTest, AnUnreadableTextureDropsItsPixelsOnceUploaded) {
  Texture2D* texture = MakeFilled(4, 4, kTexFormatRGBA32, false, 1);
  texture->SetIsReadable(false);
  // For an unreadable texture, PostLoad uploads and then frees the CPU copy, which leaves zero
  // bytes.
  texture->PostLoad(kPostLoadCreated);
  EXPECT_TRUE(texture->IsUploaded());
  EXPECT_EQ(texture->GetRawImageData(), nullptr);
  EXPECT_EQ(texture->GetCompleteImageSize(), 0);
  ConsoleCapture console;
  // Reads fall back to opaque white with a message that names the texture.
  EXPECT_EQ(texture->GetPixel(0, 0, 0), ColorRGBA(1, 1, 1, 1));
  EXPECT_EQ(console.Count("Texture 'tex' is not readable, the texture memory can not be accessed from scripts. "
                          "You can make the texture readable in the Texture Import Settings."),
            1)
      << console.Text();
  // Apply making a readable texture unreadable: uploaded, then dropped; a
  // re-upload after a limit change is then forbidden.
  Texture2D* applied = MakeFilled(4, 4, kTexFormatRGB24, true, 2);
  applied->Apply(true, true);
  EXPECT_EQ(applied->GetRawImageData(), nullptr);
  GLCallRecorder recorder;
  // With the pixels gone, a re-upload has nothing to send, so GL receives no TexImage2D.
  applied->ReuploadToDevice();
  EXPECT_EQ(recorder.Count("TexImage2D"), 0);
  ConsoleCapture empty;
  // A texture that was never initialised has no memory. Uploading and reading it each log a
  // different message.
  Texture2D* none = Make();
  none->UploadTexture(false);
  EXPECT_EQ(empty.Count("No Texture memory available to upload"), 1);
  EXPECT_EQ(none->GetPixel(0, 0, 0), ColorRGBA(1, 1, 1, 1));
  EXPECT_EQ(empty.Count("Texture 'tex' has no data"), 1);
}

TEST_F(Texture2DTest, StoredFormRoundTripsAndInconsistentDataIsRefused) {
  Texture2D* original = MakeFilled(6, 4, kTexFormatRGB24, true, 21);
  // A non-default wrap mode shows that sampler settings are part of the stored form.
  original->GetSettings().m_WrapMode = 1;
  std::vector<uint8_t> stored;
  WriteObjectToVector(*original, &stored);
  Texture2D* copy = Make();
  ASSERT_TRUE(ReadObjectFromVector(copy, stored));
  EXPECT_EQ(copy->GetDataWidth(), 6);
  // The device width is not stored; the read recomputes it from the data width, so 6 gives 8.
  EXPECT_EQ(copy->GetDeviceWidth(), 8);
  EXPECT_FALSE(copy->IsPowerOfTwo());
  EXPECT_TRUE(copy->HasMipMap());
  EXPECT_EQ(copy->GetSettings().m_WrapMode, 1);
  ASSERT_EQ(copy->GetCompleteImageSize(), original->GetCompleteImageSize());
  EXPECT_EQ(std::memcmp(copy->GetRawImageData(), original->GetRawImageData(), copy->GetCompleteImageSize()), 0);
  std::vector<uint8_t> again;
  WriteObjectToVector(*copy, &again);
  // A second write must match the first byte for byte, so reading loses and adds nothing.
  EXPECT_EQ(again, stored);

  // Field offsets in the stored form: the name (4 + 3 bytes + 1 pad), four
  // ints, three bools and their padding, then the image count.
  const size_t widthAt = 8, heightAt = 12, sizeAt = 16, formatAt = 20, countAt = 28;
  // Returns a copy of the stored bytes with one 32-bit field overwritten in host byte order.
  auto patched = [&](size_t at, int32_t value) {
    std::vector<uint8_t> bytes = stored;
    std::memcpy(&bytes[at], &value, 4);
    return bytes;
  };
  // Guards the offsets: the byte at countAt must be the image count, or every patch below would
  // hit the wrong field.
  ASSERT_EQ(stored[countAt], 1);  // m_ImageCount
  // The last entry changes the format to RGBA32 while the bytes stay sized for RGB24, at 3 rather
  // than 4 bytes per pixel.
  const std::vector<uint8_t> bad[] = {
      patched(widthAt, 20000),           // beyond the size limit
      patched(heightAt, 5),              // chain no longer matches the bytes
      patched(sizeAt, 10),               // image size shorter than the chain
      patched(formatAt, 23),             // no such format
      patched(countAt, 2),               // two images, bytes for one
      patched(formatAt, kTexFormatRGBA32),
  };
  for (const std::vector<uint8_t>& bytes : bad) {
    Texture2D* texture = Make();
    ConsoleCapture console;
    // The result is not checked; every bad form must instead leave an empty texture and one
    // mismatch message.
    ReadObjectFromVector(texture, bytes);
    EXPECT_EQ(texture->GetRawImageData(), nullptr);
    EXPECT_EQ(texture->GetDataWidth(), 0);
    EXPECT_EQ(console.Count("has image data that does not match its size and format"), 1) << console.Text();
    ConsoleCapture upload;
    // An empty texture read from file must not become uploaded.
    texture->PostLoad(kPostLoadFromFile);
    EXPECT_FALSE(texture->IsUploaded());
  }
}

TEST_F(Texture2DTest, PendingUploadsFromTheLoadingThread) {
  Texture2D* first = MakeFilled(16, 16, kTexFormatRGBA32, false, 1);
  Texture2D* second = MakeFilled(8, 8, kTexFormatRGBA32, false, 2);
  Texture2D* destroyed = MakeFilled(8, 8, kTexFormatRGBA32, false, 3);
  // Each call queues its texture for upload instead of uploading it, so the pending count rises to
  // 3.
  first->PostLoadThreaded();
  second->PostLoadThreaded();
  destroyed->PostLoadThreaded();
  EXPECT_EQ(Texture2D::GetPendingUploadCount(), 3);
  // Removed from the fixture's list so TearDown does not destroy it a second time.
  textures.pop_back();
  DestroySingleObject(destroyed);  // leaves the queue
  EXPECT_EQ(Texture2D::GetPendingUploadCount(), 2);
  GLCallRecorder recorder;
  // Integrating the first loaded texture uploads the whole batch.
  first->PostLoad(kPostLoadFromFile | kPostLoadFromLoadingThread);
  second->PostLoad(kPostLoadFromFile | kPostLoadFromLoadingThread);
  EXPECT_EQ(Texture2D::GetPendingUploadCount(), 0);
  // One TexImage2D per texture, since neither has mips. The destroyed texture sends nothing.
  EXPECT_EQ(recorder.Count("TexImage2D"), 2);
  EXPECT_TRUE(first->IsUploaded());
  EXPECT_TRUE(second->IsUploaded());
}

// Whether the loading thread would wait at the queue while GL receives a level.
bool gQueueLockedDuringUpload = false;
// Stands in for glTexImage2D. For each level it asks a separate thread whether the pending queue
// is locked, keeps any true answer, then forwards to the real GL function.
void GL_APIENTRY TexImage2DCheckingTheQueue(GLenum target, GLint level, GLint internalFormat, GLsizei width,
                                            GLsizei height, GLint border, GLenum format, GLenum type,
                                            const GLvoid* pixels) {
  std::thread loader([] { gQueueLockedDuringUpload = gQueueLockedDuringUpload || Texture2D::IsPendingUploadQueueLocked(); });
  loader.join();
  GetRealGLFunctions().TexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
}

// 256 x 512 x 4 is 524288 bytes. A batch of exactly that size uploads with the queue unlocked,
// while one more Alpha8 byte keeps it locked throughout.
TEST_F(Texture2DTest, LargePendingBatchesKeepTheQueueLockedWhileUploading) {
  struct Case {
    int extraBytes;  // beside 524288 bytes of RGBA32
    bool locked;
  };
  const Case cases[] = {{0, false}, {1, true}};
  for (const Case& c : cases) {
    std::vector<Texture2D*> batch = {MakeFilled(256, 512, kTexFormatRGBA32, false, 1)};
    if (c.extraBytes) batch.push_back(MakeFilled(1, 1, kTexFormatAlpha8, false, 2));
    for (Texture2D* texture : batch) texture->PostLoadThreaded();
    gQueueLockedDuringUpload = false;
    // The hook is installed only around UploadPendingTextures and restored straight after, before
    // any expectation can fail.
    GetGLFunctions().TexImage2D = &TexImage2DCheckingTheQueue;
    Texture2D::UploadPendingTextures();
    GetGLFunctions().TexImage2D = GetRealGLFunctions().TexImage2D;
    EXPECT_EQ(gQueueLockedDuringUpload, c.locked) << 524288 + c.extraBytes << " bytes";
    // Whatever happened during the batch, the lock must be released once the call returns.
    EXPECT_FALSE(Texture2D::IsPendingUploadQueueLocked());
    for (Texture2D* texture : batch) EXPECT_TRUE(texture->IsUploaded());
  }
}

TEST_F(Texture2DTest, AMasterTextureLimitChangeReuploadsWithoutTheTopLevels) {
  Texture2D* texture = MakeFilled(8, 8, kTexFormatRGBA32, true, 4);
  texture->UploadTexture(false);
  GLCallRecorder recorder;
  // The limit of 2 triggers the re-upload seen below. Setting 0 with false then issues no second
  // set of uploads.
  Texture::SetMasterTextureLimit(2, true);
  Texture::SetMasterTextureLimit(0, false);
  // The old GL texture is deleted, with a count of 1, before the reduced chain is sent.
  EXPECT_TRUE(recorder.Has("DeleteTextures", {1, static_cast<double>(texture->GetTextureID())}));
  const std::vector<GLCall> uploads = recorder.Named("TexImage2D");
  ASSERT_EQ(uploads.size(), 2u);
  // The 8 x 8 chain is 8, 4, 2, 1 wide. Dropping two levels leaves 2 and 1, uploaded as GL levels
  // 0 and 1.
  EXPECT_EQ(uploads[0].args[3], 2);  // level 2 of the chain is GL level 0
  EXPECT_EQ(uploads[1].args[3], 1);
  // The CPU copy survives the re-upload, so level 2 can be compared against what GL received.
  ASSERT_NE(texture->GetRawImageData(), nullptr);
  const uint8_t* level2 = texture->GetRawImageData() + CalculateMipMapOffset(8, 8, kTexFormatRGBA32, 2);
  // 2 x 2 RGBA32 texels are 16 bytes.
  EXPECT_EQ(uploads[0].data, std::vector<uint8_t>(level2, level2 + 16));
}

TEST_F(Texture2DTest, ReadPixelsClipsTheSourceAndTheDestination) {
  TestFramebuffer framebuffer(32, 8);
  // The framebuffer is cleared to green, and the clear colour is set back to zero so later clears
  // are not green.
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glClearColor(0, 0, 0, 0);
  struct Case {
    int x, width, destinationX;
    int firstGreen, lastGreen;  // columns of the texture that receive pixels (-1: none)
  };
  // Case one: reading x -5 to 14 clips to 0 to 14, which lands at column 0 onward. Case three: the
  // destination spans columns -3 to 0, so only column 0 receives a pixel.
  const Case cases[] = {{-5, 20, 0, 0, 14},   // 15 pixels read from x 0
                        {0, 30, 10, 10, 19},  // cut at the texture's right edge
                        {0, 4, -3, 0, 0},     // left of the texture: only what lies inside
                        {0, 4, 25, -1, -1}};  // nothing inside
  for (const Case& c : cases) {
    Texture2D* texture = Make();
    ASSERT_TRUE(texture->InitTexture(20, 2, kTexFormatRGB24, 0, 1));
    // Reads one row into row 0 of the texture. Row 1 keeps the zeros of a new texture.
    texture->ReadPixels(0, c.x, 0, c.width, 1, c.destinationX, 0, false, false);
    for (int column = 0; column < 20; ++column) {
      const bool green = c.firstGreen >= 0 && column >= c.firstGreen && column <= c.lastGreen;
      // A new RGB24 texture starts at zero, so any column not written must read a green of 0.
      EXPECT_EQ(texture->GetPixel(0, column, 0).g, green ? 1.0f : 0.0f) << c.x << " " << column;
      EXPECT_EQ(texture->GetPixel(0, column, 1).g, 0.0f);
    }
  }
}

// Draws the texture over a whole framebuffer with raw vertex arrays.
std::vector<unsigned char> DrawTexture(unsigned int texture, int size) {
  TestFramebuffer framebuffer(size, size);
  glViewport(0, 0, size, size);
  // Binds through the device so its texture and sampler setup is used. The draw below then uses
  // raw fixed-function client arrays.
  GetGfxDevice().SetTexture(0, texture, 2);
  // A triangle strip over clip space from -1 to 1, with texture coordinates 0 to 1, so the texture
  // covers the framebuffer exactly once.
  const GLfloat positions[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  const GLfloat uvs[] = {0, 0, 1, 0, 0, 1, 1, 1};
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, positions);
  glTexCoordPointer(2, GL_FLOAT, 0, uvs);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisable(GL_TEXTURE_2D);
  std::vector<unsigned char> pixels = framebuffer.Read();
  // The raw GL calls above bypass the device, so its cached state is invalidated before anything
  // else draws.
  GetGfxDevice().InvalidateState();
  return pixels;
}

TEST_F(Texture2DTest, DrawnTexturesShowTheirTexels) {
  // An ARGB32 texture (converted on upload), an ETC1 one (compressed on the
  // device) and a PVRTC one (decoded in software): each drawn with point
  // sampling, each framebuffer pixel must be the texel over it.
  const int size = 16;
  for (int format : {kTexFormatARGB32, kTexFormatETC_RGB4, kTexFormatPVRTC_RGB4, kTexFormatDXT1, kTexFormatDXT5}) {
    Texture2D* texture = Make();
    ASSERT_TRUE(texture->InitTexture(8, 8, format, 0, 1));
    std::vector<uint8_t> expected(8 * 8 * 4);  // RGBA texels, row 0 first
    if (format == kTexFormatARGB32) {
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          // Each channel is given as a byte value over 255, so it stores back to that exact byte:
          // x * 32 reaches at most 224.
          const ColorRGBA color((x * 32) / 255.0f, (y * 32) / 255.0f, ((x + y) % 2) * 200 / 255.0f, 1.0f);
          texture->SetPixel(0, x, y, color);
          uint8_t* want = &expected[(y * 8 + x) * 4];
          want[0] = static_cast<uint8_t>(x * 32);
          want[1] = static_cast<uint8_t>(y * 32);
          want[2] = static_cast<uint8_t>(((x + y) % 2) * 200);
          want[3] = 255;
        }
    } else if (format == kTexFormatETC_RGB4) {
      const std::vector<uint8_t> image = PatternBytes(8 * 8 * 4, 8);
      // The 8 x 8 image is four 4 x 4 blocks in a 2 x 2 grid. b / 2 is the block row and b % 2 the
      // block column. Each memcpy moves 16 bytes, one block row of four RGBA texels.
      for (int b = 0; b < 4; ++b) {
        uint8_t pixels[64], reconstructed[64];
        for (int y = 0; y < 4; ++y)
          std::memcpy(pixels + y * 16, &image[(((b / 2) * 4 + y) * 8 + (b % 2) * 4) * 4], 16);
        // The encoder also returns its own decoding of the block, which becomes the expected
        // colours. This makes the check independent of ETC's loss.
        EncodeETC1Block(pixels, texture->GetRawImageData() + b * 8, reconstructed);
        for (int y = 0; y < 4; ++y)
          std::memcpy(&expected[(((b / 2) * 4 + y) * 8 + (b % 2) * 4) * 4], reconstructed + y * 16, 16);
      }
    } else if (format == kTexFormatDXT1 || format == kTexFormatDXT5) {
      // Four blocks of red (0xF800) and blue (0x001F) end points, colour
      // indices 0 1 2 3 along each row; DXT5 with a constant alpha of 255.
      // Colours 2 and 3 lie at 1/3 and 2/3 between the end points.
      const uint8_t colours[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
      const uint8_t alpha[8] = {255, 255, 0, 0, 0, 0, 0, 0};
      uint8_t* data = texture->GetRawImageData();
      for (int block = 0; block < 4; ++block) {
        if (format == kTexFormatDXT5) {
          std::memcpy(data, alpha, 8);
          data += 8;
        }
        std::memcpy(data, colours, 8);
        data += 8;
      }
      // Red has the larger 16-bit end point, so four colours are used. Colour 2 is (2*red +
      // blue)/3 = (170, 0, 85) and colour 3 is (85, 0, 170).
      const int palette[4][3] = {{255, 0, 0}, {0, 0, 255}, {170, 0, 85}, {85, 0, 170}};
      for (int i = 0; i < 64; ++i) {
        // i % 8 is the texel's column, and % 4 its column inside the block, which is its colour
        // index.
        for (int c = 0; c < 3; ++c) expected[i * 4 + c] = static_cast<uint8_t>(palette[(i % 8) % 4][c]);
        expected[i * 4 + 3] = 255;
      }
    } else {
      // A uniform grid of opaque blocks, weight 8 of the upper colour (red 31, green 8, blue 20).
      uint8_t* data = texture->GetRawImageData();
      for (int block = 0; block < 4; ++block) {
        const uint32_t words[2] = {0xFFFFFFFFu, 0x80008000u | (31u << 26) | (8u << 21) | (20u << 16)};
        std::memcpy(data + block * 8, words, 8);
      }
      for (int i = 0; i < 64; ++i) {
        // Five-bit values expand to eight bits by repeating the top bits: 31 gives 255, 8 gives
        // 66, 20 gives 165.
        expected[i * 4 + 0] = static_cast<uint8_t>((31 << 3) | (31 >> 2));
        expected[i * 4 + 1] = static_cast<uint8_t>((8 << 3) | (8 >> 2));
        expected[i * 4 + 2] = static_cast<uint8_t>((20 << 3) | (20 >> 2));
        expected[i * 4 + 3] = 255;
      }
    }
    // Point sampling, so each pixel shows exactly one texel and no blend of neighbours.
    texture->SetFilterMode(0);
    ConsoleCapture console;  // the PVRTC warning
    texture->UploadTexture(false);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << format;
    const std::vector<unsigned char> frame = DrawTexture(texture->GetTextureID(), size);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const unsigned char* got = TestFramebuffer::Pixel(frame, size, x, y);
        // The texel under pixel (x, y) is (x/2, y/2). Only RGB is compared, within 1, and alpha is
        // not checked.
        const uint8_t* want = &expected[((y / 2) * 8 + x / 2) * 4];
        for (int c = 0; c < 3; ++c)
          ASSERT_NEAR(got[c], want[c], 1) << "format " << format << " at " << x << "," << y << " channel " << c;
      }
  }
}

}  // namespace
