// The triangle stripifier: the strips of small inputs, the refusal of
// non-manifold input, and the property that every input triangle appears in
// the strip exactly once with its winding.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Graphics/TriangleStripifier.h"
#include "Runtime/Graphics/TriangleStrips.h"
#include "Tests/Filters/MeshTestSupport.h"

namespace {

typedef std::tuple<uint32_t, uint32_t, uint32_t> Triangle;

// The triangle with its smallest vertex first, winding kept.
Triangle Canonical(uint32_t a, uint32_t b, uint32_t c) {
  if (b < a && b < c) return Triangle(b, c, a);
  if (c < a && c < b) return Triangle(c, a, b);
  return Triangle(a, b, c);
}

// Non-degenerate triangles of a strip with their winding, counted.
std::map<Triangle, int> StripTriangles(const std::vector<uint32_t>& strip) {
  std::map<Triangle, int> found;
  for (size_t k = 0; k + 2 < strip.size(); ++k) {
    const uint32_t a = strip[k], b = strip[k + 1], c = strip[k + 2];
    if (a == b || b == c || a == c) continue;
    ++found[k % 2 == 0 ? Canonical(a, b, c) : Canonical(b, a, c)];
  }
  return found;
}

TEST(TriangleStripifier, SmallInputs) {
  struct Case {
    const char* name;
    std::vector<uint32_t> triangles;
    std::vector<uint32_t> strip;
  } cases[] = {
      {"one triangle", {0, 1, 2}, {2, 0, 1}},
      {"two sharing an edge", {0, 1, 2, 2, 1, 3}, {3, 2, 1, 0}},
      {"two separate", {0, 1, 2, 3, 4, 5}, {2, 0, 1, 1, 5, 5, 5, 3, 4}},
      {"a fan", {0, 1, 2, 0, 2, 3, 0, 3, 4}, {1, 2, 0, 3, 4}},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> strip;
    ASSERT_TRUE(StripifyTriangles(c.triangles.data(), static_cast<uint32_t>(c.triangles.size()), strip)) << c.name;
    EXPECT_EQ(strip, c.strip) << c.name;
  }
  // Three triangles on the edge (0, 1): not a two-manifold.
  const uint32_t nonManifold[9] = {0, 1, 2, 1, 0, 3, 0, 1, 4};
  std::vector<uint32_t> strip;
  EXPECT_FALSE(StripifyTriangles(nonManifold, 9, strip));
  TriangleStripifier stripifier;
  StripifierResult result;
  EXPECT_FALSE(stripifier.Init(3, nullptr, nonManifold));
  EXPECT_FALSE(stripifier.Compute(result));
  // 16-bit input gives the same strip.
  const uint16_t fan16[9] = {0, 1, 2, 0, 2, 3, 0, 3, 4};
  ASSERT_TRUE(stripifier.Init(3, fan16, nullptr));
  ASSERT_TRUE(stripifier.Compute(result));
  EXPECT_EQ(std::vector<uint32_t>(result.indices, result.indices + result.lengths[0]),
            (std::vector<uint32_t>{1, 2, 0, 3, 4}));
}

TEST(TriangleStripifier, EveryTriangleOnceWithItsWinding) {
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    // A grid of cells, some left out, each split along a random diagonal:
    // every edge has at most two triangles.
    const int side = 2 + static_cast<int>(random() % 9);
    std::vector<uint32_t> triangles;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        if (random() % 4 == 0) continue;
        const uint32_t v = static_cast<uint32_t>(y * (side + 1) + x), s = static_cast<uint32_t>(side + 1);
        if (random() % 2)
          triangles.insert(triangles.end(), {v, v + s, v + 1, v + 1, v + s, v + s + 1});
        else
          triangles.insert(triangles.end(), {v, v + s, v + s + 1, v, v + s + 1, v + 1});
      }
    }
    if (triangles.empty()) continue;
    std::map<Triangle, int> expected;
    for (size_t t = 0; t < triangles.size(); t += 3)
      ++expected[Canonical(triangles[t], triangles[t + 1], triangles[t + 2])];
    std::vector<uint32_t> strip;
    ASSERT_TRUE(StripifyTriangles(triangles.data(), static_cast<uint32_t>(triangles.size()), strip)) << round;
    EXPECT_EQ(StripTriangles(strip), expected) << "round " << round;
  }
}

// Neighbours wound opposite ways share an edge that runs the same way in
// both: they must not be linked into one strip, or one of them flips.
TEST(TriangleStripifier, InconsistentWindingKeepsEveryTriangleAsGiven) {
  const uint32_t pair[6] = {0, 1, 2, 1, 2, 3};  // (1, 2) runs 1 -> 2 in both
  std::vector<uint32_t> strip;
  ASSERT_TRUE(StripifyTriangles(pair, 6, strip));
  EXPECT_EQ(StripTriangles(strip), (std::map<Triangle, int>{{Canonical(0, 1, 2), 1}, {Canonical(1, 2, 3), 1}}));
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    // A grid of cells, each triangle flipped at random.
    const int side = 1 + static_cast<int>(random() % 7);
    const uint32_t s = static_cast<uint32_t>(side + 1);
    std::vector<uint32_t> triangles;
    for (int y = 0; y < side; ++y)
      for (int x = 0; x < side; ++x) {
        const uint32_t v = static_cast<uint32_t>(y) * s + static_cast<uint32_t>(x);
        for (Triangle t : {Triangle(v, v + s, v + 1), Triangle(v + 1, v + s, v + s + 1)}) {
          if (random() % 2) std::swap(std::get<1>(t), std::get<2>(t));
          triangles.insert(triangles.end(), {std::get<0>(t), std::get<1>(t), std::get<2>(t)});
        }
      }
    std::map<Triangle, int> expected;
    for (size_t t = 0; t < triangles.size(); t += 3)
      ++expected[Canonical(triangles[t], triangles[t + 1], triangles[t + 2])];
    ASSERT_TRUE(StripifyTriangles(triangles.data(), static_cast<uint32_t>(triangles.size()), strip)) << round;
    EXPECT_EQ(StripTriangles(strip), expected) << "round " << round;
  }
}

// Optimize keeps a list whose strip would not draw exactly its triangles:
// lists with repeated vertices in a triangle, repeated triangles and mixed
// windings either become a strip of the same triangles or stay as given.
TEST(TriangleStripifier, OptimizeNeverChangesWhatIsDrawn) {
  EnsureMeshTestClassesRegistered();
  Mesh* mesh = NewTestMesh();
  std::vector<Vector3f> positions(6, Vector3f(0, 0, 0));
  ASSERT_TRUE(mesh->SetVertices(positions.data(), 6));
  std::mt19937 random(5);
  int strips = 0;
  for (int round = 0; round < 300; ++round) {
    std::vector<uint32_t> triangles(3 * (1 + random() % 6));
    for (uint32_t& index : triangles) index = random() % 6;
    ASSERT_TRUE(mesh->SetTriangles(triangles.data(), static_cast<uint32_t>(triangles.size()), 0, false));
    std::map<Triangle, int> expected;
    for (size_t t = 0; t < triangles.size(); t += 3) {
      const uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
      if (a != b && b != c && a != c) ++expected[Canonical(a, b, c)];
    }
    mesh->Optimize();
    std::vector<uint32_t> after;
    mesh->GetTriangles(0, after);
    std::map<Triangle, int> got;
    for (size_t t = 0; t < after.size(); t += 3) {
      const uint32_t a = after[t], b = after[t + 1], c = after[t + 2];
      if (a != b && b != c && a != c) ++got[Canonical(a, b, c)];
    }
    EXPECT_EQ(got, expected) << "round " << round;
    strips += mesh->GetSubMesh(0).isTriStrip != 0;
  }
  EXPECT_GT(strips, 0);
  DestroySingleObject(mesh);
}

TEST(TriangleStripifier, OptimizeTurnsAListIntoOneStrip) {
  EnsureMeshTestClassesRegistered();
  Mesh* mesh = NewTestMesh();
  const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0)};
  ASSERT_TRUE(mesh->SetVertices(positions, 4));
  const uint16_t triangles[6] = {0, 1, 2, 2, 1, 3};
  ASSERT_TRUE(mesh->SetTrianglesFrom16Bit(triangles, 6, 0, false));
  mesh->Optimize();
  EXPECT_EQ(mesh->GetSubMesh(0).isTriStrip, 2);
  EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 4u);
  EXPECT_EQ(mesh->GetSubMesh(0).triangleCount, 2u);
  std::vector<uint32_t> after;
  mesh->GetTriangles(0, after);
  std::map<Triangle, int> expected{{Canonical(0, 1, 2), 1}, {Canonical(2, 1, 3), 1}}, got;
  for (size_t t = 0; t < after.size(); t += 3) ++got[Canonical(after[t], after[t + 1], after[t + 2])];
  EXPECT_EQ(got, expected);
  DestroySingleObject(mesh);
}

}  // namespace

namespace {

TEST(TriangleStrips, CountAndConvert) {
  struct Case {
    std::vector<uint16_t> strip;
    int triangles;
    std::vector<uint32_t> list;
  } cases[] = {
      {{0, 1, 2, 3}, 2, {0, 1, 2, 2, 1, 3}},
      {{0, 1, 2, 2, 3, 3, 4, 5}, 2, {0, 1, 2, 4, 3, 5}},
      {{0, 1}, 0, {}},
      {{}, 0, {}},
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.strip.size());
    EXPECT_EQ(CountStripTriangles(c.strip.data(), n), c.triangles);
    const std::vector<uint32_t> wide(c.strip.begin(), c.strip.end());
    EXPECT_EQ(CountStripTriangles32(wide.data(), n), c.triangles);
    std::vector<uint32_t> list{9, 9, 9};  // what was there stays in front
    StripToTriangles(c.strip.data(), n, list);
    std::vector<uint32_t> expected{9, 9, 9};
    expected.insert(expected.end(), c.list.begin(), c.list.end());
    EXPECT_EQ(list, expected);
  }
  const uint32_t nonManifold[9] = {0, 1, 2, 1, 0, 3, 0, 1, 4};
  std::vector<uint32_t> untouched{7};
  EXPECT_FALSE(StripifyIndices(nonManifold, 9, untouched));
  EXPECT_EQ(untouched, std::vector<uint32_t>{7});
  const uint32_t two[6] = {0, 1, 2, 2, 1, 3};
  EXPECT_TRUE(StripifyIndices(two, 6, untouched));
  EXPECT_EQ(untouched, (std::vector<uint32_t>{3, 2, 1, 0}));
}

}  // namespace
