#pragma once
// The engine's CPU-side images: a view of pixels in a texture format
// (ImageReference), one that owns them (ImageBuffer), conversion and
// resampling through the pixel-blitting kit, pixel reads and writes with
// wrap or clamp addressing, the helpers that build padded and mip-mapped
// upload images, and PNG encoding. Any thread; no shared state.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/Color.h"

// width > 0, height > 0 and an uncompressed format with a layout (1..8).
bool IsValidImageSize(int width, int height, int format);

enum ImageBlitMode { kImageBlitConvert = 0, kImageBlitResample = 2 };

class ImageReference {
 public:
  ImageReference() = default;
  // Keeps the pointer only for a valid size and a non-null pointer; the
  // other fields are stored as given.
  ImageReference(int width, int height, int rowBytes, int format, void* pixels);

  int GetFormat() const { return m_Format; }
  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  int GetRowBytes() const { return m_RowBytes; }
  uint8_t* GetImageData() const { return m_Image; }
  uint8_t* GetRowPtr(int y) const { return m_Image + static_cast<ptrdiff_t>(y) * m_RowBytes; }

  // Mode 0 converts the common rectangle; mode 2 resamples the whole source
  // onto the whole destination. Nothing when either side has no pixels.
  void BlitImage(const ImageReference& source, int mode = kImageBlitConvert) const;
  // A view of the rectangle, clipped to the image; empty (no pixels) when
  // nothing is left.
  ImageReference ClipImage(int x, int y, int width, int height) const;
  // Swaps rows top for bottom in place.
  void FlipImageY() const;

 protected:
  int32_t m_Format = 0;
  int32_t m_Width = 0;
  int32_t m_Height = 0;
  int32_t m_RowBytes = 0;
  uint8_t* m_Image = nullptr;
};

// An image that owns its pixels (one spare pixel at the end); no pixels
// for an invalid size.
class ImageBuffer : public ImageReference {
 public:
  ImageBuffer() = default;
  ImageBuffer(int width, int height, int format);
  ~ImageBuffer();
  ImageBuffer(const ImageBuffer&) = delete;
  ImageBuffer& operator=(const ImageBuffer&) = delete;

  // Re-allocates for the new size and format and blits the old pixels into
  // it with the mode; nothing when they already match.
  void ReformatImage(int width, int height, int format, int mode = kImageBlitConvert);
};

// Pixels right of the copied w x h rectangle repeat its last column; rows
// below it repeat its last (padded) row.
void PadImageEdges(const ImageReference& image, int copiedWidth, int copiedHeight);

// Copies the compressed block rows of a level into the top-left of a larger
// level of the same format; with zeroFill the rest becomes zero bytes.
void CopyCompressedBlockRows(int format, const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination,
                             int destinationWidth, int destinationHeight, bool zeroFill);

// Fills levels 1.. of the chain starting at pixels, each halved from the
// level above with bilinear filtering. Returns the last level.
uint8_t* CreateMipMapChain(uint8_t* pixels, int width, int height, int depth, int bytesPerPixel, int format);

// 0 repeat, any other value clamp.
int WrapOrClampIndex(int x, int size, int wrapMode);

// ARGB32, RGBA32, RGB24 and Alpha8 (DXT reads as white); any other format
// reports and gives white.
ColorRGBA32 ReadImagePixel(const uint8_t* pixels, int width, int height, int format, int wrapMode, int x, int y);
// Texel x sits at u = x / width. An unsupported format reports and gives (1, 1, 1, 1).
ColorRGBA SampleImageBilinear(const uint8_t* pixels, int width, int height, int format, int wrapMode, float u,
                              float v);
// blockWidth x blockHeight colours row by row into out; false (after a
// report) for a block outside the image or an unsupported format.
bool ReadImagePixelBlock(const uint8_t* pixels, int width, int height, int format, int x, int y, int blockWidth,
                         int blockHeight, ColorRGBA* out);
// ARGB32, RGBA32, RGB24 and Alpha8; other formats report and write nothing.
void WriteImagePixel(const ImageReference& image, int x, int y, int wrapMode, const ColorRGBA& color);

// The image as a PNG (8-bit RGB for RGB24 and RGB565, RGBA otherwise; the
// image's last row is the PNG's top row). False when encoding fails.
bool EncodeImagePNG(const ImageReference& image, std::vector<uint8_t>& out);
bool EncodeImagePNGToFile(const ImageReference& image, const std::string& path);
