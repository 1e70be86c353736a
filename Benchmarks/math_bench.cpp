// The 4x4 product and the box transform, each beside a plain reference loop
// over the same data in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/MatrixMultiply.h"
#include "Runtime/Math/Quaternion.h"

namespace {

const int kCount = 1024;

std::vector<Matrix4x4f> MakeMatrices() {
  std::vector<Matrix4x4f> matrices(kCount);
  for (int i = 0; i < kCount; ++i) {
    const float f = float(i) * 0.01f;
    matrices[i].SetTRS(Vector3f(f, -f, 2 * f), AxisAngleToQuaternion(Normalize(Vector3f(1, f + 0.1f, 0.3f)), f),
                       Vector3f(1 + f, 1, 2 - f * 0.1f));
  }
  return matrices;
}

std::vector<AABB> MakeBoxes() {
  std::vector<AABB> boxes(kCount);
  for (int i = 0; i < kCount; ++i)
    boxes[i] = AABB(Vector3f(float(i), float(i % 7), -float(i % 13)), Vector3f(1 + i % 3, 2, 0.5f + i % 5));
  return boxes;
}

// Textbook triple loop over column-major storage.
void ReferenceMultiply(const float* a, const float* b, float* res) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += a[r + 4 * k] * b[k + 4 * c];
      res[r + 4 * c] = sum;
    }
}

void ReferenceTransformAABB(const AABB& box, const Matrix4x4f& m, AABB& out) {
  Vector3f center, extent;
  for (int i = 0; i < 3; ++i) {
    center[i] = m.Get(i, 3);
    extent[i] = 0.0f;
    for (int j = 0; j < 3; ++j) {
      center[i] += m.Get(i, j) * box.m_Center[j];
      extent[i] += std::fabs(m.Get(i, j)) * box.m_Extent[j];
    }
  }
  out.m_Center = center;
  out.m_Extent = extent;
}

void BM_MultiplyMatrices4x4(benchmark::State& state) {
  const std::vector<Matrix4x4f> a = MakeMatrices();
  std::vector<Matrix4x4f> out(kCount);
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i)
      MultiplyMatrices4x4_VFP(a[i].GetPtr(), a[kCount - 1 - i].GetPtr(), out[i].GetPtr());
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

BENCHMARK_MAIN();
