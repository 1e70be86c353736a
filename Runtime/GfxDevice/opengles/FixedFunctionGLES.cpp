// The fixed-function pipeline of the device: matrices, normalization and
// winding, lights, material, colour, ambient and fog.
#include <algorithm>

#include "Platform/Shell/GLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GLFunctionsGLES.h"
#include "Runtime/Math/MatrixMultiply.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// Exact comparison of all four components, so a colour with components in 0..1 never matches the
// -1 sentinels left by ForgetCachedValue.
bool SameColor(const float* cached, const ColorRGBA& color) {
  return cached[0] == color.r && cached[1] == color.g && cached[2] == color.b && cached[3] == color.a;
}

void StoreColor(float* cached, const ColorRGBA& color) {
  cached[0] = color.r;
  cached[1] = color.g;
  cached[2] = color.b;
  cached[3] = color.a;
}

// A material colour whose alpha GL does not use: cached and sent with alpha 1.
void SetOpaqueMaterialColor(float* cached, const ColorRGBA& color, GLenum pname) {
  // Compares the requested colour, alpha included, against the cache and stores it with alpha 1.
  // GL receives the stored copy.
  if (SameColor(cached, color)) return;
  StoreColor(cached, ColorRGBA(color.r, color.g, color.b, 1.0f));
  GetGLFunctions().Materialfv(GL_FRONT_AND_BACK, pname, cached);
}

// Any other mode, disabled included, becomes GL_LINEAR.
GLenum FogModeToGL(int mode) {
  switch (mode) {
    case kGfxFogExp:
      return GL_EXP;
    case kGfxFogExp2:
      return GL_EXP2;
    default:
      return GL_LINEAR;
  }
}

}  // namespace

// The view alone goes into the modelview matrix and the world resets to identity, so GL holds view
// × identity, as the cache says.
void GfxDevice::SetViewMatrix(const Matrix4x4f& matrix) {
  const GLFunctions& gl = GetGLFunctions();
  gl.MatrixMode(GL_MODELVIEW);
  gl.LoadMatrixf(matrix.GetPtr());
  m_State->worldMatrix = Matrix4x4f::identity;
  m_State->viewMatrix = matrix;
}

// Assumes GL_MODELVIEW is the current matrix mode, as SetViewMatrix and SetProjectionMatrix leave
// it. The view must be set first: setting it afterwards replaces view × world and resets the
// world.
void GfxDevice::SetWorldMatrix(const Matrix4x4f& matrix) {
  m_State->worldMatrix = matrix;
  Matrix4x4f modelView;
  MultiplyMatrices4x4_VFP(m_State->viewMatrix.GetPtr(), matrix.GetPtr(), modelView.GetPtr());
  GetGLFunctions().LoadMatrixf(modelView.GetPtr());
}

void GfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix) {
  const GLFunctions& gl = GetGLFunctions();
  m_State->projectionMatrix = matrix;
  gl.MatrixMode(GL_PROJECTION);
  gl.LoadMatrixf(matrix.GetPtr());
  // Switches back to modelview, which SetWorldMatrix depends on.
  gl.MatrixMode(GL_MODELVIEW);
}

const Matrix4x4f& GfxDevice::GetViewMatrix() const { return m_State->viewMatrix; }
const Matrix4x4f& GfxDevice::GetWorldMatrix() const { return m_State->worldMatrix; }
const Matrix4x4f& GfxDevice::GetProjectionMatrix() const { return m_State->projectionMatrix; }

void GfxDevice::SetNormalizationBackface(int mode, bool backface) {
  DeviceStateGLES& cache = *m_State;
  const GLFunctions& gl = GetGLFunctions();
  // Modes other than disabled and rescale mean full GL_NORMALIZE. At most one of the two normal
  // flags ends up enabled.
  if (mode != cache.normalization) {
    if (mode == kNormalizationDisabled) {
      gl.Disable(GL_NORMALIZE);
      gl.Disable(GL_RESCALE_NORMAL);
    } else if (mode == kRescaleNormals) {
      gl.Disable(GL_NORMALIZE);
      gl.Enable(GL_RESCALE_NORMAL);
    } else {
      gl.Enable(GL_NORMALIZE);
      gl.Disable(GL_RESCALE_NORMAL);
    }
    cache.normalization = mode;
  }
  if (backface != cache.appBackfaceMode) {
    cache.appBackfaceMode = backface;
    ApplyFrontFace();
  }
}

void GfxDevice::SetUserBackfaceMode(bool enable) {
  if (enable == m_State->userBackfaceMode) return;
  m_State->userBackfaceMode = enable;
  ApplyFrontFace();
}

bool GfxDevice::GetUserBackfaceMode() const { return m_State->userBackfaceMode; }

void GfxDevice::SetLight(int index, const GfxVertexLight& light) {
  // Indices outside 0..7 are ignored.
  if (index < 0 || index >= 8) return;
  DeviceStateGLES::LightState& cached = m_State->lights[index];
  const GLFunctions& gl = GetGLFunctions();
  const GLenum glLight = GL_LIGHT0 + static_cast<GLenum>(index);
  // The unknown sentinel -1 also leads to an Enable.
  if (cached.enabled != 1) {
    gl.Enable(glLight);
    cached.enabled = 1;
  }
  // With w = 0 the xyz part is negated. For example, a directional light given as (0, 1, 0, 0) is
  // sent as (0, -1, 0, 0). Positional lights pass unchanged.
  const float* p = light.position;
  // GL wants the direction towards a directional light.
  const float position[4] = {p[3] == 0.0f ? -p[0] : p[0], p[3] == 0.0f ? -p[1] : p[1],
                             p[3] == 0.0f ? -p[2] : p[2], p[3]};
  gl.Lightfv(glLight, GL_POSITION, position);
  if (light.spotAngle != -1.0f) gl.Lightfv(glLight, GL_SPOT_DIRECTION, light.spotDirection);
  const float color[4] = {light.color.r, light.color.g, light.color.b, light.color.a};
  const float black[4] = {0, 0, 0, 0};
  // Colours and position are sent on every call; only attenuation and spot values are cached.
  gl.Lightfv(glLight, GL_DIFFUSE, color);
  gl.Lightfv(glLight, GL_SPECULAR, color);
  gl.Lightfv(glLight, GL_AMBIENT, black);
  if (light.quadAtten != cached.quadAtten) {
    // The constant term is fixed at 1 next to the cached quadratic term.
    gl.Lightf(glLight, GL_CONSTANT_ATTENUATION, 1.0f);
    gl.Lightf(glLight, GL_QUADRATIC_ATTENUATION, light.quadAtten);
    cached.quadAtten = light.quadAtten;
  }
  if (light.spotAngle != cached.spotAngle) {
    if (light.spotAngle == -1.0f) {
      gl.Lightf(glLight, GL_SPOT_CUTOFF, 180.0f);
    } else {
      // For example, spotAngle 60 gives a 30 degree cutoff and exponent 12, and 120 gives 60 and
      // 6.
      gl.Lightf(glLight, GL_SPOT_CUTOFF, light.spotAngle * 0.5f);
      gl.Lightf(glLight, GL_SPOT_EXPONENT, 18.0f - light.spotAngle * 0.1f);
    }
    cached.spotAngle = light.spotAngle;
  }
}

void GfxDevice::DisableLights(int firstIndex) {
  const GLFunctions& gl = GetGLFunctions();
  // Lights in the unknown state -1 are disabled too; only those known to be off are skipped. A
  // negative firstIndex starts at 0.
  const int count = std::min(GetGraphicsCaps().maxLights, 8);
  const float black[4] = {0, 0, 0, 0};
  for (int index = std::max(firstIndex, 0); index < count; ++index) {
    DeviceStateGLES::LightState& cached = m_State->lights[index];
    if (cached.enabled == 0) continue;
    const GLenum glLight = GL_LIGHT0 + static_cast<GLenum>(index);
    // The diffuse colour is blackened as well; SetLight resends it on every call, so enabling the
    // light again restores it.
    gl.Lightfv(glLight, GL_DIFFUSE, black);
    gl.Disable(glLight);
    cached.enabled = 0;
  }
}

void GfxDevice::SetLightingAndColorMaterial(bool lighting, bool /*separateSpecular*/, int colorMaterial) {
  DeviceStateGLES& cache = *m_State;
  const GLFunctions& gl = GetGLFunctions();
  const int lightingValue = lighting ? 1 : 0;
  if (lightingValue != cache.lighting) {
    if (lighting)
      gl.Enable(GL_LIGHTING);
    else
      gl.Disable(GL_LIGHTING);
    cache.lighting = lightingValue;
  }
  if (colorMaterial == cache.colorMaterial) return;
  // An unsupported mode still enables tracking and is cached, so the error prints only when the
  // mode changes.
  if (colorMaterial != kColorMatDisabled && colorMaterial != kColorMatAmbientAndDiffuse)
    ErrorString("Unsupported color material mode (only AmbientAndDiffuse is supported by OpenGLES)!");
  if (colorMaterial != kColorMatDisabled) {
    // OpenGL ES 1.1 always tracks ambient and diffuse.
    gl.Enable(GL_COLOR_MATERIAL);
  } else {
    gl.Disable(GL_COLOR_MATERIAL);
    // Tracking has overwritten them in GL.
    ForgetCachedValue(cache.matDiffuse);
    ForgetCachedValue(cache.matAmbient);
  }
  cache.colorMaterial = colorMaterial;
}

void GfxDevice::SetMaterial(const ColorRGBA& ambient, const ColorRGBA& diffuse, const ColorRGBA& specular,
                            const ColorRGBA& emissive, float shininess) {
  DeviceStateGLES& cache = *m_State;
  const GLFunctions& gl = GetGLFunctions();
  SetOpaqueMaterialColor(cache.matAmbient, ambient, GL_AMBIENT);
  if (!SameColor(cache.matDiffuse, diffuse)) {
    StoreColor(cache.matDiffuse, diffuse);
    gl.Materialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, cache.matDiffuse);
  }
  SetOpaqueMaterialColor(cache.matSpecular, specular, GL_SPECULAR);
  SetOpaqueMaterialColor(cache.matEmissive, emissive, GL_EMISSION);
  // The raw value is cached while GL gets it clamped to 0..1 and scaled. For example, 0.25 gives
  // 32 and 2 gives 128.
  if (shininess != cache.matShininess) {
    cache.matShininess = shininess;
    gl.Materialf(GL_FRONT_AND_BACK, GL_SHININESS, std::min(std::max(shininess, 0.0f), 1.0f) * 128.0f);
  }
  // What colour tracking overwrites in GL is not known to the cache. With
  // tracking off GL keeps what was sent (turning tracking off forgets the
  // two values itself), so a repeated material sends nothing.
  if (cache.colorMaterial == kColorMatEmission) {
    ForgetCachedValue(cache.matEmissive);
  } else if (cache.colorMaterial == kColorMatAmbientAndDiffuse) {
    ForgetCachedValue(cache.matAmbient);
    ForgetCachedValue(cache.matDiffuse);
  }
}

void GfxDevice::SetColor(const ColorRGBA& color) {
  // The immediate-mode colour is updated first and unconditionally, so collected vertices take it
  // even when GL's colour is cached as equal.
  ImmediateColor(color.r, color.g, color.b, color.a);
  if (SameColor(m_State->color, color)) return;
  GetGLFunctions().Color4f(color.r, color.g, color.b, color.a);
  StoreColor(m_State->color, color);
}

void GfxDevice::SetAmbient(const ColorRGBA& ambient) {
  if (SameColor(m_State->ambient, ambient)) return;
  StoreColor(m_State->ambient, ambient);
  GetGLFunctions().LightModelfv(GL_LIGHT_MODEL_AMBIENT, m_State->ambient);
}

void GfxDevice::SetFog(const GfxFogParams& fog) {
  const GLFunctions& gl = GetGLFunctions();
  GfxFogParams& cached = m_FogParams;
  // GL_FOG is enabled only on a mode change. DisableFog records the disabled mode, so the next
  // SetFog with a real mode enables it again.
  if (fog.mode != cached.mode) {
    gl.Fogx(GL_FOG_MODE, static_cast<GLfixed>(FogModeToGL(fog.mode)));
    gl.Enable(GL_FOG);
    cached.mode = fog.mode;
  }
  if (fog.start != cached.start) {
    gl.Fogf(GL_FOG_START, fog.start);
    cached.start = fog.start;
  }
  if (fog.end != cached.end) {
    gl.Fogf(GL_FOG_END, fog.end);
    cached.end = fog.end;
  }
  if (fog.density != cached.density) {
    gl.Fogf(GL_FOG_DENSITY, fog.density);
    cached.density = fog.density;
  }
  if (fog.color != cached.color) {
    const float color[4] = {fog.color.r, fog.color.g, fog.color.b, fog.color.a};
    gl.Fogfv(GL_FOG_COLOR, color);
    cached.color = fog.color;
  }
}

void GfxDevice::DisableFog() {
  if (m_FogParams.mode == kGfxFogDisabled) return;
  const GLFunctions& gl = GetGLFunctions();
  // Density is zeroed with the disable and cached as 0, so a later SetFog asking for density 0
  // sends nothing for it.
  gl.Fogf(GL_FOG_DENSITY, 0);
  gl.Disable(GL_FOG);
  m_FogParams.mode = kGfxFogDisabled;
  m_FogParams.density = 0.0f;
}
