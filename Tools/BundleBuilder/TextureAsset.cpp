/*
 * Turns a description's "image" object into the serialized fields of a 2D texture.
 * BuildTextureFields picks and checks the format, then takes RGBA pixels from ReadPngRGBA or from
 * a generated pattern made by Generate and OnSymbol. It builds an RGBA mip chain and converts each
 * level to the target format, ETC_RGB4 through the ETC1 encoder and the others by blitting. The
 * levels are joined and stored as hex in "image data" next to the size and format fields.
 */
#include "Tools/BundleBuilder/TextureAsset.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/HexDigits.h"
#include "Tools/BundleBuilder/ETC1Encoder.h"
#include "Tools/Shared/TextureFormatNames.h"

namespace {

// The formats the builder can produce from RGBA pixels: the blit targets plus ETC_RGB4. Any other
// id is refused.
bool BuilderWrites(int format) {
  return format == kTexFormatAlpha8 || format == kTexFormatARGB4444 || format == kTexFormatRGB24 ||
         format == kTexFormatRGBA32 || format == kTexFormatARGB32 || format == kTexFormatRGB565 ||
         format == kTexFormatETC_RGB4;
}

// Accepts only a four-element array of integers 0..255, e.g. [255, 128, 0, 255]; a float or
// out-of-range entry fails, and out may already be partly written by then.
bool ReadColor(const OrderedJson& value, uint8_t out[4]) {
  if (!value.is_array() || value.size() != 4) return false;
  for (int c = 0; c < 4; ++c) {
    if (!value[c].is_number_integer() || value[c].get<int64_t>() < 0 || value[c].get<int64_t>() > 255) return false;
    out[c] = static_cast<uint8_t>(value[c].get<int>());
  }
  return true;
}

// The symbols of the "symbol" pattern: whether the point (u, v), both in
// -1 ... 1 across the image, lies on the shape. False for an unknown shape
// (known says which).
bool OnSymbol(const std::string& shape, double u, double v, bool& known) {
  // u and v each span the full width and height, so on a non-square image the ring and dot stretch
  // into ellipses.
  const double au = std::fabs(u), av = std::fabs(v), r = std::sqrt(u * u + v * v);
  known = true;
  // Three bars, each limited to |u| < 0.8: one across the middle (|v| < 0.15) and one on each side
  // centred at |v| = 0.55.
  if (shape == "bars") return au < 0.8 && (av < 0.15 || std::fabs(av - 0.55) < 0.15);
  if (shape == "arrows") {
    if (av < 0.12 && au < 0.6) return true;                   // the shaft
    // At au = 0.5 a head spans av < 0.44 and narrows to a point at au = 0.9, so each head is a
    // triangle pointing outward along u.
    return au >= 0.5 && au <= 0.9 && av < (0.9 - au) * 1.1;  // the two heads
  }
  if (shape == "frame") return std::max(au, av) >= 0.6 && std::max(au, av) <= 0.8;
  if (shape == "diamond") return au + av < 0.8;
  if (shape == "star") {
    // atan2(u, v) is the angle from the +v axis; cos of five times it gives five lobes, squared to
    // sharpen them, so the radius limit runs from 0.3 between points to 0.85 at each tip.
    const double lobe = 0.5 + 0.5 * std::cos(5.0 * std::atan2(u, v));
    return r < 0.3 + 0.55 * lobe * lobe;
  }
  // Four L shapes: each corner square from 0.5 to 0.95 keeps only the outer strip where either
  // coordinate passes 0.75.
  if (shape == "corners") return au > 0.5 && av > 0.5 && std::max(au, av) < 0.95 && (au > 0.75 || av > 0.75);
  if (shape == "cross") return std::max(au, av) < 0.85 && (au < 0.15 || av < 0.15);
  if (shape == "ring") return r >= 0.5 && r <= 0.8;
  if (shape == "dot") return r < 0.45;
  known = false;
  return false;
}

// Fills rgba with width * height RGBA pixels, row y = 0 first. The colours default to opaque white
// then opaque black, and a single given colour replaces only colors[0]. The colours are checked
// before the sizes, so a bad colour is reported first.
bool Generate(const OrderedJson& generator, int& width, int& height, std::vector<uint8_t>& rgba, std::string& error) {
  const std::string pattern = generator.value("pattern", std::string());
  width = generator.value("width", 0);
  height = generator.value("height", 0);
  // A cell below 1 becomes 1, so the checker never divides by zero.
  const int cell = std::max(generator.value("cell", 1), 1);
  uint8_t colors[2][4] = {{255, 255, 255, 255}, {0, 0, 0, 255}};
  if (const auto list = generator.find("colors"); list != generator.end()) {
    if (!list->is_array() || list->empty() || list->size() > 2) {
      error = "\"colors\" must hold one or two [r, g, b, a] colours";
      return false;
    }
    for (size_t i = 0; i < list->size(); ++i)
      if (!ReadColor((*list)[i], colors[i])) {
        error = "\"colors\" must hold one or two [r, g, b, a] colours of bytes";
        return false;
      }
  }
  if (width < 1 || height < 1 || width > 10000 || height > 10000) {
    error = "\"width\" and \"height\" must be 1..10000";
    return false;
  }
  rgba.resize(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* out = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      if (pattern == "solid") {
        std::memcpy(out, colors[0], 4);
      } else if (pattern == "checker") {
        // Cells of cell pixels alternate colours: with cell 8, pixel (9, 3) lies in cell (1, 0),
        // whose sum is odd, so it takes colors[1].
        std::memcpy(out, colors[((x / cell) + (y / cell)) % 2], 4);
      } else if (pattern == "gradient") {
        // t runs from 0 at the left column to 255 at the right, and each channel blends linearly;
        // a 3-wide image gives t = 0, 127, 255.
        const int t = width > 1 ? x * 255 / (width - 1) : 0;
        for (int c = 0; c < 4; ++c) out[c] = static_cast<uint8_t>((colors[0][c] * (255 - t) + colors[1][c] * t) / 255);
      } else if (pattern == "nineslice") {
        // A frame "border" pixels wide in colors[0] around colors[1].
        const int b = generator.value("border", 1);
        // A border of 0 or less marks no pixel as edge, and a border past half a side marks every
        // pixel.
        const bool edge = x < b || y < b || x >= width - b || y >= height - b;
        std::memcpy(out, colors[edge ? 0 : 1], 4);
      } else if (pattern == "symbol") {
        const std::string shape = generator.value("shape", std::string());
        bool known = false;
        // Pixel centres map into -1..1: for width 4, x = 0..3 gives u = -0.75, -0.25, 0.25, 0.75.
        const bool on = OnSymbol(shape, (2.0 * x + 1.0) / width - 1.0, (2.0 * y + 1.0) / height - 1.0, known);
        // Pattern and shape are checked inside the loop, so an unknown one fails at the first
        // pixel, with rgba already resized but unfilled.
        if (!known) {
          error = "unknown symbol \"shape\" \"" + shape +
                  "\" (bars, arrows, frame, diamond, star, corners, cross, ring, dot)";
          return false;
        }
        std::memcpy(out, colors[on ? 0 : 1], 4);
      } else {
        error = "unknown \"pattern\" \"" + pattern + "\" (solid, checker, gradient, nineslice, symbol)";
        return false;
      }
    }
  return true;
}

}  // namespace

// Decodes with libpng's simplified API into 8-bit RGBA. The size is checked before the buffer is
// allocated, which caps it at 10000 x 10000 pixels.
bool ReadPngRGBA(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba, std::string& error) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    error = "cannot read the PNG \"" + path + "\": " + image.message;
    return false;
  }
  // Setting the format after begin_read asks libpng to convert any colour type and bit depth to
  // RGBA, so PNG_IMAGE_SIZE below is width * height * 4.
  image.format = PNG_FORMAT_RGBA;
  if (image.width < 1 || image.height < 1 || image.width > 10000 || image.height > 10000) {
    png_image_free(&image);
    error = "the PNG \"" + path + "\" is larger than 10000 pixels";
    return false;
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  rgba.resize(PNG_IMAGE_SIZE(image));
  // A negative row stride stores the PNG's bottom row first.
  if (!png_image_finish_read(&image, nullptr, rgba.data(), -static_cast<png_int_32>(width * 4), nullptr)) {
    error = "cannot decode the PNG \"" + path + "\": " + image.message;
    return false;
  }
  return true;
}

// The output fields are written only after every level has been built, so a failure leaves fields
// as they were.
bool BuildTextureFields(const OrderedJson& image, OrderedJson& fields, std::string& error) {
  if (!image.is_object()) {
    error = "\"image\" must be an object";
    return false;
  }
  int format = kTexFormatRGBA32;
  if (const auto given = image.find("format"); given != image.end()) {
    // A name goes through TextureFormatFromName and an integer is taken as the format id; any
    // other JSON type becomes -1, which is then checked like any other id.
    format = given->is_string() ? TextureFormatFromName(given->get<std::string>())
                                : (given->is_number_integer() ? given->get<int>() : -1);
    if (!BuilderWrites(format)) {
      error = "\"format\" must be one of Alpha8, ARGB4444, RGB24, RGBA32, ARGB32, RGB565, ETC_RGB4";
      return false;
    }
  }
  const bool mipMaps = image.value("mipmap", false);
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  if (const auto png = image.find("png"); png != image.end()) {
    // ReadPngRGBA sets error itself, so the fallback message is used only when "png" is not a
    // string.
    if (!png->is_string() || !ReadPngRGBA(png->get<std::string>(), width, height, rgba, error)) {
      if (error.empty()) error = "\"png\" must be a path";
      return false;
    }
  } else if (const auto generator = image.find("generate"); generator != image.end() && generator->is_object()) {
    if (!Generate(*generator, width, height, rgba, error)) return false;
  } else {
    error = "\"image\" needs \"png\" or \"generate\"";
    return false;
  }
  // The RGBA chain, each level halved from the one above.
  const int levels = mipMaps ? CalculateMipMapCount(width, height) : 1;
  // The buffer is sized for the whole RGBA chain even without mipmaps, plus 4 spare bytes; level 0
  // is copied in, and CreateMipMapChain derives the smaller levels from it.
  std::vector<uint8_t> chain(static_cast<size_t>(CalculateImageMipMapSize(width, height, kTexFormatRGBA32)) + 4);
  std::memcpy(chain.data(), rgba.data(), rgba.size());
  if (mipMaps) CreateMipMapChain(chain.data(), width, height, 1, 4, kTexFormatRGBA32);
  std::vector<uint8_t> data;
  for (int level = 0; level < levels; ++level) {
    // Each side halves per level but never drops below 1, e.g. a 16 x 4 image at level 3 is 2 x 1.
    const int w = std::max(width >> level, 1), h = std::max(height >> level, 1);
    uint8_t* source = chain.data() + CalculateMipMapOffset(width, height, kTexFormatRGBA32, level);
    std::vector<uint8_t> bytes;
    if (format == kTexFormatETC_RGB4) {
      bytes = EncodeETC1Image(source, w, h);
      // The stored size rule counts a level whose sides are not whole blocks
      // short (8 x 6: 24 bytes for 4 blocks); cutting the blocks to it would
      // lose pixels, so such a level is refused.
      if (bytes.size() != static_cast<size_t>(CalculateImageSize(w, h, format))) {
        error = "ETC_RGB4 stores only whole 4 x 4 blocks: level " + std::to_string(level) + " is " +
                std::to_string(w) + " x " + std::to_string(h) + " (give sides that are multiples of 4)";
        return false;
      }
    } else {
      // The level is blitted into a buffer 4 bytes longer than its size and then trimmed back, so
      // the levels pack into data with no padding between them.
      bytes.resize(static_cast<size_t>(CalculateImageSize(w, h, format)) + 4);
      ImageReference(w, h, GetRowBytes(w, format), format, bytes.data())
          .BlitImage(ImageReference(w, h, w * 4, kTexFormatRGBA32, source));
      bytes.resize(static_cast<size_t>(CalculateImageSize(w, h, format)));
    }
    // Levels are appended largest first, so m_CompleteImageSize is the sum of all level sizes.
    data.insert(data.end(), bytes.begin(), bytes.end());
  }
  fields["m_Width"] = width;
  fields["m_Height"] = height;
  fields["m_TextureFormat"] = format;
  fields["m_MipMap"] = mipMaps;
  fields["m_CompleteImageSize"] = static_cast<int64_t>(data.size());
  fields["m_ImageCount"] = 1;
  fields["m_TextureDimension"] = 2;
  fields["image data"] = BytesToHex(data.data(), data.size());
  return true;
}
