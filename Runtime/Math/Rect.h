#pragma once
// Axis-aligned rectangle (x, y, width, height); serialized as "Rectf".

struct Rectf {
  float x, y, width, height;

  constexpr Rectf() : x(0.0f), y(0.0f), width(0.0f), height(0.0f) {}
  constexpr Rectf(float inX, float inY, float inWidth, float inHeight)
      : x(inX), y(inY), width(inWidth), height(inHeight) {}

  float GetXMax() const { return x + width; }
  float GetYMax() const { return y + height; }

  // This rectangle becomes its intersection with other; the sizes of
  // disjoint rectangles become 0, never negative.
  void Clamp(const Rectf& other) {
    const float newX = x > other.x ? x : other.x;
    const float newY = y > other.y ? y : other.y;
    const float xMax = GetXMax() < other.GetXMax() ? GetXMax() : other.GetXMax();
    const float yMax = GetYMax() < other.GetYMax() ? GetYMax() : other.GetYMax();
    x = newX;
    y = newY;
    width = xMax - newX > 0.0f ? xMax - newX : 0.0f;
    height = yMax - newY > 0.0f ? yMax - newY : 0.0f;
  }

  bool operator==(const Rectf& r) const { return x == r.x && y == r.y && width == r.width && height == r.height; }
  bool operator!=(const Rectf& r) const { return !(*this == r); }
};
