// The matrix product and the strided vertex transforms, bit for bit against
// the orders of operations computed here (this file is built without
// floating-point contraction, like the routines).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Filters/Deformation/TransformVertices.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/MatrixMultiply.h"

namespace {

// Draws all 16 column-major entries uniformly from [-3, 3], then overwrites the translation
// entries 12 to 14 with translation, -translation and translation / 2; entry 15 stays random.
Matrix4x4f RandomMatrix(std::mt19937& random, float translation) {
  std::uniform_real_distribution<float> value(-3.0f, 3.0f);
  Matrix4x4f m;
  for (int i = 0; i < 16; ++i) m.GetPtr()[i] = value(random);
  m.GetPtr()[12] = translation;
  m.GetPtr()[13] = -translation;
  m.GetPtr()[14] = translation * 0.5f;
  return m;
}

TEST(MatrixRoutines, ProductOrderAndAliasing) {
  std::mt19937 random(3);
  for (int round = 0; round < 20; ++round) {
    const Matrix4x4f a = RandomMatrix(random, 1000.0f), b = RandomMatrix(random, 0.001f);
    float expected[16];
    for (int j = 0; j < 4; ++j)
      for (int r = 0; r < 4; ++r) {
        // Entry (r, j) of a times b in column-major storage, summed left to right one addition at
        // a time, so the bits match only if the routine adds in this same order.
        float sum = a.GetPtr()[r] * b.GetPtr()[4 * j];
        sum = sum + a.GetPtr()[4 + r] * b.GetPtr()[4 * j + 1];
        sum = sum + a.GetPtr()[8 + r] * b.GetPtr()[4 * j + 2];
        sum = sum + a.GetPtr()[12 + r] * b.GetPtr()[4 * j + 3];
        expected[4 * j + r] = sum;
      }
    float out[16];
    MultiplyMatrices4x4_VFP(a.GetPtr(), b.GetPtr(), out);
    // Comparing all 64 bytes makes a difference of one last bit, or the sign of a zero, fail.
    EXPECT_EQ(std::memcmp(out, expected, 64), 0);
    Matrix4x4f intoA = a, intoB = b;
    // Writing the product over either input must give the same bits, so the routine has to read
    // every input it needs before it stores any output.
    MultiplyMatrices4x4_VFP(intoA.GetPtr(), b.GetPtr(), intoA.GetPtr());
    MultiplyMatrices4x4_VFP(a.GetPtr(), intoB.GetPtr(), intoB.GetPtr());
    EXPECT_EQ(std::memcmp(intoA.GetPtr(), expected, 64), 0);
    EXPECT_EQ(std::memcmp(intoB.GetPtr(), expected, 64), 0);
    Matrix4x4f arrayA[2] = {a, b}, arrayB[2] = {b, a}, arrayOut[2];
    // Element 0 is a times b; element 1, b times a, is left unchecked.
    MultiplyMatrixArray4x4_VFP(arrayA, arrayB, arrayOut, 2);
    EXPECT_EQ(std::memcmp(arrayOut[0].GetPtr(), expected, 64), 0);
    MultiplyMatrixArray4x4_VFP(arrayA, arrayB, arrayA, 2);  // out aliasing a
    EXPECT_EQ(std::memcmp(arrayA[0].GetPtr(), expected, 64), 0);
  }
}

// Points and directions in the two orders: the fast routines add the
// translation first, the portable loop last.
void Point(const float* m, const float* p, bool translationFirst, float* r) {
  for (int i = 0; i < 3; ++i) {
    if (translationFirst) {
      float s = m[12 + i];
      s = s + m[i] * p[0];
      s = s + m[4 + i] * p[1];
      r[i] = s + m[8 + i] * p[2];
    } else {
      float s = m[i] * p[0];
      s = s + m[4 + i] * p[1];
      s = s + m[8 + i] * p[2];
      // With a large translation, adding it first or last rounds differently, so the expected
      // value must follow the order of the path taken.
      r[i] = s + m[12 + i];
    }
  }
}
// Uses only the upper 3x3 part, so translation does not touch normals or tangents.
void Direction(const float* m, const float* d, float* r) {
  for (int i = 0; i < 3; ++i) {
    float s = m[i] * d[0];
    s = s + m[4 + i] * d[1];
    r[i] = s + m[8 + i] * d[2];
  }
}

TEST(MatrixRoutines, StridedVerticesInEveryLayout) {
  std::mt19937 random(11);
  std::uniform_real_distribution<float> value(-100.0f, 100.0f);
  // A translation near 12345 is large next to the other terms, so the order of its addition shows
  // in the low bits.
  const Matrix4x4f matrix = RandomMatrix(random, 12345.678f);
  const float* m = matrix.GetPtr();
  const int count = 37;
  // Every combination of normals, colours, uv0, uv1, tangents.
  for (int layout = 0; layout < 32; ++layout) {
    // Each of the five bits of layout switches on one stream, giving all 32 combinations.
    const bool hasN = layout & 1, hasC = layout & 2, hasU0 = layout & 4, hasU1 = layout & 8, hasT = layout & 16;
    // Source: position, normal, colour, uv0, uv1, tangent, then 4 bytes of padding.
    const size_t offN = 12, offC = offN + (hasN ? 12 : 0), offU0 = offC + (hasC ? 4 : 0),
                 offU1 = offU0 + (hasU0 ? 8 : 0), offT = offU1 + (hasU1 ? 8 : 0), stride = offT + (hasT ? 16 : 0) + 4;
    // The stride includes 4 padding bytes, so the routine must step by stride rather than by
    // packed size; for example, layout 0 has stride 16 and layout 31 has stride 64.
    std::vector<uint8_t> source(stride * count);
    for (size_t i = 0; i < source.size() / 4; ++i) {
      const float v = value(random);
      std::memcpy(&source[4 * i], &v, 4);
    }
    // The tangent w is expected in the output unchanged.
    for (int v = 0; v < count; ++v) {  // tangent w of -1 passes through
      const float minusOne = -1.0f;
      if (hasT) std::memcpy(&source[v * stride + offT + 12], &minusOne, 4);
    }
    const uint8_t* base = source.data();
    // The test expects these layouts to take the portable loop and every other layout the fast
    // path.
    const bool portable = (hasC && hasU1 && !hasU0) || (hasT && !hasN);
    // The output is packed with no padding; for example, layout 31 writes 60 bytes per vertex.
    const size_t outStride = 12 + (hasN ? 12 : 0) + (hasC ? 4 : 0) + (hasU0 ? 8 : 0) + (hasU1 ? 8 : 0) + (hasT ? 16 : 0);
    // Prefilling with 0xCD shows up any output byte the routine leaves unwritten.
    std::vector<uint8_t> expected(outStride * count), out(outStride * count, 0xCD);
    for (int v = 0; v < count; ++v) {
      const uint8_t* s = base + v * stride;
      uint8_t* o = expected.data() + v * outStride;
      float p[3], r[3];
      std::memcpy(p, s, 12);
      Point(m, p, !portable, r);
      std::memcpy(o, r, 12), o += 12;
      if (hasN) {
        std::memcpy(p, s + offN, 12);
        Direction(m, p, r);
        std::memcpy(o, r, 12), o += 12;
      }
      // Colours and uvs are copied as raw bytes, untransformed.
      if (hasC) std::memcpy(o, s + offC, 4), o += 4;
      if (hasU0) std::memcpy(o, s + offU0, 8), o += 8;
      if (hasU1) std::memcpy(o, s + offU1, 8), o += 8;
      if (hasT) {
        std::memcpy(p, s + offT, 12);
        Direction(m, p, r);
        std::memcpy(o, r, 12);
        std::memcpy(o + 12, s + offT + 12, 4);
      }
    }
    // Absent streams are passed as null, and every stream steps by the same stride.
    TransformVerticesStrided(base, hasN ? base + offN : nullptr, hasC ? base + offC : nullptr,
                             hasU0 ? base + offU0 : nullptr, hasU1 ? base + offU1 : nullptr,
                             hasT ? base + offT : nullptr, out.data(), matrix, count, stride);
    EXPECT_EQ(out, expected) << "layout " << layout;
  }
}

}  // namespace
