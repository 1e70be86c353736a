// Texture units: binding textures and their sampling parameters.
#include <algorithm>

#include "Platform/Shell/GLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GLFunctionsGLES.h"

bool GfxDevice::IsTextureValid(unsigned int texture) const {
  // Name 0 is rejected without asking GL.
  return texture != 0 && GetGLFunctions().IsTexture(texture) == GL_TRUE;
}

// Skips the GL call when the unit is already active. Code that calls ActiveTexture directly must
// update activeTextureUnit as well, as ApplyTextureMatrices does.
void DeviceStateGLES::ActivateTextureUnit(int unit) {
  if (activeTextureUnit == unit) return;
  GetGLFunctions().ActiveTexture(GL_TEXTURE0 + unit);
  activeTextureUnit = unit;
}

// Out-of-range units are ignored. Only GL_TEXTURE_2D is enabled and bound, whatever the dimension.
void GfxDevice::SetTexture(int unit, unsigned int texture, int /*dimension*/) {
  if (unit < 0 || unit >= DeviceStateGLES::kMaxTextureUnits) return;
  const GLFunctions& gl = GetGLFunctions();
  DeviceStateGLES& state = *m_State;
  // The cache first: a unit that already shows the texture needs no switch.
  TextureUnitStateGLES& cached = state.textureUnits[unit];
  // A cache hit is recorded in the stats with true, and a real bind with false.
  if (cached.enabled && cached.texID == static_cast<int>(texture)) {
    m_Stats.AddTextureBind(true);
    return;
  }
  state.ActivateTextureUnit(unit);
  gl.Enable(GL_TEXTURE_2D);
  gl.BindTexture(GL_TEXTURE_2D, texture);
  m_Stats.AddTextureBind(false);
  cached.enabled = 1;
  cached.texID = static_cast<int>(texture);
  // Enabling the unit can change which texgen masks include it.
  state.RefreshTexGenMasks(unit);
}

// Always works on unit 0 and leaves it active. The cached name is updated but the enabled flag is
// not, so SetTexture's cache check stays true to what unit 0 shows.
void GfxDevice::BindTextureForEditing(unsigned int texture) {
  DeviceStateGLES& state = *m_State;
  state.ActivateTextureUnit(0);
  TextureUnitStateGLES& cached = state.textureUnits[0];
  if (cached.texID == static_cast<int>(texture)) return;
  GetGLFunctions().BindTexture(GL_TEXTURE_2D, texture);
  cached.texID = static_cast<int>(texture);
}

void GfxDevice::SetTextureParams(unsigned int texture, int /*dimension*/, int filter, int wrap, int anisoLevel,
                                 bool hasMipMap) {
  BindTextureForEditing(texture);
  const GLFunctions& gl = GetGLFunctions();
  const GraphicsCaps& caps = GetGraphicsCaps();
  // The requested anisotropy is capped at the device maximum.
  if (caps.hasAnisoFilter)
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(anisoLevel, caps.maxAnisoLevel));

  // Wrap code 1 clamps, and every other value repeats.
  const GLint wrapMode = wrap == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT;
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapMode);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapMode);

  // Filter 0 is point sampling. For mipmapped textures the filter is clamped to 0..2 and picks the
  // mip minification filter; for example, 2 gives GL_LINEAR_MIPMAP_LINEAR while magnification
  // stays GL_LINEAR.
  GLint magFilter = filter == 0 ? GL_NEAREST : GL_LINEAR;
  GLint minFilter = magFilter;
  if (hasMipMap) {
    static const GLint kMipMinFilters[3] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST,
                                            GL_LINEAR_MIPMAP_LINEAR};
    minFilter = kMipMinFilters[std::clamp(filter, 0, 2)];
  }
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
}

unsigned GfxDevice::GetTexGenFromPositionMask() const { return m_State->texGenFromPosition; }
unsigned GfxDevice::GetTexGenFromNormalMask() const { return m_State->texGenFromNormal; }
