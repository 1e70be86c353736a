#pragma once
// The texture stages of a pass in the device's own terms. The shader library
// resolves its stages (property sheets, texture environments) into these
// plain values: once per pass what the device validates (the combiner words
// and the texture's dimension), and at each application what one unit gets
// (texture, transform, mip bias, constant colour).
#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

// What the device validates of a stage once per pass.
struct TextureStageSetup {
  uint32_t colorCombiner = 0;
  uint32_t alphaCombiner = 0;
  int dimension = 0;  // the texture's dimension code (-1 when no environment has the property)
};

// What one texture unit gets for a stage at an application.
struct TextureStageValues {
  unsigned int textureName = 0;
  int dimension = 0;
  int texGenMode = 0;
  bool matrixIsIdentity = true;
  Matrix4x4f matrix = Matrix4x4f::identity;
  float mipBias = 0.0f;
  uint32_t colorCombiner = 0;
  uint32_t alphaCombiner = 0;
  bool hasConstantColor = false;
  Vector4f constantColor;
};

// Resolves a pass's stages while the device applies them, unit by unit, so
// each stage is resolved right before its unit is set.
class TextureStageResolver {
 public:
  virtual void ResolveStage(int stage, TextureStageValues& values) const = 0;

 protected:
  ~TextureStageResolver() = default;
};
