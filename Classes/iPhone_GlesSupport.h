#pragma once
// The drawing surface's framebuffer work: the layer's colour renderbuffer on
// a default framebuffer, its depth renderbuffer, and, when anti-aliasing is
// on, a multisampled framebuffer that the engine renders into and that is
// resolved into the default one before each present. Main thread only, with
// the shell's context current.
#include <cstdint>

#include "Platform/Shell/GLES.h"
#include "Platform/Shell/GLLayer.h"
#include "Runtime/Utilities/LogAssert.h"

struct GlesSurface {
  GLenum colorFormat = 0;  // GL_RGBA8_OES or GL_RGB565_OES
  GLenum depthFormat = 0;  // GL_DEPTH_COMPONENT16_OES, or 0 for no depth buffer
  GLuint framebuffer = 0;  // the default framebuffer, holding the layer's renderbuffer
  GLuint colorRenderbuffer = 0;
  GLuint depthRenderbuffer = 0;  // when not multisampled
  uint32_t msaaSamples = 0;      // wanted count, 0..4; below 2 means no multisampling
  GLuint msaaFramebuffer = 0;
  GLuint msaaColorRenderbuffer = 0;
  GLuint msaaDepthRenderbuffer = 0;
  float width = 0;  // pixels
  float height = 0;
};

// Gives the renderbuffer bound to GL_RENDERBUFFER_OES its storage from the
// layer (the shell's AllocateRenderbufferFromLayer); false on failure.
using AllocateRenderbufferFunction = bool (*)(const shell::GLLayer& layer);

// Sets the discard and multisample flags from the device's extension test.
void QueryFramebufferExtensions();
bool IsDiscardFramebufferAvailable();
bool IsMultisampleFramebufferAvailable();

// The colour renderbuffer from the layer and the default framebuffer holding
// it (the device's main framebuffer). When the storage fails, prints
// "FAILED allocating render buffer storage from gles context" and makes no
// framebuffer.
void CreateSurfaceColorBuffer(GlesSurface* surface, const shell::GLLayer& layer,
                              AllocateRenderbufferFunction allocateFromLayer);
// (Re)creates the depth buffer and, for 2 samples or more, the multisample
// framebuffer with its buffers; sets the device's main framebuffer.
void CreateSurfaceDepthAndMSAABuffers(GlesSurface* surface);
// Deletes every framebuffer and renderbuffer of the surface.
void DestroySurfaceBuffers(GlesSurface* surface);
// Before a present: resolves the multisample framebuffer into the default
// one, takes a pending screenshot from it, discards what need not be kept.
void ResolveAndDiscardSurface(GlesSurface* surface);
// After a present (with the multisample extension only): follows a changed
// anti-aliasing setting and binds the framebuffer the engine renders into.
void UpdateSurfaceSampleCount(GlesSurface* surface);

// The surface that ResolveSurfaceToTarget reads (the shell's one surface;
// not owned; null for none).
void SetResolveSurface(GlesSurface* surface);
// Resolves the multisampled surface into target with the given attachments
// (0 for none; a texture wins over a renderbuffer). False, doing nothing,
// when the surface is not multisampled, the extension is missing or the
// target is the surface's own framebuffer.
bool ResolveSurfaceToTarget(GLuint target, GLuint colorTexture, GLuint colorRenderbuffer, GLuint depthTexture,
                            GLuint depthRenderbuffer);

// Prints "OpenGLES error 0x%04X in %s:%i\n" when glGetError has an error.
void CheckGLError(const char* file, int line);
// Every GL call of the surface work is followed by one, naming the calling
// source below the engine's tree.
#define GLES_CHK(call)                  \
  do {                                  \
    call;                               \
    CheckGLError(KORVO_FILE, __LINE__); \
  } while (0)

// The default until the player's start-up has finished (quality ready);
// then the current quality level's "antiAliasing" clamped into 0..4.
int32_t GetAntiAliasingSamples(int32_t defaultSamples);

// Whether a script asked for a screenshot, and taking it from the bound
// framebuffer into its file.
bool IsScreenshotPending();
void CaptureScreenshotNow();
