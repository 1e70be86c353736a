#include "Runtime/Graphics/TriangleStrips.h"

#include <cstddef>

#include "Runtime/Graphics/TriangleStripifier.h"

namespace {

template <class Index>
int CountTriangles(const Index* strip, int count) {
  int triangles = 0;
  for (int i = 0; i + 2 < count; ++i) {
    const Index a = strip[i], b = strip[i + 1], c = strip[i + 2];
    triangles += a != b && b != c && a != c;
  }
  return triangles;
}

}  // namespace

int CountStripTriangles(const uint16_t* strip, int count) { return CountTriangles(strip, count); }
int CountStripTriangles32(const uint32_t* strip, int count) { return CountTriangles(strip, count); }

void StripToTriangles(const uint16_t* strip, int count, std::vector<uint32_t>& triangles) {
  if (count < 3) return;
  triangles.reserve(triangles.size() + 3 * static_cast<size_t>(count));
  for (int i = 0; i + 2 < count; ++i) {
    const uint32_t a = strip[i], b = strip[i + 1], c = strip[i + 2];
    if (a == b || b == c || a == c) continue;
    if (i % 2 == 0)
      triangles.insert(triangles.end(), {a, b, c});
    else
      triangles.insert(triangles.end(), {b, a, c});
  }
}

bool StripifyIndices(const uint32_t* triangles, int count, std::vector<uint32_t>& strip) {
  if (count < 0) return false;
  TriangleStripifier stripifier;
  StripifierResult result;
  if (!stripifier.Init(static_cast<uint32_t>(count / 3), nullptr, triangles) || !stripifier.Compute(result) ||
      result.stripCount != 1)
    return false;
  strip.clear();
  strip.reserve(result.lengths[0]);
  strip.assign(result.indices, result.indices + result.lengths[0]);
  return true;
}
