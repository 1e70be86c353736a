#pragma once
// Reads the RGB PNG files the engine writes (screenshots, captured frames)
// back for tests to compare pixel by pixel.
#include <string>
#include <vector>

struct Png {
  bool read = false;  // false: missing, not a PNG, or not 8-bit RGB
  int width = 0, height = 0, bitDepth = 0, colorType = -1;
  std::vector<unsigned char> rgb;  // top row first
  const unsigned char* At(int x, int y) const { return &rgb[static_cast<size_t>(y * width + x) * 3]; }
};

Png ReadPng(const std::string& path);
