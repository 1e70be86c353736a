#pragma once
// GfxDevice: the one object through which the engine reaches OpenGL ES 1.1.
// A plain class without virtual operations; exactly one instance exists,
// created during player start-up through the application host (which makes
// the window, the surface and the context first) and reached through
// GetGfxDevice(). Main thread only, with the shell's context current,
// except CreateTextureID.
#include <memory>

#include "Runtime/GfxDevice/GfxDeviceStats.h"

struct DeviceStateGLES;

class GfxDevice {
 public:
  // Prints "Creating OpenGLES1.x graphics device", resets the statistics
  // and issues the default GL state; the bound framebuffer becomes the main
  // framebuffer. Needs a current context.
  GfxDevice();
  ~GfxDevice();
  GfxDevice(const GfxDevice&) = delete;
  GfxDevice& operator=(const GfxDevice&) = delete;

  // Frame hooks of the player loop; nothing to do on this device.
  void BeginFrame() {}
  void EndFrame() {}
  // Has the application host present the finished frame.
  void PresentFrame();
  // Whether the device can render; this device is never lost.
  bool IsValidState() const { return true; }
  // glFinish.
  void Finish();
  void FinishRendering() { Finish(); }
  // Forgets the cached state and issues the GL defaults again; call after
  // any GL work outside the device.
  void InvalidateState();

  GfxDeviceStats& GetFrameStats() { return m_Stats; }

  // The framebuffer the engine renders into when no render texture is bound
  // (the surface's default or multisample framebuffer).
  void SetMainFramebuffer(unsigned int framebuffer) { m_MainFramebuffer = framebuffer; }
  unsigned int GetMainFramebuffer() const { return m_MainFramebuffer; }

  // The next texture id (first 1); any thread.
  int CreateTextureID();
  // glReadPixels of the bound framebuffer as RGBA bytes, bottom row first;
  // buffer holds width*height*4 bytes. True (this device cannot fail it).
  bool ReadPixels(int x, int y, int width, int height, unsigned char* buffer);
  // Copies a rectangle of the screen to the origin of a texture: the host's
  // multisample resolve into the target framebuffer (holding the texture)
  // first; when that does nothing, glCopyTexSubImage2D from the bound
  // framebuffer into texture level 0.
  void CopyScreenIntoTexture(unsigned int targetFramebuffer, unsigned int texture, int x, int y, int width,
                             int height);

  // 7: OpenGL ES 1.x.
  int GetRenderer() const { return m_Renderer; }
  bool UsesHalfTexelOffset() const { return m_UsesHalfTexelOffset; }

 private:
  std::unique_ptr<DeviceStateGLES> m_State;
  GfxDeviceStats m_Stats;
  int m_Renderer = 7;
  bool m_UsesHalfTexelOffset = false;
  unsigned int m_MainFramebuffer = 0;
};

// The one global device; GetGfxDevice must not be called without one.
GfxDevice& GetGfxDevice();
bool IsGfxDevice();
// Asks the installed host's CreateMainWindowAndDevice and keeps the result
// as the global device; false when the host made none.
bool InitializeGfxDevice();
// Destroys the global device (none afterwards).
void DestroyGfxDevice();
// Fills the capabilities and constructs the OpenGL ES device; the caller
// owns it. The shell's context must be current.
GfxDevice* CreateGfxDeviceGLES();
// Whether the name occurs as a whole word in GL_EXTENSIONS (fetched once and
// kept). An empty name, a name with a blank, or no extension string: false.
bool QueryGLExtension(const char* name);
// Tests: replaces the kept extension string (null goes back to what GL
// answers on the next query). The text is copied.
void SetGLExtensionStringForTests(const char* extensions);
void ResetGLExtensionStringForTests();
