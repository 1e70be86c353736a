#pragma once
// PROVISIONAL until the property sheets land: the fields passes and
// materials read of a texture environment.
#include <cstdint>

#include "External/pixwright/Library/ParserRecords.h"
#include "Runtime/Math/Matrix4x4.h"

class Texture;

namespace Pixwright {

class TexEnv {
 public:
  int32_t dimension = 0;
  int32_t propertyDimension = kTexDimAny;
  uint32_t textureName = 0;
  Matrix4x4f matrix = Matrix4x4f::identity;
  int32_t matrixProperty = -1;
  bool matrixIsIdentity = true;
  int32_t texGenMode = kTexGenNone;
  int32_t defaultTextureName = -1;
  Texture* texture = nullptr;
  float scale[2] = {1, 1}, offset[2] = {0, 0}, pivot[2] = {0, 0}, rotation = 0;
  void InitFromParser(const ParserTextureProperty& property);
};

struct TexEnvInfo {
  int dimension = -1;
  int texGenMode = -1;
};

}  // namespace Pixwright
