// Texture upload to the OpenGL ES context: the format table, software
// decoding of compressed formats the device lacks, channel reordering, the
// skipping of top levels, partial updates and reading the framebuffer back
// into an image.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Platform/Shell/GLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLFunctionsGLES.h"
#include "Runtime/GfxDevice/opengles/TextureFormatsGLES.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureDecoder.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#ifndef GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
#define GL_COMPRESSED_RGBA_S3TC_DXT3_EXT 0x83F2
#endif
#ifndef GL_COMPRESSED_RGBA_S3TC_DXT5_EXT
#define GL_COMPRESSED_RGBA_S3TC_DXT5_EXT 0x83F3
#endif
#ifndef GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG
#define GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG 0x8C00
#define GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG 0x8C01
#define GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG 0x8C02
#define GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG 0x8C03
#endif

namespace {

// The source path attached to this file's log messages.
const char kTexturesSource[] = "Runtime/GfxDevice/opengles/TexturesGLES";

// Returned for formats outside the table; its zero internal format reads as unsupported.
const GLTextureFormatEntry kEmptyRow = {0, 0, 0, 0};

// Indexed by texture format. Rows with -1 have no GL format and always fall back. All-zero rows
// fall back to RGBA32, because a fallback of 0 means RGBA32. Compressed rows give only the
// internal format, which is all CompressedTexImage2D needs.
const GLTextureFormatEntry kFormatTable[kTextureFormatCount] = {
    {0, 0, 0, 0},                                                     // 0
    {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 4},                        // 1 Alpha8
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 4},                 // 2 ARGB4444
    {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 4},                            // 3 RGB24
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 4},                          // 4 RGBA32
    {-1, -1, -1, 4},                                                  // 5 ARGB32
    {-1, -1, -1, 4},                                                  // 6 four floats
    {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 4},                     // 7 RGB565
    {-1, -1, -1, 3},                                                  // 8 24-bit
    {-1, -1, -1, 1},                                                  // 9 16-bit single channel
    {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, -1, -1, 4},                     // 10 DXT1
    {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, -1, -1, 4},                    // 11 DXT3
    {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, -1, -1, 4},                    // 12 DXT5
    {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},           // 13-16
    {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},           // 17-20
    {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},  // 21-25
    {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},           // 26-29
    {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, -1, -1, 4},                  // 30
    {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, -1, -1, 4},                 // 31
    {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, -1, -1, 4},                  // 32
    {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, -1, -1, 4},                 // 33
    {GL_ETC1_RGB8_OES, -1, -1, 4},                                    // 34
    {-1, -1, -1, 4},                                                  // 35 ATC_RGB4
    {-1, -1, -1, 4},                                                  // 36 ATC_RGBA8
};

// Scratch memory that lives for one upload, sized by its first use.
class Scratch {
 public:
  // Grows but never shrinks, so a larger Get can invalidate an earlier pointer. Each level uses
  // its pointer before the next call.
  uint8_t* Get(size_t bytes) {
    if (m_Bytes.size() < bytes) m_Bytes.resize(bytes);
    return m_Bytes.data();
  }

 private:
  std::vector<uint8_t> m_Bytes;
};

// ARGB4444 words as GL_UNSIGNED_SHORT_4_4_4_4 wants them: alpha from the top
// four bits to the bottom four.
void ReorderARGB4444(const uint8_t* source, uint8_t* destination, size_t pixels) {
  for (size_t i = 0; i < pixels; ++i) {
    uint16_t v;
    std::memcpy(&v, source + i * 2, 2);
    // Rotating the 16-bit word left by 4 moves the top nibble to the bottom: 0xF123 becomes
    // 0x123F.
    v = static_cast<uint16_t>((v << 4) | (v >> 12));
    std::memcpy(destination + i * 2, &v, 2);
  }
}

// Reverses each 4-byte pixel in place; for example, R,G,B,A becomes A,B,G,R.
void ReverseBytesOfPixels(uint8_t* pixels, size_t count) {
  for (size_t i = 0; i < count; ++i) std::reverse(pixels + i * 4, pixels + i * 4 + 4);
}

void ReportUnconvertible(int format, int line) {
  ReportLogMessageString(Format("Texture format %d can not be converted for upload", format), 0, kTexturesSource,
                         line, kError);
}

}  // namespace

const GLTextureFormatEntry& GetGLTextureFormatEntry(int format) {
  return format >= 0 && format < kTextureFormatCount ? kFormatTable[format] : kEmptyRow;
}

// Only these formats may be converted through ImageReference::BlitImage in this file.
bool HasConvertibleLayout(int format) {
  switch (format) {
    case kTexFormatAlpha8:
    case kTexFormatARGB4444:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatRGB565:
    case kTexFormatBGR24:
      return true;
    default:
      return false;
  }
}

// A format is used as is only when its row has a positive internal format and the capabilities
// list it. Otherwise a compressed format becomes an uncompressed upload that must be decoded
// first, and the format becomes the row's fallback or RGBA32. For example, DXT5 on a device
// without it gives staysCompressed false, needsDecoding true and format 4.
UploadFormatGLES GetUploadFormatGLES(int format) {
  UploadFormatGLES result = {format, IsCompressedTextureFormat(format), false};
  const GLTextureFormatEntry& row = GetGLTextureFormatEntry(format);
  const GraphicsCaps& caps = GetGraphicsCaps();
  if (row.internalFormat > 0 && format >= 0 && format < kTextureFormatCount && caps.supportsTextureFormat[format])
    return result;
  if (result.staysCompressed) {
    result.staysCompressed = false;
    result.needsDecoding = true;
  }
  result.format = row.fallback > 0 ? row.fallback : kTexFormatRGBA32;
  if (result.needsDecoding) {
    if (IsPVRTCTextureFormat(format))
      ConsolePrintf("WARNING: PVRTC texture format is not supported, decompressing texture\n");
    else if (format >= kTexFormatDXT1 && format <= kTexFormatDXT5)
      ConsolePrintf("WARNING: DXT texture format is not supported, decompressing texture\n");
    else if (format == kTexFormatETC_RGB4)
      ConsolePrintf("WARNING: ETC texture format is not supported, decompressing texture\n");
    else if (format == kTexFormatATC_RGB4 || format == kTexFormatATC_RGBA8)
      ConsolePrintf("WARNING: ATC texture format is not supported, decompressing texture\n");
  }
  return result;
}

void GfxDevice::UploadTexture2D(unsigned int texture, int dimension, const uint8_t* data, int width, int height,
                                int format, int mipCount, bool /*replace*/, int skipLimit) {
  if (dimension != 2) {
    ReportLogMessageString(Format("Incorrect texture dimension! (dimension = %d)", dimension), 0, kTexturesSource,
                           182, kError);
    return;
  }
  if (!data) {
    // Nothing to read from: GL would read through the null pointer.
    ReportLogMessageString("Texture upload refused: no pixel data", 0, kTexturesSource, __LINE__, kError);
    return;
  }
  const UploadFormatGLES upload = GetUploadFormatGLES(format);
  // Data the kit cannot convert would leave the scratch buffer as it was
  // allocated: such a texture is refused instead.
  if (!upload.needsDecoding && upload.format != format &&
      (!HasConvertibleLayout(format) || !HasConvertibleLayout(upload.format))) {
    ReportUnconvertible(format, __LINE__);
    return;
  }
  const GLFunctions& gl = GetGLFunctions();
  BindTextureForEditing(texture);
  // An unpack alignment of 1 lets rows of any width be read tightly, such as RGB24 rows of 3*w
  // bytes.
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);

  const GraphicsCaps& caps = GetGraphicsCaps();
  const int maxSize = caps.maxTextureSize;
  // Skips at most all but the last level, and a negative limit skips none. Ten levels with a limit
  // of 3 skip 3; one level with a limit of 3 skips 0.
  const int skip = std::max(0, std::min(mipCount - 1, skipLimit));
  // Levels too large for the device are dropped like skipped ones: GL level
  // 0 is the first level that fits, so the texture stays complete.
  int uploadedLevels = 0;
  // Counts the levels the second loop will upload, so the max level matches the GL numbering. For
  // example, 2048x2048 with 12 levels, a maxSize of 1024 and no skip drops level 0, uploads 11
  // levels and sets max level 10.
  for (int j = 0, w = width, h = height; j < mipCount; ++j, w = std::max(w / 2, 1), h = std::max(h / 2, 1))
    if (j >= skip && w <= maxSize && h <= maxSize) ++uploadedLevels;
  if (caps.hasMipMaxLevel)
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL_APPLE, std::max(uploadedLevels - 1, 0));
  // The truncated log2 of the maximum size, so 1024 gives 10. GL levels above it are not sent but
  // are still counted.
  const int sizeLimit = static_cast<int>(std::log(static_cast<float>(maxSize)) / std::log(2.0f));

  const GLTextureFormatEntry& row = GetGLTextureFormatEntry(upload.format);
  Scratch scratch;
  const uint8_t* source = data;
  int glLevel = 0;
  int w = width, h = height;
  for (int j = 0; j < mipCount; ++j) {
    // The source pointer advances by each level's size in the source format, whether or not that
    // level is uploaded.
    const size_t sourceLevelBytes = static_cast<size_t>(CalculateImageSize(w, h, format));
    if (j >= skip && w <= maxSize && h <= maxSize) {
      const uint8_t* levelData = source;
      const size_t pixels = static_cast<size_t>(w) * h;
      if (upload.needsDecoding) {
        // Decoded levels go to the scratch memory, which is reused from level to level.
        uint8_t* decoded = scratch.Get(DecodedLevelBytes(w, h));
        DecodeCompressedLevel(format, source, w, h, decoded);
        // DXT3 and DXT5 output has each 4-byte pixel reversed before upload.
        if (format == kTexFormatDXT3 || format == kTexFormatDXT5) {
          ReverseBytesOfPixels(decoded, pixels);
          ConsolePrintf("swapping DXT channels\n");
        }
        levelData = decoded;
      } else if (upload.format == format) {
        // When the format is unchanged, only ARGB4444 needs reordering; every other format passes
        // the source pointer through.
        if (format == kTexFormatARGB4444) {
          uint8_t* reordered = scratch.Get(pixels * 2);
          ReorderARGB4444(source, reordered, pixels);
          levelData = reordered;
        }
      } else {
        // When the format differs, the level is converted by a blit into scratch memory laid out
        // with the upload format's row size.
        uint8_t* converted = scratch.Get(pixels * GetBytesPerPixel(upload.format));
        ImageReference target(w, h, GetRowBytes(w, upload.format), upload.format, converted);
        ImageReference from(w, h, GetRowBytes(w, format), format, const_cast<uint8_t*>(source));
        target.BlitImage(from, kImageBlitConvert);
        levelData = converted;
      }
      if (glLevel <= sizeLimit) {
        // A row without a GL format stops the upload at this level; levels already sent remain.
        if (row.internalFormat <= 0) {
          ReportLogMessageString(Format("Format not supported: %d!", upload.format), 0, kTexturesSource,
                                 upload.staysCompressed ? 301 : 315, kError);
          return;
        }
        // Compressed data is sent with its size computed in the upload format.
        if (upload.staysCompressed)
          gl.CompressedTexImage2D(GL_TEXTURE_2D, glLevel, static_cast<GLenum>(row.internalFormat), w, h, 0,
                                  static_cast<GLsizei>(CalculateImageSize(w, h, upload.format)), levelData);
        else
          gl.TexImage2D(GL_TEXTURE_2D, glLevel, row.internalFormat, w, h, 0, static_cast<GLenum>(row.format),
                        static_cast<GLenum>(row.type), levelData);
      }
      // GL levels count only uploaded levels, so the first level kept becomes level 0.
      ++glLevel;
    }
    source += sourceLevelBytes;
    // Halving with a floor of 1: a 256x64 chain runs 128x32, and so on down to 4x1, 2x1 and 1x1.
    w = std::max(w / 2, 1);
    h = std::max(h / 2, 1);
  }
}

// Writes a rectangle into one level of an existing texture. It uses the same format choice and
// conversion as a full upload, without decoding.
void GfxDevice::UploadTextureSubData2D(unsigned int texture, const uint8_t* data, int mipLevel, int x, int y,
                                       int width, int height, int format) {
  if (IsCompressedTextureFormat(format)) {
    ReportLogMessageString(Format("Sub-uploads of compressed texture format %d are not supported", format), 0,
                           kTexturesSource, __LINE__, kError);
    return;
  }
  const UploadFormatGLES upload = GetUploadFormatGLES(format);
  if (upload.format != format && (!HasConvertibleLayout(format) || !HasConvertibleLayout(upload.format))) {
    ReportUnconvertible(format, __LINE__);
    return;
  }
  const GLFunctions& gl = GetGLFunctions();
  BindTextureForEditing(texture);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const GLTextureFormatEntry& row = GetGLTextureFormatEntry(upload.format);
  // Negative sizes count as zero pixels when sizing the buffer.
  const size_t pixels = static_cast<size_t>(std::max(width, 0)) * std::max(height, 0);
  std::vector<uint8_t> temporary;
  const uint8_t* levelData = data;
  if (upload.format == format) {
    if (format == kTexFormatARGB4444) {
      temporary.resize(pixels * 2);
      ReorderARGB4444(data, temporary.data(), pixels);
      levelData = temporary.data();
    }
  } else {
    temporary.resize(pixels * GetBytesPerPixel(upload.format));
    ImageReference target(width, height, GetRowBytes(width, upload.format), upload.format, temporary.data());
    ImageReference from(width, height, GetRowBytes(width, format), format, const_cast<uint8_t*>(data));
    target.BlitImage(from, kImageBlitConvert);
    levelData = temporary.data();
  }
  // Uses the upload format's row, the same one UploadTexture2D picks for this format.
  gl.TexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, static_cast<GLenum>(row.format),
                   static_cast<GLenum>(row.type), levelData);
}

// Reads a framebuffer rectangle into an image at a destination offset, and returns false when
// nothing is read.
bool GfxDevice::ReadbackIntoTexture(const ImageReference& image, int x, int y, int width, int height,
                                    int destinationX, int destinationY) {
  // The rectangle is clipped to the image: nothing is written outside it.
  if (destinationX < 0) {
    // A negative destination shifts the read origin by the same amount: destinationX -3, with x 10
    // and width 20, reads from 13 with width 17 into column 0.
    x -= destinationX;
    width += destinationX;
    destinationX = 0;
  }
  if (destinationY < 0) {
    y -= destinationY;
    height += destinationY;
    destinationY = 0;
  }
  // Uses 64-bit arithmetic so that the image size minus the offset cannot overflow before the
  // clamp.
  width = static_cast<int>(std::min<int64_t>(width, static_cast<int64_t>(image.GetWidth()) - destinationX));
  height = static_cast<int>(std::min<int64_t>(height, static_cast<int64_t>(image.GetHeight()) - destinationY));
  if (!image.GetImageData() || width <= 0 || height <= 0) return false;
  const int format = image.GetFormat();
  if (format != kTexFormatRGBA32 && format != kTexFormatAlpha8 && format != kTexFormatRGB24 &&
      format != kTexFormatARGB32)
    return false;
  const GLFunctions& gl = GetGLFunctions();
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  uint8_t* destination =
      image.GetRowPtr(destinationY) + static_cast<ptrdiff_t>(destinationX) * GetBytesPerPixel(format);
  // The rectangle is tight when the image's rows hold exactly its width, or when it is a single
  // row; only then can ReadPixels write straight into the image.
  const bool tight = image.GetRowBytes() == GetRowBytes(width, format) || height == 1;
  const GLTextureFormatEntry& row = GetGLTextureFormatEntry(format);
  // RGBA with unsigned bytes is read directly into the image.
  if (format == kTexFormatRGBA32 && tight) {
    gl.ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, destination);
    return true;
  }
  // Other formats are read directly only when the implementation's preferred read format and type
  // equal the table row's.
  if (format != kTexFormatARGB32 && format != kTexFormatRGBA32 && tight) {
    GLint readFormat = 0, readType = 0;
    glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT_OES, &readFormat);
    glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE_OES, &readType);
    if (readFormat == row.format && readType == row.type) {
      gl.ReadPixels(x, y, width, height, static_cast<GLenum>(row.format), static_cast<GLenum>(row.type), destination);
      return true;
    }
  }
  // Through RGBA, then converted into the destination rectangle.
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
  // The fallback reads into a tight RGBA buffer and blits it into place, which covers strided
  // images and ARGB32.
  gl.ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  ImageReference from(width, height, width * 4, kTexFormatRGBA32, rgba.data());
  ImageReference target(width, height, image.GetRowBytes(), format, destination);
  target.BlitImage(from, kImageBlitConvert);
  return true;
}

