/*
 * Defines float and byte colours and the conversion between them. ToColorRGBA32 clamps each
 * channel and rounds it to a byte, and ColorRGBAFromBytes scales bytes back into 0..1. Float
 * colours add and scale channel by channel without clamping.
 */
#pragma once
// Colours: ColorRGBA (floats r, g, b, a, nominally 0..1) and ColorRGBA32
// (bytes r, g, b, a in that order).
#include <cstdint>

// Needed because ToColorRGBA32 is declared before ColorRGBA32 is defined; its body comes after
// both structs.
struct ColorRGBA32;

struct ColorRGBA {
  float r, g, b, a;

  // The default is transparent black (alpha 0), while the four-value constructor defaults alpha to
  // 1.
  constexpr ColorRGBA() : r(0.0f), g(0.0f), b(0.0f), a(0.0f) {}
  constexpr ColorRGBA(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA) {}

  float* GetPtr() { return &r; }
  const float* GetPtr() const { return &r; }

  // The floats are compared exactly, with no tolerance.
  bool operator==(const ColorRGBA& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
  bool operator!=(const ColorRGBA& c) const { return !(*this == c); }

  // Each channel clamped to 0..1, times 255, plus 0.5, truncated.
  ColorRGBA32 ToColorRGBA32() const;
};

inline ColorRGBA operator+(const ColorRGBA& x, const ColorRGBA& y) {
  return ColorRGBA(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a);
}
// The result is not clamped and may leave 0..1 until ToColorRGBA32.
inline ColorRGBA operator*(const ColorRGBA& c, float s) { return ColorRGBA(c.r * s, c.g * s, c.b * s, c.a * s); }

struct ColorRGBA32 {
  uint8_t r, g, b, a;

  constexpr ColorRGBA32() : r(0), g(0), b(0), a(0) {}
  constexpr ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}

  bool operator==(const ColorRGBA32& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
  bool operator!=(const ColorRGBA32& c) const { return !(*this == c); }
};

// Each byte divided by 255: 0 gives 0.0 and 255 gives 1.0.
inline ColorRGBA ColorRGBAFromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  return ColorRGBA(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, float(a) / 255.0f);
}

inline ColorRGBA32 ColorRGBA::ToColorRGBA32() const {
  auto byte = [](float value) {
    const float clamped = value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
    // Example: 0.5 gives 128.0, so the byte is 128; 1.2 is clamped to 1 and gives 255; -0.3 gives
    // 0. Reading 128 back gives about 0.502.
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
  };
  return ColorRGBA32(byte(r), byte(g), byte(b), byte(a));
}
