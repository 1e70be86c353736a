#pragma once
// The pixel-blitting kit: copies a rectangle between two pixel layouts, each
// described by its bit size and channel masks, resamples a whole image onto
// another size, and flips an image's rows in place. It knows nothing of the
// engine's texture formats; the image code describes each format to it.
#include <cstdint>

namespace blit {

enum : uint32_t {
  kFormatInteger = 0x80000000u,  // packed integer pixels, read through the masks
  kFormatFloat = 0x20000000u,    // four 32-bit float channels (refused)
};

// A pixel layout. Masks apply to the pixel read as a little-endian integer
// of bits / 8 bytes. A channel without a mask reads as full (255); an
// all-zero description is a layout the kit cannot read or write.
struct PixelFormat {
  uint32_t flags = 0;
  int bits = 0;
  uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
};

// A view of pixels the kit does not own; rows are rowBytes apart.
struct Surface {
  int width = 0;
  int height = 0;
  int rowBytes = 0;
  PixelFormat format;
  void* pixels = nullptr;
};

enum BlitMode {
  kBlitConvert = 0,   // the common rectangle, converted, no resizing
  kBlitResample = 2,  // the whole source onto the whole destination
};

enum BlitResult {
  kBlitDone,
  kBlitNothing,           // an empty surface or a layout the kit cannot read
  kBlitFloatUnsupported,  // a float layout on either side
};

// Mode 2 with different sizes filters bilinearly when both layouts are the
// same and takes the nearest pixel otherwise; equal sizes convert as mode 0.
// Source and destination must not overlap.
BlitResult Blit(const Surface& destination, const Surface& source, int mode);

// Swaps rows top for bottom in place (width x bits / 8 bytes of each row;
// any layout with a bit size, also one the kit cannot convert).
void FlipRows(const Surface& surface);

}  // namespace blit
