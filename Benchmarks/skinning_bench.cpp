// Skinning a 10 000-vertex mesh (position, normal, one texture coordinate)
// with 24 bones at 1, 2 and 4 bones a vertex, against a bare loop doing the
// same weighted matrix products over the same contiguous arrays, from the
// same run. Built without floating-point contraction, like the routines.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Benchmarks/SameRunRatio.h"
#include "Runtime/Filters/Deformation/SkinVertices.h"
#include "Runtime/Filters/Mesh/MeshTypes.h"
#include "Runtime/GfxDevice/VBO.h"

namespace {

// Times the engine's vertex skinning routine against a plain C++ loop that does the same
// arithmetic on the same mesh data. GetMesh builds one deterministic mesh, shared by every run:
// bone and bind-pose matrices, packed vertices and 1-, 2- and 4-bone influence arrays.
// BM_SkinVertices passes these to SkinVertices through a SkinMeshInfo. BM_BareSkinningLoop blends
// a precomputed palette per vertex and writes into the same destination buffer. main pairs the two
// results for each bone count and prints their ratio.
const int kVertices = 10000;
const int kBones = 24;
// 12 bytes of position, 12 of normal and 8 of texture coordinate; the bare loop relies on these
// offsets (24 and 8 byte copies).
const int kStride = 32;  // position, normal, texture coordinate

struct Mesh {
  std::vector<uint8_t> source, destination;
  std::vector<Matrix4x4f> bones, bindPoses, palette;
  std::vector<int32_t> one;
  std::vector<BoneInfluence2> two;
  std::vector<BoneInfluence> four;
};

Mesh& GetMesh() {
  static Mesh mesh;
  // The mesh is built on the first call only, so both benchmarks and every bone count read
  // identical data.
  if (!mesh.source.empty()) return mesh;
  // Fixed seed: every run skins the same numbers.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f), weight(0.05f, 1.0f);
  std::uniform_int_distribution<int> bone(0, kBones - 1);
  for (int b = 0; b < kBones; ++b) {
    Matrix4x4f m, bind;
    for (int i = 0; i < 16; ++i) m[i] = value(random), bind[i] = value(random);
    // Clearing elements 3, 7 and 11 and setting 15 to 1 makes each matrix affine (bottom row 0 0 0
    // 1 in this column-major layout).
    m[3] = m[7] = m[11] = bind[3] = bind[7] = bind[11] = 0.0f;
    m[15] = bind[15] = 1.0f;
    mesh.bones.push_back(m);
    mesh.bindPoses.push_back(bind);
  }
  mesh.source.resize(size_t(kVertices) * kStride);
  for (size_t i = 0; i < mesh.source.size(); i += 4) {
    const float f = value(random);
    std::memcpy(&mesh.source[i], &f, 4);
  }
  mesh.destination.resize(mesh.source.size());
  for (int v = 0; v < kVertices; ++v) {
    BoneInfluence b;
    float sum = 0;
    // Weights are drawn from [0.05, 1), so each sum is above 0.2 and the division below never
    // divides by zero.
    for (int k = 0; k < 4; ++k) b.weight[k] = weight(random), b.boneIndex[k] = bone(random), sum += b.weight[k];
    for (float& w : b.weight) w /= sum;
    mesh.four.push_back(b);
    const float pair = b.weight[0] + b.weight[1];
    // The two-bone set keeps the first two influences, rescaled to sum to 1. For example, weights
    // 0.3 and 0.1 become 0.75 and 0.25.
    mesh.two.push_back(BoneInfluence2{{b.weight[0] / pair, b.weight[1] / pair}, {b.boneIndex[0], b.boneIndex[1]}});
    mesh.one.push_back(b.boneIndex[0]);
  }
  // The reference's palette, formed as SkinVertices forms its own.
  for (int b = 0; b < kBones; ++b) {
    Matrix4x4f m = mesh.bones[size_t(b)];
    m *= mesh.bindPoses[size_t(b)];
    mesh.palette.push_back(m);
  }
  return mesh;
}

void BM_SkinVertices(benchmark::State& state) {
  Mesh& mesh = GetMesh();
  const int bones = int(state.range(0));
  SkinMeshInfo info;
  SetSkinLayout(kVertexMaskPosition | kVertexMaskNormal | kVertexMaskTexCoord0, info);
  info.rootMatrix = Matrix4x4f::identity;
  info.boneMatrices = mesh.bones.data();
  info.bindPoses = mesh.bindPoses.data();
  info.boneCount = kBones;
  info.bonesPerVertex = bones;
  info.influences = bones == 1 ? static_cast<const void*>(mesh.one.data())
                               : bones == 2 ? static_cast<const void*>(mesh.two.data()) : mesh.four.data();
  info.inVertices = mesh.source.data();
  info.outVertices = mesh.destination.data();
  info.outputIsVBO = true;
  info.vertexCount = kVertices;
  // Only a layout that SkinVertices sends to its fast routine is compared, so the ratio always
  // measures that routine.
  if (SkinningFastRoutineWords(info) != 2) {
    state.SkipWithError("the layout does not take the fast routine");
    return;
  }
  for (auto _ : state) {
    SkinVertices(info);
    benchmark::DoNotOptimize(mesh.destination.data());
    // ClobberMemory keeps the destination writes of every iteration, so skinning cannot be dropped
    // as dead stores.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_SkinVertices)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

// The blended matrix's 12 used elements and the two products a vertex needs.
inline void Blend(const Matrix4x4f* palette, const int32_t* index, const float* weight, int bones, float* m) {
  // The first bone assigns m instead of adding into it, so m needs no zeroing. The additions
  // follow a fixed order so that, without contraction, the rounding follows the same sequence of
  // operations.
  const float* p = palette[index[0]].GetPtr();
  for (int e = 0; e < 12; ++e) m[e] = p[e] * weight[0];
  m[12] = p[12] * weight[0], m[13] = p[13] * weight[0], m[14] = p[14] * weight[0];
  // The loop starts at the second bone. With one bone the weight is 1.0f, so the product equals
  // the palette entry exactly.
  for (int k = 1; k < bones; ++k) {
    p = palette[index[k]].GetPtr();
    for (int e = 0; e < 15; ++e) m[e] = m[e] + p[e] * weight[k];
  }
}

void BM_BareSkinningLoop(benchmark::State& state) {
  Mesh& mesh = GetMesh();
  const int bones = int(state.range(0));
  // The one-bone influence array holds only bone indices, so a single weight of 1 stands in for
  // every vertex.
  const float oneWeight = 1.0f;
  for (auto _ : state) {
    const uint8_t* in = mesh.source.data();
    uint8_t* out = mesh.destination.data();
    for (int v = 0; v < kVertices; ++v, in += kStride, out += kStride) {
      float m[15];
      if (bones == 1)
        Blend(mesh.palette.data(), &mesh.one[size_t(v)], &oneWeight, 1, m);
      else if (bones == 2)
        Blend(mesh.palette.data(), mesh.two[size_t(v)].boneIndex, mesh.two[size_t(v)].weight, 2, m);
      else
        Blend(mesh.palette.data(), mesh.four[size_t(v)].boneIndex, mesh.four[size_t(v)].weight, 4, m);
      float x[6], y[6];
      std::memcpy(x, in, 24);
      // The position gets the translation column (m[12..14]) plus the rotated x, y and z. The
      // normal below uses the rotation part only, with no translation.
      y[0] = ((m[12] + m[0] * x[0]) + m[4] * x[1]) + m[8] * x[2];
      y[1] = ((m[13] + m[1] * x[0]) + m[5] * x[1]) + m[9] * x[2];
      y[2] = ((m[14] + m[2] * x[0]) + m[6] * x[1]) + m[10] * x[2];
      y[3] = (m[0] * x[3] + m[4] * x[4]) + m[8] * x[5];
      y[4] = (m[1] * x[3] + m[5] * x[4]) + m[9] * x[5];
      y[5] = (m[2] * x[3] + m[6] * x[4]) + m[10] * x[5];
      std::memcpy(out, y, 24);
      // The texture coordinate is copied unchanged, as skinning leaves it alone.
      std::memcpy(out + 24, in + 24, 8);
    }
    benchmark::DoNotOptimize(mesh.destination.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_BareSkinningLoop)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& times) {
    for (int bones : {1, 2, 4}) {
      double skin = 0, bare = 0;
      const std::string arg = "/" + std::to_string(bones);
      // A missing result or a zero reference time skips that bone count rather than printing a
      // meaningless ratio.
      if (!times.Time("BM_SkinVertices" + arg, skin) || !times.Time("BM_BareSkinningLoop" + arg, bare) || bare <= 0)
        continue;
      std::printf("skinning %d vertices at %d bone(s): %.1f us; bare loop %.1f us: ratio %.2f\n", kVertices, bones,
                  skin, bare, skin / bare);
    }
  });
}
