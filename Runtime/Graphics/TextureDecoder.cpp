#include "Runtime/Graphics/TextureDecoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/TextureFormat.h"

const int kETC1ModifierTable[8][4] = {{-8, -2, 2, 8},     {-17, -5, 5, 17},  {-29, -9, 9, 29},   {-42, -13, 13, 42},
                                      {-60, -18, 18, 60}, {-80, -24, 24, 80}, {-106, -33, 33, 106}, {-183, -47, 47, 183}};

namespace {

// ---- ETC1

// A pixel's two index bits select a table position.
const int kETC1IndexToPosition[4] = {2, 3, 1, 0};

uint8_t Clamp255(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

int Extend4(int v) { return v * 17; }
int Extend5(int v) { return (v << 3) | (v >> 2); }
int SignExtend3(int v) { return v >= 4 ? v - 8 : v; }

uint32_t ReadBigEndian(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

uint32_t ReadLittleEndian(const uint8_t* p) {
  return p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// ---- PVRTC

struct PVRTCColour {
  int r, g, b, a;  // 5-bit colour, 4-bit alpha
};

// The half of the colour word without the mode bit (bits 0-15; blue loses
// its lowest bit to the mode flag): opaque RGB 5:5:4 or ARGB 3:4:4:3.
PVRTCColour UnpackColourA(uint32_t word) {
  PVRTCColour c;
  if (word & 0x8000) {
    c.r = (word >> 10) & 0x1F;
    c.g = (word >> 5) & 0x1F;
    const int b4 = (word >> 1) & 0xF;
    c.b = (b4 << 1) | (b4 >> 3);
    c.a = 0xF;
  } else {
    const int r4 = (word >> 8) & 0xF, g4 = (word >> 4) & 0xF, b3 = (word >> 1) & 0x7;
    c.r = (r4 << 1) | (r4 >> 3);
    c.g = (g4 << 1) | (g4 >> 3);
    c.b = (b3 << 2) | (b3 >> 1);
    c.a = ((word >> 12) & 0x7) << 1;
  }
  return c;
}

// Bits 16-31: opaque RGB 5:5:5 or ARGB 3:4:4:4.
PVRTCColour UnpackColourB(uint32_t word) {
  PVRTCColour c;
  if (word & 0x80000000u) {
    c.r = (word >> 26) & 0x1F;
    c.g = (word >> 21) & 0x1F;
    c.b = (word >> 16) & 0x1F;
    c.a = 0xF;
  } else {
    const int r4 = (word >> 24) & 0xF, g4 = (word >> 20) & 0xF, b4 = (word >> 16) & 0xF;
    c.r = (r4 << 1) | (r4 >> 3);
    c.g = (g4 << 1) | (g4 >> 3);
    c.b = (b4 << 1) | (b4 >> 3);
    c.a = ((word >> 28) & 0x7) << 1;
  }
  return c;
}

// Block address in the bit-interleaved order: y bits in the even places and
// x bits in the odd ones over the square part of the grid, the rest of the
// longer side's bits above them.
uint32_t TwiddleBlockAddress(uint32_t gridWidth, uint32_t gridHeight, uint32_t x, uint32_t y) {
  const uint32_t square = std::min(gridWidth, gridHeight);
  uint32_t address = 0;
  int shift = 0;
  for (uint32_t bit = 1; bit < square; bit <<= 1, ++shift) {
    if (y & bit) address |= 1u << (2 * shift);
    if (x & bit) address |= 1u << (2 * shift + 1);
  }
  const uint32_t rest = (gridWidth > gridHeight ? x : y) >> shift;
  return address | (rest << (2 * shift));
}

// A decoded block grid: both colours of every block and the per-pixel
// modulation weight (0..8) with its punch-through flag, over the whole grid.
struct PVRTCGrid {
  int blockWidth = 4, blockHeight = 4;
  int gridWidth = 0, gridHeight = 0;
  std::vector<PVRTCColour> a, b;  // per block, row-major
  std::vector<uint8_t> weight;    // per pixel of the grid area
  std::vector<uint8_t> punch;
};

const int kWeights[4] = {0, 3, 5, 8};

void UnpackBlocks(const uint8_t* source, bool twoBpp, PVRTCGrid& grid) {
  const int areaWidth = grid.gridWidth * grid.blockWidth;
  const size_t blocks = static_cast<size_t>(grid.gridWidth) * grid.gridHeight;
  grid.a.resize(blocks);
  grid.b.resize(blocks);
  grid.weight.assign(blocks * grid.blockWidth * grid.blockHeight, 0);
  grid.punch.assign(grid.weight.size(), 0);
  // 2 bpp interpolated modes: 0 none, 1 both directions, 2 horizontal, 3 vertical.
  std::vector<uint8_t> stored(twoBpp ? grid.weight.size() : 0, 0), mode(twoBpp ? grid.weight.size() : 0, 0);
  for (int by = 0; by < grid.gridHeight; ++by)
    for (int bx = 0; bx < grid.gridWidth; ++bx) {
      const uint8_t* block = source + static_cast<size_t>(TwiddleBlockAddress(grid.gridWidth, grid.gridHeight, bx, by)) * 8;
      uint32_t modulation = ReadLittleEndian(block);
      const uint32_t colours = ReadLittleEndian(block + 4);
      grid.a[static_cast<size_t>(by) * grid.gridWidth + bx] = UnpackColourA(colours);
      grid.b[static_cast<size_t>(by) * grid.gridWidth + bx] = UnpackColourB(colours);
      const bool modeBit = colours & 1;
      auto at = [&](int x, int y) {
        return static_cast<size_t>(by * grid.blockHeight + y) * areaWidth + bx * grid.blockWidth + x;
      };
      if (!twoBpp) {
        for (int y = 0; y < 4; ++y)
          for (int x = 0; x < 4; ++x, modulation >>= 2) {
            const int value = modulation & 3;
            if (modeBit) {
              grid.weight[at(x, y)] = static_cast<uint8_t>(value == 0 ? 0 : value == 3 ? 8 : 4);
              grid.punch[at(x, y)] = value == 2;
            } else {
              grid.weight[at(x, y)] = static_cast<uint8_t>(kWeights[value]);
            }
          }
        continue;
      }
      if (!modeBit) {
        for (int y = 0; y < 4; ++y)
          for (int x = 0; x < 8; ++x, modulation >>= 1) grid.weight[at(x, y)] = (modulation & 1) ? 8 : 0;
        continue;
      }
      // Checkerboard: 2-bit values at the pixels with (x ^ y) even. The
      // first value's low bit says whether one direction only is
      // interpolated, the centre value's low bit which; those values keep
      // one bit each, widened to 0 or 3.
      int interpolation = 1;
      if (modulation & 1) {
        interpolation = (modulation & (1u << 20)) ? 3 : 2;
        if (modulation & (1u << 21))
          modulation |= 1u << 20;
        else
          modulation &= ~(1u << 20);
      }
      if (modulation & 2)
        modulation |= 1;
      else
        modulation &= ~1u;
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
          mode[at(x, y)] = static_cast<uint8_t>(interpolation);
          if (((x ^ y) & 1) == 0) {
            stored[at(x, y)] = static_cast<uint8_t>(modulation & 3);
            modulation >>= 2;
          }
        }
    }
  if (!twoBpp) return;
  // Resolve the 2 bpp values now that every neighbour is known.
  const int areaHeight = grid.gridHeight * grid.blockHeight;
  auto value = [&](int x, int y) {
    x = (x + areaWidth) % areaWidth;
    y = (y + areaHeight) % areaHeight;
    return kWeights[stored[static_cast<size_t>(y) * areaWidth + x]];
  };
  for (int y = 0; y < areaHeight; ++y)
    for (int x = 0; x < areaWidth; ++x) {
      const size_t i = static_cast<size_t>(y) * areaWidth + x;
      if (mode[i] == 0) continue;
      if (((x ^ y) & 1) == 0) {
        grid.weight[i] = static_cast<uint8_t>(kWeights[stored[i]]);
      } else if (mode[i] == 1) {
        grid.weight[i] =
            static_cast<uint8_t>((value(x, y - 1) + value(x, y + 1) + value(x - 1, y) + value(x + 1, y) + 2) / 4);
      } else if (mode[i] == 2) {
        grid.weight[i] = static_cast<uint8_t>((value(x - 1, y) + value(x + 1, y) + 1) / 2);
      } else {
        grid.weight[i] = static_cast<uint8_t>((value(x, y - 1) + value(x, y + 1) + 1) / 2);
      }
    }
}

bool DecodePVRTC(const uint8_t* source, int width, int height, uint8_t* destination, bool twoBpp) {
  if (!source || !destination || !IsPowerOfTwo(width) || !IsPowerOfTwo(height)) return false;
  PVRTCGrid grid;
  grid.blockWidth = twoBpp ? 8 : 4;
  grid.gridWidth = std::max(width / grid.blockWidth, 2);
  grid.gridHeight = std::max(height / 4, 2);
  UnpackBlocks(source, twoBpp, grid);
  const int areaWidth = grid.gridWidth * grid.blockWidth, areaHeight = grid.gridHeight * grid.blockHeight;
  // Colours are interpolated at 2^shift times their precision: the block
  // area's width times height.
  const int shift = twoBpp ? 5 : 4;
  const int bw = grid.blockWidth, bh = grid.blockHeight;
  // Pixels between the same four block centres share their colours: each
  // quad of blocks is unpacked once for the bw x bh pixels it covers.
  for (int by0 = 0; by0 < grid.gridHeight; ++by0)
    for (int bx0 = 0; bx0 < grid.gridWidth; ++bx0) {
      const int bx1 = (bx0 + 1) % grid.gridWidth, by1 = (by0 + 1) % grid.gridHeight;
      const PVRTCColour* corners[2][4];
      const size_t quad[4] = {static_cast<size_t>(by0) * grid.gridWidth + bx0, static_cast<size_t>(by0) * grid.gridWidth + bx1,
                              static_cast<size_t>(by1) * grid.gridWidth + bx0, static_cast<size_t>(by1) * grid.gridWidth + bx1};
      for (int k = 0; k < 4; ++k) {
        corners[0][k] = &grid.a[quad[k]];
        corners[1][k] = &grid.b[quad[k]];
      }
      int colours[2][4][4];  // [a or b][corner][r, g, b, a]
      for (int ab = 0; ab < 2; ++ab)
        for (int k = 0; k < 4; ++k) {
          colours[ab][k][0] = corners[ab][k]->r;
          colours[ab][k][1] = corners[ab][k]->g;
          colours[ab][k][2] = corners[ab][k]->b;
          colours[ab][k][3] = corners[ab][k]->a;
        }
      for (int fy = 0; fy < bh; ++fy) {
        int y = by0 * bh + bh / 2 + fy;
        if (y >= areaHeight) y -= areaHeight;
        if (y >= height) continue;
        for (int fx = 0; fx < bw; ++fx) {
          int x = bx0 * bw + bw / 2 + fx;
          if (x >= areaWidth) x -= areaWidth;
          if (x >= width) continue;
          const int w00 = (bw - fx) * (bh - fy), w10 = fx * (bh - fy), w01 = (bw - fx) * fy, w11 = fx * fy;
          const size_t pixel = static_cast<size_t>(y) * areaWidth + x;
          const int weight = grid.weight[pixel];
          uint8_t* out = destination + (static_cast<size_t>(y) * width + x) * 4;
          int blended[2][4];
          for (int ab = 0; ab < 2; ++ab)
            for (int c = 0; c < 4; ++c) {
              const int v = colours[ab][0][c] * w00 + colours[ab][1][c] * w10 + colours[ab][2][c] * w01 +
                            colours[ab][3][c] * w11;
              blended[ab][c] = c < 3 ? (v >> (shift + 2)) + (v >> (shift - 3)) : (v >> shift) + (v >> (shift - 4));
            }
          for (int c = 0; c < 3; ++c) out[c] = Clamp255((blended[0][c] * 8 + weight * (blended[1][c] - blended[0][c])) >> 3);
          out[3] = grid.punch[pixel] ? 0 : Clamp255((blended[0][3] * 8 + weight * (blended[1][3] - blended[0][3])) >> 3);
        }
      }
    }
  return true;
}

}  // namespace

void DecodeETC1Block(uint32_t word1, uint32_t word2, uint8_t* destination, int rowLength, int x, int y) {
  int base[2][3];
  if (word1 & 2) {
    // Differential: 5-bit base and a 3-bit signed difference per channel.
    for (int c = 0; c < 3; ++c) {
      const int shift = 27 - 8 * c;
      const int first = (word1 >> shift) & 0x1F;
      const int second = first + SignExtend3((word1 >> (shift - 3)) & 0x7);
      base[0][c] = Extend5(first);
      base[1][c] = Extend5(second & 0x1F);
    }
  } else {
    for (int c = 0; c < 3; ++c) {
      base[0][c] = Extend4((word1 >> (28 - 8 * c)) & 0xF);
      base[1][c] = Extend4((word1 >> (24 - 8 * c)) & 0xF);
    }
  }
  const int table[2] = {static_cast<int>((word1 >> 5) & 7), static_cast<int>((word1 >> 2) & 7)};
  const bool flip = word1 & 1;
  for (int px = 0; px < 4; ++px)
    for (int py = 0; py < 4; ++py) {
      const int index = px * 4 + py;
      const int msb = (word2 >> (16 + index)) & 1, lsb = (word2 >> index) & 1;
      const int sub = flip ? (py >= 2) : (px >= 2);
      const int modifier = kETC1ModifierTable[table[sub]][kETC1IndexToPosition[msb * 2 + lsb]];
      uint8_t* out = destination + (static_cast<size_t>(y + py) * rowLength + x + px) * 4;
      for (int c = 0; c < 3; ++c) out[c] = Clamp255(base[sub][c] + modifier);
      out[3] = 255;
    }
}

namespace {

// ---- DXT (S3TC), by the published block rules

void Expand565(uint16_t c, int out[3]) {
  const int r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  out[0] = (r << 3) | (r >> 2);
  out[1] = (g << 2) | (g >> 4);
  out[2] = (b << 3) | (b >> 2);
}

// The colour half of a block: 16 RGBA pixels (row-major). DXT1 blocks with
// c0 <= c1 have three colours and transparent black; DXT3 and DXT5 always
// use four.
void DecodeDXTColours(const uint8_t* block, bool dxt1, uint8_t pixels[16][4]) {
  const uint16_t c0 = static_cast<uint16_t>(block[0] | block[1] << 8), c1 = static_cast<uint16_t>(block[2] | block[3] << 8);
  int palette[4][4];
  Expand565(c0, palette[0]);
  Expand565(c1, palette[1]);
  palette[0][3] = palette[1][3] = palette[2][3] = palette[3][3] = 255;
  const bool four = !dxt1 || c0 > c1;
  for (int c = 0; c < 3; ++c) {
    if (four) {
      palette[2][c] = (2 * palette[0][c] + palette[1][c]) / 3;
      palette[3][c] = (palette[0][c] + 2 * palette[1][c]) / 3;
    } else {
      palette[2][c] = (palette[0][c] + palette[1][c]) / 2;
      palette[3][c] = 0;
    }
  }
  if (!four) palette[3][3] = 0;
  const uint32_t indices = ReadLittleEndian(block + 4);
  for (int i = 0; i < 16; ++i) {
    const int* colour = palette[(indices >> (2 * i)) & 3];
    for (int c = 0; c < 4; ++c) pixels[i][c] = static_cast<uint8_t>(colour[c]);
  }
}

// DXT3: 4 bits of alpha per pixel, low nibble first.
void DecodeDXT3Alpha(const uint8_t* block, uint8_t pixels[16][4]) {
  for (int i = 0; i < 16; ++i) pixels[i][3] = static_cast<uint8_t>(((block[i / 2] >> (4 * (i & 1))) & 15) * 17);
}

// DXT5: two alpha end points and a 3-bit index per pixel.
void DecodeDXT5Alpha(const uint8_t* block, uint8_t pixels[16][4]) {
  const int a0 = block[0], a1 = block[1];
  int palette[8] = {a0, a1};
  if (a0 > a1) {
    for (int i = 1; i < 7; ++i) palette[i + 1] = ((7 - i) * a0 + i * a1) / 7;
  } else {
    for (int i = 1; i < 5; ++i) palette[i + 1] = ((5 - i) * a0 + i * a1) / 5;
    palette[6] = 0;
    palette[7] = 255;
  }
  uint64_t bits = 0;
  for (int b = 0; b < 6; ++b) bits |= static_cast<uint64_t>(block[2 + b]) << (8 * b);
  for (int i = 0; i < 16; ++i) pixels[i][3] = static_cast<uint8_t>(palette[(bits >> (3 * i)) & 7]);
}

// Whole blocks into rows destinationWidth pixels apart. DXT1 gives R, G, B,
// A; DXT3 and DXT5 give A, B, G, R, which the upload reverses.
void DecodeDXT(int format, int width, int height, const uint8_t* source, int destinationWidth, uint8_t* destination) {
  const int blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
  const int blockBytes = format == kTexFormatDXT1 ? 8 : 16;
  for (int by = 0; by < blocksHigh; ++by)
    for (int bx = 0; bx < blocksWide; ++bx, source += blockBytes) {
      uint8_t pixels[16][4];
      if (format == kTexFormatDXT1) {
        DecodeDXTColours(source, true, pixels);
      } else {
        DecodeDXTColours(source + 8, false, pixels);
        if (format == kTexFormatDXT3)
          DecodeDXT3Alpha(source, pixels);
        else
          DecodeDXT5Alpha(source, pixels);
      }
      for (int i = 0; i < 16; ++i) {
        uint8_t* out = destination + (static_cast<size_t>(by * 4 + i / 4) * destinationWidth + bx * 4 + i % 4) * 4;
        if (format == kTexFormatDXT1) {
          std::memcpy(out, pixels[i], 4);
        } else {
          for (int c = 0; c < 4; ++c) out[c] = pixels[i][3 - c];
        }
      }
    }
}

}  // namespace

bool DecodePVRTC4(const uint8_t* source, int width, int height, uint8_t* destination) {
  return DecodePVRTC(source, width, height, destination, false);
}

bool DecodePVRTC2(const uint8_t* source, int width, int height, uint8_t* destination) {
  return DecodePVRTC(source, width, height, destination, true);
}

bool DecodeCompressedImage(int format, int width, int height, const uint8_t* source, int destinationWidth,
                           int destinationHeight, uint8_t* destination) {
  switch (format) {
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
      return DecodePVRTC2(source, width, height, destination);
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
      return DecodePVRTC4(source, width, height, destination);
    case kTexFormatETC_RGB4: {
      const int blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
      // The destination holds whole blocks; refuse one that does not.
      if (!source || !destination || destinationWidth < blocksWide * 4 || destinationHeight < blocksHigh * 4)
        return false;
      for (int by = 0; by < blocksHigh; ++by)
        for (int bx = 0; bx < blocksWide; ++bx, source += 8)
          DecodeETC1Block(ReadBigEndian(source), ReadBigEndian(source + 4), destination, destinationWidth, bx * 4,
                          by * 4);
      return true;
    }
    case kTexFormatDXT1:
    case kTexFormatDXT3:
    case kTexFormatDXT5: {
      if (!source || !destination || destinationWidth < (width + 3) / 4 * 4 || destinationHeight < (height + 3) / 4 * 4)
        return false;
      DecodeDXT(format, width, height, source, destinationWidth, destination);
      return true;
    }
    default:
      return false;
  }
}

size_t DecodedLevelBytes(int width, int height) {
  return static_cast<size_t>(std::max((width + 3) / 4 * 4, 4)) * std::max((height + 3) / 4 * 4, 4) * 4;
}

namespace {

// Bytes the decoder of the format reads for a w x h level (0 when it has none).
int64_t DecoderReadBytes(int format, int width, int height) {
  if (format == kTexFormatETC_RGB4 || format == kTexFormatDXT1)
    return static_cast<int64_t>((width + 3) / 4) * ((height + 3) / 4) * 8;
  if (format == kTexFormatDXT3 || format == kTexFormatDXT5)
    return static_cast<int64_t>((width + 3) / 4) * ((height + 3) / 4) * 16;
  if (format == kTexFormatPVRTC_RGB4 || format == kTexFormatPVRTC_RGBA4)
    return static_cast<int64_t>(std::max(width / 4, 2)) * std::max(height / 4, 2) * 8;
  if (format == kTexFormatPVRTC_RGB2 || format == kTexFormatPVRTC_RGBA2)
    return static_cast<int64_t>(std::max(width / 8, 2)) * std::max(height / 4, 2) * 8;
  return 0;
}

}  // namespace

void DecodeCompressedLevel(int format, const uint8_t* source, int width, int height, uint8_t* destination) {
  const int roundedWidth = std::max((width + 3) / 4 * 4, 4), roundedHeight = std::max((height + 3) / 4 * 4, 4);
  // A level's stored size can be smaller than the whole blocks its decoder
  // reads (ETC levels whose sides are not multiples of 4): the missing
  // bytes read as zero instead of past the level.
  const int64_t stored = CalculateImageSize(width, height, format);
  const int64_t read = DecoderReadBytes(format, width, height);
  std::vector<uint8_t> padded;
  if (read > stored) {
    padded.assign(static_cast<size_t>(read), 0);
    std::memcpy(padded.data(), source, static_cast<size_t>(stored));
    source = padded.data();
  }
  if (!DecodeCompressedImage(format, width, height, source, roundedWidth, roundedHeight, destination)) {
    std::memset(destination, 0xFF, static_cast<size_t>(width) * height * 4);
    return;
  }
  if ((format == kTexFormatETC_RGB4 || (format >= kTexFormatDXT1 && format <= kTexFormatDXT5)) && roundedWidth != width)
    for (int row = 1; row < height; ++row)
      std::memmove(destination + static_cast<size_t>(row) * width * 4,
                   destination + static_cast<size_t>(row) * roundedWidth * 4, static_cast<size_t>(width) * 4);
}
