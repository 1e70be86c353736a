// Mesh throughput, each figure beside its reference from the same run:
// - reading a compressed mesh of 65000 vertices (its packed bits unpacked
//   into positions, normals, texture coordinates and indices) against
//   memcpy of the unpacked arrays;
// - setting the positions, texture coordinates and colours of a 4000-vertex
//   mesh and drawing it through its vertex buffer (interleaving and upload
//   included) against memcpy of the channel bytes;
// - combining 500 meshes of 24 vertices (positions, normals, texture
//   coordinates, 36 indices each), every one placed by its own matrix,
//   into one mesh, against a bare loop that transforms and copies the same
//   channels;
// - stripifying a grid of 100k triangles, against the O(n log n) core of
//   any adjacency build: sorting the triangles' edges and pairing them
//   (not a copy: the reference a stripifier's adjacency build is held to);
// - the strided vertex transform of 1000 interleaved vertices (position,
//   normal, colour, uv) by its fast table routine and by the portable loop,
//   against a bare loop doing the same arithmetic (translation first) and
//   word copies.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "Benchmarks/BenchmarkDevice.h"
#include "Benchmarks/SameRunRatio.h"
#include "External/pixwright/Library/ChannelBindingSet.h"
#include "Platform/Shell/GLES.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Deformation/TransformVertices.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshCombiner.h"
#include "Runtime/Filters/Mesh/MeshSubsetDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/TriangleStripifier.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/GLSupport/GLESTestContext.h"
#include "Tests/Support/TestStartUp.h"

namespace {

const char* const kLoadName = "BM_LoadCompressedMesh";
const char* const kLoadCopyName = "BM_CopyUnpackedArrays";
const char* const kUpdateName = "BM_SetChannelsAndDraw";
const char* const kUpdateCopyName = "BM_CopyChannelBytes";
const int kLoadVertices = 65000;
const int kDrawVertices = 4000;

// Runs the engine start-up with RegisterEngineClasses before each Mesh is created through its
// class ID, then Reset gives the new mesh its default state.
Mesh* NewMesh() {
  RunTestStartUp(&RegisterEngineClasses);
  Mesh* mesh = static_cast<Mesh*>(Object::CreateInstance(ClassID(Mesh)));
  mesh->Reset();
  return mesh;
}

// A wavy grid of about count vertices with normals and texture coordinates.
void FillGrid(Mesh& mesh, int count) {
  // side is floor(sqrt(count)) and vertex i sits at column i % side, row i / side; for 65000 that
  // is side 254 with 255 full rows and 230 vertices in a last partial row, and for 4000 it is side
  // 63 with 31 vertices in row 63.
  const int side = static_cast<int>(std::sqrt(static_cast<double>(count)));
  std::vector<Vector3f> positions, normals;
  std::vector<Vector2f> uv;
  for (int i = 0; i < count; ++i) {
    const float x = static_cast<float>(i % side), z = static_cast<float>(i / side);
    positions.push_back(Vector3f(x, std::sin(x * 0.1f) * std::cos(z * 0.1f), z));
    normals.push_back(Normalize(Vector3f(std::sin(x), 1, std::cos(z))));
    uv.push_back(Vector2f(x / side, z / side));
  }
  mesh.SetVertices(positions.data(), count);
  mesh.SetNormals(normals.data(), count);
  mesh.SetUV(uv.data(), count);
  std::vector<uint32_t> indices;
  // Each vertex with a vertex below and to its right gets two triangles; the last column is
  // skipped because v + 1 would wrap to the next row (with side 63, i = 62 gives no quad).
  for (int i = 0; i + side + 1 < count; ++i) {
    if (i % side == side - 1) continue;
    const uint32_t v = static_cast<uint32_t>(i), s = static_cast<uint32_t>(side);
    indices.insert(indices.end(), {v, v + s, v + 1, v + 1, v + s, v + s + 1});
  }
  mesh.SetTriangles(indices.data(), static_cast<uint32_t>(indices.size()), 0, false);
}

// Built once: the serialized bytes of a compressed grid mesh, the packed stream size used as
// throughput, and the unpacked size the memcpy reference copies.
struct LoadFixture {
  std::vector<uint8_t> bytes;
  size_t packedBytes = 0;
  size_t unpackedBytes = 0;
  LoadFixture() {
    Mesh* mesh = NewMesh();
    FillGrid(*mesh, kLoadVertices);
    // Counted before compression: 12 bytes per position and per normal, 8 per texture coordinate,
    // plus the index buffer's size.
    unpackedBytes = mesh->GetVertices().size() * 12 + mesh->GetNormals().size() * 12 + mesh->GetUV().size() * 8 +
                    mesh->GetIndexBuffer().size();
    // Set before WriteObjectToVector, so the bytes the benchmark reads back are those written with
    // compression level 1.
    mesh->SetMeshCompression(1);
    WriteObjectToVector(*mesh, &bytes);
    CompressedMesh compressed;
    // Run again with the same level only to measure the packed streams; the result is not
    // serialized.
    CompressMesh(compressed, *mesh, 1);
    // packedBytes is the sum of the vertex, texture coordinate, normal, normal sign and triangle
    // stream sizes.
    for (const std::vector<uint8_t>* data :
         {&compressed.m_Vertices.m_Data, &compressed.m_UV.m_Data, &compressed.m_Normals.m_Data,
          &compressed.m_NormalSigns.m_Data, &compressed.m_Triangles.m_Data})
      packedBytes += data->size();
    DestroySingleObject(mesh);
  }
};
// Function-local static, so the fixture is built on first use and shared by the load benchmark,
// its reference and the summary in main.
LoadFixture& Load() {
  static LoadFixture fixture;
  return fixture;
}

void BM_LoadCompressedMesh(benchmark::State& state) {
  LoadFixture& fixture = Load();
  // One mesh is reused, and each iteration reads the same bytes into it.
  Mesh* mesh = NewMesh();
  for (auto _ : state) {
    ReadObjectFromVector(mesh, fixture.bytes);
    benchmark::DoNotOptimize(mesh->GetVertices().data());
  }
  // Reported against the packed size, so the throughput is of compressed input, not of the arrays
  // it expands to.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fixture.packedBytes));
  DestroySingleObject(mesh);
}
BENCHMARK(BM_LoadCompressedMesh)->Unit(benchmark::kMicrosecond);

void BM_CopyUnpackedArrays(benchmark::State& state) {
  const size_t bytes = Load().unpackedBytes;
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_CopyUnpackedArrays)->Unit(benchmark::kMicrosecond);

// Positions lie on a 64-wide grid, x = (i % 64) / 32 - 1, so for 4000 vertices x runs from -1 to
// 0.96875 and y up to 62 / 32 - 1 = 0.9375; each vertex carries 12 + 8 + 16 = 36 bytes, 144000 in
// all.
struct DrawChannels {
  std::vector<Vector3f> positions;
  std::vector<Vector2f> uv;
  std::vector<ColorRGBA> colors;
  DrawChannels() {
    for (int i = 0; i < kDrawVertices; ++i) {
      positions.push_back(Vector3f(static_cast<float>(i % 64) / 32 - 1, static_cast<float>(i / 64) / 32 - 1, 0));
      uv.push_back(Vector2f(0.5f, 0.5f));
      colors.push_back(ColorRGBA(1, 0.5f, 0.25f, 1));
    }
  }
  size_t Bytes() const { return positions.size() * 12 + uv.size() * 8 + colors.size() * 16; }
};

void BM_SetChannelsAndDraw(benchmark::State& state) {
  // Without a device the run is marked as skipped rather than timed.
  if (!StartBenchmarkDevice()) {
    state.SkipWithError("no OpenGL ES device");
    return;
  }
  TestFramebuffer framebuffer(64, 64);
  Mesh* mesh = NewMesh();
  FillGrid(*mesh, kDrawVertices);
  DrawChannels channels;
  // Only position, colour and texture coordinate 0 are bound; the grid's normals are set but not
  // bound.
  ChannelBindingSet binding;
  binding.Bind(kVertexChannelPosition, kShaderChannelVertex);
  binding.Bind(kVertexChannelColor, kShaderChannelColor);
  binding.Bind(kVertexChannelTexCoord0, kShaderChannelTexCoord0);
  // Each iteration replaces three channels and draws subset 0, so interleaving and upload are
  // inside the timed loop.
  for (auto _ : state) {
    mesh->SetVertices(channels.positions.data(), kDrawVertices);
    mesh->SetUV(channels.uv.data(), kDrawVertices);
    mesh->SetColors(channels.colors.data(), kDrawVertices);
    DrawMeshSubset(binding, *mesh, 0);
  }
  // Runs after timing ends and waits for queued GL work before the mesh is destroyed and the
  // device stopped.
  glFinish();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(channels.Bytes()));
  DestroySingleObject(mesh);
  StopBenchmarkDevice();
}
BENCHMARK(BM_SetChannelsAndDraw)->Unit(benchmark::kMicrosecond);

void BM_CopyChannelBytes(benchmark::State& state) {
  DrawChannels channels;
  const size_t bytes = channels.Bytes();
  std::vector<uint8_t> to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), channels.positions.data(), channels.positions.size() * 12);
    std::memcpy(to.data() + channels.positions.size() * 12, channels.uv.data(), channels.uv.size() * 8);
    // Same packing as Bytes(): positions at 0, texture coordinates at 12n and colours at 20n; for
    // n = 4000 these are 0, 48000 and 80000, ending at 144000.
    std::memcpy(to.data() + channels.positions.size() * 20, channels.colors.data(), channels.colors.size() * 16);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_CopyChannelBytes)->Unit(benchmark::kMicrosecond);

const char* const kCombineName = "BM_CombineMeshes";
const char* const kCombineCopyName = "BM_CopyCombinedOutput";
const char* const kStripName = "BM_StripifyGrid";
const char* const kSortName = "BM_SortEdgeAdjacency";
const int kMeshes = 500;
const int kCubeVertices = 24;
const int kCubeIndices = 36;
// 224 vertices per side give 223 * 223 = 49729 quads of two triangles, 99458 in total.
const int kGridSide = 224;  // 223 x 223 quads: 99458 triangles

// A unit cube with four vertices per face.
Mesh* NewCube() {
  Mesh* mesh = NewMesh();
  static const float kNormals[6][3] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
  std::vector<Vector3f> positions, normals;
  std::vector<Vector2f> uv;
  std::vector<uint32_t> indices;
  for (const auto& n : kNormals) {
    const Vector3f normal(n[0], n[1], n[2]);
    const Vector3f a = normal.x != 0 ? Vector3f(0, 1, 0) : Vector3f(1, 0, 0);
    const Vector3f b = Cross(normal, a);
    const uint32_t base = static_cast<uint32_t>(positions.size());
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& c : corners) {
      positions.push_back(normal * 0.5f + a * (c[0] * 0.5f) + b * (c[1] * 0.5f));
      normals.push_back(normal);
      uv.push_back(Vector2f(c[0] * 0.5f + 0.5f, c[1] * 0.5f + 0.5f));
    }
    // Two triangles per face share the diagonal from base to base + 2; six faces give the 36
    // indices kCubeIndices assumes.
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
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
  // Every instance points at the same cube, placed on a 25-wide grid of translations, so instance
  // 26 sits at (1, 1, 0).
  std::vector<CombineInstance> instances(kMeshes);
  for (int i = 0; i < kMeshes; ++i) {
    instances[size_t(i)].mesh = cube;
    instances[size_t(i)].transform.SetTranslate(Vector3f(float(i % 25), float(i / 25), 0));
  }
  for (auto _ : state) {
    CombineMeshes(instances, *output, true, true);
    benchmark::DoNotOptimize(output->GetVertices().data());
  }
  // Checked after timing: the output must hold 500 * 24 = 12000 vertices, otherwise the run is
  // reported as an error.
  if (output->GetVertices().size() != size_t(kMeshes * kCubeVertices)) state.SkipWithError("combining failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(CombinedBytes()));
  DestroySingleObject(output);
  DestroySingleObject(cube);
}
BENCHMARK(BM_CombineMeshes)->Unit(benchmark::kMicrosecond);

// The bare loop that does the combining's work on the same data: per
// instance, positions by its matrix, normals by its rotation, uv copied,
// indices moved past the vertices before them, into outputs sized in
// advance.
void BM_CopyCombinedOutput(benchmark::State& state) {
  Mesh* cube = NewCube();
  const std::vector<Vector3f>& positions = cube->GetVertices();
  const std::vector<Vector3f>& normals = cube->GetNormals();
  const std::vector<Vector2f>& uv = cube->GetUV();
  std::vector<uint32_t> triangles;
  cube->GetTriangles(0, triangles);
  // The same translations as BM_CombineMeshes, so both do the same per-instance work.
  std::vector<Matrix4x4f> matrices(kMeshes);
  for (int i = 0; i < kMeshes; ++i) matrices[size_t(i)].SetTranslate(Vector3f(float(i % 25), float(i / 25), 0));
  std::vector<Vector3f> outPositions(size_t(kMeshes) * kCubeVertices), outNormals(outPositions.size());
  std::vector<Vector2f> outUV(outPositions.size());
  std::vector<uint16_t> outIndices(size_t(kMeshes) * kCubeIndices);
  for (auto _ : state) {
    size_t v = 0, k = 0;
    for (int i = 0; i < kMeshes; ++i) {
      const Matrix4x4f& m = matrices[size_t(i)];
      // base is the number of vertices written so far, 24 * i for instance i; the largest, 11976,
      // fits in 16 bits.
      const uint16_t base = static_cast<uint16_t>(v);
      for (int j = 0; j < kCubeVertices; ++j, ++v) {
        outPositions[v] = m.MultiplyPoint3(positions[size_t(j)]);
        outNormals[v] = m.MultiplyVector3(normals[size_t(j)]);
        outUV[v] = uv[size_t(j)];
      }
      // Narrowed to 16 bits, matching the 2 bytes per index counted by CombinedBytes.
      for (uint32_t index : triangles) outIndices[k++] = static_cast<uint16_t>(base + index);
    }
    benchmark::DoNotOptimize(outPositions.data());
    benchmark::DoNotOptimize(outNormals.data());
    benchmark::DoNotOptimize(outUV.data());
    benchmark::DoNotOptimize(outIndices.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(CombinedBytes()));
  DestroySingleObject(cube);
}
BENCHMARK(BM_CopyCombinedOutput)->Unit(benchmark::kMicrosecond);

// A triangle list over a kGridSide x kGridSide grid of vertices.
const std::vector<uint32_t>& GridTriangles() {
  // Built once as a static; vertex (x, z) is z * kGridSide + x, and each quad is split into two
  // triangles with the same pattern as FillGrid.
  static const std::vector<uint32_t> indices = [] {
    std::vector<uint32_t> out;
    for (uint32_t z = 0; z + 1 < kGridSide; ++z)
      for (uint32_t x = 0; x + 1 < kGridSide; ++x) {
        const uint32_t v = z * kGridSide + x, s = kGridSide;
        out.insert(out.end(), {v, v + s, v + 1, v + 1, v + s, v + s + 1});
      }
    return out;
  }();
  return indices;
}

void BM_StripifyGrid(benchmark::State& state) {
  const std::vector<uint32_t>& indices = GridTriangles();
  std::vector<uint32_t> strip;
  for (auto _ : state) {
    strip.clear();
    // strip is cleared each iteration so output does not accumulate; a false return marks the run
    // as failed.
    if (!StripifyTriangles(indices.data(), uint32_t(indices.size()), strip)) state.SkipWithError("stripifier failed");
    benchmark::DoNotOptimize(strip.data());
  }
  // Reported per iteration as a plain value: 99458 for this grid.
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
  // Three edges per triangle, one per index, so both arrays match the index count.
  std::vector<Edge> edges(indices.size());
  std::vector<uint32_t> neighbour(indices.size());
  for (auto _ : state) {
    for (size_t t = 0; t < indices.size() / 3; ++t)
      for (size_t e = 0; e < 3; ++e) {
        // Edge e runs from corner e to corner (e + 1) % 3; storing the smaller vertex first gives
        // two triangles sharing an edge the same key whatever their winding.
        const uint32_t u = indices[t * 3 + e], v = indices[t * 3 + (e + 1) % 3];
        edges[t * 3 + e] = Edge{std::min(u, v), std::max(u, v), uint32_t(t)};
      }
    // Sorted on (a, b) only; which of two equal keys comes first is unspecified, and the pairing
    // below does not depend on it.
    std::sort(edges.begin(), edges.end(),
              [](const Edge& l, const Edge& r) { return l.a != r.a ? l.a < r.a : l.b < r.b; });
    // Equal neighbouring keys are the two triangles of a shared edge; ++i steps past the second,
    // and edges on the grid border match nothing and get no write.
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

const char* const kTransformFastName = "BM_TransformVerticesTable";
const char* const kTransformPortableName = "BM_TransformVerticesPortable";
const char* const kTransformBareName = "BM_TransformVerticesBareLoop";
const int kTransformVertices = 1000;

// All members are 4 bytes wide, so position is at 0, normal at 12, colour at 24, uv at 28, and a
// vertex is 36 bytes; the pointer offsets below rely on this.
struct SourceVertex {
  float position[3], normal[3];
  uint32_t color;
  float uv[2];
};

struct TransformFixture {
  std::vector<SourceVertex> source;
  std::vector<uint8_t> out;
  Matrix4x4f matrix;
  // out has room for one SourceVertex per source vertex, which the bare loop writes as records in
  // place.
  TransformFixture() : source(kTransformVertices), out(kTransformVertices * sizeof(SourceVertex)) {
    for (int i = 0; i < kTransformVertices; ++i) {
      SourceVertex& v = source[size_t(i)];
      const float f = float(i) * 0.01f;
      v = SourceVertex{{f, -f, 2 * f}, {0, 1, 0}, 0xFF00FF00u + uint32_t(i), {f, 1 - f}};
    }
    // Translation (1, 2, 3), a rotation by 0.7 about a normalised axis, and uniform scale 2, so
    // the transformed normals are not unit length.
    matrix.SetTRS(Vector3f(1, 2, 3), AxisAngleToQuaternion(Normalize(Vector3f(1, 0.3f, 0.2f)), 0.7f),
                  Vector3f(2, 2, 2));
  }
};

void BM_TransformVerticesTable(benchmark::State& state) {
  TransformFixture f;
  const uint8_t* base = reinterpret_cast<const uint8_t*>(f.source.data());
  for (auto _ : state) {
    // base, base + 12, base + 24 and base + 28 address the first vertex's position, normal, colour
    // and uv; stepping each by the 36-byte stride reaches the next vertex.
    TransformVerticesStrided(base, base + 12, base + 24, base + 28, nullptr, nullptr, f.out.data(), f.matrix,
                             kTransformVertices, sizeof(SourceVertex));
    benchmark::DoNotOptimize(f.out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kTransformVertices);
}
BENCHMARK(BM_TransformVerticesTable);

void BM_TransformVerticesPortable(benchmark::State& state) {
  TransformFixture f;
  const uint8_t* base = reinterpret_cast<const uint8_t*>(f.source.data());
  for (auto _ : state) {
    TransformVerticesStridedPortable(base, base + 12, base + 24, base + 28, nullptr, nullptr, f.out.data(), f.matrix,
                                     kTransformVertices, sizeof(SourceVertex));
    benchmark::DoNotOptimize(f.out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kTransformVertices);
}
BENCHMARK(BM_TransformVerticesPortable);

// What anyone would write for this layout: the same products and sums in
// the same order, the colour and uv copied as words.
void BM_TransformVerticesBareLoop(benchmark::State& state) {
  TransformFixture f;
  const float* m = f.matrix.GetPtr();
  for (auto _ : state) {
    SourceVertex* out = reinterpret_cast<SourceVertex*>(f.out.data());
    // Column-major elements loaded once per pass: the 3x3 part and the translation in m12, m13 and
    // m14.
    const float m0 = m[0], m1 = m[1], m2 = m[2], m4 = m[4], m5 = m[5], m6 = m[6], m8 = m[8], m9 = m[9],
                m10 = m[10], m12 = m[12], m13 = m[13], m14 = m[14];
    for (const SourceVertex& v : f.source) {
      const float* p = v.position;
      const float* n = v.normal;
      // The translation is added first and then the x, y and z terms in that order; normals use
      // only the 3x3 part and are not renormalised.
      out->position[0] = ((m12 + m0 * p[0]) + m4 * p[1]) + m8 * p[2];
      out->position[1] = ((m13 + m1 * p[0]) + m5 * p[1]) + m9 * p[2];
      out->position[2] = ((m14 + m2 * p[0]) + m6 * p[1]) + m10 * p[2];
      out->normal[0] = (m0 * n[0] + m4 * n[1]) + m8 * n[2];
      out->normal[1] = (m1 * n[0] + m5 * n[1]) + m9 * n[2];
      out->normal[2] = (m2 * n[0] + m6 * n[1]) + m10 * n[2];
      out->color = v.color;
      out->uv[0] = v.uv[0];
      out->uv[1] = v.uv[1];
      ++out;
    }
    benchmark::DoNotOptimize(f.out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kTransformVertices);
}
BENCHMARK(BM_TransformVerticesBareLoop);

}  // namespace

int main(int argc, char** argv) {
  // Each line is printed only when both names of its pair were run and the reference time is above
  // zero, so a benchmark filter leaves out a line instead of dividing by zero.
  return RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& times) {
    double load = 0, loadCopy = 0, update = 0, updateCopy = 0;
    if (times.Time(kLoadName, load) && times.Time(kLoadCopyName, loadCopy) && loadCopy > 0) {
      const LoadFixture& fixture = Load();
      // With the times in microseconds as the format labels them, bytes per microsecond read as
      // MB/s: 300000 packed bytes in 1000 us print as 300.0.
      std::printf("compressed mesh load: %.1f MB/s of packed bits (%zu bytes in %.1f us); memcpy of the %zu unpacked "
                  "bytes %.1f us: %.1fx the copy's time\n",
                  fixture.packedBytes / load, fixture.packedBytes, load, fixture.unpackedBytes, loadCopy,
                  load / loadCopy);
    }
    if (times.Time(kUpdateName, update) && times.Time(kUpdateCopyName, updateCopy) && updateCopy > 0)
      std::printf("set positions, uv, colours and draw, %d vertices: %.1f us; memcpy of the same bytes %.2f us: "
                  "%.1fx the copy's time\n",
                  kDrawVertices, update, updateCopy, update / updateCopy);
    double combine = 0, copy = 0, strip = 0, sort = 0;
    if (times.Time(kCombineName, combine) && times.Time(kCombineCopyName, copy) && copy > 0)
      std::printf("combining %d meshes of %d vertices: %.1f us; a bare loop writing the %zu output bytes %.2f us: %.2fx the "
                  "bare loop's time\n",
                  kMeshes, kCubeVertices, combine, CombinedBytes(), copy, combine / copy);
    double fast = 0, portable = 0, bare = 0;
    if (times.Time(kTransformFastName, fast) && times.Time(kTransformPortableName, portable) &&
        times.Time(kTransformBareName, bare) && bare > 0)
      std::printf("strided transform of %d vertices: table routine %.0f ns, portable loop %.0f ns; bare loop %.0f ns: "
                  "%.2fx and %.2fx its time\n",
                  kTransformVertices, fast, portable, bare, fast / bare, portable / bare);
    // The triangle count is recomputed from the static grid: 298374 indices give 99458.
    if (times.Time(kStripName, strip) && times.Time(kSortName, sort) && sort > 0)
      std::printf("stripifying %zu triangles: %.1f us; sorted edge adjacency of the same triangles %.1f us: %.2fx "
                  "its time\n",
                  GridTriangles().size() / 3, strip, sort, strip / sort);
  });
}
