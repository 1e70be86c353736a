// Texture stages of a pass as OpenGL ES texture units: validated once per
// pass, applied before drawing. Each stage's texture comes from the property
// sheet through the shader library's texture environments, so this file is
// built with the shader library, above the rest of the device.
#include <algorithm>

#include "External/pixwright/Library/ParserRecords.h"
#include "External/pixwright/Library/properties.h"
#include "External/pixwright/Library/texenv.h"
#include "Platform/Shell/GLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GLFunctionsGLES.h"
#include "Runtime/GfxDevice/opengles/TextureCombinerWordsGLES.h"

namespace {

float Evaluate(const Pixwright::FloatRef& ref, const Pixwright::PropertySheet* sheet) {
  return ref.property == -1 ? ref.value : Pixwright::GetFloatProperty(sheet, ref.property);
}

Vector4f Evaluate(const Pixwright::VectorRef& ref, const Pixwright::PropertySheet* sheet) {
  if (ref.property != -1) return Pixwright::GetVectorProperty(sheet, ref.property);
  return Vector4f(Evaluate(ref.x, sheet), Evaluate(ref.y, sheet), Evaluate(ref.z, sheet), Evaluate(ref.w, sheet));
}

int UnitCount() { return std::min(GetGraphicsCaps().maxTexUnits, static_cast<int>(DeviceStateGLES::kMaxTextureUnits)); }

}  // namespace

// The alpha word is checked as well as the colour word: "combine A, B*C+D"
// puts an operation OpenGL ES cannot express into the alpha word alone,
// which would otherwise reach GL as a plain interpolation.
TextureCombiners* GfxDevice::CreateTextureCombiners(int count, const Pixwright::TextureStage* stages,
                                                    const Pixwright::PropertySheet* sheet, bool /*varyingPrimaryColor*/,
                                                    bool /*separateSpecular*/) {
  if (count > GetGraphicsCaps().maxTexUnits) return nullptr;
  for (int i = 0; i < count; ++i) {
    const Pixwright::TextureStage& stage = stages[i];
    if (!IsCombinerWordExpressibleGLES(stage.colorCombiner) || !IsCombinerWordExpressibleGLES(stage.alphaCombiner))
      return nullptr;
    const Pixwright::TexEnvInfo info = Pixwright::GetTexEnvInfo(sheet, stage.textureProperty);
    if (!Pixwright::TextureStage::IsDimensionSupported(info.dimension)) return nullptr;
  }
  return new TextureCombiners{count, stages};
}

void GfxDevice::SetTextureCombiners(const TextureCombiners* combiners, const Pixwright::PropertySheet* sheet) {
  DeviceStateGLES& state = *m_State;
  if (TextureCombinerCachingEnabled && combiners == state.lastTextureCombiners && sheet == state.lastTextureSheet)
    return;
  state.lastTextureCombiners = combiners;
  state.lastTextureSheet = sheet;
  const GLFunctions& gl = GetGLFunctions();
  const int units = UnitCount();
  const int count = combiners ? combiners->count : 0;
  const int applied = std::min(count, units);
  for (int unit = 0; unit < applied; ++unit) {
    const Pixwright::TextureStage& stage = combiners->stages[unit];
    Pixwright::TextureUnitRecord record;
    stage.GetTexEnv(sheet).PrepareStage(stage.textureProperty, sheet, record);
    Pixwright::ApplyTextureStage(unit, record);
    if (stage.hasConstantColor) {
      const Vector4f color = Evaluate(stage.constantColor, sheet);
      gl.TexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, color.GetPtr());
    }
    ApplyCombinerWordsGLES(state.textureUnits[unit], stage.colorCombiner, stage.alphaCombiner);
  }
  for (int unit = std::max(count, 0); unit < units; ++unit) {
    TextureUnitStateGLES& cached = state.textureUnits[unit];
    if (!cached.enabled) continue;
    if (state.activeTextureUnit != unit) {
      gl.ActiveTexture(GL_TEXTURE0 + unit);
      state.activeTextureUnit = unit;
    }
    gl.Disable(GL_TEXTURE_2D);
    cached.enabled = 0;
    state.texGenFromPosition &= ~(1u << unit);
    state.texGenFromNormal &= ~(1u << unit);
  }
  if (state.activeTextureUnit != 0) {
    gl.ActiveTexture(GL_TEXTURE0);
    state.activeTextureUnit = 0;
  }
}
