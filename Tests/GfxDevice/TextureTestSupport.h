#pragma once
// Helpers shared by the image, decoder, upload and Texture2D tests.
#include <png.h>

#include <cstdint>
#include <vector>

// A PNG held in memory, decoded to RGBA rows (top row first).
struct DecodedPng {
  bool ok = false;
  int width = 0, height = 0;
  int colorType = -1;  // from the header: 2 RGB, 6 RGBA
  std::vector<uint8_t> rgba;
};

inline DecodedPng DecodePngBytes(const std::vector<uint8_t>& bytes) {
  DecodedPng result;
  if (bytes.size() > 25) result.colorType = bytes[25];
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return result;
  image.format = PNG_FORMAT_RGBA;
  result.rgba.resize(PNG_IMAGE_SIZE(image));
  result.ok = png_image_finish_read(&image, nullptr, result.rgba.data(), 0, nullptr) != 0;
  result.width = static_cast<int>(image.width);
  result.height = static_cast<int>(image.height);
  return result;
}

// Deterministic test bytes.
inline std::vector<uint8_t> PatternBytes(size_t count, uint32_t seed) {
  std::vector<uint8_t> bytes(count);
  uint32_t state = seed * 2654435761u + 12345u;
  for (uint8_t& b : bytes) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(state >> 24);
  }
  return bytes;
}
