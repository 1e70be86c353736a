#pragma once
// Device state codes shared by passes and the device, and the descriptions
// the device turns into shared immutable state objects.
#include "Runtime/Math/Color.h"

enum BlendFactor {
  kBlendZero = 0,
  kBlendOne = 1,
  kBlendDstColor = 2,
  kBlendSrcColor = 3,
  kBlendOneMinusDstColor = 4,
  kBlendSrcAlpha = 5,
  kBlendOneMinusSrcColor = 6,
  kBlendDstAlpha = 7,
  kBlendOneMinusDstAlpha = 8,
  kBlendSrcAlphaSaturate = 9,
  kBlendOneMinusSrcAlpha = 10,
  kBlendFactorCount
};

enum CompareFunction {
  kFuncDisabled = 0,
  kFuncNever = 1,
  kFuncLess = 2,
  kFuncEqual = 3,
  kFuncLEqual = 4,
  kFuncGreater = 5,
  kFuncNotEqual = 6,
  kFuncGEqual = 7,
  kFuncAlways = 8,
  kFuncCount
};

enum CullMode { kCullOff = 0, kCullFront = 1, kCullBack = 2 };

enum GfxFogMode { kGfxFogDisabled = 0, kGfxFogLinear = 1, kGfxFogExp = 2, kGfxFogExp2 = 3 };

enum ColorMaterialMode { kColorMatDisabled = 0, kColorMatEmission = 1, kColorMatAmbientAndDiffuse = 2 };

enum NormalizationMode { kNormalizationDisabled = 0, kNormalize = 1, kRescaleNormals = 2 };

// Immediate-mode primitives (GL.Begin modes 4, 5, 7 and 1).
enum ImmediatePrimitive { kImmediateTriangles = 0, kImmediateTriangleStrip = 1, kImmediateQuads = 2, kImmediateLines = 3 };

enum ClearFlags { kGfxClearColor = 1, kGfxClearDepth = 2, kGfxClearStencil = 4, kGfxClearAll = 7 };

// Colour write mask bits: red 8, green 4, blue 2, alpha 1.
enum { kColorWriteAll = 15 };

struct BlendStateDesc {
  int srcBlend = kBlendOne;
  int dstBlend = kBlendZero;
  int srcBlendAlpha = kBlendOne;
  int dstBlendAlpha = kBlendZero;
  int renderTargetWriteMask = kColorWriteAll;
  int alphaTest = kFuncDisabled;
  bool alphaToMask = false;
};

struct DepthStateDesc {
  bool depthWrite = true;
  int depthFunc = kFuncLess;
};

struct RasterStateDesc {
  int cullMode = kCullBack;
  int depthBias = 0;
  float slopeScaledDepthBias = 0.0f;
};

struct GfxBlendState {
  BlendStateDesc desc;
  unsigned alphaFunc = 0;  // GL compare value of the alpha test
};

struct GfxDepthState {
  DepthStateDesc desc;
  unsigned depthFunc = 0;  // GL compare value
};

struct GfxRasterState {
  RasterStateDesc desc;
};

// A light as the vertex-lit loop hands it to the device.
struct GfxVertexLight {
  float position[4] = {0, 0, 0, 1};  // w = 0: directional, x, y, z the direction it shines in
  float spotDirection[4] = {0, 0, 1, 0};
  ColorRGBA color;  // already multiplied by the intensity
  float range = 0.0f;
  float quadAtten = 0.0f;
  float spotAngle = -1.0f;  // full cone angle in degrees; -1 for lights that are not spots
  int type = 0;
};

struct GfxFogParams {
  int mode = kGfxFogDisabled;
  ColorRGBA color;
  float start = 0.0f, end = 0.0f, density = 0.0f;
};

// GL values of the codes; -1 where OpenGL ES 1.1 cannot express a blend
// factor in that position.
int BlendFactorToGLSource(int factor);
int BlendFactorToGLDestination(int factor);
unsigned CompareFunctionToGL(int function);
// 0 or less -> 0 (none), 1..16 -> 1 (16-bit), above -> 2 (24-bit).
int DepthFormatFromBits(int bits);
