#pragma once
// The engine-supplied values shaders refer to by name: the three tables of
// built-in names (textures, vectors, matrices; some names are aliases of
// earlier ones), the lookups from a name to its built-in index, and the
// record of the current values that the device carries.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

enum {
  kBuiltinTextureParamCount = 11,
  kBuiltinVectorParamCount = 74,      // distinct vectors
  kBuiltinVectorParamNameCount = 86,  // with the aliases 74..85
  kBuiltinMatrixParamCount = 12,
  kBuiltinMatrixParamNameCount = 17,  // with the aliases 12..16
  kStateMatrixParamCount = 15,
};

// Vector indices the engine writes by name.
enum BuiltinVectorParam {
  kShaderVecLightColor0 = 0,
  kShaderVecLightPosition0 = 4,
  kShaderVecLightSpotDirection0 = 8,
  kShaderVecLightAtten0 = 12,
  kShaderVecLightModelAmbient = 16,
  kShaderVecWorldSpaceLightPos0 = 17,
  kShaderVecLightColor0Main = 18,
  kShaderVecWorldSpaceCameraPos = 19,
  kShaderVecProjectionParams = 20,
  kShaderVecScreenParams = 21,
  kShaderVecZBufferParams = 22,
  kShaderVecAmbient = 24,
  kShaderVecTime = 48,
  kShaderVecSinTime = 49,
  kShaderVecCosTime = 50,
  kShaderVecPiTime = 51,
  kShaderVecFogStart = 57,
  kShaderVecFogEnd = 58,
  kShaderVecFogDensity = 59,
  kShaderVecFogColor = 60,
};

enum BuiltinMatrixParam {
  kShaderMatWorldToCamera = 0,
  kShaderMatCameraToWorld = 1,
  kShaderMatWorld2Shadow = 2,
  kShaderMatLightmapMatrix = 6,
  kShaderMatProjector = 7,
  kShaderMatProjectorDistance = 8,
  kShaderMatProjectorClip = 9,
  kShaderMatGUIClipTextureMatrix = 10,
  kShaderMatLightMatrix0 = 11,
};

// Exact, case-sensitive lookups in index order; an alias answers the index
// it stands for. index may be null when only the answer is wanted.
bool FindBuiltinTextureParam(const char* name, int* index);
bool FindBuiltinVectorParam(const char* name, int* index);
bool FindBuiltinMatrixParam(const char* name, int* index);
// The table entry (an alias index gives the alias's own name); null outside
// the table.
const char* BuiltinTextureParamName(int index);
const char* BuiltinVectorParamName(int index);
const char* BuiltinMatrixParamName(int index);
// The fixed-function state matrix names programs may bind ("glstate_matrix_mvp" ...).
const char* StateMatrixParamName(int index);

// The current built-in values, written by cameras, lights and renderers.
// The eleven built-in texture slots are texture environments and live with
// them in the shader library (Pixwright::GetBuiltinTexEnv), which sits above
// the device.
class BuiltinShaderParamValues {
 public:
  BuiltinShaderParamValues() { Reset(); }
  // Every value zero, the four light positions (1, 0, 0, 0).
  void Reset();
  const Vector4f& GetVectorParam(int index) const { return m_Vectors[index]; }
  const Matrix4x4f& GetMatrixParam(int index) const { return m_Matrices[index]; }
  void SetVectorParam(int index, const Vector4f& value) { m_Vectors[index] = value; }
  void SetMatrixParam(int index, const Matrix4x4f& value) { m_Matrices[index] = value; }

 private:
  Vector4f m_Vectors[kBuiltinVectorParamCount];
  Matrix4x4f m_Matrices[kBuiltinMatrixParamCount];
};
