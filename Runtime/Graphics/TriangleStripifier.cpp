/*
 * Turns an indexed triangle list into one triangle strip. Init reads 16- or 32-bit indices and
 * radix-sorts every triangle's three undirected edges so that triangles sharing an edge sit
 * together. It then links each pair of same-wound neighbours; a third triangle on an edge, or an
 * edge it cannot find, rejects the mesh. Compute needs a successful Init: it starts strips at the
 * least connected unused triangles, grows each both ways, fixes its winding and joins all strips
 * with degenerate triangles. StripifyTriangles runs both steps on a 32-bit list.
 */
#include "Runtime/Graphics/TriangleStripifier.h"

#include <algorithm>
#include <cstring>

namespace {

// Marks a border edge with no same-wound neighbour; OppositeVertex also returns it when the pair
// is not an edge.
constexpr uint32_t kNoLink = 0xFFFFFFFFu;

// Matches in either direction: 0 for v0-v1, 1 for v0-v2, 2 for v1-v2, 255 when x-y is not an edge;
// the top bits of a link store this numbering.
uint8_t FindTriangleEdge(const uint32_t* v, uint32_t x, uint32_t y) {
  auto is = [&](uint32_t p, uint32_t q) { return (x == p && y == q) || (x == q && y == p); };
  if (is(v[0], v[1])) return 0;
  if (is(v[0], v[2])) return 1;
  if (is(v[1], v[2])) return 2;
  return 255;
}

// Whether the triangle runs from x to y in its own vertex order.
bool RunsFrom(const uint32_t* v, uint32_t x, uint32_t y) {
  return (v[0] == x && v[1] == y) || (v[1] == x && v[2] == y) || (v[2] == x && v[0] == y);
}

uint32_t OppositeVertex(const uint32_t* v, uint32_t x, uint32_t y) {
  switch (FindTriangleEdge(v, x, y)) {
    case 0: return v[2];
    case 1: return v[1];
    case 2: return v[0];
    default: return kNoLink;
  }
}

}  // namespace

// Returns indices into keys in ascending order, compared as int32 when isSigned. Ranks persist
// between calls and reset only when count grows, so each call sorts stably by the new key, and
// earlier keys break ties: Init sorts by owner, then smaller, then larger.
const uint32_t* RadixSorter::Sort(const uint32_t* keys, uint32_t count, bool isSigned) {
  if (count > m_Ranks.size()) {
    m_Ranks.resize(count);
    m_Scratch.resize(count);
    for (uint32_t i = 0; i < count; ++i) m_Ranks[i] = i;
  }
  uint32_t histogram[4][256] = {};
  bool sorted = true;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t key = keys[i];
    for (int b = 0; b < 4; ++b) ++histogram[b][(key >> (8 * b)) & 0xFF];
    if (i > 0 && sorted) {
      const uint32_t previous = keys[m_Ranks[i - 1]], current = keys[m_Ranks[i]];
      sorted = isSigned ? static_cast<int32_t>(previous) <= static_cast<int32_t>(current) : previous <= current;
    }
  }
  // Keys already in rank order need no pass, and the previous order stands.
  if (sorted) return m_Ranks.data();
  // Signed keys need top bytes 128-255 (negatives) placed first; for keys -1 and 2, negatives is
  // 1, so -1 lands at 0 and 2 at 1.
  uint32_t negatives = 0;
  if (isSigned)
    for (int v = 128; v < 256; ++v) negatives += histogram[3][v];
  for (int b = 0; b < 4; ++b) {
    const uint32_t* counts = histogram[b];
    int first = 0;
    while (first < 256 && counts[first] == 0) ++first;
    // A byte shared by every key cannot change the order, so its pass is skipped.
    if (first < 256 && counts[first] == count) continue;
    uint32_t offset[256];
    if (b == 3 && isSigned) {
      offset[0] = negatives;
      for (int v = 1; v < 128; ++v) offset[v] = offset[v - 1] + counts[v - 1];
      offset[128] = 0;
      for (int v = 129; v < 256; ++v) offset[v] = offset[v - 1] + counts[v - 1];
    } else {
      offset[0] = 0;
      for (int v = 1; v < 256; ++v) offset[v] = offset[v - 1] + counts[v - 1];
    }
    // Scattering in current rank order keeps the pass stable.
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t index = m_Ranks[i];
      m_Scratch[offset[(keys[index] >> (8 * b)) & 0xFF]++] = index;
    }
    std::swap(m_Ranks, m_Scratch);
  }
  return m_Ranks.data();
}

// Exactly one index pointer must be non-null; on failure m_HasAdjacency stays false, so Compute
// refuses.
bool TriangleStripifier::Init(uint32_t triangleCount, const uint16_t* indices16, const uint32_t* indices32) {
  m_Triangles.clear();
  m_HasAdjacency = false;
  if ((indices16 == nullptr) == (indices32 == nullptr)) return false;
  m_Triangles.resize(triangleCount);
  const uint32_t edgeCount = triangleCount * 3;
  std::vector<uint32_t> smaller(edgeCount), larger(edgeCount), owner(edgeCount);
  for (uint32_t t = 0; t < triangleCount; ++t) {
    AdjacentTriangle& triangle = m_Triangles[t];
    for (int k = 0; k < 3; ++k) {
      triangle.v[k] = indices16 ? indices16[3 * t + k] : indices32[3 * t + k];
      triangle.link[k] = kNoLink;
    }
    // Stored as (smaller, larger) so both directions of a shared edge get one key.
    const uint32_t pairs[3][2] = {{triangle.v[0], triangle.v[1]}, {triangle.v[0], triangle.v[2]},
                                  {triangle.v[1], triangle.v[2]}};
    for (int k = 0; k < 3; ++k) {
      smaller[3 * t + k] = std::min(pairs[k][0], pairs[k][1]);
      larger[3 * t + k] = std::max(pairs[k][0], pairs[k][1]);
      owner[3 * t + k] = t;
    }
  }
  RadixSorter sorter;
  sorter.Sort(owner.data(), edgeCount, true);
  sorter.Sort(smaller.data(), edgeCount, true);
  const uint32_t* order = sorter.Sort(larger.data(), edgeCount, true);

  uint32_t run[2] = {0, 0};
  uint32_t runLength = 0;
  uint32_t runSmaller = 0, runLarger = 0;
  // Runs one step past the end to flush the last run; a run of one is a border and gets no link.
  for (uint32_t i = 0; i <= edgeCount; ++i) {
    const bool ends = i == edgeCount || (runLength > 0 && (smaller[order[i]] != runSmaller || larger[order[i]] != runLarger));
    if (ends && runLength == 2) {
      AdjacentTriangle& first = m_Triangles[run[0]];
      AdjacentTriangle& second = m_Triangles[run[1]];
      const uint8_t e0 = FindTriangleEdge(first.v, runSmaller, runLarger);
      const uint8_t e1 = FindTriangleEdge(second.v, runSmaller, runLarger);
      if (e0 == 255 || e1 == 255) {
        m_Triangles.clear();
        return false;
      }
      // Only neighbours wound the same way run their shared edge in
      // opposite directions; a strip through any other pair would flip one.
      if (RunsFrom(first.v, runSmaller, runLarger) != RunsFrom(second.v, runSmaller, runLarger)) {
        // The neighbour's index goes in the low 30 bits and its edge index in the top two, so
        // triangle indices must stay below 2^30.
        first.link[e0] = run[1] | static_cast<uint32_t>(e1) << 30;
        second.link[e1] = run[0] | static_cast<uint32_t>(e0) << 30;
      }
    }
    if (i == edgeCount) break;
    if (ends) runLength = 0;
    if (runLength == 2) {
      // A third triangle on one edge: not a two-manifold.
      m_Triangles.clear();
      return false;
    }
    runSmaller = smaller[order[i]];
    runLarger = larger[order[i]];
    run[runLength++] = owner[order[i]];
  }
  m_HasAdjacency = true;
  return true;
}

// Each step appends the vertex opposite the edge (oldest, middle), then crosses the edge (middle,
// newest) to its linked neighbour. It stops at a border, a used triangle or a missing edge, marks
// visited triangles in used and returns vertices, which is triangles plus two.
uint32_t TriangleStripifier::TrackStrip(uint32_t triangle, uint32_t oldest, uint32_t middle, uint32_t* strip,
                                        uint32_t* triangles, std::vector<uint8_t>& used) const {
  strip[0] = oldest;
  strip[1] = middle;
  uint32_t length = 2, count = 0;
  for (;;) {
    const AdjacentTriangle& current = m_Triangles[triangle];
    const uint32_t newest = OppositeVertex(current.v, oldest, middle);
    strip[length++] = newest;
    triangles[count++] = triangle;
    used[triangle] = 1;
    const uint8_t edge = FindTriangleEdge(current.v, middle, newest);
    if (edge == 255) break;
    const uint32_t link = current.link[edge];
    if (link == kNoLink) break;
    const uint32_t next = link & 0x3FFFFFFFu;
    if (used[next]) break;
    oldest = middle;
    middle = newest;
    triangle = next;
  }
  return length;
}

// Tries the three start edges in the triangle's own winding on a copy of used, so losing attempts
// leave no marks; the first strictly longest wins.
uint32_t TriangleStripifier::ComputeStrip(uint32_t start, std::vector<uint8_t>& used) {
  const uint32_t triangleCount = static_cast<uint32_t>(m_Triangles.size());
  const uint32_t* v = m_Triangles[start].v;
  const uint32_t starts[3][2] = {{v[0], v[1]}, {v[2], v[0]}, {v[1], v[2]}};
  std::vector<uint32_t> bestVertices, bestTriangles;
  uint32_t bestLength = 0, bestForward = 0;
  for (const auto& edge : starts) {
    std::vector<uint8_t> attemptUsed = used;
    std::vector<uint32_t> vertices(triangleCount + 5), triangles(triangleCount + 2);
    const uint32_t forward = TrackStrip(start, edge[0], edge[1], vertices.data(), triangles.data(), attemptUsed);
    // Reversal puts the start triangle last with its vertices reversed; the backward walk restarts
    // from it and overwrites the three shared vertices, so forward 5 and backward 4 give 6
    // vertices.
    std::reverse(vertices.begin(), vertices.begin() + forward);
    std::reverse(triangles.begin(), triangles.begin() + (forward - 2));
    const uint32_t backward = TrackStrip(start, vertices[forward - 3], vertices[forward - 2],
                                         vertices.data() + (forward - 3), triangles.data() + (forward - 3), attemptUsed);
    const uint32_t length = forward + backward - 3;
    if (length > bestLength) {
      bestLength = length;
      bestForward = forward;
      vertices.resize(length);
      triangles.resize(length - 2);
      bestVertices.swap(vertices);
      bestTriangles.swap(triangles);
    }
  }
  for (uint32_t triangle : bestTriangles) used[triangle] = 1;
  const uint32_t stripTriangles = bestLength - 2;
  // The start triangle sits at position bestForward - 3 with reversed vertices, which is correct
  // only at an odd position; an odd bestForward makes it even.
  if (bestForward % 2 == 1) {
    if (bestLength == 3 || bestLength == 4) {
      std::swap(bestVertices[1], bestVertices[2]);
    } else {
      std::reverse(bestVertices.begin(), bestVertices.end());
      // Reversal alone fixes the winding only for odd lengths; an even length also doubles its
      // first vertex to shift every triangle's parity.
      if ((bestLength - bestForward) % 2 == 1) bestVertices.insert(bestVertices.begin(), bestVertices.front());
    }
  }
  m_StripIndices.insert(m_StripIndices.end(), bestVertices.begin(), bestVertices.end());
  // The stored length counts a doubled vertex; the return value counts triangles only.
  m_StripLengths.push_back(static_cast<uint32_t>(bestVertices.size()));
  return stripTriangles;
}

bool TriangleStripifier::Compute(StripifierResult& result) {
  if (!m_HasAdjacency) return false;
  const uint32_t triangleCount = static_cast<uint32_t>(m_Triangles.size());
  m_StripLengths.clear();
  m_StripIndices.clear();
  std::vector<uint8_t> used(triangleCount, 0);
  // Linked neighbours per triangle, 0 to 3; order lists the least connected first.
  std::vector<uint32_t> connectivity(triangleCount);
  for (uint32_t t = 0; t < triangleCount; ++t)
    for (uint32_t link : m_Triangles[t].link) connectivity[t] += link != kNoLink;
  RadixSorter sorter;
  const uint32_t* order = sorter.Sort(connectivity.data(), triangleCount, true);
  uint32_t covered = 0, cursor = 0;
  // Each strip covers at least its start triangle, so the loop ends.
  while (covered < triangleCount) {
    while (used[order[cursor]]) ++cursor;
    covered += ComputeStrip(order[cursor], used);
  }

  // Join the strips with degenerate triangles, keeping every strip's winding.
  m_Joined.clear();
  uint32_t total = 0;
  const uint32_t* strip = m_StripIndices.data();
  for (size_t k = 0; k < m_StripLengths.size(); ++k) {
    uint32_t length = m_StripLengths[k];
    const uint32_t* first = strip;
    if (k > 0) {
      // A strip keeps its winding only from an even index. With 5 indices and strip a b c: last
      // and a go to 5 and 6, a again to 7, and the strip starts at 8; a leading doubled vertex is
      // dropped instead of adding one.
      const bool odd = total % 2 == 1;
      m_Joined.push_back(m_Joined.back());
      m_Joined.push_back(first[0]);
      total += 2;
      if (odd) {
        if (length > 1 && first[0] == first[1]) {
          ++first;
          --length;
        } else {
          m_Joined.push_back(first[0]);
          total += 1;
        }
      }
    }
    m_Joined.insert(m_Joined.end(), first, first + length);
    total += length;
    strip += m_StripLengths[k];
  }
  m_JoinedLength = total;
  // The pointers refer to this object's storage and change on the next Compute.
  result.stripCount = 1;
  result.lengths = &m_JoinedLength;
  result.indices = m_Joined.data();
  return true;
}

// count is in indices; a trailing partial triangle is ignored, and strip stays empty on failure.
bool StripifyTriangles(const uint32_t* indices, uint32_t count, std::vector<uint32_t>& strip) {
  strip.clear();
  if (count < 3) return false;
  TriangleStripifier stripifier;
  StripifierResult result;
  if (!stripifier.Init(count / 3, nullptr, indices) || !stripifier.Compute(result)) return false;
  strip.assign(result.indices, result.indices + result.lengths[0]);
  return true;
}
