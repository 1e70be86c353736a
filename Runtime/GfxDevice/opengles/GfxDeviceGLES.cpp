#include "Platform/Shell/GLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/Utilities/LogAssert.h"

GfxDevice::GfxDevice() : m_State(new DeviceStateGLES) {
  ConsolePrintf("Creating OpenGLES1.x graphics device\n");
  // The drawing surface exists before the device: its framebuffer, left
  // bound by the surface set-up, is the one to render into.
  GLint framebuffer = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &framebuffer);
  m_MainFramebuffer = static_cast<unsigned int>(framebuffer);
  InvalidateState();
  m_Stats.ResetFrame();
}

GfxDevice::~GfxDevice() = default;

void GfxDevice::PresentFrame() { GetGfxDeviceHost().PresentFrame(); }

void GfxDevice::Finish() { glFinish(); }

void GfxDevice::InvalidateState() {
  int units = GetGraphicsCaps().maxTexUnits;
  if (units > 8) units = 8;
  for (int unit = 0; unit < units; ++unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    glDisable(GL_TEXTURE_2D);
  }
  glActiveTexture(GL_TEXTURE0);
  for (int light = 0; light < 8; ++light) glDisable(GL_LIGHT0 + light);
  glDisable(GL_LIGHTING);
  glHint(GL_FOG_HINT, GL_NICEST);
  glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, 0);
  // Both backface flags are off after a reset: front faces are clockwise.
  glFrontFace(GL_CW);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  for (int unit = 0; unit < units; ++unit) {
    glClientActiveTexture(GL_TEXTURE0 + unit);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  glClientActiveTexture(GL_TEXTURE0);
  glFogf(GL_FOG_DENSITY, 0);
  glDisable(GL_FOG);
}

int GfxDevice::CreateTextureID() { return m_State->textureIDCounter.fetch_add(1, std::memory_order_acq_rel) + 1; }

bool GfxDevice::ReadPixels(int x, int y, int width, int height, unsigned char* buffer) {
  GLint alignment = 4;
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, buffer);
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  return true;
}

void GfxDevice::CopyScreenIntoTexture(unsigned int targetFramebuffer, unsigned int texture, int x, int y, int width,
                                      int height) {
  if (GetGfxDeviceHost().ResolveSurfaceToTarget(targetFramebuffer, texture, 0, 0, 0)) return;
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
}

GfxDevice* CreateGfxDeviceGLES() {
  InitGraphicsCapsGLES();
  return new GfxDevice();
}
