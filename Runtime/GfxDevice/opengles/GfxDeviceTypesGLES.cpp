/*
 * Translates engine blend-factor and compare-function codes into OpenGL ES enums through two
 * tables indexed by code, and turns a depth bit count into a small depth-format code. Codes
 * outside a table give -1 for blend factors and GL_ALWAYS for comparisons.
 */
#include "Platform/Shell/GLES.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace {

struct BlendFactorGL {
  int source, destination;
};
// Indexed by blend-factor code. A -1 on one side means the factor has no GL value there, so
// callers must check both results.
const BlendFactorGL kBlendFactors[kBlendFactorCount] = {
    {GL_ZERO, GL_ZERO},
    {GL_ONE, GL_ONE},
    {GL_DST_COLOR, -1},
    {-1, GL_SRC_COLOR},
    {GL_ONE_MINUS_DST_COLOR, -1},
    {GL_SRC_ALPHA, GL_SRC_ALPHA},
    {-1, GL_ONE_MINUS_SRC_COLOR},
    {GL_DST_ALPHA, GL_DST_ALPHA},
    {GL_ONE_MINUS_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA},
    {GL_SRC_ALPHA_SATURATE, -1},
    {GL_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
};

const unsigned kCompareFunctions[kFuncCount] = {0,         GL_NEVER,    GL_LESS,   GL_EQUAL,  GL_LEQUAL,
                                                GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};

}  // namespace

// Codes outside the tables come from damaged data: treat them as not expressible.
int BlendFactorToGLSource(int factor) {
  return factor >= 0 && factor < kBlendFactorCount ? kBlendFactors[factor].source : -1;
}

int BlendFactorToGLDestination(int factor) {
  return factor >= 0 && factor < kBlendFactorCount ? kBlendFactors[factor].destination : -1;
}

unsigned CompareFunctionToGL(int function) {
  return function >= 0 && function < kFuncCount ? kCompareFunctions[function] : GL_ALWAYS;
}

// For example, 0 bits gives 0, 16 gives 1 and 24 gives 2.
int DepthFormatFromBits(int bits) {
  if (bits <= 0) return 0;
  return bits <= 16 ? 1 : 2;
}
