/*
 * Answers the format and byte-size questions that texture loading and upload rely on: format
 * ranges, per-pixel and per-block sizes, and the sizes and offsets of levels in a mip chain. Every
 * level size comes from CalculateImageSize. The mip offset and chain-size functions sum it level
 * by level, halving each side per level and never going below 1.
 */
#include "Runtime/Graphics/TextureFormat.h"

#include <algorithm>

bool IsValidTextureFormat(int format) { return (format >= 1 && format <= 20) || (format >= 30 && format <= 36); }

bool IsCompressedTextureFormat(int format) { return (format >= 10 && format <= 20) || (format >= 30 && format <= 36); }

bool IsBlockTextureFormat(int format) {
  return format >= kTexFormatFirstBlockFormat && format <= kTexFormatLastBlockFormat;
}

bool IsPVRTCTextureFormat(int format) { return format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4; }

int GetBytesPerPixel(int format) {
  // Indexed directly by the format value; index 0 is never read because only formats 1..9 are
  // looked up.
  static const int kBytes[10] = {0, 1, 2, 3, 4, 4, 16, 2, 3, 2};
  return format >= 1 && format <= 9 ? kBytes[format] : 0;
}

int GetRowBytes(int width, int format) { return width * GetBytesPerPixel(format); }

namespace {

struct BlockFormat {
  int width, height, bits;
};
// Formats 13..20.
const BlockFormat kBlockFormats[8] = {{8, 8, 4}, {8, 4, 8}, {8, 4, 8}, {4, 4, 16},
                                      {4, 4, 16}, {4, 4, 16}, {4, 4, 32}, {8, 8, 4}};

// Ceiling division in 64 bits: a side of 10 in 4-pixel blocks gives (10 + 3) / 4 = 3 blocks, and
// the widening keeps size + block - 1 from overflowing near INT_MAX.
int64_t Blocks(int size, int block) { return (static_cast<int64_t>(size) + block - 1) / block; }

}  // namespace

// Any other format leaves width and height untouched; a block format rounds each side up to whole
// blocks, so 10 in a block 8 wide becomes 16.
void GetBlockFormatSize(int format, int& width, int& height) {
  if (!IsBlockTextureFormat(format)) return;
  const BlockFormat& block = kBlockFormats[format - kTexFormatFirstBlockFormat];
  width = static_cast<int>(Blocks(width, block.width) * block.width);
  height = static_cast<int>(Blocks(height, block.height) * block.height);
}

int GetBlockFormatBitsPerPixel(int format) {
  return IsBlockTextureFormat(format) ? kBlockFormats[format - kTexFormatFirstBlockFormat].bits : 0;
}

// DXT1 and the RGB ATC format cost 8 bytes per 4x4 block, the other two 16: a 10 x 6 DXT5 level is
// 3 * 2 * 16 = 96 bytes.
int64_t CalculateImageSize(int width, int height, int format) {
  const int64_t w = std::max(width, 0), h = std::max(height, 0);
  switch (format) {
    case kTexFormatDXT1:
    case kTexFormatATC_RGB4:
      return Blocks(width, 4) * Blocks(height, 4) * 8;
    case kTexFormatDXT3:
    case kTexFormatDXT5:
    case kTexFormatATC_RGBA8:
      return Blocks(width, 4) * Blocks(height, 4) * 16;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
      // Each PVRTC 4-bit side is padded to at least 8 before paying 4 bits per pixel: a 4 x 4
      // level is charged as 8 x 8, (256 + 7) / 8 = 32 bytes.
      return (std::max<int64_t>(w, 8) * std::max<int64_t>(h, 8) * 4 + 7) / 8;
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
      // The 2-bit variant pads to 16 x 8 instead, so its smallest level is also (16 * 8 * 2 + 7) /
      // 8 = 32 bytes.
      return (std::max<int64_t>(w, 16) * std::max<int64_t>(h, 8) * 2 + 7) / 8;
    case kTexFormatETC_RGB4:
      return (std::max<int64_t>(w, 4) * std::max<int64_t>(h, 4) * 4 + 7) / 8;
    default:
      break;
  }
  // Formats 13-20 round both sides up to whole blocks, then pay the table's bits per pixel over
  // the rounded area.
  if (IsBlockTextureFormat(format)) {
    const BlockFormat& block = kBlockFormats[format - kTexFormatFirstBlockFormat];
    return Blocks(width, block.width) * block.width * Blocks(height, block.height) * block.height * block.bits / 8;
  }
  // Uncompressed formats and any format GetBytesPerPixel does not know; the latter come out as 0
  // bytes.
  return w * GetBytesPerPixel(format) * h;
}

int CalculateMipMapCount(int width, int height, int depth) {
  // The largest side, at least 1, decides: 256 x 64 has its highest set bit at 8, so 9 levels (256
  // down to 1).
  unsigned largest = static_cast<unsigned>(std::max({width, height, depth, 1}));
  int count = 0;
  while (largest) {
    ++count;
    largest >>= 1;
  }
  return count;
}

int64_t CalculateMipMapOffset(int width, int height, int format, int level) {
  int64_t offset = 0;
  for (int i = 0; i < level; ++i)
    offset += CalculateImageSize(std::max(width >> i, 1), std::max(height >> i, 1), format);
  return offset;
}

int64_t CalculateImageMipMapSize(int width, int height, int format) {
  return CalculateMipMapOffset(width, height, format, CalculateMipMapCount(width, height));
}

int NextPowerOfTwo(int value) {
  int power = 1;
  while (power < value && power < (1 << 30)) power <<= 1;
  return power;
}

bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }
