/*
 * Device creation and teardown, the reset of GL and of the device's state cache, and the blend,
 * depth and raster state objects. It also covers viewport, scissor, clear and read-back. State
 * objects are made once per distinct description and live in maps owned by DeviceStateGLES, so
 * their pointers can be compared for identity. The Set*State methods compare requests against the
 * cache and send only the GL calls whose cached value differs. InvalidateState (run at
 * construction) puts GL into a known baseline and the cache back to its sentinels, so the first
 * request after it always reaches GL.
 */
#include <cstring>

#include "Platform/Shell/GLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GLFunctionsGLES.h"
#include "Runtime/GfxDevice/opengles/VertexBufferGLES.h"
#include "Runtime/GfxDevice/opengles/RenderTextureGLES.h"
#include "Runtime/Utilities/LogAssert.h"

// The three state maps and textureIDCounter are left alone, so pointers from Create*State stay
// valid and texture ids keep counting. Only the cached values and the "current" pointers return to
// their sentinels.
void DeviceStateGLES::Reset() {
  depthFunc = depthWrite = -1;
  blending = -1;
  srcBlend = destBlend = srcBlendAlpha = destBlendAlpha = -1;
  alphaFunc = -1;
  alphaValue = -1.0f;
  culling = -1;
  appBackfaceMode = userBackfaceMode = false;
  normalization = scissor = lighting = -1;
  ForgetCachedValue(matDiffuse);
  ForgetCachedValue(matAmbient);
  ForgetCachedValue(matSpecular);
  ForgetCachedValue(matEmissive);
  ForgetCachedValue(ambient);
  matShininess = -1.0f;
  colorMaterial = -1;
  offsetFactor = offsetUnits = -1000.0f;
  colorWriteMask = -1;
  ForgetCachedValue(color);
  activeTextureUnit = -1;
  texGenFromPosition = texGenFromNormal = 0;
  for (LightState& light : lights) light = LightState();
  for (TextureUnitStateGLES& unit : textureUnits) unit = TextureUnitStateGLES();
  lastTextureCombiners = lastTextureSheet = nullptr;
  for (int i = 0; i < 4; ++i) viewport[i] = scissorRect[i] = 0;
  viewMatrix = worldMatrix = projectionMatrix = Matrix4x4f::identity;
  // Raw GL work leaves GL where the device no longer knows it: no state
  // object may count as applied afterwards.
  currentBlendState = nullptr;
  currentDepthState = nullptr;
  currentRasterState = nullptr;
}

// Reads the bound framebuffer before InvalidateState or render target set-up can rebind anything.
// InvalidateState then fills the cache and GL with matching values before the first frame's
// statistics start.
GfxDevice::GfxDevice() : m_State(new DeviceStateGLES) {
  ConsolePrintf("Creating OpenGLES1.x graphics device\n");
  // The drawing surface exists before the device: its framebuffer, left
  // bound by the surface set-up, is the one to render into.
  GLint framebuffer = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &framebuffer);
  m_MainFramebuffer = static_cast<unsigned int>(framebuffer);
  InvalidateState();
  m_Stats.ResetFrame();
  ResetRenderTargetsGLES();
}

GfxDevice::~GfxDevice() {
  if (m_SharedFramebuffer != 0) glDeleteFramebuffersOES(1, &m_SharedFramebuffer);
  ResetRenderTargetsGLES();
}

void GfxDevice::PresentFrame() { GetGfxDeviceHost().PresentFrame(); }

void GfxDevice::Finish() { glFinish(); }

// Fog is set to sentinels first and finally recorded as disabled with density 0, matching the Fogf
// and Disable sent at the end. A later SetFog with a real mode therefore sends the mode and
// enables fog. The dynamic vertex buffer is dropped along with the cache.
void GfxDevice::InvalidateState() {
  const GLFunctions& gl = GetGLFunctions();
  m_FogParams.mode = -1;
  m_FogParams.color = ColorRGBA(-1, -1, -1, -1);
  m_FogParams.start = m_FogParams.end = m_FogParams.density = -1.0f;
  m_State->Reset();
  m_DynamicVBO.reset();

  // Capped at 8 to match the cache's kMaxTextureUnits. Both the server and client loops end with
  // unit 0 selected, while the cache keeps activeTextureUnit at -1, so the next unit switch is
  // still sent.
  int units = GetGraphicsCaps().maxTexUnits;
  if (units > 8) units = 8;
  for (int unit = 0; unit < units; ++unit) {
    gl.ActiveTexture(GL_TEXTURE0 + unit);
    gl.Disable(GL_TEXTURE_2D);
  }
  gl.ActiveTexture(GL_TEXTURE0);
  for (int light = 0; light < 8; ++light) gl.Disable(GL_LIGHT0 + light);
  gl.Disable(GL_LIGHTING);
  gl.Hint(GL_FOG_HINT, GL_NICEST);
  gl.LightModelf(GL_LIGHT_MODEL_TWO_SIDE, 0);
  ApplyFrontFace();
  gl.MatrixMode(GL_PROJECTION);
  gl.LoadMatrixf(Matrix4x4f::identity.GetPtr());
  gl.MatrixMode(GL_MODELVIEW);
  gl.LoadMatrixf(Matrix4x4f::identity.GetPtr());
  gl.DisableClientState(GL_VERTEX_ARRAY);
  gl.DisableClientState(GL_NORMAL_ARRAY);
  gl.DisableClientState(GL_COLOR_ARRAY);
  for (int unit = 0; unit < units; ++unit) {
    gl.ClientActiveTexture(GL_TEXTURE0 + unit);
    gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  gl.ClientActiveTexture(GL_TEXTURE0);
  ResetEnabledClientArraysGLES();
  gl.Fogf(GL_FOG_DENSITY, 0);
  gl.Disable(GL_FOG);
  m_FogParams.mode = kGfxFogDisabled;
  m_FogParams.density = 0.0f;
}

// fetch_add returns the previous value, so the first id is 1 and 0 is not handed out until the
// counter wraps.
int GfxDevice::CreateTextureID() { return m_State->textureIDCounter.fetch_add(1, std::memory_order_acq_rel) + 1; }

// ---- State objects

const GfxBlendState* GfxDevice::CreateBlendState(const BlendStateDesc& desc) {
  // operator[] inserts an empty slot for a new description, so the object is built once. Equal
  // descriptions then return the same pointer, and SetBlendState can treat pointer equality as
  // equal state. The GL alpha function is converted once here.
  std::unique_ptr<GfxBlendState>& slot = m_State->blendStates[desc];
  if (!slot) {
    slot.reset(new GfxBlendState);
    slot->desc = desc;
    slot->alphaFunc = CompareFunctionToGL(desc.alphaTest);
  }
  return slot.get();
}

const GfxDepthState* GfxDevice::CreateDepthState(const DepthStateDesc& desc) {
  std::unique_ptr<GfxDepthState>& slot = m_State->depthStates[desc];
  if (!slot) {
    slot.reset(new GfxDepthState);
    slot->desc = desc;
    slot->depthFunc = CompareFunctionToGL(desc.depthFunc);
  }
  return slot.get();
}

const GfxRasterState* GfxDevice::CreateRasterState(const RasterStateDesc& desc) {
  std::unique_ptr<GfxRasterState>& slot = m_State->rasterStates[desc];
  if (!slot) {
    slot.reset(new GfxRasterState);
    slot->desc = desc;
  }
  return slot.get();
}

// Skips only when both the object and the reference value are unchanged. A null state is recorded
// but sends nothing, so GL keeps the previous settings.
void GfxDevice::SetBlendState(const GfxBlendState* state, float alphaRef) {
  DeviceStateGLES& cache = *m_State;
  if (state == cache.currentBlendState && alphaRef == cache.alphaValue) return;
  cache.currentBlendState = state;
  if (!state) return;
  const GLFunctions& gl = GetGLFunctions();
  const BlendStateDesc& desc = state->desc;

  // Bits of the write mask: 8 red, 4 green, 2 blue, 1 alpha. For example, 0xF writes all channels
  // and 0x8 only red. A target without a colour buffer gets mask 0.
  const int mask = ActiveTargetHasColorBuffer() ? desc.renderTargetWriteMask : 0;
  if (mask != cache.colorWriteMask) {
    gl.ColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0);
    cache.colorWriteMask = mask;
  }

  const int source = BlendFactorToGLSource(desc.srcBlend);
  const int destination = BlendFactorToGLDestination(desc.dstBlend);
  const int sourceAlpha = BlendFactorToGLSource(desc.srcBlendAlpha);
  const int destinationAlpha = BlendFactorToGLDestination(desc.dstBlendAlpha);
  bool blending = true;
  // The destination factor is checked first, so when both are unsupported only its error prints.
  // Blending is also turned off for One/Zero on colour and alpha, which equals no blending.
  if (destination == -1) {
    ErrorString("Blend mode not supported by OpenGLES! Check destination factor");
    blending = false;
  } else if (source == -1) {
    ErrorString("Blend mode not supported by OpenGLES! Check source factor");
    blending = false;
  } else if (desc.srcBlend == kBlendOne && desc.dstBlend == kBlendZero && desc.srcBlendAlpha == kBlendOne &&
             desc.dstBlendAlpha == kBlendZero) {
    blending = false;
  }
  if (blending) {
    if (source != cache.srcBlend || destination != cache.destBlend || sourceAlpha != cache.srcBlendAlpha ||
        destinationAlpha != cache.destBlendAlpha) {
      // No separate alpha blending in OpenGL ES 1.1: the alpha factors are only cached.
      gl.BlendFunc(static_cast<GLenum>(source), static_cast<GLenum>(destination));
      cache.srcBlend = source;
      cache.destBlend = destination;
      cache.srcBlendAlpha = sourceAlpha;
      cache.destBlendAlpha = destinationAlpha;
    }
    if (cache.blending != 1) {
      gl.Enable(GL_BLEND);
      cache.blending = 1;
    }
  } else if (cache.blending != 0) {
    gl.Disable(GL_BLEND);
    cache.blending = 0;
  }

  int function = desc.alphaTest;
  unsigned glFunction = state->alphaFunc;
  // PowerVR gains nothing from a test that lets almost every fragment through.
  if (GetGraphicsCaps().isPowerVR && function == kFuncGreater && alphaRef <= 0.01f) function = kFuncDisabled;
  // Compares the adjusted function. Cached alphaFunc holds the compare-function value from the
  // description, not the GL enum.
  if (function == cache.alphaFunc && alphaRef == cache.alphaValue) return;
  if (function == kFuncDisabled) {
    gl.Disable(GL_ALPHA_TEST);
  } else {
    gl.AlphaFunc(glFunction, alphaRef);
    // Already on for another function or reference: no second Enable.
    if (cache.alphaFunc == kFuncDisabled || cache.alphaFunc == -1) gl.Enable(GL_ALPHA_TEST);
  }
  cache.alphaFunc = function;
  cache.alphaValue = alphaRef;
}

// The depth function is cached as the description's value; the sentinel -1 makes the first state
// send both function and enable.
void GfxDevice::SetDepthState(const GfxDepthState* state) {
  DeviceStateGLES& cache = *m_State;
  if (state == cache.currentDepthState) return;
  cache.currentDepthState = state;
  if (!state) return;
  const GLFunctions& gl = GetGLFunctions();
  if (state->desc.depthFunc != cache.depthFunc) {
    if (state->desc.depthFunc == kFuncDisabled) {
      gl.Disable(GL_DEPTH_TEST);
    } else {
      gl.DepthFunc(state->depthFunc);
      gl.Enable(GL_DEPTH_TEST);
    }
    cache.depthFunc = state->desc.depthFunc;
  }
  const int write = state->desc.depthWrite ? 1 : 0;
  if (write != cache.depthWrite) {
    gl.DepthMask(write ? GL_TRUE : GL_FALSE);
    cache.depthWrite = write;
  }
}

// Has no early return on pointer equality, so every call compares the cull mode and bias against
// the cache.
void GfxDevice::SetRasterState(const GfxRasterState* state) {
  DeviceStateGLES& cache = *m_State;
  cache.currentRasterState = state;
  if (!state) return;
  const GLFunctions& gl = GetGLFunctions();
  const int cull = state->desc.cullMode;
  if (cull != cache.culling) {
    if (cull == kCullFront || cull == kCullBack) {
      gl.CullFace(cull == kCullFront ? GL_FRONT : GL_BACK);
      gl.Enable(GL_CULL_FACE);
    } else {
      gl.Disable(GL_CULL_FACE);
    }
    cache.culling = cull;
  }
  const float factor = state->desc.slopeScaledDepthBias;
  // Offset fill is on only when either value is nonzero. For example, factor 0 with units 1
  // enables it, and 0 with 0 disables it.
  const float units = static_cast<float>(state->desc.depthBias);
  if (factor != cache.offsetFactor || units != cache.offsetUnits) {
    gl.PolygonOffset(factor, units);
    if (factor != 0.0f || units != 0.0f)
      gl.Enable(GL_POLYGON_OFFSET_FILL);
    else
      gl.Disable(GL_POLYGON_OFFSET_FILL);
    cache.offsetFactor = factor;
    cache.offsetUnits = units;
  }
}

void GfxDevice::ApplyFrontFace() {
  DeviceStateGLES& cache = *m_State;
  // Clockwise when the application and user backface flags agree (both off or both on),
  // counter-clockwise when exactly one is set.
  GetGLFunctions().FrontFace(cache.appBackfaceMode == cache.userBackfaceMode ? GL_CW : GL_CCW);
  if (cache.culling != -1 && cache.culling != kCullOff && cache.currentRasterState) {
    const GfxRasterState* state = cache.currentRasterState;
    SetRasterState(nullptr);
    SetRasterState(state);
  }
}

// ---- Viewport, scissor, clear

void GfxDevice::SetViewport(int x, int y, int width, int height) {
  int* viewport = m_State->viewport;
  viewport[0] = x;
  viewport[1] = y;
  viewport[2] = width;
  viewport[3] = height;
  // Sent on every call with no cache check; GetViewport returns these last requested values.
  GetGLFunctions().Viewport(x, y, width, height);
}

void GfxDevice::GetViewport(int* values) const { std::memcpy(values, m_State->viewport, sizeof(m_State->viewport)); }

void GfxDevice::SetScissorRect(int x, int y, int width, int height) {
  DeviceStateGLES& cache = *m_State;
  const GLFunctions& gl = GetGLFunctions();
  // Only the enable is cached; the rectangle is sent on every call.
  if (cache.scissor != 1) {
    gl.Enable(GL_SCISSOR_TEST);
    cache.scissor = 1;
  }
  cache.scissorRect[0] = x;
  cache.scissorRect[1] = y;
  cache.scissorRect[2] = width;
  cache.scissorRect[3] = height;
  gl.Scissor(x, y, width, height);
}

void GfxDevice::DisableScissor() {
  if (m_State->scissor != 0) {
    GetGLFunctions().Disable(GL_SCISSOR_TEST);
    m_State->scissor = 0;
  }
}

void GfxDevice::GetScissorRect(int* values) const {
  std::memcpy(values, m_State->scissorRect, sizeof(m_State->scissorRect));
}

bool GfxDevice::IsScissorEnabled() const { return m_State->scissor == 1; }

void GfxDevice::Clear(unsigned flags, const ColorRGBA& color, float depth, int stencil) {
  DeviceStateGLES& cache = *m_State;
  const GLFunctions& gl = GetGLFunctions();
  GLbitfield bits = 0;
  // glClear honours the colour and depth write masks, so both are forced fully open first.
  // Dropping the current blend or depth state makes the next Set*State call apply its own mask
  // again.
  if ((flags & kGfxClearColor) && ActiveTargetHasColorBuffer()) {
    if (cache.colorWriteMask != kColorWriteAll) {
      gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      cache.colorWriteMask = kColorWriteAll;
      cache.currentBlendState = nullptr;  // the next blend state re-applies its mask
    }
    gl.ClearColor(color.r, color.g, color.b, color.a);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & kGfxClearDepth) {
    gl.DepthMask(GL_TRUE);
    cache.depthWrite = 1;
    cache.currentDepthState = nullptr;
    gl.ClearDepthf(depth);
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  if (flags & kGfxClearStencil) {
    gl.ClearStencil(stencil);
    bits |= GL_STENCIL_BUFFER_BIT;
  }
  // Runs even with no bits set, for example when only a colour clear was asked and the target has
  // no colour buffer.
  gl.Clear(bits);
}

// ---- Read-back and copies

bool GfxDevice::ReadPixels(int x, int y, int width, int height, unsigned char* buffer) {
  GLint alignment = 4;
  // Pack alignment 1 keeps rows tightly packed, so buffer must hold width × height × 4 bytes. For
  // example, 3 × 2 pixels need 24 bytes. The caller's alignment is restored afterwards, and the
  // result is always true.
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  return true;
}

void GfxDevice::CopyScreenIntoTexture(unsigned int targetFramebuffer, unsigned int texture, int x, int y, int width,
                                      int height) {
  // When the host resolves the surface into the target, no copy is made. Otherwise the framebuffer
  // rectangle at x, y is copied to texel 0,0 of level 0 of the texture.
  if (GetGfxDeviceHost().ResolveSurfaceToTarget(targetFramebuffer, texture, 0, 0, 0)) return;
  // Through the unit cache, which would otherwise believe another unit or
  // texture current.
  BindTextureForEditing(texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
}

GfxDevice* CreateGfxDeviceGLES() {
  // The capability record must be filled before the constructor, whose InvalidateState reads
  // maxTexUnits.
  InitGraphicsCapsGLES();
  return new GfxDevice();
}
