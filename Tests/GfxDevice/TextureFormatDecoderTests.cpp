// Texture format sizes and mip chains, and the software decoders: ETC1
// against the bundle builder's encoder, PVRTC on hand-built blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/TextureDecoder.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tests/GfxDevice/TextureTestSupport.h"
#include "Tools/BundleBuilder/ETC1Encoder.h"

namespace {

TEST(TextureFormat, LevelSizes) {
  struct Case {
    int width, height, format;
    int64_t want;
  };
  const Case cases[] = {
      {4, 4, kTexFormatDXT1, 8},           {5, 5, kTexFormatDXT1, 32},        {1, 1, kTexFormatDXT5, 16},
      {9, 4, kTexFormatDXT3, 48},          {7, 1, kTexFormatATC_RGB4, 16},    {8, 8, kTexFormatATC_RGBA8, 64},
      {1, 1, kTexFormatPVRTC_RGB4, 32},    {8, 8, kTexFormatPVRTC_RGBA4, 32}, {16, 16, kTexFormatPVRTC_RGB4, 128},
      {1, 1, kTexFormatPVRTC_RGB2, 32},    {16, 8, kTexFormatPVRTC_RGBA2, 32}, {32, 32, kTexFormatPVRTC_RGB2, 256},
      {1, 1, kTexFormatETC_RGB4, 8},       {2, 8, kTexFormatETC_RGB4, 16},    {8, 8, kTexFormatETC_RGB4, 32},
      {3, 5, kTexFormatRGB24, 45},         {3, 5, kTexFormatARGB32, 60},      {2, 2, kTexFormatARGBFloat, 64},
      {9, 9, 13, 4 * 16 * 16 / 8},         {5, 3, 19, 8 * 4 * 32 / 8},        {0, 5, kTexFormatRGBA32, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CalculateImageSize(c.width, c.height, c.format), c.want) << c.width << "x" << c.height << " " << c.format;
}

TEST(TextureFormat, FormatClasses) {
  for (int format = 0; format <= 40; ++format) {
    const bool valid = (format >= 1 && format <= 20) || (format >= 30 && format <= 36);
    EXPECT_EQ(IsValidTextureFormat(format), valid) << format;
    EXPECT_EQ(IsCompressedTextureFormat(format), valid && format >= 10) << format;
    EXPECT_EQ(GetBytesPerPixel(format) > 0, format >= 1 && format <= 9) << format;
  }
}

TEST(TextureFormat, MipChainOf256x64) {
  EXPECT_EQ(CalculateMipMapCount(256, 64), 9);
  EXPECT_EQ(CalculateMipMapCount(1, 1), 1);
  EXPECT_EQ(CalculateMipMapCount(100, 60), 7);
  int64_t sum = 0;
  for (int level = 0; level < 9; ++level) {
    const int w = std::max(256 >> level, 1), h = std::max(64 >> level, 1);
    EXPECT_EQ(CalculateMipMapOffset(256, 64, kTexFormatRGBA32, level), sum) << level;
    sum += static_cast<int64_t>(w) * h * 4;
  }
  EXPECT_EQ(CalculateImageMipMapSize(256, 64, kTexFormatRGBA32), sum);
  // Compressed chains never go below their minimum level size.
  EXPECT_EQ(CalculateImageMipMapSize(8, 8, kTexFormatPVRTC_RGB4), 4 * 32);
  EXPECT_EQ(CalculateImageMipMapSize(8, 8, kTexFormatETC_RGB4), 32 + 8 + 8 + 8);
}

TEST(ETC1Decoder, DecodesWhatTheEncoderReconstructsOnRandomBlocks) {
  // Random, smooth and flat blocks, so that both modes and both splits occur.
  int differential = 0, flipped = 0;
  for (uint32_t seed = 0; seed < 300; ++seed) {
    std::vector<uint8_t> pixels = PatternBytes(64, seed);
    if (seed % 3 == 1)
      for (int i = 0; i < 64; ++i) pixels[i] = static_cast<uint8_t>(120 + (pixels[i] & 15) + (i / 16) * 3);
    if (seed % 3 == 2)
      for (int i = 0; i < 64; ++i) pixels[i] = static_cast<uint8_t>(pixels[i % 8] / 2 + ((i / 4) % 4 >= 2) * 60);
    uint8_t block[8], reconstructed[64], decoded[64];
    EncodeETC1Block(pixels.data(), block, reconstructed);
    differential += (block[3] >> 1) & 1;
    flipped += block[3] & 1;
    std::memset(decoded, 0, sizeof(decoded));
    ASSERT_TRUE(DecodeCompressedImage(kTexFormatETC_RGB4, 4, 4, block, 4, 4, decoded));
    ASSERT_EQ(std::memcmp(decoded, reconstructed, 64), 0) << "seed " << seed;
  }
  EXPECT_GT(differential, 0);
  EXPECT_LT(differential, 300);
  EXPECT_GT(flipped, 0);
  EXPECT_LT(flipped, 300);
}

TEST(ETC1Decoder, SixBySixLevelDecodesFourBlocksIntoEightWideRows) {
  std::vector<uint8_t> image = PatternBytes(6 * 6 * 4, 77);
  const std::vector<uint8_t> blocks = EncodeETC1Image(image.data(), 6, 6);
  ASSERT_EQ(blocks.size(), 32u);
  std::vector<uint8_t> decoded(8 * 8 * 4, 0xEE);
  ASSERT_TRUE(DecodeCompressedImage(kTexFormatETC_RGB4, 6, 6, blocks.data(), 8, 8, decoded.data()));
  // Each block decodes to what the encoder made of it, at its place in the 8-wide rows.
  for (int b = 0; b < 4; ++b) {
    uint8_t pixels[64], block[8], reconstructed[64];
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        const int sx = std::min((b % 2) * 4 + x, 5), sy = std::min((b / 2) * 4 + y, 5);
        std::memcpy(pixels + (y * 4 + x) * 4, &image[(sy * 6 + sx) * 4], 4);
      }
    EncodeETC1Block(pixels, block, reconstructed);
    ASSERT_EQ(std::memcmp(block, &blocks[b * 8], 8), 0);
    for (int y = 0; y < 4; ++y)
      EXPECT_EQ(std::memcmp(&decoded[(((b / 2) * 4 + y) * 8 + (b % 2) * 4) * 4], reconstructed + y * 16, 16), 0)
          << "block " << b << " row " << y;
  }
  // Too narrow a destination is refused without writing.
  std::vector<uint8_t> narrow(6 * 8 * 4, 0xEE);
  EXPECT_FALSE(DecodeCompressedImage(kTexFormatETC_RGB4, 6, 6, blocks.data(), 6, 8, narrow.data()));
  EXPECT_EQ(narrow, std::vector<uint8_t>(narrow.size(), 0xEE));
}

// A PVRTC block (little-endian modulation word, then colour word).
void PutBlock(std::vector<uint8_t>& data, int index, uint32_t modulation, uint32_t colours) {
  for (int i = 0; i < 4; ++i) {
    data[index * 8 + i] = static_cast<uint8_t>(modulation >> (8 * i));
    data[index * 8 + 4 + i] = static_cast<uint8_t>(colours >> (8 * i));
  }
}

// Opaque colours: the upper half RGB 5:5:5, the lower half RGB 5:5:4 above the mode bit.
uint32_t OpaqueColours(int r5b, int g5b, int b5b, int r5a, int g5a, int b4a, bool modeBit) {
  const uint32_t upper = 0x8000u | (r5b << 10) | (g5b << 5) | b5b;
  const uint32_t lower = 0x8000u | (r5a << 10) | (g5a << 5) | (b4a << 1) | (modeBit ? 1u : 0u);
  return (upper << 16) | lower;
}

int Expand5(int v) { return (v << 3) | (v >> 2); }

TEST(PVRTCDecoder, UniformGridDecodesFlat) {
  struct Case {
    int width, height;
    bool twoBpp;
    uint32_t modulation;
    int weight;  // of the upper colour, in eighths
  };
  // 4 bpp modulation 0b01 everywhere: weight 3; 2 bpp bits all set: weight 8.
  const Case cases[] = {{16, 8, false, 0x55555555u, 3}, {4, 4, false, 0x00000000u, 0},
                        {32, 16, true, 0xFFFFFFFFu, 8},  {16, 4, true, 0x00000000u, 0}};
  for (const Case& c : cases) {
    const int64_t bytes = CalculateImageSize(c.width, c.height, c.twoBpp ? kTexFormatPVRTC_RGB2 : kTexFormatPVRTC_RGB4);
    std::vector<uint8_t> data(static_cast<size_t>(bytes));
    const uint32_t colours = OpaqueColours(31, 0, 10, 4, 20, 6, false);
    for (size_t block = 0; block < data.size() / 8; ++block) PutBlock(data, static_cast<int>(block), c.modulation, colours);
    std::vector<uint8_t> out(static_cast<size_t>(c.width) * c.height * 4, 0xEE);
    ASSERT_TRUE(c.twoBpp ? DecodePVRTC2(data.data(), c.width, c.height, out.data())
                         : DecodePVRTC4(data.data(), c.width, c.height, out.data()));
    // Oracle: each channel widened from its stored bits, then blended.
    const int lower[3] = {Expand5(4), Expand5(20), Expand5((6 << 1) | (6 >> 3))};
    const int upper[3] = {Expand5(31), Expand5(0), Expand5(10)};
    for (int p = 0; p < c.width * c.height; ++p) {
      for (int ch = 0; ch < 3; ++ch)
        ASSERT_NEAR(out[p * 4 + ch], (lower[ch] * 8 + c.weight * (upper[ch] - lower[ch])) / 8, 1)
            << c.width << "x" << c.height << " pixel " << p << " channel " << ch;
      ASSERT_EQ(out[p * 4 + 3], 255);
    }
  }
}

TEST(PVRTCDecoder, PunchThroughIndexGivesZeroAlpha) {
  // 8x8, 4 bpp, every block in punch-through mode; pixel (1, 1) of each block
  // has index 2, the others index 3 (full upper colour).
  std::vector<uint8_t> data(32);
  uint32_t modulation = 0xFFFFFFFFu;
  modulation &= ~(3u << (2 * (1 * 4 + 1)));
  modulation |= 2u << (2 * (1 * 4 + 1));
  for (int block = 0; block < 4; ++block) PutBlock(data, block, modulation, OpaqueColours(31, 31, 31, 0, 0, 0, true));
  std::vector<uint8_t> out(8 * 8 * 4);
  ASSERT_TRUE(DecodePVRTC4(data.data(), 8, 8, out.data()));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint8_t* p = &out[(y * 8 + x) * 4];
      if (x % 4 == 1 && y % 4 == 1) {
        EXPECT_EQ(p[3], 0) << x << "," << y;
        EXPECT_NEAR(p[0], 255 / 2, 1);  // weight 4 of 8
      } else {
        EXPECT_EQ(p[3], 255) << x << "," << y;
        EXPECT_EQ(p[0], 255);
      }
    }
}

TEST(PVRTCDecoder, InterpolatesBetweenBlockCentres) {
  // 8x8 grid of 2x2 blocks: the left column's blocks carry upper red 0, the
  // right column's red 31; all weights 8 (the upper colour). Along a row, red
  // rises linearly from one block centre (x 2) to the next (x 6) and wraps.
  std::vector<uint8_t> data(32);
  for (int by = 0; by < 2; ++by)
    for (int bx = 0; bx < 2; ++bx) {
      // Twiddled address of a 2x2 grid: y in bit 0, x in bit 1.
      const int address = by | (bx << 1);
      PutBlock(data, address, 0xFFFFFFFFu, OpaqueColours(bx ? 31 : 0, 0, 0, 0, 0, 0, false));
    }
  std::vector<uint8_t> out(8 * 8 * 4);
  ASSERT_TRUE(DecodePVRTC4(data.data(), 8, 8, out.data()));
  const int wantRed[8] = {128, 64, 0, 64, 128, 191, 255, 191};
  for (int x = 0; x < 8; ++x) EXPECT_NEAR(out[(3 * 8 + x) * 4], wantRed[x], 1) << x;
}

// DXT blocks built by hand and decoded against the published S3TC rules:
// 5:6:5 end points widened by repeating their top bits, the two middle
// colours at 1/3 and 2/3 (or the half and transparent black when a DXT1
// block's first end point is not the larger), DXT3's 4-bit alphas times 17,
// DXT5's alpha end points with six or four steps between them.
TEST(TextureDecoder, DXTBlocksDecodeByTheBlockRules) {
  // Red (0xF800) and a dark blue (0x0010 -> blue 132), indices 0 1 2 3 per row.
  const uint8_t indices[4] = {0xE4, 0xE4, 0xE4, 0xE4};
  auto colourBlock = [&](uint16_t c0, uint16_t c1) {
    std::vector<uint8_t> block = {uint8_t(c0), uint8_t(c0 >> 8), uint8_t(c1), uint8_t(c1 >> 8)};
    block.insert(block.end(), indices, indices + 4);
    return block;
  };
  const int blue = (16 << 3) | (16 >> 2);
  const int fourColours[4][4] = {{255, 0, 0, 255}, {0, 0, blue, 255}, {170, 0, blue / 3, 255}, {85, 0, 2 * blue / 3, 255}};
  const int threeColours[4][4] = {{0, 0, blue, 255}, {255, 0, 0, 255}, {127, 0, blue / 2, 255}, {0, 0, 0, 0}};
  struct Case {
    const char* name;
    int format;
    std::vector<uint8_t> block;
    const int (*colours)[4];
    int alpha[16];  // -1: the colour's own
  };
  std::vector<uint8_t> dxt3(8), dxt5 = {200, 100, 0, 0, 0, 0, 0, 0}, dxt5Six = {100, 200, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 16; ++i) dxt3[i / 2] |= uint8_t(i << (4 * (i & 1)));  // alpha nibble i at pixel i
  // DXT5 indices: pixel i takes index i % 8 (3 bits each, little-endian).
  for (uint8_t* block : {dxt5.data(), dxt5Six.data()}) {
    uint64_t bits = 0;
    for (int i = 0; i < 16; ++i) bits |= uint64_t(i % 8) << (3 * i);
    for (int b = 0; b < 6; ++b) block[2 + b] = uint8_t(bits >> (8 * b));
  }
  auto withColours = [&](std::vector<uint8_t> alpha) {
    const std::vector<uint8_t> colours = colourBlock(0xF800, 0x0010);
    alpha.insert(alpha.end(), colours.begin(), colours.end());
    return alpha;
  };
  const int eight[8] = {200, 100, (6 * 200 + 100) / 7, (5 * 200 + 2 * 100) / 7, (4 * 200 + 3 * 100) / 7,
                        (3 * 200 + 4 * 100) / 7, (2 * 200 + 5 * 100) / 7, (200 + 6 * 100) / 7};
  const int six[8] = {100, 200, (4 * 100 + 200) / 5, (3 * 100 + 2 * 200) / 5, (2 * 100 + 3 * 200) / 5,
                      (100 + 4 * 200) / 5, 0, 255};
  Case cases[] = {
      {"DXT1, four colours", kTexFormatDXT1, colourBlock(0xF800, 0x0010), fourColours, {}},
      {"DXT1, three colours and transparent", kTexFormatDXT1, colourBlock(0x0010, 0xF800), threeColours, {}},
      {"DXT3", kTexFormatDXT3, withColours(dxt3), fourColours, {}},
      {"DXT5, eight alphas", kTexFormatDXT5, withColours(dxt5), fourColours, {}},
      {"DXT5, six alphas with 0 and 255", kTexFormatDXT5, withColours(dxt5Six), fourColours, {}},
  };
  for (int i = 0; i < 16; ++i) {
    cases[0].alpha[i] = cases[1].alpha[i] = -1;
    cases[2].alpha[i] = i * 17;
    cases[3].alpha[i] = eight[i % 8];
    cases[4].alpha[i] = six[i % 8];
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> out(8 * 4 * 4, 0xEE);
    // Into a destination 8 pixels wide: the block's rows land 32 bytes apart.
    ASSERT_TRUE(DecodeCompressedImage(c.format, 4, 4, c.block.data(), 8, 4, out.data()));
    for (int i = 0; i < 16; ++i) {
      const uint8_t* p = &out[((i / 4) * 8 + i % 4) * 4];
      const int* want = c.colours[i % 4];
      const int alpha = c.alpha[i] < 0 ? want[3] : c.alpha[i];
      // DXT1 as R, G, B, A; DXT3 and DXT5 as A, B, G, R.
      const int rgba[4] = {want[0], want[1], want[2], alpha};
      for (int k = 0; k < 4; ++k) EXPECT_EQ(p[c.format == kTexFormatDXT1 ? k : 3 - k], rgba[k]) << i << " " << k;
    }
    EXPECT_EQ(out[4 * 4], 0xEE);  // nothing beyond the block's columns
  }
  // A 6 x 2 DXT1 level: two blocks, its own pixels packed at the start.
  std::vector<uint8_t> level = colourBlock(0xF800, 0x0010), second = colourBlock(0xF800, 0x0010);
  level.insert(level.end(), second.begin(), second.end());
  std::vector<uint8_t> packed(DecodedLevelBytes(6, 2));
  DecodeCompressedLevel(kTexFormatDXT1, level.data(), 6, 2, packed.data());
  EXPECT_EQ(packed[(6 + 5) * 4 + 0], 0);  // row 1, column 5: colour index 1 (blue)
  EXPECT_EQ(packed[(6 + 5) * 4 + 2], blue);
}

TEST(TextureDecoder, RefusesWhatItCannotDecode) {
  std::vector<uint8_t> source(64, 0x11), out(16 * 16 * 4, 0xEE);
  EXPECT_FALSE(DecodeCompressedImage(kTexFormatATC_RGBA8, 4, 4, source.data(), 4, 4, out.data()));
  EXPECT_FALSE(DecodeCompressedImage(kTexFormatATC_RGB4, 4, 4, source.data(), 4, 4, out.data()));
  // PVRTC block addressing is only defined for powers of two.
  EXPECT_FALSE(DecodeCompressedImage(kTexFormatPVRTC_RGB4, 12, 8, source.data(), 12, 8, out.data()));
  EXPECT_FALSE(DecodeCompressedImage(kTexFormatPVRTC_RGBA2, 16, 6, source.data(), 16, 6, out.data()));
  EXPECT_EQ(out, std::vector<uint8_t>(out.size(), 0xEE));
  // The level decoder gives white for those instead of leaving memory undefined.
  std::vector<uint8_t> level(DecodedLevelBytes(4, 4), 0);
  DecodeCompressedLevel(kTexFormatATC_RGB4, source.data(), 4, 4, level.data());
  EXPECT_EQ(std::vector<uint8_t>(level.begin(), level.begin() + 64), std::vector<uint8_t>(64, 0xFF));
}

}  // namespace
