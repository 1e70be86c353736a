/*
 * Copies, converts or resamples integer pixel images between formats described by channel masks.
 * Each format becomes a Layout holding every channel's shift and width. A pixel loads
 * little-endian into a 32-bit value, unpacks to 8-bit RGBA and packs into the destination layout.
 * Non-resample or same-size blits convert only the overlapping area, copying rows directly when
 * the formats match; resampling is bilinear for matching formats and nearest-neighbour otherwise.
 * FlipRows mirrors an image vertically in place.
 */
#include "Platform/Blit/PixelBlit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace blit {

namespace {

// One channel of a layout: where it sits and how wide it is.
struct Channel {
  // The mask as given; shift is its lowest set bit and width its count of set bits, both 0 for an
  // absent channel.
  uint32_t mask = 0;
  int shift = 0;
  int width = 0;
};

Channel MakeChannel(uint32_t mask) {
  Channel channel;
  channel.mask = mask;
  // For a zero mask the scan below would never end, so it returns first; a mask of 0x07E0 gives
  // shift 5 and width 6.
  if (mask == 0) return channel;
  while (((mask >> channel.shift) & 1u) == 0) ++channel.shift;
  channel.width = __builtin_popcount(mask);
  return channel;
}

// A layout prepared for per-pixel work.
struct Layout {
  int bytes = 0;
  Channel channels[4];  // r, g, b, a
  bool usable = false;
};

Layout MakeLayout(const PixelFormat& format) {
  Layout layout;
  layout.bytes = format.bits / 8;
  layout.channels[0] = MakeChannel(format.redMask);
  layout.channels[1] = MakeChannel(format.greenMask);
  layout.channels[2] = MakeChannel(format.blueMask);
  layout.channels[3] = MakeChannel(format.alphaMask);
  const bool anyMask = format.redMask | format.greenMask | format.blueMask | format.alphaMask;
  // A layout is usable only for integer formats of 1 to 4 whole bytes that have at least one
  // channel mask.
  layout.usable = (format.flags & kFormatInteger) && layout.bytes >= 1 && layout.bytes <= 4 && anyMask;
  return layout;
}

uint8_t Expand(uint32_t value, int width) {
  // Wider channels keep their top 8 bits. Narrower ones repeat their bits, so full scale maps to
  // 255; a 5-bit 16 builds 1000010000 and keeps its top 8 bits, 132.
  if (width >= 8) return static_cast<uint8_t>(value >> (width - 8));
  // Repeat the top bits into the missing low ones.
  uint32_t result = 0;
  int filled = 0;
  while (filled < 8) {
    result = (result << width) | value;
    filled += width;
  }
  return static_cast<uint8_t>(result >> (filled - 8));
}

uint32_t Narrow(uint8_t value, int width) {
  if (width >= 8) return static_cast<uint32_t>(value) << (width - 8);
  const uint32_t top = (1u << width) - 1;
  // Scales 0..255 to 0..top with rounding; 128 into 5 bits gives (128*31+127)/255 = 16.
  return (static_cast<uint32_t>(value) * top + 127) / 255;
}

uint32_t LoadPixel(const uint8_t* p, int bytes) {
  uint32_t value = 0;
  // Byte 0 is the least significant, so masks address the pixel's bytes in little-endian order.
  for (int i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(p[i]) << (8 * i);
  return value;
}

void StorePixel(uint8_t* p, int bytes, uint32_t value) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

void Unpack(const Layout& layout, const uint8_t* p, uint8_t rgba[4]) {
  const uint32_t value = LoadPixel(p, layout.bytes);
  for (int c = 0; c < 4; ++c) {
    const Channel& channel = layout.channels[c];
    // A channel the format lacks reads as 255.
    rgba[c] = channel.mask ? Expand((value & channel.mask) >> channel.shift, channel.width) : 255;
  }
}

void Pack(const Layout& layout, const uint8_t rgba[4], uint8_t* p) {
  uint32_t value = 0;
  for (int c = 0; c < 4; ++c) {
    const Channel& channel = layout.channels[c];
    // A channel the destination lacks is dropped; masking keeps a channel from spilling into its
    // neighbours' bits.
    if (channel.mask) value |= (Narrow(rgba[c], channel.width) << channel.shift) & channel.mask;
  }
  StorePixel(p, layout.bytes, value);
}

bool SameFormat(const PixelFormat& a, const PixelFormat& b) {
  return a.flags == b.flags && a.bits == b.bits && a.redMask == b.redMask && a.greenMask == b.greenMask &&
         a.blueMask == b.blueMask && a.alphaMask == b.alphaMask;
}

const uint8_t* Row(const Surface& surface, int y) {
  return static_cast<const uint8_t*>(surface.pixels) + static_cast<ptrdiff_t>(y) * surface.rowBytes;
}
uint8_t* MutableRow(const Surface& surface, int y) {
  return static_cast<uint8_t*>(surface.pixels) + static_cast<ptrdiff_t>(y) * surface.rowBytes;
}

void Convert(const Surface& destination, const Layout& dst, const Surface& source, const Layout& src) {
  // Only the overlap is written, and the rest of the destination is left as it was.
  const int width = std::min(destination.width, source.width);
  const int height = std::min(destination.height, source.height);
  if (SameFormat(destination.format, source.format)) {
    for (int y = 0; y < height; ++y)
      std::memcpy(MutableRow(destination, y), Row(source, y), static_cast<size_t>(width) * src.bytes);
    return;
  }
  uint8_t rgba[4];
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = Row(source, y);
    uint8_t* out = MutableRow(destination, y);
    for (int x = 0; x < width; ++x, in += src.bytes, out += dst.bytes) {
      Unpack(src, in, rgba);
      Pack(dst, rgba, out);
    }
  }
}

// Source coordinate of destination pixel i's centre, clamped to the image.
float SourceCentre(int i, int sourceSize, int destinationSize) {
  // For a source of 2 and a destination of 4, pixels 0, 1 and 3 map to -0.25, 0.25 and 1.25, which
  // are clamped to 0, 0.25 and 1.
  const float position = (static_cast<float>(i) + 0.5f) * sourceSize / destinationSize - 0.5f;
  return std::clamp(position, 0.0f, static_cast<float>(sourceSize - 1));
}

void ResampleBilinear(const Surface& destination, const Surface& source, const Layout& layout) {
  // Two source rows are kept unpacked as RGBA; loaded0 and loaded1 skip the unpacking when the
  // next destination row maps to the same source rows.
  std::vector<uint8_t> row0(static_cast<size_t>(source.width) * 4), row1(row0.size());
  int loaded0 = -1, loaded1 = -1;
  auto load = [&](std::vector<uint8_t>& row, int& loaded, int y) {
    if (loaded == y) return;
    const uint8_t* in = Row(source, y);
    for (int x = 0; x < source.width; ++x, in += layout.bytes) Unpack(layout, in, &row[static_cast<size_t>(x) * 4]);
    loaded = y;
  };
  for (int y = 0; y < destination.height; ++y) {
    const float fy = SourceCentre(y, source.height, destination.height);
    // fy is never negative, so truncation is a floor; at the last row y1 equals y0, so the blend
    // stays in range.
    const int y0 = static_cast<int>(fy);
    const int y1 = std::min(y0 + 1, source.height - 1);
    const float b = fy - y0;
    load(row0, loaded0, y0);
    load(row1, loaded1, y1);
    uint8_t* out = MutableRow(destination, y);
    for (int x = 0; x < destination.width; ++x, out += layout.bytes) {
      const float fx = SourceCentre(x, source.width, destination.width);
      const int x0 = static_cast<int>(fx);
      const int x1 = std::min(x0 + 1, source.width - 1);
      const float a = fx - x0;
      uint8_t rgba[4];
      for (int c = 0; c < 4; ++c) {
        const float top = row0[x0 * 4 + c] * (1 - a) + row0[x1 * 4 + c] * a;
        const float bottom = row1[x0 * 4 + c] * (1 - a) + row1[x1 * 4 + c] * a;
        // Adding 0.5 before truncating rounds to the nearest value.
        rgba[c] = static_cast<uint8_t>(top * (1 - b) + bottom * b + 0.5f);
      }
      Pack(layout, rgba, out);
    }
  }
}

void ResampleNearest(const Surface& destination, const Layout& dst, const Surface& source, const Layout& src) {
  uint8_t rgba[4];
  for (int y = 0; y < destination.height; ++y) {
    // The 64-bit product cannot overflow, and the quotient stays below source.height; a source of
    // 3 into 2 samples rows 0 and 1.
    const int sy = static_cast<int>(static_cast<int64_t>(y) * source.height / destination.height);
    uint8_t* out = MutableRow(destination, y);
    for (int x = 0; x < destination.width; ++x, out += dst.bytes) {
      const int sx = static_cast<int>(static_cast<int64_t>(x) * source.width / destination.width);
      Unpack(src, Row(source, sy) + static_cast<ptrdiff_t>(sx) * src.bytes, rgba);
      Pack(dst, rgba, out);
    }
  }
}

bool Empty(const Surface& surface) { return !surface.pixels || surface.width <= 0 || surface.height <= 0; }

}  // namespace

BlitResult Blit(const Surface& destination, const Surface& source, int mode) {
  // Float formats are refused first, even when a surface is empty.
  if ((destination.format.flags | source.format.flags) & kFormatFloat) return kBlitFloatUnsupported;
  if (Empty(destination) || Empty(source)) return kBlitNothing;
  const Layout dst = MakeLayout(destination.format);
  const Layout src = MakeLayout(source.format);
  if (!dst.usable || !src.usable) return kBlitNothing;
  const bool sameSize = destination.width == source.width && destination.height == source.height;
  // Same-size images and non-resample modes go through Convert, which keeps only the overlap.
  if (mode != kBlitResample || sameSize)
    Convert(destination, dst, source, src);
  else if (SameFormat(destination.format, source.format))
    ResampleBilinear(destination, source, src);
  else
    ResampleNearest(destination, dst, source, src);
  return kBlitDone;
}

void FlipRows(const Surface& surface) {
  // Pixels smaller than a byte cannot be moved as whole bytes, so those formats are left alone.
  if (Empty(surface) || surface.format.bits < 8) return;
  // Only the image's own bytes of each row move: a view into a wider image
  // leaves the rest of its rows alone.
  const size_t bytes = static_cast<size_t>(surface.width) * (surface.format.bits / 8);
  std::vector<uint8_t> scratch(bytes);
  // The indices meet in the middle; with an odd height the middle row stays where it is.
  for (int top = 0, bottom = surface.height - 1; top < bottom; ++top, --bottom) {
    std::memcpy(scratch.data(), Row(surface, top), bytes);
    std::memcpy(MutableRow(surface, top), Row(surface, bottom), bytes);
    std::memcpy(MutableRow(surface, bottom), scratch.data(), bytes);
  }
}

}  // namespace blit
