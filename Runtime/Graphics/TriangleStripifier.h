#pragma once
// Turns an indexed triangle list into one triangle strip holding the same
// triangles with the same winding: adjacency from radix-sorted edges, strips
// grown greedily from the least connected triangles (three starting edges
// tried per strip, the longest kept), then all strips joined by degenerate
// triangles. The input must be a two-manifold (no edge shared by three or
// more triangles).
#include <cstdint>
#include <vector>

// Stable radix sort of 32-bit keys. The order survives between sorts: each
// sort starts from the order the previous one produced, so sorting by keys
// of increasing significance gives a multi-key order.
class RadixSorter {
 public:
  // The indices of the keys in sorted order (valid until the next sort).
  const uint32_t* Sort(const uint32_t* keys, uint32_t count, bool isSigned);

 private:
  std::vector<uint32_t> m_Ranks, m_Scratch;
};

struct StripifierResult {
  uint32_t stripCount = 0;
  const uint32_t* lengths = nullptr;  // one per strip
  const uint32_t* indices = nullptr;  // all strips one after another
};

class TriangleStripifier {
 public:
  // Builds the adjacency of triangleCount triangles from exactly one of the
  // two index arrays (three per triangle). False, with no adjacency, when an
  // edge has three or more triangles.
  bool Init(uint32_t triangleCount, const uint16_t* indices16, const uint32_t* indices32);
  // The joined strip (count 1); the buffers stay owned by the stripifier.
  // False without an adjacency.
  bool Compute(StripifierResult& result);

 private:
  struct AdjacentTriangle {
    uint32_t v[3];
    uint32_t link[3];  // across (a, b), (a, c), (b, c); -1 none, else triangle | edge << 30
  };
  uint32_t TrackStrip(uint32_t triangle, uint32_t oldest, uint32_t middle, uint32_t* strip, uint32_t* triangles,
                      std::vector<uint8_t>& used) const;
  uint32_t ComputeStrip(uint32_t start, std::vector<uint8_t>& used);

  std::vector<AdjacentTriangle> m_Triangles;
  bool m_HasAdjacency = false;
  std::vector<uint32_t> m_StripLengths, m_StripIndices;
  std::vector<uint32_t> m_Joined;
  uint32_t m_JoinedLength = 0;
};

// Convenience for mesh optimisation: the single strip of a list of 32-bit
// indices (count / 3 triangles). False when the stripifier fails.
bool StripifyTriangles(const uint32_t* indices, uint32_t count, std::vector<uint32_t>& strip);
