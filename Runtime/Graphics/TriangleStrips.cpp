/*
 * Builds, counts and expands triangle strips, where the strip triangle at an odd position k draws
 * with its first two indices swapped so that every triangle keeps the list's winding.
 * StripifyIndices runs the stripifier on a 32-bit list and keeps its one strip only if
 * StripHoldsTriangles confirms that the strip draws the same multiset of triangles. It compares
 * them by rotating each triangle to a fixed start and sorting both lists.
 */
#include "Runtime/Graphics/TriangleStrips.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "Runtime/Graphics/TriangleStripifier.h"

namespace {

template <class Index>
int CountTriangles(const Index* strip, int count) {
  int triangles = 0;
  // Fewer than three indices never enter the loop and give 0.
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
  // At most count - 2 triangles of three indices each, so 3 * count is enough.
  triangles.reserve(triangles.size() + 3 * static_cast<size_t>(count));
  for (int i = 0; i + 2 < count; ++i) {
    const uint32_t a = strip[i], b = strip[i + 1], c = strip[i + 2];
    if (a == b || b == c || a == c) continue;
    // Odd positions swap the first two indices: in the strip 0 1 2 3, position 1 is (1, 2, 3) and
    // is appended as 2, 1, 3.
    if (i % 2 == 0)
      triangles.insert(triangles.end(), {a, b, c});
    else
      triangles.insert(triangles.end(), {b, a, c});
  }
}

namespace {

typedef std::array<uint32_t, 3> Triangle;

// The triangle turned so that its smallest vertex comes first (winding kept).
Triangle Turned(uint32_t a, uint32_t b, uint32_t c) {
  // Rotation keeps the cyclic order, so (5, 2, 7) becomes (2, 7, 5), and a triangle with reversed
  // winding stays different.
  if (b < a && b < c) return {b, c, a};
  if (c < a && c < b) return {c, a, b};
  return {a, b, c};
}

// Whether the strip draws exactly the list's non-degenerate triangles, each
// as often as the list has it and with its winding.
bool StripHoldsTriangles(const uint32_t* list, int count, const uint32_t* strip, uint32_t length) {
  std::vector<Triangle> expected, drawn;
  // Leftover indices after the last full triple are ignored, matching count / 3 in
  // StripifyIndices.
  for (int t = 0; t + 2 < count; t += 3) {
    const uint32_t a = list[t], b = list[t + 1], c = list[t + 2];
    if (a != b && b != c && a != c) expected.push_back(Turned(a, b, c));
  }
  for (uint32_t k = 0; k + 2 < length; ++k) {
    const uint32_t a = strip[k], b = strip[k + 1], c = strip[k + 2];
    if (a == b || b == c || a == c) continue;
    drawn.push_back(k % 2 == 0 ? Turned(a, b, c) : Turned(b, a, c));
  }
  // Differing counts already mean a lost or repeated triangle, so no sort is needed.
  if (expected.size() != drawn.size()) return false;
  std::sort(expected.begin(), expected.end());
  std::sort(drawn.begin(), drawn.end());
  return expected == drawn;
}

}  // namespace

bool StripifyIndices(const uint32_t* triangles, int count, std::vector<uint32_t>& strip) {
  // Checked before the unsigned cast, which would turn a negative count into a huge triangle
  // count.
  if (count < 0) return false;
  TriangleStripifier stripifier;
  StripifierResult result;
  if (!stripifier.Init(static_cast<uint32_t>(count / 3), nullptr, triangles) || !stripifier.Compute(result) ||
      result.stripCount != 1)
    return false;
  // A strip that would lose, repeat or flip a triangle is not used.
  if (!StripHoldsTriangles(triangles, count, result.indices, result.lengths[0])) return false;
  // The output is touched only after every check has passed.
  strip.clear();
  strip.reserve(result.lengths[0]);
  strip.assign(result.indices, result.indices + result.lengths[0]);
  return true;
}
