/*
 * Multiplies column-major 4x4 matrices one result column at a time, loading each column of b into
 * four locals.
 */
#include "Runtime/Math/MatrixMultiply.h"

void MultiplyMatrices4x4_VFP(const float* a, const float* b, float* res) {
  float la[16];
  for (int i = 0; i < 16; ++i) la[i] = a[i];
  for (int c = 0; c < 4; ++c) {
    const float b0 = b[c * 4 + 0];
    const float b1 = b[c * 4 + 1];
    const float b2 = b[c * 4 + 2];
    const float b3 = b[c * 4 + 3];
    for (int r = 0; r < 4; ++r) res[c * 4 + r] = la[r] * b0 + la[4 + r] * b1 + la[8 + r] * b2 + la[12 + r] * b3;
  }
}
