// The CPU-side image code: conversions between the pixel layouts through the
// blitting kit, resampling and flipping, pixel addressing, reads and writes,
// the padding and mip helpers, and PNG encoding read back through libpng.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/Blit/PixelBlit.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Utilities/File.h"
#include "Tests/GfxDevice/TextureTestSupport.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/TemporaryFolder.h"

namespace {

// Wraps a byte vector as an image with tightly packed rows, so row bytes are width times the
// format's pixel size (a 4-wide RGBA32 view has 16). The vector must already hold width times
// height pixels.
ImageReference View(std::vector<uint8_t>& bytes, int width, int height, int format) {
  return ImageReference(width, height, width * GetBytesPerPixel(format), format, bytes.data());
}

TEST(Image, ConvertsOnePixelBetweenLayouts) {
  // One opaque-ish pixel R 0x12, G 0x34, B 0x56, A 0x78 in each layout, and
  // what the other side must hold.
  struct Case {
    int from;
    std::vector<uint8_t> source;
    int to;
    std::vector<uint8_t> want;
  };
  const Case cases[] = {
      {kTexFormatARGB32, {0x78, 0x12, 0x34, 0x56}, kTexFormatRGBA32, {0x12, 0x34, 0x56, 0x78}},
      {kTexFormatRGBA32, {0x12, 0x34, 0x56, 0x78}, kTexFormatARGB32, {0x78, 0x12, 0x34, 0x56}},
      {kTexFormatRGBA32, {0x12, 0x34, 0x56, 0x78}, kTexFormatRGB24, {0x12, 0x34, 0x56}},
      {kTexFormatRGB24, {0x12, 0x34, 0x56}, kTexFormatRGBA32, {0x12, 0x34, 0x56, 0xFF}},
      {kTexFormatAlpha8, {0x78}, kTexFormatRGBA32, {0xFF, 0xFF, 0xFF, 0x78}},
      {kTexFormatRGBA32, {0x12, 0x34, 0x56, 0x78}, kTexFormatAlpha8, {0x78}},
      // ARGB4444 word 0xA5C3 (A 0xA, R 5, G 0xC, B 3): nibbles widen by repetition.
      {kTexFormatARGB4444, {0xC3, 0xA5}, kTexFormatRGBA32, {0x55, 0xCC, 0x33, 0xAA}},
      {kTexFormatRGBA32, {0x55, 0xCC, 0x33, 0xAA}, kTexFormatARGB4444, {0xC3, 0xA5}},
      // RGB565 pure red, green and blue maxima.
      {kTexFormatRGB565, {0x00, 0xF8}, kTexFormatRGB24, {0xFF, 0x00, 0x00}},
      {kTexFormatRGB565, {0xE0, 0x07}, kTexFormatRGB24, {0x00, 0xFF, 0x00}},
      {kTexFormatRGB24, {0x00, 0x00, 0xFF}, kTexFormatRGB565, {0x1F, 0x00}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> source = c.source;
    // Eight guard bytes of 0xEE cover the widest pixel here (four bytes) plus at least one byte
    // after it, so a write past the pixel shows up.
    std::vector<uint8_t> out(8, 0xEE);
    View(out, 1, 1, c.to).BlitImage(View(source, 1, 1, c.from));
    // Only the first want.size() bytes belong to the destination pixel; the rest are guard bytes.
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + c.want.size()), c.want) << c.from << " -> " << c.to;
    EXPECT_EQ(out[c.want.size()], 0xEE) << "wrote past the pixel";
  }
}

TEST(Image, ConvertsOnlyTheCommonRectangleAndRefusesFloats) {
  // A 4x3 source into a 2x5 destination overlaps only in columns 0-1 of rows 0-2, so rows 3 and 4
  // of the output must stay zero.
  std::vector<uint8_t> source = PatternBytes(4 * 3 * 4, 1), out(2 * 5 * 4, 0);
  View(out, 2, 5, kTexFormatRGBA32).BlitImage(View(source, 4, 3, kTexFormatRGBA32));
  // The two indexings differ by row width: pixel (1,2) is out[20] but source[36].
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 2; ++x)
      for (int c = 0; c < 4; ++c)
        EXPECT_EQ(out[(y * 2 + x) * 4 + c], y < 3 ? source[(y * 4 + x) * 4 + c] : 0) << x << "," << y;

  // Sixteen bytes hold one ARGBFloat pixel; the destination is filled with 7 so that any write to
  // it would show.
  std::vector<uint8_t> floats(16, 0), rgba(4, 7);
  ConsoleCapture capture;
  View(rgba, 1, 1, kTexFormatRGBA32).BlitImage(View(floats, 1, 1, kTexFormatARGBFloat));
  EXPECT_EQ(capture.Count("Float blitting is not supported in the standalone player"), 1);
  // The refused blit must leave the destination exactly as it was.
  EXPECT_EQ(rgba, std::vector<uint8_t>(4, 7));
}

TEST(Image, ResamplesBilinearlyAndFlipsInPlace) {
  // 2x2 -> 1x1 is the average of the four; 1x2 -> 1x4 keeps the ends.
  std::vector<uint8_t> square = {0, 0, 0, 0, 100, 0, 0, 0, 0, 200, 0, 0, 100, 200, 40, 255}, one(4);
  // Each channel averages the four pixels: R (0+100+0+100)/4 = 50, G 400/4 = 100, B 40/4 = 10, and
  // A 255/4 = 63.75, which the expectation rounds to 64.
  View(one, 1, 1, kTexFormatRGBA32).BlitImage(View(square, 2, 2, kTexFormatRGBA32), kImageBlitResample);
  EXPECT_EQ(one, (std::vector<uint8_t>{50, 100, 10, 64}));

  std::vector<uint8_t> column = {0, 0, 0, 255, 200, 0, 0, 255}, tall(16);
  // The expectations fit sampling at pixel centres with clamping: output row 1 lands a quarter of
  // the way from source row 0 to row 1, giving 200/4 = 50, and row 2 lands at three quarters,
  // giving 150.
  View(tall, 1, 4, kTexFormatRGBA32).BlitImage(View(column, 1, 2, kTexFormatRGBA32), kImageBlitResample);
  EXPECT_EQ(tall[0], 0);
  EXPECT_EQ(tall[4], 50);
  EXPECT_EQ(tall[8], 150);
  EXPECT_EQ(tall[12], 200);

  // Flipping a clipped view moves only the view's bytes.
  std::vector<uint8_t> rows = {1, 2, 3, 4, 5, 6, 7, 8, 9};  // 3x3 Alpha8
  // The clip keeps columns 1-2 of all three rows, so the flip swaps {2,3} with {8,9} and leaves
  // column 0 (1, 4, 7) and the middle row in place.
  View(rows, 3, 3, kTexFormatAlpha8).ClipImage(1, 0, 2, 3).FlipImageY();
  EXPECT_EQ(rows, (std::vector<uint8_t>{1, 8, 9, 4, 5, 6, 7, 2, 3}));
}

TEST(Image, WrapsOrClampsIndices) {
  struct Case {
    int x, size, mode, want;
  };
  // Mode 0 wraps into [0, size), so -1 and -5 become 3 and 9 becomes 1. Mode 1 clamps to [0,
  // size-1], so 7 becomes 3. A size of 0 yields 0 in both modes.
  const Case cases[] = {{-1, 4, 0, 3}, {-5, 4, 0, 3}, {4, 4, 0, 0}, {9, 4, 0, 1}, {0, 0, 0, 0},
                        {-1, 4, 1, 0}, {7, 4, 1, 3}, {2, 4, 1, 2}, {3, 0, 1, 0}};
  for (const Case& c : cases) EXPECT_EQ(WrapOrClampIndex(c.x, c.size, c.mode), c.want) << c.x << " " << c.mode;
}

TEST(Image, ReadsAndSamplesPixels) {
  // Each pixel is stored as A, R, G, B: the first is alpha 255 with (10,20,30), the second alpha
  // 128 with (200,100,0).
  std::vector<uint8_t> argb = {255, 10, 20, 30, 128, 200, 100, 0};  // 2x1 ARGB32
  const ColorRGBA32 first = ReadImagePixel(argb.data(), 2, 1, kTexFormatARGB32, 0, 0, 0);
  EXPECT_EQ(first, ColorRGBA32(10, 20, 30, 255));
  // With mode 0, x = -1 wraps to the second pixel.
  EXPECT_EQ(ReadImagePixel(argb.data(), 2, 1, kTexFormatARGB32, 0, -1, 0), ColorRGBA32(200, 100, 0, 128));
  // With mode 1, x = 5 clamps to the last pixel, which is also the second.
  EXPECT_EQ(ReadImagePixel(argb.data(), 2, 1, kTexFormatARGB32, 1, 5, 0), ColorRGBA32(200, 100, 0, 128));

  const ColorRGBA atOrigin = SampleImageBilinear(argb.data(), 2, 1, kTexFormatARGB32, 1, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(atOrigin.r, 10 / 255.0f);
  EXPECT_FLOAT_EQ(atOrigin.a, 1.0f);
  // u = 0.25 on a 2-wide image lands halfway between the two pixels.
  const ColorRGBA between = SampleImageBilinear(argb.data(), 2, 1, kTexFormatARGB32, 1, 0.25f, 0.0f);
  // The red sum 210 halves exactly to 105. The alpha sum 383 gives 191.5, which is why alpha is
  // checked with a tolerance.
  EXPECT_FLOAT_EQ(between.r, (10 + 200) / 2 / 255.0f);
  EXPECT_NEAR(between.a, (255 + 128) / 2.0f / 255.0f, 1e-6);

  std::vector<uint8_t> rgb565(2, 0);
  ConsoleCapture capture;
  // An unsupported format reads as opaque white and logs its message once.
  EXPECT_EQ(ReadImagePixel(rgb565.data(), 1, 1, kTexFormatRGB565, 0, 0, 0), ColorRGBA32(255, 255, 255, 255));
  EXPECT_EQ(capture.Count("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or DXT"), 1);
}

TEST(Image, ReadsBlocksInsideTheImageOnly) {
  std::vector<uint8_t> rgb = PatternBytes(4 * 4 * 3, 2);
  ColorRGBA out[4];
  // The 2x2 block at (2,2) ends at image pixel (3,3), so out[3].g comes from byte (3*4+3)*3+1 =
  // 46.
  ASSERT_TRUE(ReadImagePixelBlock(rgb.data(), 4, 4, kTexFormatRGB24, 2, 2, 2, 2, out));
  EXPECT_FLOAT_EQ(out[3].g, rgb[(3 * 4 + 3) * 3 + 1] / 255.0f);
  struct Case {
    int x, y, w, h;
    const char* message;
  };
  // A zero size is rejected before any bounds check. In the last case both axes are out of range,
  // and only the vertical message is expected.
  const Case cases[] = {{0, 0, 0, 1, "Width and height must be positive"},
                        {-1, 0, 1, 1, "Texture rectangle is out of bounds (-1 < 0)"},
                        {3, 0, 2, 1, "Texture rectangle is out of bounds (3 + 2 > 4)"},
                        {-1, 3, 1, 2, "Texture rectangle is out of bounds (3 + 2 > 4)"}};
  for (const Case& c : cases) {
    ConsoleCapture capture;
    EXPECT_FALSE(ReadImagePixelBlock(rgb.data(), 4, 4, kTexFormatRGB24, c.x, c.y, c.w, c.h, out));
    EXPECT_EQ(capture.Count(c.message), 1) << capture.Text();
  }
}

TEST(Image, WritesRoundedClampedChannels) {
  struct Case {
    float value;
    uint8_t want;
  };
  // Channels are clamped to [0,1] and rounded, so 0.5 becomes 127.5 and then 128.
  const Case cases[] = {{1.2f, 255}, {-0.1f, 0}, {0.5f, 128}, {0.0f, 0}, {1.0f, 255}};
  for (const Case& c : cases) {
    std::vector<uint8_t> argb(4, 9);
    WriteImagePixel(View(argb, 1, 1, kTexFormatARGB32), 0, 0, 0, ColorRGBA(c.value, 0, 1, 0.5f));
    // ColorRGBA(value, 0, 1, 0.5) lands in ARGB order: alpha 128, red as wanted, green 0, blue
    // 255.
    EXPECT_EQ(argb, (std::vector<uint8_t>{128, c.want, 0, 255})) << c.value;
  }
  std::vector<uint8_t> rgb(2 * 2 * 3, 0);
  // In mode 0 on a 2x2 image, x = -1 wraps to 1 and y = 2 wraps to 0, so bytes 3-5 are written,
  // with green 0.5 rounding to 128.
  WriteImagePixel(View(rgb, 2, 2, kTexFormatRGB24), -1, 2, 0, ColorRGBA(1, 0.5f, 0, 1));  // wraps to (1, 0)
  EXPECT_EQ(rgb[3], 255);
  EXPECT_EQ(rgb[4], 128);
  std::vector<uint8_t> rgb565(2, 0);
  ConsoleCapture capture;
  WriteImagePixel(View(rgb565, 1, 1, kTexFormatRGB565), 0, 0, 0, ColorRGBA(1, 1, 1, 1));
  EXPECT_EQ(capture.Count("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"), 1);
  EXPECT_EQ(rgb565, std::vector<uint8_t>(2, 0));
}

TEST(Image, ClipsViews) {
  std::vector<uint8_t> pixels(8 * 2 * 4);
  const ImageReference image = View(pixels, 8, 2, kTexFormatRGBA32);
  // The rectangle 6..16 by 1..6 is cut to the image's 8x2 bounds, leaving 2x1 at row 1, column 6,
  // which starts (8+6)*4 = 56 bytes in.
  const ImageReference clipped = image.ClipImage(6, 1, 10, 5);
  EXPECT_EQ(clipped.GetWidth(), 2);
  EXPECT_EQ(clipped.GetHeight(), 1);
  EXPECT_EQ(clipped.GetImageData(), pixels.data() + (8 + 6) * 4);
  // A rectangle starting right of the image is empty and carries a null data pointer.
  const ImageReference empty = image.ClipImage(9, 0, 4, 2);
  EXPECT_EQ(empty.GetWidth(), 0);
  EXPECT_EQ(empty.GetImageData(), nullptr);
}

TEST(Image, PadsEdgesOfACopy) {
  // 5x3 RGBA32 whose top-left 3x2 were copied: columns 3, 4 repeat column 2; row 2 repeats row 1.
  std::vector<uint8_t> pixels(5 * 3 * 4, 0);
  // The red channel marks each copied pixel as 10*y+x+1; every other byte stays 0.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) pixels[(y * 5 + x) * 4] = static_cast<uint8_t>(10 * y + x + 1);
  PadImageEdges(View(pixels, 5, 3, kTexFormatRGBA32), 3, 2);
  const int want[3][5] = {{1, 2, 3, 3, 3}, {11, 12, 13, 13, 13}, {11, 12, 13, 13, 13}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(pixels[(y * 5 + x) * 4], want[y][x]) << x << "," << y;
}

TEST(Image, CopiesCompressedBlockRowsWithZeroFill) {
  // A 6x6 ETC level (2x2 blocks) into an 8x12 level (2x3 blocks).
  std::vector<uint8_t> source = PatternBytes(32, 3), destination(48, 0xAA);
  // ETC_RGB4 uses 8-byte 4x4 blocks. 6x6 rounds up to 2x2 blocks (32 bytes) and 8x12 to 2x3 (48
  // bytes). With equal 16-byte block rows, the source fills the first 32 bytes and the final flag
  // zeroes the third row.
  CopyCompressedBlockRows(kTexFormatETC_RGB4, source.data(), 6, 6, destination.data(), 8, 12, true);
  EXPECT_TRUE(std::equal(source.begin(), source.end(), destination.begin()));
  EXPECT_EQ(std::vector<uint8_t>(destination.begin() + 32, destination.end()), std::vector<uint8_t>(16, 0));
  // DXT5 blocks are 16 bytes: a 4x4 level into 8x4 fills the second block with zero.
  std::vector<uint8_t> dxt = PatternBytes(16, 4), wide(32, 0xAA);
  // One 16-byte DXT5 block goes into a one-row, two-block level, and the second block is zeroed.
  CopyCompressedBlockRows(kTexFormatDXT5, dxt.data(), 4, 4, wide.data(), 8, 4, true);
  EXPECT_TRUE(std::equal(dxt.begin(), dxt.end(), wide.begin()));
  EXPECT_EQ(std::vector<uint8_t>(wide.begin() + 16, wide.end()), std::vector<uint8_t>(16, 0));
}

TEST(Image, BuildsEachMipLevelFromTheOneAbove) {
  // 4x2 Alpha8: level 1 is 2x1 of 2x2 averages, level 2 the average of those.
  std::vector<uint8_t> chain(8 + 2 + 1 + 1, 0);
  const uint8_t level0[8] = {0, 40, 100, 100, 80, 120, 200, 0};
  std::memcpy(chain.data(), level0, 8);
  // Level 1 averages 2x2 squares: (0+40+80+120)/4 = 60 and (100+100+200+0)/4 = 100. Level 2 is
  // (60+100)/2 = 80, found at byte 8+2 = 10, the pointer that is returned.
  const uint8_t* last = CreateMipMapChain(chain.data(), 4, 2, 1, 1, kTexFormatAlpha8);
  EXPECT_EQ(last, chain.data() + 10);
  EXPECT_EQ(chain[8], 60);
  EXPECT_EQ(chain[9], 100);
  EXPECT_EQ(chain[10], 80);
}

TEST(Image, EncodesPngsWithTheLastRowOnTop) {
  struct Case {
    int format;
    int width, height;
    int wantColorType;
  };
  // The wanted values are PNG colour types: 2 is RGB, for RGB24 and RGB565, and 6 is RGBA for the
  // rest.
  const Case cases[] = {{kTexFormatRGB24, 3, 2, 2}, {kTexFormatRGB565, 2, 2, 2}, {kTexFormatARGB4444, 2, 3, 6},
                        {kTexFormatARGB32, 1, 1, 6}, {kTexFormatRGBA32, 4, 1, 6}};
  for (const Case& c : cases) {
    // Four bytes per pixel is enough for every format in the table.
    std::vector<uint8_t> pixels = PatternBytes(static_cast<size_t>(c.width) * c.height * 4, c.format);
    const ImageReference image = View(pixels, c.width, c.height, c.format);
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodeImagePNG(image, png)) << c.format;
    const DecodedPng decoded = DecodePngBytes(png);
    ASSERT_TRUE(decoded.ok) << c.format;
    EXPECT_EQ(decoded.colorType, c.wantColorType) << c.format;
    ASSERT_EQ(decoded.width, c.width);
    ASSERT_EQ(decoded.height, c.height);
    // Oracle: the same image converted to RGBA32 through the image code's
    // reads (ARGB4444 and RGB565 through a plain conversion).
    std::vector<uint8_t> rgba(static_cast<size_t>(c.width) * c.height * 4);
    View(rgba, c.width, c.height, kTexFormatRGBA32).BlitImage(image);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        for (int ch = 0; ch < 4; ++ch) {
          // PNG row y holds image row height-1-y: with height 2, the top PNG row is image row 1.
          // RGB PNGs decode with opaque alpha.
          const uint8_t want = (c.wantColorType == 2 && ch == 3) ? 255 : rgba[((c.height - 1 - y) * c.width + x) * 4 + ch];
          EXPECT_EQ(decoded.rgba[(y * c.width + x) * 4 + ch], want) << c.format << " " << x << "," << y;
        }
  }
}

TEST(Image, ReformatsOwnedImagesAndWritesPngFiles) {
  ImageBuffer buffer(2, 1, kTexFormatRGB24);
  const uint8_t pixels[6] = {10, 20, 30, 200, 100, 50};
  std::memcpy(buffer.GetImageData(), pixels, 6);
  // The 2x1 source doubles in width and height. Each source pixel covers two columns on both rows
  // and gains alpha 255, and rows become 4*4 = 16 bytes.
  buffer.ReformatImage(4, 2, kTexFormatRGBA32, kImageBlitResample);  // nearest pixel: the format changes
  ASSERT_EQ(buffer.GetRowBytes(), 16);
  const uint8_t want[4][4] = {{10, 20, 30, 255}, {10, 20, 30, 255}, {200, 100, 50, 255}, {200, 100, 50, 255}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(std::memcmp(buffer.GetRowPtr(y) + x * 4, want[x], 4), 0) << x << "," << y;
  const std::string path = TestTemporaryPath("image.png");
  ASSERT_TRUE(EncodeImagePNGToFile(buffer, path));
  std::string text;
  ASSERT_TRUE(ReadStringFromFile(&text, path));
  const DecodedPng png = DecodePngBytes(std::vector<uint8_t>(text.begin(), text.end()));
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.width, 4);
  // Byte 8 is the red channel of the third top-row pixel, which comes from the second source
  // pixel.
  EXPECT_EQ(png.rgba[2 * 4], 200);
  // Writing into a folder that does not exist reports failure.
  EXPECT_FALSE(EncodeImagePNGToFile(buffer, "/nonexistent-folder/image.png"));
}

TEST(Image, BlitKitNarrowsAndWidensChannels) {
  blit::PixelFormat five;
  five.flags = blit::kFormatInteger;
  five.bits = 8;
  // The 8-bit pixel keeps only a red channel in its low five bits.
  five.redMask = 0x1F;  // one 5-bit channel
  blit::PixelFormat eight = five;
  eight.redMask = 0xFF;
  struct Case {
    uint8_t in, want;
  };
  // 8 -> 5 bits rounds; 5 -> 8 repeats the top bits.
  const Case narrow[] = {{0, 0}, {255, 31}, {128, 16}, {4, 0}, {5, 1}};
  for (const Case& c : narrow) {
    uint8_t in = c.in, out = 0;
    blit::Surface source{1, 1, 1, eight, &in}, destination{1, 1, 1, five, &out};
    ASSERT_EQ(blit::Blit(destination, source, blit::kBlitConvert), blit::kBlitDone);
    EXPECT_EQ(out, c.want) << int(c.in);
  }
  // Widening puts the five bits on top and copies their top three below: 16 becomes 128|4 = 132,
  // and 31 becomes 248|7 = 255.
  const Case widen[] = {{31, 255}, {16, 132}, {1, 8}};
  for (const Case& c : widen) {
    uint8_t in = c.in, out = 0;
    blit::Surface source{1, 1, 1, five, &in}, destination{1, 1, 1, eight, &out};
    blit::Blit(destination, source, blit::kBlitConvert);
    EXPECT_EQ(out, c.want) << int(c.in);
  }
  uint8_t in = 1, out = 2;
  blit::Surface source{1, 1, 1, blit::PixelFormat(), &in}, destination{1, 1, 1, eight, &out};
  // A default source format yields kBlitNothing and leaves the destination byte at 2.
  EXPECT_EQ(blit::Blit(destination, source, blit::kBlitConvert), blit::kBlitNothing);
  EXPECT_EQ(out, 2);
}

}  // namespace
