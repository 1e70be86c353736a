// Mesh building throughput, each figure beside its reference from the same
// run:
// - combining 500 meshes of 24 vertices (positions, normals, texture
//   coordinates, 36 indices each), every one placed by its own matrix,
//   into one mesh, against memcpy of the combined output's bytes;
// - stripifying a grid of 100k triangles, against the O(n log n) core of
//   any adjacency build: sorting the triangles' edges and pairing them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Benchmarks/SameRunRatio.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshCombiner.h"
#include "Runtime/Graphics/TriangleStripifier.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Tests/Support/TestStartUp.h"

namespace {

// Each constant is the registered name of the benchmark function below it, and main looks each
// result up by exactly this string. If a function is renamed and its constant is not, that lookup
// fails and main skips the matching ratio line.
const char* const kCombineName = "BM_CombineMeshes";
const char* const kCombineCopyName = "BM_CopyCombinedOutput";
const char* const kStripName = "BM_StripifyGrid";
const char* const kSortName = "BM_SortEdgeAdjacency";
const int kMeshes = 500;
const int kCubeVertices = 24;
const int kCubeIndices = 36;
// A side of 224 vertices gives 223 quads per row and per column, and each quad is split into two
// triangles: 223 × 223 × 2 = 99458 triangles.
const int kGridSide = 224;  // 223 x 223 quads: 99458 triangles

Mesh* NewMesh() {
  RunTestStartUp(&RegisterEngineClasses);
  Mesh* mesh = static_cast<Mesh*>(Object::CreateInstance(ClassID(Mesh)));
  mesh->Reset();
  return mesh;
}

// A unit cube with four vertices per face.
Mesh* NewCube() {
  Mesh* mesh = NewMesh();
  // There is one outward normal per face, in the order −z, +z, −x, +x, −y, +y.
  static const float kNormals[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
  std::vector<Vector3f> positions, normals;
  std::vector<Vector2f> uv;
  std::vector<uint32_t> indices;
  for (const auto& n : kNormals) {
    const Vector3f normal(n[0], n[1], n[2]);
    // Tangent a is y for the two x faces and x for the other faces, so it is never parallel to the
    // normal. Then b = normal × a completes the face's frame. For example, normal (0,0,1) gives a
    // = (1,0,0) and b = (0,1,0).
    const Vector3f a = normal.x != 0 ? Vector3f(0, 1, 0) : Vector3f(1, 0, 0);
    const Vector3f b = Cross(normal, a);
    // base is the index of this face's first vertex (0, 4, 8, …, 20), so the six faces fill
    // exactly kCubeVertices = 24 slots.
    const uint32_t base = static_cast<uint32_t>(positions.size());
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners) {
      // Each corner is 0.5 out along the normal and ±0.5 along a and b, so every vertex lies on a
      // unit cube centred at the origin. The uv mapping sends corner (−1,−1) to (0,0) and corner
      // (1,1) to (1,1).
      positions.push_back(normal * 0.5f + a * (c[0] * 0.5f) + b * (c[1] * 0.5f));
      normals.push_back(normal);
      uv.push_back(Vector2f(c[0] * 0.5f + 0.5f, c[1] * 0.5f + 0.5f));
    }
    // Each quad becomes two triangles, (0,1,2) and (0,2,3), offset by base: 6 faces × 6 indices =
    // 36 = kCubeIndices.
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  // The counts passed here are the constants, not the vectors' sizes. They agree only because the
  // loop above produces exactly 24 vertices and 36 indices.
  mesh->SetVertices(positions.data(), kCubeVertices);
  mesh->SetNormals(normals.data(), kCubeVertices);
  mesh->SetUV(uv.data(), kCubeVertices);
  mesh->SetTriangles(indices.data(), kCubeIndices, 0, false);
  return mesh;
}

// Bytes of the combined mesh's channels and 16-bit indices.
size_t CombinedBytes() { return size_t(kMeshes) * (kCubeVertices * (12 + 12 + 8) + kCubeIndices * 2); }

void BM_CombineMeshes(benchmark::State& state) {
  Mesh* cube = NewCube();
  Mesh* output = NewMesh();
  std::vector<CombineInstance> instances(kMeshes);
  for (int i = 0; i < kMeshes; ++i) {
    instances[size_t(i)].mesh = cube;
    // The instances are laid out on a grid 25 wide, so i = 37 is translated to (12, 1, 0), and the
    // 500 instances fill 20 rows.
    instances[size_t(i)].transform.SetTranslate(Vector3f(float(i % 25), float(i / 25), 0));
  }
  for (auto _ : state) {
    CombineMeshes(instances, *output, true, true);
    benchmark::DoNotOptimize(output->GetVertices().data());
  }
  // This checks only the result of the last iteration: 500 × 24 = 12000 vertices. Any other count
  // reports an error instead of a throughput.
  if (output->GetVertices().size() != size_t(kMeshes * kCubeVertices)) state.SkipWithError("combining failed");
  // The bytes reported come from CombinedBytes (500 × (24 × 32 + 36 × 2) = 420000), not from the
  // mesh actually built, so this figure and the memcpy's are measured against the same byte count.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(CombinedBytes()));
  DestroySingleObject(output);
  DestroySingleObject(cube);
}
BENCHMARK(BM_CombineMeshes)->Unit(benchmark::kMicrosecond);

void BM_CopyCombinedOutput(benchmark::State& state) {
  const size_t bytes = CombinedBytes();
  // from is filled with ones and to starts zeroed. ClobberMemory after the copy makes the compiler
  // treat memory as read, so the memcpy cannot be dropped as a dead store.
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_CopyCombinedOutput)->Unit(benchmark::kMicrosecond);

// A triangle list over a kGridSide x kGridSide grid of vertices.
const std::vector<uint32_t>& GridTriangles() {
  // The static is built once, on the first call, by the immediately invoked lambda. Both grid
  // benchmarks and main's report share this one list.
  static const std::vector<uint32_t> indices = [] {
    std::vector<uint32_t> out;
    // Both loops stop one short of kGridSide, so v + s + 1 stays inside the 224 × 224 = 50176
    // vertices.
    for (uint32_t z = 0; z + 1 < kGridSide; ++z)
      for (uint32_t x = 0; x + 1 < kGridSide; ++x) {
        // v is the quad's corner at (x, z) and s is the row stride. Quad (0,0) yields triangles
        // (0, 224, 1) and (1, 224, 225).
        const uint32_t v = z * kGridSide + x, s = kGridSide;
        out.insert(out.end(), {v, v + s, v + 1, v + 1, v + s, v + s + 1});
      }
    return out;
  }();
  return indices;
}

void BM_StripifyGrid(benchmark::State& state) {
  const std::vector<uint32_t>& indices = GridTriangles();
  // clear() keeps the vector's capacity, so later iterations reuse the storage from earlier ones.
  std::vector<uint32_t> strip;
  for (auto _ : state) {
    strip.clear();
    if (!StripifyTriangles(indices.data(), uint32_t(indices.size()), strip)) state.SkipWithError("stripifier failed");
    benchmark::DoNotOptimize(strip.data());
  }
  // The counter reports 99458 triangles, which is the index count divided by 3.
  state.counters["triangles"] = double(indices.size() / 3);
}
BENCHMARK(BM_StripifyGrid)->Unit(benchmark::kMicrosecond);

// Every edge as (smaller vertex, larger vertex, triangle), sorted, with the
// neighbours paired off by a scan: what an adjacency build costs at least.
void BM_SortEdgeAdjacency(benchmark::State& state) {
  const std::vector<uint32_t>& indices = GridTriangles();
  struct Edge {
    uint32_t a, b, triangle;
  };
  // There is one Edge slot per index, three per triangle, for 298374 edges in total.
  std::vector<Edge> edges(indices.size());
  std::vector<uint32_t> neighbour(indices.size());
  for (auto _ : state) {
    for (size_t t = 0; t < indices.size() / 3; ++t)
      for (size_t e = 0; e < 3; ++e) {
        // Edge e of triangle t runs from its corner e to the next corner, and corner 2 wraps back
        // to corner 0.
        const uint32_t u = indices[t * 3 + e], v = indices[t * 3 + (e + 1) % 3];
        // Storing each edge as (min, max) gives both triangles that share an edge the same key,
        // whichever way each one winds.
        edges[t * 3 + e] = Edge{std::min(u, v), std::max(u, v), uint32_t(t)};
      }
    std::sort(edges.begin(), edges.end(),
              [](const Edge& l, const Edge& r) { return l.a != r.a ? l.a < r.a : l.b < r.b; });
    // After sorting, an edge shared by two triangles shows up as two adjacent equal keys. Each
    // entry of the pair receives the other's triangle, and ++i skips the partner. Boundary edges
    // have no match, and their slot keeps its earlier value. neighbour is indexed by sorted
    // position, not by the original edge.
    for (size_t i = 0; i + 1 < edges.size(); ++i)
      if (edges[i].a == edges[i + 1].a && edges[i].b == edges[i + 1].b) {
        neighbour[i] = edges[i + 1].triangle;
        neighbour[i + 1] = edges[i].triangle;
        ++i;
      }
    benchmark::DoNotOptimize(neighbour.data());
  }
}
BENCHMARK(BM_SortEdgeAdjacency)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& times) {
    double combine = 0, copy = 0, strip = 0, sort = 0;
    // A ratio is printed only when both times are found and the denominator is positive, which
    // rules out division by zero.
    if (times.Time(kCombineName, combine) && times.Time(kCombineCopyName, copy) && copy > 0)
      std::printf("combining %d meshes of %d vertices: %.1f us; memcpy of the %zu output bytes %.2f us: %.1fx the "
                  "copy's time\n",
                  kMeshes, kCubeVertices, combine, CombinedBytes(), copy, combine / copy);
    if (times.Time(kStripName, strip) && times.Time(kSortName, sort) && sort > 0)
      std::printf("stripifying %zu triangles: %.1f us; sorted edge adjacency of the same triangles %.1f us: %.2fx "
                  "its time\n",
                  GridTriangles().size() / 3, strip, sort, strip / sort);
  });
}
