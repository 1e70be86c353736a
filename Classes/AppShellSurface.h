#pragma once
// The shell's OpenGL ES context and its drawing surface record, as the
// shell's algorithms use them: one context, created once, and one surface
// whose framebuffer work is the surface support's. The player's binding
// (GlesShellSurface.cpp) holds the real context and surface; tests record
// the calls. Main thread.
namespace shell {
struct GLLayer;
}

class AppShellSurface {
 public:
  virtual ~AppShellSurface() = default;

  // The context. CreateContext answers false when none can be made for api.
  virtual bool HasContext() = 0;
  virtual bool CreateContext(int api) = 0;
  virtual int GetContextAPI() = 0;
  virtual void DropContext() = 0;
  // Makes the shell's context current; false when refused.
  virtual bool MakeContextCurrent() = 0;
  virtual bool IsContextCurrent() = 0;
  // Whatever context is current (perhaps none), to put back afterwards.
  virtual void* GetCurrentContext() = 0;
  virtual void RestoreContext(void* context) = 0;
  // Renderbuffer storage for GL_RENDERBUFFER_OES from the drawable layer.
  virtual bool AllocateRenderbufferFromLayer(const shell::GLLayer& layer) = 0;
  // presentRenderbuffer: GL_RENDERBUFFER_OES; false when it failed.
  virtual bool PresentRenderbuffer() = 0;

  // The surface record: formats and sample count with every name 0.
  virtual void InitSurfaceRecord(bool rgba8, bool depth16, int samples) = 0;
  virtual void SetSurfaceSize(float width, float height) = 0;
  virtual float GetSurfaceWidth() = 0;
  virtual float GetSurfaceHeight() = 0;
  virtual void SetSurfaceSampleCount(int samples) = 0;
  virtual bool IsMultisampleAvailable() = 0;
  virtual void CreateSurfaceColorBuffer(const shell::GLLayer& layer) = 0;
  virtual void CreateSurfaceDepthAndMSAABuffers() = 0;
  virtual void DestroySurfaceBuffers() = 0;
  virtual void ResolveAndDiscardSurface() = 0;
  virtual void UpdateSurfaceSampleCount() = 0;
  virtual void BindColorRenderbuffer() = 0;
  virtual void CheckGLError(const char* file, int line) = 0;
  virtual void Viewport(int width, int height) = 0;
};
