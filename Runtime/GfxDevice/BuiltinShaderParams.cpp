/*
 * Maps built-in shader parameter names to the indices that the device's value arrays use, and maps
 * indices back to names. A name's position in its table is its index, so the vector and matrix
 * entries must stay in the order of the header's enums. The vector and matrix tables end with
 * alias names. A lookup that hits an alias is sent by a target function to the entry it stands
 * for, while the reverse lookups return the alias's own name. BuiltinShaderParamValues::Reset
 * gives the stored values their starting state.
 */
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include <cstring>

namespace {

// Eleven texture names, in the same order as their _TexelSize entries in the vector table.
const char* const kTextureNames[kBuiltinTextureParamCount] = {
    "white", "black", "red", "gray", "grey", "grayscaleRamp", "greyscaleRamp", "bump", "lightmap",
    "korvo_Lightmap", "korvo_LightmapInd"};

// Entries 0..73 are the distinct vector slots; for example, _Time at 48 matches kShaderVecTime.
// Entries 74..85 are aliases that VectorAliasTarget redirects.
const char* const kVectorNames[kBuiltinVectorParamNameCount] = {
    "korvo_LightColor0", "korvo_LightColor1", "korvo_LightColor2", "korvo_LightColor3",
    "korvo_LightPosition0", "korvo_LightPosition1", "korvo_LightPosition2", "korvo_LightPosition3",
    "glstate_light0_spotDirection", "glstate_light1_spotDirection", "glstate_light2_spotDirection",
    "glstate_light3_spotDirection", "korvo_LightAtten0", "korvo_LightAtten1", "korvo_LightAtten2",
    "korvo_LightAtten3", "glstate_lightmodel_ambient", "_WorldSpaceLightPos0", "_LightColor0",
    "_WorldSpaceCameraPos", "_ProjectionParams", "_ScreenParams", "_ZBufferParams", "_LightPositionRange",
    "korvo_Ambient", "korvo_LightmapFade", "_ShadowOffsets0", "_ShadowOffsets1", "_ShadowOffsets2",
    "_ShadowOffsets3", "_LightShadowData", "korvo_LightShadowBias", "_LightSplitsNear", "_LightSplitsFar",
    "korvo_ShadowSplitSpheres0", "korvo_ShadowSplitSpheres1", "korvo_ShadowSplitSpheres2",
    "korvo_ShadowSplitSpheres3", "korvo_ShadowSplitSqRadii", "korvo_ShadowFadeCenterAndType", "korvo_Scale",
    "korvo_SHAr", "korvo_SHAg", "korvo_SHAb", "korvo_SHBr", "korvo_SHBg", "korvo_SHBb", "korvo_SHC", "_Time",
    "_SinTime", "_CosTime", "_PiTime", "korvo_4LightPosX0", "korvo_4LightPosY0", "korvo_4LightPosZ0",
    "korvo_4LightAtten0", "korvo_LightmapST", "korvo_FogStart", "korvo_FogEnd", "korvo_FogDensity",
    "korvo_FogColor", "white_TexelSize", "black_TexelSize", "red_TexelSize", "gray_TexelSize",
    "grey_TexelSize", "grayscaleRamp_TexelSize", "greyscaleRamp_TexelSize", "bump_TexelSize",
    "lightmap_TexelSize", "korvo_Lightmap_TexelSize", "korvo_LightmapInd_TexelSize",
    "_LightTextureB0_TexelSize", "_GUIClipTexture_TexelSize",
    // Aliases.
    "glstate_light0_diffuse", "glstate_light1_diffuse", "glstate_light2_diffuse", "glstate_light3_diffuse",
    "glstate_light0_position", "glstate_light1_position", "glstate_light2_position", "glstate_light3_position",
    "glstate_light0_attenuation", "glstate_light1_attenuation", "glstate_light2_attenuation",
    "glstate_light3_attenuation"};

// Entries 0..11 are the matrix slots, and 12..16 are aliases of the shadow matrices.
const char* const kMatrixNames[kBuiltinMatrixParamNameCount] = {
    "_WorldToCamera", "_CameraToWorld", "_World2Shadow", "_World2Shadow1", "_World2Shadow2", "_World2Shadow3",
    "korvo_LightmapMatrix", "_Projector", "_ProjectorDistance", "_ProjectorClip", "_GUIClipTextureMatrix",
    "_LightMatrix0",
    // Aliases.
    "korvo_World2Shadow", "korvo_World2Shadow0", "korvo_World2Shadow1", "korvo_World2Shadow2",
    "korvo_World2Shadow3"};

// These names can only be read by index; there is no lookup by name.
const char* const kStateMatrixNames[kStateMatrixParamCount] = {
    "glstate_matrix_mvp", "glstate_matrix_modelview0", "_Object2World", "glstate_matrix_projection",
    "_World2Object", "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0",
    "glstate_matrix_texture0", "glstate_matrix_texture1", "glstate_matrix_texture2", "glstate_matrix_texture3",
    "glstate_matrix_texture4", "glstate_matrix_texture5", "glstate_matrix_texture6", "glstate_matrix_texture7"};

int VectorAliasTarget(int index) {
  // The ranges are checked from the highest down: glstate_light2_position at 80 answers 6, and
  // glstate_light1_attenuation at 83 answers 13.
  if (index >= 82) return index - 82 + 12;  // attenuations
  if (index >= 78) return index - 78 + 4;   // positions
  if (index >= 74) return index - 74;       // colours
  return index;
}

int MatrixAliasTarget(int index) {
  // Indices 12 and 13 both answer 2, the first shadow matrix, and 14..16 answer 3..5.
  if (index == 12) return 2;
  if (index > 12) return index - 13 + 2;
  return index;
}

bool Find(const char* const* names, int count, const char* name, int (*target)(int), int* index) {
  // A null name finds nothing. The scan is linear and the first equal entry wins, and the index is
  // written only on success.
  if (!name) return false;
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(names[i], name) == 0) {
      if (index) *index = target ? target(i) : i;
      return true;
    }
  }
  return false;
}

}  // namespace

bool FindBuiltinTextureParam(const char* name, int* index) {
  return Find(kTextureNames, kBuiltinTextureParamCount, name, nullptr, index);
}

bool FindBuiltinVectorParam(const char* name, int* index) {
  return Find(kVectorNames, kBuiltinVectorParamNameCount, name, &VectorAliasTarget, index);
}

bool FindBuiltinMatrixParam(const char* name, int* index) {
  return Find(kMatrixNames, kBuiltinMatrixParamNameCount, name, &MatrixAliasTarget, index);
}

const char* BuiltinTextureParamName(int index) {
  // A negative or too large index returns null instead of reading outside the table.
  return index >= 0 && index < kBuiltinTextureParamCount ? kTextureNames[index] : nullptr;
}

const char* BuiltinVectorParamName(int index) {
  return index >= 0 && index < kBuiltinVectorParamNameCount ? kVectorNames[index] : nullptr;
}

const char* BuiltinMatrixParamName(int index) {
  return index >= 0 && index < kBuiltinMatrixParamNameCount ? kMatrixNames[index] : nullptr;
}

const char* StateMatrixParamName(int index) {
  return index >= 0 && index < kStateMatrixParamCount ? kStateMatrixNames[index] : nullptr;
}

void BuiltinShaderParamValues::Reset() {
  // Matrices are zeroed element by element, so after a reset they are all zeros, not identity.
  for (Vector4f& vector : m_Vectors) vector = Vector4f(0, 0, 0, 0);
  for (Matrix4x4f& matrix : m_Matrices)
    for (int i = 0; i < 16; ++i) matrix[i] = 0.0f;
  // These are written after the zeroing, so they override vector slots 4..7.
  for (int light = 0; light < 4; ++light) m_Vectors[kShaderVecLightPosition0 + light] = Vector4f(1, 0, 0, 0);
}
