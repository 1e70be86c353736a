// The 4x4 product and the box transform, each beside a bare loop doing the
// same arithmetic over the same data in the same run (straight-line code
// on the raw floats, as a compiler would have it from a hand-written loop),
// with the ratios printed after the table.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Benchmarks/SameRunRatio.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/MatrixMultiply.h"
#include "Runtime/Math/Quaternion.h"

namespace {

// Each benchmark processes this many items per iteration, and SetItemsProcessed reports the same
// count so items per second compare directly between a routine and its bare loop.
const int kCount = 1024;

// Deterministic data, so both sides of a pair see the same input: matrix i uses f = i * 0.01, so i
// = 100 gives translation (1, -1, 2), a rotation by 1 about the normalised axis (1, 1.1, 0.3) and
// scale (2, 1, 1.9).
std::vector<Matrix4x4f> MakeMatrices() {
  std::vector<Matrix4x4f> matrices(kCount);
  for (int i = 0; i < kCount; ++i) {
    const float f = float(i) * 0.01f;
    matrices[i].SetTRS(Vector3f(f, -f, 2 * f), AxisAngleToQuaternion(Normalize(Vector3f(1, f + 0.1f, 0.3f)), f),
                       Vector3f(1 + f, 1, 2 - f * 0.1f));
  }
  return matrices;
}

// Box i is built from (i, i % 7, -(i % 13)) and (1 + i % 3, 2, 0.5 + i % 5); for i = 10 these are
// (10, 3, -10) and (2, 2, 0.5).
std::vector<AABB> MakeBoxes() {
  std::vector<AABB> boxes(kCount);
  for (int i = 0; i < kCount; ++i)
    boxes[i] = AABB(Vector3f(float(i), float(i % 7), -float(i % 13)), Vector3f(1 + i % 3, 2, 0.5f + i % 5));
  return boxes;
}

// The product written out on column-major storage: each result column is
// a's columns weighted by b's column, with no loop left.
void ReferenceMultiply(const float* a, const float* b, float* res) {
  // Element r of result column c is the sum over k of a[4k + r] * b[4c + k]; with b's column 0
  // equal to (1, 0, 0, 0), result column 0 equals a's column 0.
  for (int c = 0; c < 4; ++c) {
    const float b0 = b[4 * c], b1 = b[4 * c + 1], b2 = b[4 * c + 2], b3 = b[4 * c + 3];
    res[4 * c + 0] = a[0] * b0 + a[4] * b1 + a[8] * b2 + a[12] * b3;
    res[4 * c + 1] = a[1] * b0 + a[5] * b1 + a[9] * b2 + a[13] * b3;
    res[4 * c + 2] = a[2] * b0 + a[6] * b1 + a[10] * b2 + a[14] * b3;
    res[4 * c + 3] = a[3] * b0 + a[7] * b1 + a[11] * b2 + a[15] * b3;
  }
}

// The box transform on the raw floats: centre moved, extent through the
// absolute 3x3 part.
void ReferenceTransformAABB(const AABB& box, const Matrix4x4f& matrix, AABB& out) {
  // Column-major, so the translation sits in m[12..14] and is added to the centre only; each
  // output extent is the sum of |m| times the input extents, so a 90-degree turn about z maps
  // extent (2, 1, ez) to (1, 2, ez).
  const float* m = matrix.GetPtr();
  const float cx = box.m_Center.x, cy = box.m_Center.y, cz = box.m_Center.z;
  const float ex = box.m_Extent.x, ey = box.m_Extent.y, ez = box.m_Extent.z;
  out.m_Center = Vector3f(m[0] * cx + m[4] * cy + m[8] * cz + m[12], m[1] * cx + m[5] * cy + m[9] * cz + m[13],
                          m[2] * cx + m[6] * cy + m[10] * cz + m[14]);
  out.m_Extent = Vector3f(std::fabs(m[0]) * ex + std::fabs(m[4]) * ey + std::fabs(m[8]) * ez,
                          std::fabs(m[1]) * ex + std::fabs(m[5]) * ey + std::fabs(m[9]) * ez,
                          std::fabs(m[2]) * ex + std::fabs(m[6]) * ey + std::fabs(m[10]) * ez);
}

void BM_MultiplyMatrices4x4(benchmark::State& state) {
  const std::vector<Matrix4x4f> a = MakeMatrices();
  std::vector<Matrix4x4f> out(kCount);
  for (auto _ : state) {
    // Matrix i is multiplied by matrix kCount - 1 - i, so most products mix two different
    // matrices, and the reference reads the same pairs.
    for (int i = 0; i < kCount; ++i)
      MultiplyMatrices4x4_VFP(a[i].GetPtr(), a[kCount - 1 - i].GetPtr(), out[i].GetPtr());
    // Without these two calls the stores to out, never read afterwards, could be dropped from the
    // timed loop.
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_MultiplyMatrices4x4);

void BM_MultiplyMatrices4x4_Reference(benchmark::State& state) {
  const std::vector<Matrix4x4f> a = MakeMatrices();
  std::vector<Matrix4x4f> out(kCount);
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) ReferenceMultiply(a[i].GetPtr(), a[kCount - 1 - i].GetPtr(), out[i].GetPtr());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_MultiplyMatrices4x4_Reference);

void BM_TransformAABB(benchmark::State& state) {
  const std::vector<Matrix4x4f> matrices = MakeMatrices();
  const std::vector<AABB> boxes = MakeBoxes();
  std::vector<AABB> out(kCount);
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) TransformAABB(boxes[i], matrices[i], out[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_TransformAABB);

void BM_TransformAABB_Reference(benchmark::State& state) {
  const std::vector<Matrix4x4f> matrices = MakeMatrices();
  const std::vector<AABB> boxes = MakeBoxes();
  std::vector<AABB> out(kCount);
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) ReferenceTransformAABB(boxes[i], matrices[i], out[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_TransformAABB_Reference);

}  // namespace

int main(int argc, char** argv) {
  // The callback runs after the table; for each name it looks up the routine and name +
  // "_Reference", prints only when both are found and the reference time is above zero, and name +
  // 3 skips the "BM_" prefix.
  return RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& times) {
    for (const char* name : {"BM_MultiplyMatrices4x4", "BM_TransformAABB"}) {
      double routine = 0, bare = 0;
      if (times.Time(name, routine) && times.Time(std::string(name) + "_Reference", bare) && bare > 0)
        std::printf("%s: %.0f ns per %d, the bare loop %.0f ns: %.2fx\n", name + 3, routine, kCount, bare,
                    routine / bare);
    }
  });
}
