#pragma once
// The engine-wide 4x4 product on column-major float matrices.

// res = a * b. a is read completely before res is written and each column of
// res depends only on the same column of b, so res may alias a or b.
void MultiplyMatrices4x4_VFP(const float* a, const float* b, float* res);
