/*
 * Reads, writes, resamples and encodes raw image memory. ImageReference points at pixel memory
 * given by size, row stride and format, and ImageBuffer allocates its own with malloc; conversions
 * between them go through the blit library by describing each as a blit surface. The pixel
 * functions handle the byte formats ARGB32, RGBA32, RGB24 and Alpha8, wrapping or clamping
 * coordinates through WrapOrClampIndex, and report other formats through ErrorString while
 * returning opaque white. Further helpers copy rows of compressed blocks, build mip chains in
 * place and encode PNG through libpng with an in-memory writer.
 */
#include "Runtime/Graphics/Image.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "Platform/Blit/PixelBlit.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace {

const char kUnsupportedReadFormat[] = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or DXT";
const char kUnsupportedWriteFormat[] = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";

// The masks treat a pixel as one integer whose lowest byte comes first in memory, matching
// ReadPixelAt: for RGBA32 red is byte 0 (mask 0xFF), and for ARGB32 alpha is. Formats not listed
// leave pf as default-constructed.
blit::PixelFormat GetBlitPixelFormat(int format) {
  blit::PixelFormat pf;
  auto set = [&pf](int bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    pf.flags = blit::kFormatInteger;
    pf.bits = bits;
    pf.redMask = r;
    pf.greenMask = g;
    pf.blueMask = b;
    pf.alphaMask = a;
  };
  switch (format) {
    case kTexFormatAlpha8: set(8, 0, 0, 0, 0xFF); break;
    case kTexFormatARGB4444: set(16, 0x0F00, 0x00F0, 0x000F, 0xF000); break;
    case kTexFormatRGB24:
    case kTexFormatBGR24: set(24, 0x0000FF, 0x00FF00, 0xFF0000, 0); break;
    case kTexFormatRGBA32: set(32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000); break;
    case kTexFormatARGB32: set(32, 0x0000FF00, 0x00FF0000, 0xFF000000, 0x000000FF); break;
    case kTexFormatARGBFloat:
      pf.flags = blit::kFormatFloat;
      pf.bits = 128;
      break;
    case kTexFormatRGB565: set(16, 0xF800, 0x07E0, 0x001F, 0); break;
    default: break;
  }
  return pf;
}

// Row stride comes from the image, so a clipped view still steps over its parent's full rows.
blit::Surface Describe(const ImageReference& image) {
  blit::Surface surface;
  surface.width = image.GetWidth();
  surface.height = image.GetHeight();
  surface.rowBytes = image.GetRowBytes();
  surface.format = GetBlitPixelFormat(image.GetFormat());
  surface.pixels = image.GetImageData();
  return surface;
}

bool IsReadableFormat(int format) {
  return format == kTexFormatARGB32 || format == kTexFormatRGBA32 || format == kTexFormatRGB24 ||
         format == kTexFormatAlpha8;
}

// The offset assumes rows packed at width * bytes per pixel, not a separate row stride.
ColorRGBA32 ReadPixelAt(const uint8_t* pixels, int width, int format, int x, int y) {
  const uint8_t* p = pixels + (static_cast<size_t>(y) * width + x) * GetBytesPerPixel(format);
  switch (format) {
    case kTexFormatARGB32: return ColorRGBA32(p[1], p[2], p[3], p[0]);
    case kTexFormatRGBA32: return ColorRGBA32(p[0], p[1], p[2], p[3]);
    case kTexFormatRGB24: return ColorRGBA32(p[0], p[1], p[2], 255);
    default: return ColorRGBA32(255, 255, 255, p[0]);  // Alpha8
  }
}

// Clamps to [0, 1] and rounds; 0.5 becomes 128 and 1.2 becomes 255.
uint8_t ToByte(float c) { return static_cast<uint8_t>(0.5f + std::clamp(c, 0.0f, 1.0f) * 255.0f); }

// The io pointer is the output vector passed to png_set_write_fn, so each chunk libpng writes is
// appended to it.
void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void FlushNothing(png_structp) {}

// libpng reports errors by longjmp: nothing with a destructor lives in this
// frame. rows are in file order.
bool WritePng(png_bytep* rows, int width, int height, int colorType, std::vector<uint8_t>* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, &AppendPngBytes, &FlushNothing);
  // Compression level 1 favours speed over size.
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colorType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

// Only size and a format code in 1..8 are checked, not the row stride or the pointer.
bool IsValidImageSize(int width, int height, int format) {
  return width > 0 && height > 0 && format >= 1 && format <= 8;
}

ImageReference::ImageReference(int width, int height, int rowBytes, int format, void* pixels)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes) {
  // Pixel memory is taken only when it is non-null and the size is valid.
  if (pixels && IsValidImageSize(width, height, format)) m_Image = static_cast<uint8_t*>(pixels);
}

// Does nothing if either side has no pixels; float formats are only reported when the blit library
// refuses them.
void ImageReference::BlitImage(const ImageReference& source, int mode) const {
  if (!m_Image || !source.m_Image) return;
  if (blit::Blit(Describe(*this), Describe(source), mode) == blit::kBlitFloatUnsupported)
    ErrorString("Float blitting is not supported in the standalone player");
}

// Returns a view into the same memory using the parent's row stride. The start is clamped into the
// image and the size shrinks to fit, with 64-bit sums so x + width cannot overflow; with width 10,
// x = 8 and width 5 gives w = 2, while x = -3 becomes 0 and keeps w = 5.
ImageReference ImageReference::ClipImage(int x, int y, int width, int height) const {
  if (!m_Image) return ImageReference(0, 0, 0, m_Format, nullptr);
  x = std::clamp(x, 0, m_Width);
  y = std::clamp(y, 0, m_Height);
  int64_t w = std::min<int64_t>(static_cast<int64_t>(x) + width, m_Width) - x;
  int64_t h = std::min<int64_t>(static_cast<int64_t>(y) + height, m_Height) - y;
  if (w < 1) w = 0;
  if (h < 1) h = 0;
  return ImageReference(static_cast<int>(w), static_cast<int>(h), m_RowBytes, m_Format,
                        GetRowPtr(y) + static_cast<ptrdiff_t>(x) * GetBytesPerPixel(m_Format));
}

void ImageReference::FlipImageY() const {
  if (!m_Image) return;
  blit::FlipRows(Describe(*this));
}

ImageBuffer::ImageBuffer(int width, int height, int format)
    : ImageReference(width, height, width * GetBytesPerPixel(format), format, nullptr) {
  // No memory is allocated for an invalid size, leaving a buffer whose image data is not taken.
  if (IsValidImageSize(width, height, format))
    m_Image = static_cast<uint8_t*>(
        std::malloc(static_cast<size_t>(GetBytesPerPixel(format)) + static_cast<size_t>(m_RowBytes) * height));
}

ImageBuffer::~ImageBuffer() { std::free(m_Image); }

// Blits into a new buffer and takes its pointer; clearing replacement.m_Image stops the
// temporary's destructor from freeing the memory now owned here. Same size and format returns at
// once.
void ImageBuffer::ReformatImage(int width, int height, int format, int mode) {
  if (width == m_Width && height == m_Height && format == m_Format) return;
  ImageBuffer replacement(width, height, format);
  replacement.BlitImage(*this, mode);
  std::free(m_Image);
  m_Format = format;
  m_Width = width;
  m_Height = height;
  m_RowBytes = replacement.m_RowBytes;
  m_Image = replacement.m_Image;
  replacement.m_Image = nullptr;
}

// Fills the area past the copied region by repeating edges. For width 8 with 5 columns copied,
// columns 5..7 copy column 4; then every row below copiedHeight copies the last copied row, which
// already includes the padded columns.
void PadImageEdges(const ImageReference& image, int copiedWidth, int copiedHeight) {
  uint8_t* pixels = image.GetImageData();
  if (!pixels || copiedWidth < 1 || copiedHeight < 1) return;
  const int bpp = GetBytesPerPixel(image.GetFormat());
  const int width = image.GetWidth(), height = image.GetHeight();
  copiedWidth = std::min(copiedWidth, width);
  copiedHeight = std::min(copiedHeight, height);
  for (int y = 0; y < copiedHeight; ++y) {
    uint8_t* row = image.GetRowPtr(y);
    const uint8_t* last = row + static_cast<ptrdiff_t>(copiedWidth - 1) * bpp;
    for (int x = copiedWidth; x < width; ++x) std::memcpy(row + static_cast<ptrdiff_t>(x) * bpp, last, bpp);
  }
  const uint8_t* lastRow = image.GetRowPtr(copiedHeight - 1);
  for (int y = copiedHeight; y < height; ++y)
    std::memcpy(image.GetRowPtr(y), lastRow, static_cast<size_t>(width) * bpp);
}

// Blocks default to 4x4 of 16 bytes, 8 bytes for DXT1, ETC_RGB4 and ATC_RGB4, and the block
// format's own size at 32 bytes. Width 10 at 16 bytes gives (10 + 3) / 4 = 3 blocks, 48 bytes per
// row; only the rows and bytes both sides hold are copied, and the rest of the destination is
// zeroed when zeroFill is set.
void CopyCompressedBlockRows(int format, const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination,
                             int destinationWidth, int destinationHeight, bool zeroFill) {
  int blockWidth = 4, blockHeight = 4, blockBytes = 16;
  if (IsBlockTextureFormat(format)) {
    int w = 1, h = 1;
    GetBlockFormatSize(format, w, h);
    blockWidth = w;
    blockHeight = h;
    blockBytes = 32;
  } else if (format == kTexFormatDXT1 || format == kTexFormatETC_RGB4 || format == kTexFormatATC_RGB4) {
    blockBytes = 8;
  }
  const int sourceRows = (sourceHeight + blockHeight - 1) / blockHeight;
  const int destinationRows = (destinationHeight + blockHeight - 1) / blockHeight;
  const size_t sourceRowBytes = static_cast<size_t>((sourceWidth + blockWidth - 1) / blockWidth) * blockBytes;
  const size_t destinationRowBytes =
      static_cast<size_t>((destinationWidth + blockWidth - 1) / blockWidth) * blockBytes;
  const size_t copied = std::min(sourceRowBytes, destinationRowBytes);
  const int rows = std::min(sourceRows, destinationRows);
  for (int row = 0; row < rows; ++row) {
    uint8_t* out = destination + row * destinationRowBytes;
    std::memcpy(out, source + row * sourceRowBytes, copied);
    if (zeroFill) std::memset(out + copied, 0, destinationRowBytes - copied);
  }
  if (zeroFill)
    for (int row = rows; row < destinationRows; ++row)
      std::memset(destination + row * destinationRowBytes, 0, destinationRowBytes);
}

// Each level is written right after the previous one in the same memory, halving width and height
// down to 1 with depth unchanged. For example, 8x4 RGBA32 with depth 1 puts the 4x2 level 128
// bytes in. The returned pointer is the last level made.
uint8_t* CreateMipMapChain(uint8_t* pixels, int width, int height, int depth, int bytesPerPixel, int format) {
  const int levels = CalculateMipMapCount(width, height, depth);
  for (int level = 1; level < levels; ++level) {
    const int nextWidth = std::max(width / 2, 1), nextHeight = std::max(height / 2, 1);
    uint8_t* next = pixels + static_cast<size_t>(width) * height * bytesPerPixel * depth;
    ImageReference current(width, height, width * bytesPerPixel, format, pixels);
    ImageReference target(nextWidth, nextHeight, nextWidth * bytesPerPixel, format, next);
    target.BlitImage(current, kImageBlitResample);
    pixels = next;
    width = nextWidth;
    height = nextHeight;
  }
  return pixels;
}

// Mode 0 repeats and the others clamp. The shift by size * (1 - x / size) makes the value
// non-negative before %, since C++ division truncates toward zero: with size 4, x = -5 gives -5 +
// 8 = 3 and x = 9 gives 9 - 4 = 5, and 5 % 4 = 1.
int WrapOrClampIndex(int x, int size, int wrapMode) {
  if (wrapMode == 0) {
    if (size == 0) return 0;
    const int64_t shifted = static_cast<int64_t>(x) + static_cast<int64_t>(size) * (1 - x / size);
    return static_cast<int>(shifted % size);
  }
  if (size <= 0 || x < 0) return 0;
  if (x > size - 1) return size - 1;
  return x;
}

ColorRGBA32 ReadImagePixel(const uint8_t* pixels, int width, int height, int format, int wrapMode, int x, int y) {
  // DXT formats read as opaque white without a report; other unreadable formats are reported.
  if (format == kTexFormatDXT1 || format == kTexFormatDXT3 || format == kTexFormatDXT5)
    return ColorRGBA32(255, 255, 255, 255);  // no block decoder for these here
  if (!IsReadableFormat(format)) {
    ErrorString(kUnsupportedReadFormat);
    return ColorRGBA32(255, 255, 255, 255);
  }
  if (!pixels || width <= 0 || height <= 0) return ColorRGBA32(255, 255, 255, 255);
  // Coordinates are remapped only when out of range; in clamp mode x = 7 of width 4 reads column
  // 3.
  if (x < 0 || y < 0 || x >= width || y >= height) {
    x = WrapOrClampIndex(x, width, wrapMode);
    y = WrapOrClampIndex(y, height, wrapMode);
  }
  return ReadPixelAt(pixels, width, format, x, y);
}

ColorRGBA SampleImageBilinear(const uint8_t* pixels, int width, int height, int format, int wrapMode, float u,
                              float v) {
  if (!IsReadableFormat(format)) {
    if (format < kTexFormatDXT1 || format > kTexFormatDXT5) ErrorString(kUnsupportedReadFormat);
    return ColorRGBA(1, 1, 1, 1);
  }
  if (!pixels || width <= 0 || height <= 0) return ColorRGBA(1, 1, 1, 1);
  // Pixel i sits at u = i / width with no half-pixel offset: at width 4, u = 0.375 gives fx = 1.5,
  // a blend of half column 1 and half column 2.
  const float fx = u * width, fy = v * height;
  const float fx0 = std::floor(fx), fy0 = std::floor(fy);
  const int x0 = static_cast<int>(fx0), y0 = static_cast<int>(fy0);
  const float a = fx - fx0, b = fy - fy0;
  auto sample = [&](int x, int y) {
    if (x < 0 || x >= width) x = WrapOrClampIndex(x, width, wrapMode);
    if (y < 0 || y >= height) y = WrapOrClampIndex(y, height, wrapMode);
    const ColorRGBA32 c = ReadPixelAt(pixels, width, format, x, y);
    return ColorRGBAFromBytes(c.r, c.g, c.b, c.a);
  };
  const ColorRGBA top = sample(x0, y0) * (1 - a) + sample(x0 + 1, y0) * a;
  const ColorRGBA bottom = sample(x0, y0 + 1) * (1 - a) + sample(x0 + 1, y0 + 1) * a;
  return top * (1 - b) + bottom * b;
}

bool ReadImagePixelBlock(const uint8_t* pixels, int width, int height, int format, int x, int y, int blockWidth,
                         int blockHeight, ColorRGBA* out) {
  if (blockWidth < 1 || blockHeight < 1) {
    ErrorString("Width and height must be positive");
    return false;
  }
  // Every failed bound check overwrites the message, so only the last failing check is reported.
  std::string message;
  if (x < 0) message = Format("Texture rectangle is out of bounds (%d < 0)", x);
  if (y < 0) message = Format("Texture rectangle is out of bounds (%d < 0)", y);
  if (static_cast<int64_t>(x) + blockWidth > width)
    message = Format("Texture rectangle is out of bounds (%d + %d > %d)", x, blockWidth, width);
  if (static_cast<int64_t>(y) + blockHeight > height)
    message = Format("Texture rectangle is out of bounds (%d + %d > %d)", y, blockHeight, height);
  if (!message.empty()) {
    ErrorString(message);
    return false;
  }
  if (!IsReadableFormat(format)) {
    ErrorString(kUnsupportedReadFormat);
    return false;
  }
  // Colours are written row by row into out, which must hold blockWidth * blockHeight entries.
  for (int row = 0; row < blockHeight; ++row)
    for (int column = 0; column < blockWidth; ++column) {
      const ColorRGBA32 c = ReadPixelAt(pixels, width, format, x + column, y + row);
      *out++ = ColorRGBAFromBytes(c.r, c.g, c.b, c.a);
    }
  return true;
}

void WriteImagePixel(const ImageReference& image, int x, int y, int wrapMode, const ColorRGBA& color) {
  const int format = image.GetFormat();
  if (!IsReadableFormat(format)) {
    ErrorString(kUnsupportedWriteFormat);
    return;
  }
  if (!image.GetImageData()) return;
  const int width = image.GetWidth(), height = image.GetHeight();
  if (x < 0 || y < 0 || x >= width || y >= height) {
    x = WrapOrClampIndex(x, width, wrapMode);
    y = WrapOrClampIndex(y, height, wrapMode);
  }
  // Uses the image's row stride, unlike ReadPixelAt, so writing into a clipped view is supported.
  uint8_t* p = image.GetRowPtr(y) + static_cast<ptrdiff_t>(x) * GetBytesPerPixel(format);
  const uint8_t r = ToByte(color.r), g = ToByte(color.g), b = ToByte(color.b), a = ToByte(color.a);
  switch (format) {
    case kTexFormatARGB32: p[0] = a; p[1] = r; p[2] = g; p[3] = b; break;
    case kTexFormatRGBA32: p[0] = r; p[1] = g; p[2] = b; p[3] = a; break;
    case kTexFormatRGB24: p[0] = r; p[1] = g; p[2] = b; break;
    default: p[0] = a; break;
  }
}

bool EncodeImagePNG(const ImageReference& image, std::vector<uint8_t>& out) {
  const int format = image.GetFormat();
  // RGB24 and RGB565 are encoded as 8-bit RGB; every other format is converted to RGBA32 and
  // encoded with alpha.
  const bool rgb = format == kTexFormatRGB24 || format == kTexFormatRGB565;
  ImageBuffer converted(image.GetWidth(), image.GetHeight(), rgb ? kTexFormatRGB24 : kTexFormatRGBA32);
  if (!converted.GetImageData()) return false;
  converted.BlitImage(image, kImageBlitConvert);
  std::vector<png_bytep> rows(static_cast<size_t>(converted.GetHeight()));
  // Rows are passed in reverse, so the buffer's last row becomes the PNG's first.
  for (int row = 0; row < converted.GetHeight(); ++row)
    rows[static_cast<size_t>(row)] = converted.GetRowPtr(converted.GetHeight() - 1 - row);
  out.clear();
  out.reserve(4096);
  const bool written = WritePng(rows.data(), converted.GetWidth(), converted.GetHeight(),
                                rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, &out);
  // Fails both on a libpng error and on empty output.
  return written && !out.empty();
}

bool EncodeImagePNGToFile(const ImageReference& image, const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!EncodeImagePNG(image, bytes)) return false;
  // The byte count is narrowed to int for WriteBytesToFile.
  return WriteBytesToFile(bytes.data(), static_cast<int>(bytes.size()), path);
}
