// Texture upload to the real OpenGL ES context through the device's call
// table: which format GL receives, the converted, reordered and decoded
// bytes, the skipping of top levels, partial updates and reading back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/opengles/TextureFormatsGLES.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureDecoder.h"
#include "Tests/GLSupport/GLCallRecorder.h"
#include "Tests/GfxDevice/TextureTestSupport.h"
#include "Tests/GfxDevice/TextureUploadTestFixture.h"
#include "Tools/BundleBuilder/ETC1Encoder.h"

namespace {

// Gives the upload tests their own suite name on the shared device fixture; each test calls
// StartDevice itself, and the texture names used here (5 to 11) fall inside the 1 to 64 range that
// TearDown deletes.
class TextureUploadTest : public TextureDeviceTest {};

// Builds the expected bytes for a conversion to RGBA32 by blitting the source, whose row stride
// comes from GetRowBytes for its format, into a tightly packed width*4 buffer that is then
// compared with what GL was handed.
std::vector<uint8_t> ToRGBA(const std::vector<uint8_t>& source, int width, int height, int format) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  ImageReference(width, height, width * 4, kTexFormatRGBA32, rgba.data())
      .BlitImage(ImageReference(width, height, GetRowBytes(width, format), format,
                                const_cast<uint8_t*>(source.data())));
  return rgba;
}

TEST_F(TextureUploadTest, UncompressedFormatsReachGLConvertedOrAsTheyAre) {
  StartDevice();
  struct Case {
    int format;
    double glFormat, glType;
  };
  // Each case must produce exactly one TexImage2D with the listed internal format, format and
  // type; only ARGB32 and ARGB4444 are expected to be rewritten, so every other format must reach
  // GL byte for byte.
  const Case cases[] = {{kTexFormatARGB32, GL_RGBA, GL_UNSIGNED_BYTE},  {kTexFormatRGBA32, GL_RGBA, GL_UNSIGNED_BYTE},
                        {kTexFormatRGB24, GL_RGB, GL_UNSIGNED_BYTE},    {kTexFormatAlpha8, GL_ALPHA, GL_UNSIGNED_BYTE},
                        {kTexFormatRGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
                        {kTexFormatARGB4444, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
                        {kTexFormatBGR24, GL_RGB, GL_UNSIGNED_BYTE}};
  for (const Case& c : cases) {
    // A 3x2 image gives rows whose byte count is not a multiple of four (9 bytes for RGB24), which
    // is why an unpack alignment of 1 is checked below; seeding with the format gives each case
    // different bytes.
    const std::vector<uint8_t> data = PatternBytes(static_cast<size_t>(CalculateImageSize(3, 2, c.format)), c.format);
    ConsoleCapture console;
    GLCallRecorder recorder;
    GetGfxDevice().UploadTexture2D(5, 2, data.data(), 3, 2, c.format, 1, true, 0);
    ASSERT_EQ(recorder.Count("TexImage2D"), 1) << c.format << "\n" << recorder.Describe();
    const GLCall call = recorder.Named("TexImage2D")[0];
    EXPECT_EQ(call.args, (std::vector<double>{GL_TEXTURE_2D, 0, c.glFormat, 3, 2, 0, c.glFormat, c.glType}));
    std::vector<uint8_t> want = data;
    if (c.format == kTexFormatARGB32) {
      want = ToRGBA(data, 3, 2, c.format);
    } else if (c.format == kTexFormatARGB4444) {
      // Alpha moves from the top nibble to the bottom one.
      for (size_t i = 0; i < want.size(); i += 2) {
        const uint16_t v = static_cast<uint16_t>(data[i] | data[i + 1] << 8);
        // Example: 0xF123 (alpha 0xF on top) shifted left by four keeps 0x1230 in 16 bits, and v
        // >> 12 brings the 0xF down, giving 0x123F.
        const uint16_t moved = static_cast<uint16_t>((v << 4) | (v >> 12));
        want[i] = static_cast<uint8_t>(moved);
        want[i + 1] = static_cast<uint8_t>(moved >> 8);
      }
    }
    EXPECT_EQ(call.data, want) << c.format;
    // Uploading a supported format must not log any warning; ConsoleCapture collects whatever the
    // upload printed.
    EXPECT_EQ(console.Text().find("WARNING"), std::string::npos) << console.Text();
    EXPECT_TRUE(recorder.Has("PixelStorei", {GL_UNPACK_ALIGNMENT, 1}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.format;
  }
}

TEST_F(TextureUploadTest, FormatsThatCannotBeConvertedAreRefused) {
  StartDevice();
  EXPECT_FALSE(GetGraphicsCaps().supportsTextureFormat[kTexFormatARGBFloat]);
  for (int format : {kTexFormatARGBFloat, kTexFormatAlphaLum16}) {
    const std::vector<uint8_t> data(static_cast<size_t>(CalculateImageSize(2, 2, format)), 0x3C);
    ConsoleCapture console;
    GLCallRecorder recorder;
    // Both the full and the partial upload are tried for each format; each must log the refusal
    // once (hence 2), and neither may reach GL.
    GetGfxDevice().UploadTexture2D(6, 2, data.data(), 2, 2, format, 1, true, 0);
    GetGfxDevice().UploadTextureSubData2D(6, data.data(), 0, 0, 0, 2, 2, format);
    EXPECT_EQ(recorder.Count("TexImage2D") + recorder.Count("TexSubImage2D"), 0) << format;
    EXPECT_EQ(console.Count("can not be converted for upload"), 2) << console.Text();
  }
  ConsoleCapture console;
  GLCallRecorder recorder;
  const uint8_t pixel[4] = {};
  // Dimension 3 is refused with its own message even though the single RGBA32 pixel is valid, and
  // nothing reaches GL.
  GetGfxDevice().UploadTexture2D(6, 3, pixel, 1, 1, kTexFormatRGBA32, 1, true, 0);
  EXPECT_EQ(console.Count("Incorrect texture dimension! (dimension = 3)"), 1);
  EXPECT_EQ(recorder.Count("TexImage2D"), 0);
}

TEST_F(TextureUploadTest, TopLevelsAreSkippedAndTheRestCountFromLevelZero) {
  StartDevice();
  GraphicsCaps& caps = GetGraphicsCaps();
  caps.hasMipMaxLevel = true;  // as the extension would report
  struct Case {
    int size, mipCount, skipLimit, maxTextureSize;
    int firstWidth, levels;
  };
  // Traced: 256 with a skip of 2 starts at 64 and sends 64 down to 1, seven levels; a
  // maxTextureSize of 32 drops 256, 128 and 64, leaving six; a skip of 20 is capped at level 8,
  // the 1x1 one.
  const Case cases[] = {
      {256, 9, 2, 2048, 64, 7},   // the master texture limit drops two levels
      {256, 1, 3, 2048, 256, 1},  // a single level is never skipped
      {256, 9, 0, 64, 64, 7},     // levels beyond the device's size are dropped too
      {256, 9, 1, 32, 32, 6},
      {256, 9, 20, 2048, 1, 1},   // the limit stops at the last level
  };
  for (const Case& c : cases) {
    caps.maxTextureSize = c.maxTextureSize;
    // The whole chain is allocated even when mipCount is 1; only offsets of the first mipCount
    // levels are tagged.
    std::vector<uint8_t> data(static_cast<size_t>(CalculateImageMipMapSize(c.size, c.size, kTexFormatRGBA32)));
    for (int level = 0; level < c.mipCount; ++level) {
      const int64_t offset = CalculateMipMapOffset(c.size, c.size, kTexFormatRGBA32, level);
      // The first byte of each source level holds level + 1, so the first byte GL receives tells
      // which source level was sent.
      data[static_cast<size_t>(offset)] = static_cast<uint8_t>(level + 1);  // tags each level
    }
    GLCallRecorder recorder;
    GetGfxDevice().UploadTexture2D(7, 2, data.data(), c.size, c.size, kTexFormatRGBA32, c.mipCount, true, c.skipLimit);
    const std::vector<GLCall> uploads = recorder.Named("TexImage2D");
    ASSERT_EQ(static_cast<int>(uploads.size()), c.levels) << c.skipLimit << " " << c.maxTextureSize;
    // Finds the source level whose width equals the first uploaded width, e.g. 64 from 256 is
    // level 2; a single-level texture starts at 0.
    const int firstSourceLevel = c.mipCount == 1 ? 0 : [&] {
      int level = 0;
      while ((c.size >> level) != c.firstWidth) ++level;
      return level;
    }();
    for (int i = 0; i < c.levels; ++i) {
      const int width = std::max(c.firstWidth >> i, 1);
      // GL level numbers restart at 0 for the first kept level, and each width halves, never below
      // 1.
      EXPECT_EQ(uploads[i].args[1], i);
      EXPECT_EQ(uploads[i].args[3], width);
      EXPECT_EQ(uploads[i].data[0], firstSourceLevel + i + 1) << "GL level " << i;
    }
    // The max level must be the index of the last level sent, e.g. 6 for seven uploads.
    EXPECT_TRUE(recorder.Has("TexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL_APPLE, c.levels - 1.0}))
        << recorder.Describe();
  }
  // hasMipMaxLevel was forced on without asking the context, so any GL error the uploads left is
  // drained here.
  while (glGetError() != GL_NO_ERROR) {
  }
}

TEST_F(TextureUploadTest, CompressedFormatsTheDeviceLacksAreDecoded) {
  // The context's own extension list without ETC1 leaves the capabilities without ETC; PVRTC is
  // missing from that list already.
  StartDevice(ExtensionsWithout("GL_OES_compressed_ETC1_RGB8_texture").c_str());
  ASSERT_FALSE(GetGraphicsCaps().supportsTextureFormat[kTexFormatETC_RGB4]);
  ASSERT_FALSE(GetGraphicsCaps().supportsTextureFormat[kTexFormatPVRTC_RGB4]);
  struct Case {
    int format;
    const char* warning;
  };
  const Case cases[] = {{kTexFormatETC_RGB4, "WARNING: ETC texture format is not supported, decompressing texture\n"},
                        {kTexFormatPVRTC_RGBA4, "WARNING: PVRTC texture format is not supported, decompressing texture\n"},
                        {kTexFormatPVRTC_RGB2, "WARNING: PVRTC texture format is not supported, decompressing texture\n"},
                        {kTexFormatDXT5, "WARNING: DXT texture format is not supported, decompressing texture\n"},
                        {kTexFormatATC_RGB4, "WARNING: ATC texture format is not supported, decompressing texture\n"}};
  for (const Case& c : cases) {
    // 16x16 with its chain, so that every level (down to 1x1) is decoded.
    const int64_t bytes = CalculateImageMipMapSize(16, 16, c.format);
    const std::vector<uint8_t> data = PatternBytes(static_cast<size_t>(bytes), c.format);
    ConsoleCapture console;
    GLCallRecorder recorder;
    GetGfxDevice().UploadTexture2D(8, 2, data.data(), 16, 16, c.format, 5, true, 0);
    EXPECT_EQ(console.Count(c.warning), 1) << console.Text();
    // DXT5 logs its channel swap once per level, five times in all.
    EXPECT_EQ(console.Count("swapping DXT channels\n"), c.format == kTexFormatDXT5 ? 5 : 0);
    const std::vector<GLCall> uploads = recorder.Named("TexImage2D");
    ASSERT_EQ(uploads.size(), 5u) << recorder.Describe();
    EXPECT_EQ(recorder.Count("CompressedTexImage2D"), 0);
    for (int level = 0; level < 5; ++level) {
      const int size = 16 >> level;
      EXPECT_EQ(uploads[level].args, (std::vector<double>{GL_TEXTURE_2D, static_cast<double>(level), GL_RGBA,
                                                          static_cast<double>(size), static_cast<double>(size), 0,
                                                          GL_RGBA, GL_UNSIGNED_BYTE}));
      // The buffer is sized by DecodedLevelBytes, which can exceed the level's own pixels, and is
      // cut to size*size*4 before the comparison.
      std::vector<uint8_t> want(DecodedLevelBytes(size, size));
      const uint8_t* levelData = data.data() + CalculateMipMapOffset(16, 16, c.format, level);
      if (c.format == kTexFormatETC_RGB4 || IsPVRTCTextureFormat(c.format) || c.format == kTexFormatDXT5) {
        // The decoders write whole blocks (ETC, DXT) or the level's own pixels (PVRTC).
        const int rounded = std::max((size + 3) / 4 * 4, 4);
        // Decoding uses the level rounded up to whole 4x4 blocks with a minimum of 4: 16 stays 16,
        // while 2 and 1 decode as 4x4.
        ASSERT_TRUE(DecodeCompressedImage(c.format, size, size, levelData, rounded, rounded, want.data()));
        // Rows are compacted from the rounded stride to the level's width; moving forwards is
        // sound because each destination lies at or before its source.
        if (!IsPVRTCTextureFormat(c.format))
          for (int row = 0; row < size; ++row)
            std::memmove(&want[row * size * 4], &want[row * rounded * 4], size * 4);
        // DXT5 decodes as A, B, G, R; GL receives R, G, B, A.
        if (c.format == kTexFormatDXT5)
          for (int p = 0; p < size * size; ++p) std::reverse(&want[p * 4], &want[p * 4 + 4]);
      } else {
        std::fill(want.begin(), want.end(), 0xFF);  // no decoder: opaque white, never undefined
      }
      want.resize(static_cast<size_t>(size) * size * 4);
      EXPECT_EQ(uploads[level].data, want) << c.format << " level " << level;
    }
  }
}

// Every compressed extension listed: GL must take every format that the
// capabilities then report as supported (a listed extension whose uploads
// GL refuses is dropped at start-up).
TEST_F(TextureUploadTest, CompressedFormatsReportedSupportedAreTakenByGL) {
  const std::string all = std::string(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS))) +
                          " GL_EXT_texture_compression_s3tc GL_EXT_texture_compression_dxt1"
                          " GL_IMG_texture_compression_pvrtc GL_AMD_compressed_ATC_texture";
  StartDevice(all.c_str());
  int native = 0;
  for (int format = 0; format < kTextureFormatCount; ++format) {
    // Only compressed formats the capabilities still report after start-up are tried.
    if (!IsCompressedTextureFormat(format) || !GetGraphicsCaps().supportsTextureFormat[format]) continue;
    const std::vector<uint8_t> data = PatternBytes(static_cast<size_t>(CalculateImageSize(16, 16, format)), 3);
    GLCallRecorder recorder;
    ConsoleCapture console;
    GetGfxDevice().UploadTexture2D(10, 2, data.data(), 16, 16, format, 1, true, 0);
    // Formats whose upload format stays compressed must go through CompressedTexImage2D and are
    // counted; for the others only the GL error check applies.
    if (GetUploadFormatGLES(format).staysCompressed) {
      EXPECT_EQ(recorder.Count("CompressedTexImage2D"), 1) << format;
      ++native;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "format " << format;
  }
  EXPECT_GE(native, 1);  // ETC1 at least
}

TEST_F(TextureUploadTest, SupportedCompressedFormatsStayCompressed) {
  StartDevice();
  ASSERT_TRUE(GetGraphicsCaps().supportsTextureFormat[kTexFormatETC_RGB4]);
  // The second level is encoded from the same RGBA buffer, given as 4x4.
  std::vector<uint8_t> image = PatternBytes(8 * 8 * 4, 9);
  std::vector<uint8_t> data = EncodeETC1Image(image.data(), 8, 8);
  const std::vector<uint8_t> level1 = EncodeETC1Image(image.data(), 4, 4);
  data.insert(data.end(), level1.begin(), level1.end());
  ConsoleCapture console;
  GLCallRecorder recorder;
  GetGfxDevice().UploadTexture2D(9, 2, data.data(), 8, 8, kTexFormatETC_RGB4, 2, true, 0);
  const std::vector<GLCall> uploads = recorder.Named("CompressedTexImage2D");
  ASSERT_EQ(uploads.size(), 2u);
  // ETC1 takes 8 bytes per 4x4 block: 8x8 is four blocks, 32 bytes, and 4x4 is one block, 8 bytes;
  // the last argument is that size.
  EXPECT_EQ(uploads[0].args, (std::vector<double>{GL_TEXTURE_2D, 0, GL_ETC1_RGB8_OES, 8, 8, 0, 32}));
  EXPECT_EQ(uploads[1].args, (std::vector<double>{GL_TEXTURE_2D, 1, GL_ETC1_RGB8_OES, 4, 4, 0, 8}));
  // The first level must reach GL exactly as the encoder wrote it.
  EXPECT_EQ(uploads[0].data, std::vector<uint8_t>(data.begin(), data.begin() + 32));
  EXPECT_EQ(console.Text().find("WARNING"), std::string::npos);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureUploadTest, SubUploadsGoStraightOrConvertedAndCompressedOnesAreRefused) {
  StartDevice();
  // GL takes a rectangle only in the format of the level it replaces.
  std::vector<uint8_t> level(4 * 4 * 4, 0);
  // Textures 10 and 11 are created first so the partial uploads have levels to replace; the
  // 64-byte zero buffer covers 4x4 RGB24 (48 bytes) and RGBA32 alike.
  GetGfxDevice().UploadTexture2D(10, 2, level.data(), 4, 4, kTexFormatRGB24, 1, true, 0);
  GetGfxDevice().UploadTexture2D(11, 2, level.data(), 4, 4, kTexFormatRGBA32, 1, true, 0);
  const std::vector<uint8_t> rgb = PatternBytes(2 * 3 * 3, 1), argb = PatternBytes(2 * 3 * 4, 2);
  GLCallRecorder recorder;
  GetGfxDevice().UploadTextureSubData2D(10, rgb.data(), 0, 1, 0, 2, 3, kTexFormatRGB24);
  // The ARGB32 rectangle goes into the RGBA32 texture and is converted on the way, as in a full
  // upload.
  GetGfxDevice().UploadTextureSubData2D(11, argb.data(), 0, 2, 1, 2, 3, kTexFormatARGB32);
  const std::vector<GLCall> subs = recorder.Named("TexSubImage2D");
  ASSERT_EQ(subs.size(), 2u);
  EXPECT_EQ(subs[0].args, (std::vector<double>{GL_TEXTURE_2D, 0, 1, 0, 2, 3, GL_RGB, GL_UNSIGNED_BYTE}));
  EXPECT_EQ(subs[0].data, rgb);
  EXPECT_EQ(subs[1].args, (std::vector<double>{GL_TEXTURE_2D, 0, 2, 1, 2, 3, GL_RGBA, GL_UNSIGNED_BYTE}));
  EXPECT_EQ(subs[1].data, ToRGBA(argb, 2, 3, kTexFormatARGB32));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  ConsoleCapture console;
  // A compressed partial upload is refused with one console message and adds no TexSubImage2D to
  // the two already recorded.
  GetGfxDevice().UploadTextureSubData2D(10, level.data(), 0, 0, 0, 4, 4, kTexFormatETC_RGB4);
  EXPECT_EQ(recorder.Named("TexSubImage2D").size(), 2u);
  EXPECT_EQ(console.Count("are not supported"), 1);
}

TEST_F(TextureUploadTest, ReadsBackIntoImagesClippedToThem) {
  StartDevice();
  // The 8x8 framebuffer is cleared red, then the scissored clear paints columns 0 and 1 blue, so
  // each read colour shows which framebuffer column it came from.
  TestFramebuffer framebuffer(8, 8);
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, 2, 8);
  glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  struct Case {
    int format, x, width, destinationX, destinationY;
    bool read;
    int firstWritten;  // column of the image that holds framebuffer column x
  };
  // Each case reads a width x 2 rectangle from framebuffer column x into a 4x4 image at the
  // destination; e.g. x 1 at destination 2 puts framebuffer columns 1 to 3 at image columns 2 to
  // 4, and column 4 is clipped away.
  const Case cases[] = {
      {kTexFormatRGB24, 1, 3, 0, 0, true, 0},    {kTexFormatARGB32, 1, 3, 1, 1, true, 1},
      {kTexFormatRGBA32, 1, 3, 2, 0, true, 2},   {kTexFormatAlpha8, 0, 2, 0, 0, true, 0},
      {kTexFormatRGB24, 0, 4, -2, 0, true, -2},  // the part left of the image is dropped
      {kTexFormatRGB24, 0, 4, 4, 0, false, 0},   // nothing of it lies inside
      {kTexFormatRGB565, 0, 2, 0, 0, false, 0},  // no read path for the format
  };
  for (const Case& c : cases) {
    const int bpp = GetBytesPerPixel(c.format);
    // The 16 extra bytes of 0x77 after the image catch any write past its end.
    std::vector<uint8_t> pixels(static_cast<size_t>(4 * 4 * bpp) + 16, 0x77);
    // Pixel (3,3) is outside every case's rectangle: two rows at a destination row of at most 1
    // reach row 2 only.
    const ImageReference image(4, 4, 4 * bpp, c.format, pixels.data());
    EXPECT_EQ(GetGfxDevice().ReadbackIntoTexture(image, c.x, 0, c.width, 2, c.destinationX, c.destinationY), c.read)
        << c.format;
    EXPECT_EQ(std::vector<uint8_t>(pixels.end() - 16, pixels.end()), std::vector<uint8_t>(16, 0x77));
    // A refused read is checked only for not writing past the buffer.
    if (!c.read) continue;
    for (int column = 0; column < c.width; ++column) {
      const int imageX = c.firstWritten + column;
      if (imageX < 0 || imageX >= 4) continue;
      // Only the first written row is checked, at the destination row clamped to 0.
      const ColorRGBA32 got = ReadImagePixel(pixels.data(), 4, 4, c.format, 1, imageX, std::max(c.destinationY, 0));
      // Framebuffer columns 0 and 1 were painted blue.
      const bool blue = c.x + column < 2;
      // Alpha8 keeps only alpha, so only full opacity can be checked.
      if (c.format == kTexFormatAlpha8)
        EXPECT_EQ(got.a, 255);
      else
        EXPECT_EQ(got, blue ? ColorRGBA32(0, 0, 255, 255) : ColorRGBA32(255, 0, 0, 255))
            << c.format << " column " << imageX;
    }
    // What lies outside the rectangle is untouched.
    EXPECT_EQ(pixels[static_cast<size_t>((3 * 4 + 3) * bpp)], 0x77) << c.format;
  }
  // Restores the default clear colour for later tests.
  glClearColor(0, 0, 0, 0);
}

}  // namespace
