// Texture units: texture-coordinate generation, texture matrices and mip
// bias. Generation modes and matrices are only cached when a stage is set
// up; ApplyTextureMatrices loads them right before a draw, when the
// model-view they may depend on is final.
#include "Platform/Shell/GLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GLFunctionsGLES.h"

namespace {

enum { kTexGenNone = 0, kTexGenSphereMap = 1, kTexGenObject = 2, kTexGenEyeLinear = 3 };

void RefreshUnitTexGenBits(DeviceStateGLES& state, int unit) {
  const TextureUnitStateGLES& cached = state.textureUnits[unit];
  const unsigned bit = 1u << unit;
  state.texGenFromPosition = cached.texGenFromPosition ? (state.texGenFromPosition | bit)
                                                       : (state.texGenFromPosition & ~bit);
  state.texGenFromNormal = cached.texGenFromNormal ? (state.texGenFromNormal | bit) : (state.texGenFromNormal & ~bit);
}

}  // namespace

void GfxDevice::SetTextureTransform(int unit, int /*dimension*/, int texGen, bool identity,
                                    const Matrix4x4f& matrix) {
  if (unit < 0 || unit >= DeviceStateGLES::kMaxTextureUnits) return;
  DeviceStateGLES& state = *m_State;
  TextureUnitStateGLES& cached = state.textureUnits[unit];
  cached.texGen = texGen;
  cached.texGenFromPosition = texGen == kTexGenObject || texGen == kTexGenEyeLinear;
  cached.texGenFromNormal = texGen == kTexGenSphereMap;
  cached.matrix = identity ? Matrix4x4f::identity : matrix;
  cached.identityMatrix = identity ? 1 : 0;
  RefreshUnitTexGenBits(state, unit);
}

void GfxDevice::SetTextureBias(int unit, float bias) {
  if (unit < 0 || unit >= DeviceStateGLES::kMaxTextureUnits) return;
  TextureUnitStateGLES& cached = m_State->textureUnits[unit];
  if (cached.bias == bias) return;
  if (GetGraphicsCaps().hasMipLevelBias)
    GetGLFunctions().TexEnvf(GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, bias);
  cached.bias = bias;
}
