#pragma once
// Texture format values (stored as "m_TextureFormat" by every texture) and
// the byte sizes of images, levels and mip chains in each format.
#include <cstdint>

enum TextureFormat {
  kTexFormatAlpha8 = 1,
  kTexFormatARGB4444 = 2,
  kTexFormatRGB24 = 3,
  kTexFormatRGBA32 = 4,
  kTexFormatARGB32 = 5,
  kTexFormatARGBFloat = 6,
  kTexFormatRGB565 = 7,
  kTexFormatBGR24 = 8,
  kTexFormatAlphaLum16 = 9,
  kTexFormatDXT1 = 10,
  kTexFormatDXT3 = 11,
  kTexFormatDXT5 = 12,
  kTexFormatFirstBlockFormat = 13,
  kTexFormatLastBlockFormat = 20,
  kTexFormatPVRTC_RGB2 = 30,
  kTexFormatPVRTC_RGBA2 = 31,
  kTexFormatPVRTC_RGB4 = 32,
  kTexFormatPVRTC_RGBA4 = 33,
  kTexFormatETC_RGB4 = 34,
  kTexFormatATC_RGB4 = 35,
  kTexFormatATC_RGBA8 = 36,
};

// 1-20 and 30-36.
bool IsValidTextureFormat(int format);
// 10-20 and 30-36.
bool IsCompressedTextureFormat(int format);
bool IsBlockTextureFormat(int format);  // 13-20
bool IsPVRTCTextureFormat(int format);  // 30-33
// Bytes of one pixel of an uncompressed format (1-9); 0 otherwise.
int GetBytesPerPixel(int format);
int GetRowBytes(int width, int format);
// Formats 13-20: the size rounded up to the format's block, and its bits per pixel.
void GetBlockFormatSize(int format, int& width, int& height);
int GetBlockFormatBitsPerPixel(int format);

// Bytes of one level. Sizes are 64-bit so that no width and height a caller
// may pass can overflow here; callers check the range they accept.
int64_t CalculateImageSize(int width, int height, int format);
// Levels of a w x h (x depth) chain: 1 + the highest set bit of the largest side.
int CalculateMipMapCount(int width, int height, int depth = 1);
// Byte offset of level `level` in a chain (the sum of the levels above it).
int64_t CalculateMipMapOffset(int width, int height, int format, int level);
// Bytes of the whole chain.
int64_t CalculateImageMipMapSize(int width, int height, int format);
// The smallest power of two not below value (1 for values below 1).
int NextPowerOfTwo(int value);
bool IsPowerOfTwo(int value);
