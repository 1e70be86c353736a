/*
 * Builds and tears down the GlesSurface framebuffers through the OES and Apple framebuffer
 * extensions. The surface has a color renderbuffer whose storage comes from the layer, an optional
 * depth buffer, and an optional multisample framebuffer that is resolved into the color one.
 * QueryFramebufferExtensions caches which extensions exist, and the other calls read those cached
 * flags. The framebuffer that rendering should target is handed to the graphics device as its main
 * framebuffer whenever the device exists. gResolveSurface lets ResolveSurfaceToTarget resolve the
 * multisample buffer into other framebuffers.
 */
#include "Classes/iPhone_GlesSupport.h"

#include <cstdio>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/QualitySettings.h"

namespace {

// Both flags stay false until QueryFramebufferExtensions runs, so multisampling and discards stay
// off before then.
bool gDiscardAvailable = false;
bool gMultisampleAvailable = false;
GlesSurface* gResolveSurface = nullptr;

// The surface is created before the device exists (the device is made with
// the surface's framebuffer bound and takes it from there).
void SetMainFramebuffer(GLuint framebuffer) {
  if (IsGfxDevice()) GetGfxDevice().SetMainFramebuffer(framebuffer);
}

// Needs both 2 or more samples and the extension; e.g. msaaSamples 4 without the extension counts
// as single-sampled.
bool IsMultisampled(const GlesSurface& surface) { return surface.msaaSamples >= 2 && gMultisampleAvailable; }

void DeleteFramebuffer(GLuint& name) {
  // Zeroing the name afterwards makes a second call do nothing and lets later checks see that no
  // buffer exists.
  if (name) GLES_CHK(glDeleteFramebuffersOES(1, &name));
  name = 0;
}

void DeleteRenderbuffer(GLuint& name) {
  if (name) GLES_CHK(glDeleteRenderbuffersOES(1, &name));
  name = 0;
}

void DestroyMultisampleAndDepthBuffers(GlesSurface* surface) {
  DeleteRenderbuffer(surface->depthRenderbuffer);
  DeleteRenderbuffer(surface->msaaDepthRenderbuffer);
  DeleteRenderbuffer(surface->msaaColorRenderbuffer);
  DeleteFramebuffer(surface->msaaFramebuffer);
}

void BindDefaultBuffers(const GlesSurface* surface) {
  GLES_CHK(glBindRenderbufferOES(GL_RENDERBUFFER_OES, surface->colorRenderbuffer));
  GLES_CHK(glBindFramebufferOES(GL_FRAMEBUFFER_OES, surface->framebuffer));
}

}  // namespace

void QueryFramebufferExtensions() {
  gDiscardAvailable = QueryGLExtension("GL_EXT_discard_framebuffer");
  gMultisampleAvailable = QueryGLExtension("GL_APPLE_framebuffer_multisample");
}

bool IsDiscardFramebufferAvailable() { return gDiscardAvailable; }
bool IsMultisampleFramebufferAvailable() { return gMultisampleAvailable; }

void CreateSurfaceColorBuffer(GlesSurface* surface, const shell::GLLayer& layer,
                              AllocateRenderbufferFunction allocateFromLayer) {
  GLint previousRenderbuffer = 0;
  // Saves the renderbuffer binding so that a failed allocation can put it back.
  GLES_CHK(glGetIntegerv(GL_RENDERBUFFER_BINDING_OES, &previousRenderbuffer));
  GLES_CHK(glGenRenderbuffersOES(1, &surface->colorRenderbuffer));
  GLES_CHK(glBindRenderbufferOES(GL_RENDERBUFFER_OES, surface->colorRenderbuffer));
  // The storage's size and format come from the layer through the callback, not from colorFormat;
  // a null callback counts as failure, and on failure no framebuffer is created.
  if (!allocateFromLayer || !allocateFromLayer(layer)) {
    DeleteRenderbuffer(surface->colorRenderbuffer);
    GLES_CHK(glBindRenderbufferOES(GL_RENDERBUFFER_OES, static_cast<GLuint>(previousRenderbuffer)));
    std::puts("FAILED allocating render buffer storage from gles context");
    return;
  }
  GLES_CHK(glGenFramebuffersOES(1, &surface->framebuffer));
  GLES_CHK(glBindFramebufferOES(GL_FRAMEBUFFER_OES, surface->framebuffer));
  // Reached only on success, so the device is never handed a framebuffer without color storage.
  SetMainFramebuffer(surface->framebuffer);
  GLES_CHK(glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                        surface->colorRenderbuffer));
}

// Deletes the color objects first, then the multisample and depth ones; every name ends at 0.
void DestroySurfaceBuffers(GlesSurface* surface) {
  DeleteRenderbuffer(surface->colorRenderbuffer);
  DeleteFramebuffer(surface->framebuffer);
  DestroyMultisampleAndDepthBuffers(surface);
}

void CreateSurfaceDepthAndMSAABuffers(GlesSurface* surface) {
  // Binds the default framebuffer and reports it to the device first, so with fewer than 2 samples
  // it remains the main framebuffer.
  BindDefaultBuffers(surface);
  SetMainFramebuffer(surface->framebuffer);
  // Deletes earlier depth and multisample objects so the call can be repeated after a size or
  // sample change; binding again afterwards restores the default bindings that deleting a bound
  // object resets to 0.
  DestroyMultisampleAndDepthBuffers(surface);
  BindDefaultBuffers(surface);
  // The float size truncates, e.g. 320.7 gives 320.
  const GLsizei width = static_cast<GLsizei>(surface->width);
  const GLsizei height = static_cast<GLsizei>(surface->height);
  // With 2 or more samples, the multisample framebuffer becomes the main one and takes both color
  // and depth, and depthRenderbuffer stays 0.
  if (surface->msaaSamples >= 2) {
    const GLsizei samples = static_cast<GLsizei>(surface->msaaSamples);
    GLES_CHK(glGenRenderbuffersOES(1, &surface->msaaColorRenderbuffer));
    GLES_CHK(glBindRenderbufferOES(GL_RENDERBUFFER_OES, surface->msaaColorRenderbuffer));
    GLES_CHK(glGenFramebuffersOES(1, &surface->msaaFramebuffer));
    GLES_CHK(glBindFramebufferOES(GL_FRAMEBUFFER_OES, surface->msaaFramebuffer));
    SetMainFramebuffer(surface->msaaFramebuffer);
    // Multisample color uses colorFormat, while multisample depth is always 16-bit whatever
    // nonzero depthFormat holds.
    GLES_CHK(glRenderbufferStorageMultisampleAPPLE(GL_RENDERBUFFER_OES, samples, surface->colorFormat, width, height));
    GLES_CHK(glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                          surface->msaaColorRenderbuffer));
    if (surface->depthFormat) {
      GLES_CHK(glGenRenderbuffersOES(1, &surface->msaaDepthRenderbuffer));
      GLES_CHK(glBindRenderbufferOES(GL_RENDERBUFFER_OES, surface->msaaDepthRenderbuffer));
      GLES_CHK(glRenderbufferStorageMultisampleAPPLE(GL_RENDERBUFFER_OES, samples, GL_DEPTH_COMPONENT16_OES, width,
                                                     height));
      GLES_CHK(glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                                            surface->msaaDepthRenderbuffer));
    }
  } else if (surface->depthFormat) {
    GLES_CHK(glGenRenderbuffersOES(1, &surface->depthRenderbuffer));
    GLES_CHK(glBindRenderbufferOES(GL_RENDERBUFFER_OES, surface->depthRenderbuffer));
    // Single-sampled depth attaches to the default framebuffer that BindDefaultBuffers bound
    // above.
    GLES_CHK(glRenderbufferStorageOES(GL_RENDERBUFFER_OES, surface->depthFormat, width, height));
    GLES_CHK(glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                                          surface->depthRenderbuffer));
  }
}

void ResolveAndDiscardSurface(GlesSurface* surface) {
  // Resolves first so that the screenshot and the discard below see the final color in
  // framebuffer.
  if (IsMultisampled(*surface)) {
    GLES_CHK(glBindFramebufferOES(GL_READ_FRAMEBUFFER_APPLE, surface->msaaFramebuffer));
    GLES_CHK(glBindFramebufferOES(GL_DRAW_FRAMEBUFFER_APPLE, surface->framebuffer));
    GLES_CHK(glResolveMultisampleFramebufferAPPLE());
  }
  // The capture reads the resolved single-sample framebuffer, and the earlier binding is restored
  // after it.
  if (IsScreenshotPending()) {
    GLint previous = 0;
    GLES_CHK(glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &previous));
    GLES_CHK(glBindFramebufferOES(GL_FRAMEBUFFER_OES, surface->framebuffer));
    CaptureScreenshotNow();
    GLES_CHK(glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(previous)));
  }
  if (gDiscardAvailable) {
    // At most three entries are needed: color, depth and stencil.
    GLenum attachments[3];
    GLsizei count = 0;
    // Color is discarded only from the multisample framebuffer; the resolved color in framebuffer
    // is kept.
    if (surface->msaaSamples > 1 && gMultisampleAvailable) attachments[count++] = GL_COLOR_ATTACHMENT0_OES;
    if (surface->depthFormat) attachments[count++] = GL_DEPTH_ATTACHMENT_OES;
    // No stencil buffer exists; the extension ignores what a framebuffer lacks.
    attachments[count++] = GL_STENCIL_ATTACHMENT_OES;
    // E.g. with 4 samples and depth, color, depth and stencil are discarded from the multisample
    // read framebuffer; single-sampled, only depth and stencil of the bound framebuffer.
    const GLenum target = IsMultisampled(*surface) ? GL_READ_FRAMEBUFFER_APPLE : GL_FRAMEBUFFER_OES;
    GLES_CHK(glDiscardFramebufferEXT(target, count, attachments));
  }
}

void UpdateSurfaceSampleCount(GlesSurface* surface) {
  // Without the extension, the sample count is left as is and nothing is rebuilt.
  if (!gMultisampleAvailable) return;
  // Default 0, so the quality setting decides once it exists and multisampling is off before that.
  const uint32_t samples = static_cast<uint32_t>(GetAntiAliasingSamples(0));
  if (samples != surface->msaaSamples) {
    surface->msaaSamples = samples;
    // The rebuild leaves the multisample renderbuffer bound, so the layer's color renderbuffer is
    // bound again here.
    CreateSurfaceDepthAndMSAABuffers(surface);
    GLES_CHK(glBindRenderbufferOES(GL_RENDERBUFFER_OES, surface->colorRenderbuffer));
  }
  // Runs even when the count is unchanged, pointing the device at the multisample framebuffer on
  // every call.
  if (surface->msaaSamples >= 2) {
    GLES_CHK(glBindFramebufferOES(GL_FRAMEBUFFER_OES, surface->msaaFramebuffer));
    SetMainFramebuffer(surface->msaaFramebuffer);
  }
}

// Set by GlesShellSurface; null makes ResolveSurfaceToTarget refuse.
void SetResolveSurface(GlesSurface* surface) { gResolveSurface = surface; }

bool ResolveSurfaceToTarget(GLuint target, GLuint colorTexture, GLuint colorRenderbuffer, GLuint depthTexture,
                            GLuint depthRenderbuffer) {
  GlesSurface* surface = gResolveSurface;
  if (!surface || !IsMultisampled(*surface)) return false;
  // Refuses the surface's own framebuffers, which ResolveAndDiscardSurface handles.
  if (target == surface->msaaFramebuffer || target == surface->framebuffer) return false;
  GLint previous = 0;
  GLES_CHK(glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &previous));
  GLES_CHK(glBindFramebufferOES(GL_DRAW_FRAMEBUFFER_APPLE, target));
  // For each attachment a texture takes precedence over a renderbuffer; with both zero, the target
  // keeps whatever it already has attached.
  if (colorTexture)
    GLES_CHK(glFramebufferTexture2DOES(GL_DRAW_FRAMEBUFFER_APPLE, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D,
                                       colorTexture, 0));
  else if (colorRenderbuffer)
    GLES_CHK(glFramebufferRenderbufferOES(GL_DRAW_FRAMEBUFFER_APPLE, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                          colorRenderbuffer));
  if (depthTexture)
    GLES_CHK(glFramebufferTexture2DOES(GL_DRAW_FRAMEBUFFER_APPLE, GL_DEPTH_ATTACHMENT_OES, GL_TEXTURE_2D,
                                       depthTexture, 0));
  else if (depthRenderbuffer)
    GLES_CHK(glFramebufferRenderbufferOES(GL_DRAW_FRAMEBUFFER_APPLE, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                                          depthRenderbuffer));
  GLES_CHK(glBindFramebufferOES(GL_READ_FRAMEBUFFER_APPLE, surface->msaaFramebuffer));
  GLES_CHK(glResolveMultisampleFramebufferAPPLE());
  // Binding GL_FRAMEBUFFER_OES sets both the draw and the read binding, undoing the two split
  // binds above.
  GLES_CHK(glBindFramebufferOES(GL_FRAMEBUFFER_OES, static_cast<GLuint>(previous)));
  return true;
}

void CheckGLError(const char* file, int line) {
  const GLenum error = glGetError();
  // Reads a single error flag per call, so several pending errors need several calls.
  if (error != GL_NO_ERROR) std::printf("OpenGLES error 0x%04X in %s:%i\n", error, file, line);
}

int32_t GetAntiAliasingSamples(int32_t defaultSamples) {
  if (!IsPlayerQualityReady()) return defaultSamples;
  const QualitySettings* quality = GetQualitySettings();
  if (!quality) return defaultSamples;
  const int32_t wanted = quality->GetCurrent().antiAliasing;
  // E.g. -1 gives 0, 8 gives 4 and 2 stays 2.
  return wanted < 0 ? 0 : (wanted > 4 ? 4 : wanted);
}


// Thin wrappers over the screenshot queue, which ResolveAndDiscardSurface uses.
bool IsScreenshotPending() { return HasQueuedScreenshot(); }
void CaptureScreenshotNow() { TakeQueuedScreenshot(); }
