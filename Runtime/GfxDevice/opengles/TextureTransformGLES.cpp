// Texture units: texture-coordinate generation, texture matrices and mip
// bias. Generation modes and matrices are only cached when a stage is set
// up; ApplyTextureMatrices loads them right before a draw, when the
// model-view they may depend on is final.
#include <cmath>

#include "Platform/Shell/GLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GLFunctionsGLES.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

enum { kTexGenNone = 0, kTexGenSphereMap = 1, kTexGenObject = 2, kTexGenEyeLinear = 3, kTexGenCubeReflect = 4,
       kTexGenCubeNormal = 5 };

}  // namespace

// Only caches the settings; ApplyTextureMatrices loads them. Object and eye-linear generation mark
// the unit as reading positions, and sphere mapping marks it as reading normals.
// RefreshTexGenMasks folds these flags into the device-wide masks.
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
  state.RefreshTexGenMasks(unit);
}

void GfxDevice::SetTextureBias(int unit, float bias) {
  if (unit < 0 || unit >= DeviceStateGLES::kMaxTextureUnits) return;
  TextureUnitStateGLES& cached = m_State->textureUnits[unit];
  // A repeated bias is skipped. Without the capability, the value is still cached, so the next
  // call with the same bias is skipped too.
  if (cached.bias == bias) return;
  if (GetGraphicsCaps().hasMipLevelBias) {
    m_State->ActivateTextureUnit(unit);
    GetGLFunctions().TexEnvf(GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, bias);
  }
  cached.bias = bias;
}

// Off by default, so SetTextureStages re-applies on every call.
bool TextureCombinerCachingEnabled = false;

void GfxDevice::ApplyTextureMatrices() {
  const GLFunctions& gl = GetGLFunctions();
  DeviceStateGLES& state = *m_State;
  int units = GetGraphicsCaps().maxTexUnits;
  if (units > DeviceStateGLES::kMaxTextureUnits) units = DeviceStateGLES::kMaxTextureUnits;
  bool textureMode = false;
  for (int unit = 0; unit < units; ++unit) {
    TextureUnitStateGLES& cached = state.textureUnits[unit];
    if (!cached.enabled) continue;
    const int mode = cached.texGen;
    // Object generation does not count as generated here: it is loaded like a plain matrix.
    const bool generated = mode == kTexGenSphereMap || mode == kTexGenEyeLinear || mode == kTexGenCubeReflect ||
                           mode == kTexGenCubeNormal;
    // A unit whose identity is already on the GL stack is skipped. identityLoaded records that
    // state and is cleared whenever any other matrix is loaded.
    if (!generated && cached.identityMatrix && cached.identityLoaded) continue;
    if (state.activeTextureUnit != unit) {
      gl.ActiveTexture(GL_TEXTURE0 + unit);
      state.activeTextureUnit = unit;
    }
    gl.MatrixMode(GL_TEXTURE);
    textureMode = true;
    if (!generated) {
      if (cached.identityMatrix)
        gl.LoadIdentity();
      else
        gl.LoadMatrixf(cached.matrix.GetPtr());
      cached.identityLoaded = cached.identityMatrix;
      continue;
    }
    cached.identityLoaded = 0;
    if (mode == kTexGenCubeReflect || mode == kTexGenCubeNormal) {
      gl.LoadIdentity();
      ReportLogMessage("TexGen cube modes are not supported by OpenGLES!", 0,
                       "Runtime/GfxDevice/opengles/GfxDeviceGLES", __LINE__, kError);
      continue;
    }
    // The eye matrix is view times world taken from the device state at draw time, which is why
    // loading waits until now.
    Matrix4x4f eye = state.viewMatrix;
    eye.MultiplyInPlace(state.worldMatrix);
    Matrix4x4f loaded = cached.matrix;
    if (mode == kTexGenEyeLinear) {
      // Eye-linear loads the stage matrix times the model-view.
      loaded.MultiplyInPlace(eye);
    } else {
      // Sphere map: the eye-space normal, whatever the object's scale, from
      // -1..1 to 0..1.
      eye[12] = eye[13] = eye[14] = 0.0f;
      // The length of the first column is taken as the object's uniform scale, and s gives 0.5 per
      // unit of a normalised normal. A 2x-scaled object has a length of 2 and s = 0.25. A zero
      // length gives s = 0 instead of dividing by zero.
      const float length = std::sqrt(eye[0] * eye[0] + eye[1] * eye[1] + eye[2] * eye[2]);
      const float s = length > 0.0f ? 0.5f / length : 0.0f;
      Matrix4x4f toUnit = Matrix4x4f::identity;
      // toUnit scales x and y by s, drops z and adds 0.5, so a normal component of -1 maps to 0
      // and +1 maps to 1.
      toUnit[0] = toUnit[5] = s;
      toUnit[10] = 0.0f;
      toUnit[12] = toUnit[13] = 0.5f;
      toUnit.MultiplyInPlace(eye);
      loaded.MultiplyInPlace(toUnit);
    }
    gl.LoadMatrixf(loaded.GetPtr());
  }
  // Matrix mode returns to model-view only when a texture matrix was touched.
  if (textureMode) gl.MatrixMode(GL_MODELVIEW);
}

bool GfxDevice::IsPositionTexGenActive() const { return m_State->texGenFromPosition != 0; }

bool GfxDevice::IsNormalTexGenActive() const { return m_State->texGenFromNormal != 0; }

// Units caching the deleted name are reset to defaults, so a later bind of the same name is not
// mistaken for a cache hit.
void GfxDevice::DeleteTexture(unsigned int texture) {
  const GLuint name = texture;
  GetGLFunctions().DeleteTextures(1, &name);
  DeviceStateGLES& state = *m_State;
  int units = GetGraphicsCaps().maxTexUnits;
  if (units > DeviceStateGLES::kMaxTextureUnits) units = DeviceStateGLES::kMaxTextureUnits;
  for (int unit = 0; unit < units; ++unit) {
    if (state.textureUnits[unit].texID != static_cast<int>(texture)) continue;
    state.textureUnits[unit] = TextureUnitStateGLES();
    state.RefreshTexGenMasks(unit);
  }
}

// Forces the next SetTextureStages to re-apply, even for the same combiners and sheet.
void GfxDevice::ResetTextureCombinerCache() {
  m_State->lastTextureCombiners = nullptr;
  m_State->lastTextureSheet = nullptr;
}
