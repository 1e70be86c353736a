#pragma once
// The shell's real context and surface: one OpenGL ES context of the
// shell's display and the GlesSurface record that the surface support
// works on. One instance in the player; it is also the one the surface's
// renderbuffer storage comes through. Main thread.
#include <memory>
#include <string>

#include "Classes/AppShellSurface.h"
#include "Classes/iPhone_GlesSupport.h"
#include "Platform/Shell/GLContext.h"

class GlesShellSurface : public AppShellSurface {
 public:
  GlesShellSurface();
  ~GlesShellSurface() override;
  GlesShellSurface(const GlesShellSurface&) = delete;
  GlesShellSurface& operator=(const GlesShellSurface&) = delete;

  bool HasContext() override { return m_Context != nullptr; }
  bool CreateContext(int api) override;
  int GetContextAPI() override { return m_Context ? m_Context->GetAPI() : 0; }
  void DropContext() override;
  bool MakeContextCurrent() override;
  bool IsContextCurrent() override;
  void* GetCurrentContext() override { return shell::GLContext::GetCurrentContext(); }
  void RestoreContext(void* context) override;
  bool AllocateRenderbufferFromLayer(const shell::GLLayer& layer) override;
  bool PresentRenderbuffer() override;

  void InitSurfaceRecord(bool rgba8, bool depth16, int samples) override;
  void SetSurfaceSize(float width, float height) override;
  float GetSurfaceWidth() override { return m_Surface.width; }
  float GetSurfaceHeight() override { return m_Surface.height; }
  void SetSurfaceSampleCount(int samples) override { m_Surface.msaaSamples = static_cast<uint32_t>(samples); }
  bool IsMultisampleAvailable() override { return IsMultisampleFramebufferAvailable(); }
  void CreateSurfaceColorBuffer(const shell::GLLayer& layer) override;
  void CreateSurfaceDepthAndMSAABuffers() override { ::CreateSurfaceDepthAndMSAABuffers(&m_Surface); }
  void DestroySurfaceBuffers() override { ::DestroySurfaceBuffers(&m_Surface); }
  void ResolveAndDiscardSurface() override { ::ResolveAndDiscardSurface(&m_Surface); }
  void UpdateSurfaceSampleCount() override { ::UpdateSurfaceSampleCount(&m_Surface); }
  void BindColorRenderbuffer() override;
  void CheckGLError(const char* file, int line) override { ::CheckGLError(file, line); }
  void Viewport(int width, int height) override;

  // Writes what the default framebuffer holds now as a PNG file (the
  // graphics device's screenshot capture). False when there is no surface.
  bool CaptureFrame(const std::string& path);
  const GlesSurface& GetSurface() const { return m_Surface; }

 private:
  std::unique_ptr<shell::GLContext> m_Context;
  GlesSurface m_Surface;
};
