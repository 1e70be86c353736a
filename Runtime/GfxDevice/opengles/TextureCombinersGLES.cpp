// Texture stages of a pass as OpenGL ES texture units: validated once per
// pass, applied before drawing. The shader library resolves each stage's
// texture and constant colour from its property sheets; the device only
// sees the resolved values.
#include <algorithm>

#include "Platform/Shell/GLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GLFunctionsGLES.h"
#include "Runtime/GfxDevice/opengles/TextureCombinerWordsGLES.h"

namespace {

// The dimension codes of volume and cube textures.
constexpr int kDimension3D = 3;
constexpr int kDimensionCube = 4;

int UnitCount() { return std::min(GetGraphicsCaps().maxTexUnits, static_cast<int>(DeviceStateGLES::kMaxTextureUnits)); }

// Volume and cube textures need the device's capability; the rest pass.
bool IsDimensionSupported(int dimension) {
  const GraphicsCaps& caps = GetGraphicsCaps();
  if (dimension == kDimension3D) return caps.has3DTextures;
  if (dimension == kDimensionCube) return caps.hasCubeMaps;
  return true;
}

}  // namespace

// The alpha word is checked as well as the colour word: "combine A, B*C+D"
// puts an operation OpenGL ES cannot express into the alpha word alone,
// which would otherwise reach GL as a plain interpolation.
bool GfxDevice::CanApplyTextureStages(int count, const TextureStageSetup* stages) const {
  if (count > GetGraphicsCaps().maxTexUnits) return false;
  for (int i = 0; i < count; ++i) {
    const TextureStageSetup& stage = stages[i];
    if (!IsCombinerWordExpressibleGLES(stage.colorCombiner) || !IsCombinerWordExpressibleGLES(stage.alphaCombiner))
      return false;
    if (!IsDimensionSupported(stage.dimension)) return false;
  }
  return true;
}

void GfxDevice::SetTextureStages(const void* combiners, const void* sheet, int count,
                                 const TextureStageResolver& resolver) {
  DeviceStateGLES& state = *m_State;
  if (TextureCombinerCachingEnabled && combiners == state.lastTextureCombiners && sheet == state.lastTextureSheet)
    return;
  state.lastTextureCombiners = combiners;
  state.lastTextureSheet = sheet;
  const GLFunctions& gl = GetGLFunctions();
  const int units = UnitCount();
  const int applied = std::min(count, units);
  for (int unit = 0; unit < applied; ++unit) {
    TextureStageValues stage;
    resolver.ResolveStage(unit, stage);
    SetTexture(unit, stage.textureName, stage.dimension);
    if (unit < 8)
      SetTextureTransform(unit, stage.dimension, stage.texGenMode, stage.matrixIsIdentity, stage.matrix);
    SetTextureBias(unit, stage.mipBias);
    // Only what differs from the unit's cache is sent, on that unit.
    TextureUnitStateGLES& cached = state.textureUnits[unit];
    if (stage.hasConstantColor && !std::equal(cached.constantColor, cached.constantColor + 4, stage.constantColor.GetPtr())) {
      state.ActivateTextureUnit(unit);
      gl.TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, stage.constantColor.GetPtr());
      std::copy(stage.constantColor.GetPtr(), stage.constantColor.GetPtr() + 4, cached.constantColor);
    }
    if (stage.colorCombiner != cached.colorCombiner || stage.alphaCombiner != cached.alphaCombiner)
      state.ActivateTextureUnit(unit);
    ApplyCombinerWordsGLES(cached, stage.colorCombiner, stage.alphaCombiner);
  }
  for (int unit = std::max(count, 0); unit < units; ++unit) {
    TextureUnitStateGLES& cached = state.textureUnits[unit];
    if (!cached.enabled) continue;
    state.ActivateTextureUnit(unit);
    gl.Disable(GL_TEXTURE_2D);
    cached.enabled = 0;
    state.texGenFromPosition &= ~(1u << unit);
    state.texGenFromNormal &= ~(1u << unit);
  }
  state.ActivateTextureUnit(0);
}
