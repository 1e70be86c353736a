// The device's render-target operations over the OpenGL ES surface layer:
// the shared framebuffer, the render-texture memory count and the state
// cache around the layer's raw GL calls.
#include "Platform/Shell/GLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/RenderTextureGLES.h"

// Created once, on first need, and only with render-to-texture; otherwise it stays 0 and 0 is
// passed on.
unsigned int GfxDevice::EnsureSharedFramebuffer() {
  if (GetGraphicsCaps().hasRenderToTexture && m_SharedFramebuffer == 0) glGenFramebuffersOES(1, &m_SharedFramebuffer);
  return m_SharedFramebuffer;
}

RenderSurfaceGLES* GfxDevice::CreateRenderColorSurface(unsigned int textureID, int width, int height, int format,
                                                       bool powerOfTwo, bool cube, bool mipMaps, int* memory) {
  EnsureSharedFramebuffer();
  RenderSurfaceGLES* surface =
      CreateRenderColorSurfaceGLES(textureID, width, height, powerOfTwo, cube, mipMaps, format, memory);
  // The count changes only when a surface came back; `memory` is read after the call has filled
  // it.
  if (surface) m_Stats.ChangeRenderTextureMemory(*memory);
  // The storage was given on unit 0 behind the cache's back.
  m_State->activeTextureUnit = -1;
  m_State->textureUnits[0].texID = -1;
  return surface;
}

RenderSurfaceGLES* GfxDevice::CreateRenderDepthSurface(unsigned int textureID, int width, int height, int depthFormat,
                                                       bool powerOfTwo, int* memory) {
  EnsureSharedFramebuffer();
  RenderSurfaceGLES* surface = CreateRenderDepthSurfaceGLES(textureID, width, height, depthFormat, powerOfTwo, memory);
  if (surface) m_Stats.ChangeRenderTextureMemory(*memory);
  return surface;
}

// A null surface is ignored and nothing is subtracted; the caller passes the size it got at
// creation, so the count returns to its earlier value.
void GfxDevice::DestroyRenderSurface(RenderSurfaceGLES*& surface, int memory) {
  if (!surface) return;
  DestroyRenderSurfaceGLES(surface);
  m_Stats.ChangeRenderTextureMemory(-memory);
  InvalidateState();
}

// Returns whether the binding actually changed, creating the shared framebuffer first if needed.
bool GfxDevice::SetRenderTargets(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, int face) {
  const bool changed = SetRenderTargetsGLES(color, depth, face, EnsureSharedFramebuffer());
  // The colour mask depends on the target.
  if (changed) m_State->currentBlendState = nullptr;
  return changed;
}

RenderSurfaceGLES* GfxDevice::GetActiveRenderColorSurface() const { return GetActiveRenderColorSurfaceGLES(); }

RenderSurfaceGLES* GfxDevice::GetActiveRenderDepthSurface() const { return GetActiveRenderDepthSurfaceGLES(); }

int GfxDevice::GetDefaultRTFormat() const {
  const int format = GetCurrentColorFormatGLES();
  // Falls back to ARGB32 when the current surface's format is not supported as a render texture.
  return IsSupportedRenderTextureFormat(format) ? format : kRTFormatARGB32;
}

void GfxDevice::GrabIntoRenderTexture(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, int x, int y, int width,
                                      int height) {
  GrabIntoRenderSurfaceGLES(color, depth, x, y, width, height, m_SharedFramebuffer);
  // The same cache reset as after creating a colour surface, so the next texture bind on unit 0 is
  // issued again.
  m_State->activeTextureUnit = -1;
  m_State->textureUnits[0].texID = -1;
}

bool GfxDevice::ActiveTargetHasColorBuffer() const { return IsColorTargetActiveGLES(); }
