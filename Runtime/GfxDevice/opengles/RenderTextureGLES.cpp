/*
 * Builds the records behind render textures on OpenGL ES and switches the framebuffer between them
 * and the screen. Colour surfaces give the render texture's own GL texture empty storage from a
 * format table, and depth surfaces get a new depth renderbuffer. Both are heap records that the
 * caller later passes to DestroyRenderSurfaceGLES. SetRenderTargetsGLES either attaches a colour
 * and depth pair to a shared framebuffer or detaches and returns to the screen, and it remembers
 * the pair and face in file-level globals. Those globals back the active-surface queries and let a
 * repeated request return early; ResetRenderTargetsGLES clears them for a new device.
 */
#include "Runtime/GfxDevice/opengles/RenderTextureGLES.h"

#include "Platform/Shell/GLES.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// One row of GL storage for a colour render-texture format: the glTexImage2D internal format,
// format and type, plus the bytes per pixel used for the memory count.
struct ColorStorageGLES {
  GLenum internalFormat, format, type;
  int bytesPerPixel;
};

// Indexed by render-texture format; formats without colour storage are zero.
const ColorStorageGLES kColorStorage[kRenderTextureFormatCount] = {
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 4},
    {0, 0, 0, 0},
    {0, 0, 0, 0},
    {0, 0, 0, 0},
    {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2},
    {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 2},
};

// The pair and cube face last passed to SetRenderTargetsGLES; null, null and -1 mean the screen
// framebuffer. DestroyRenderSurfaceGLES compares against these to make the screen the target
// before freeing an active record.
RenderSurfaceGLES* gActiveColor = nullptr;
RenderSurfaceGLES* gActiveDepth = nullptr;
int gActiveFace = -1;


// True when the caller vouches for a power-of-two size and both sides really are powers of two, or
// whenever the device reports any non-power-of-two support. A 256x128 request with powerOfTwo
// false therefore passes only with that support.
bool SizeAllowed(int width, int height, bool powerOfTwo) {
  return (powerOfTwo && IsPowerOfTwo(width) && IsPowerOfTwo(height)) || GetGraphicsCaps().npotSupport > 0;
}

// Detaches what the bound framebuffer holds, unless it is the screen's.
void DetachFromBoundFramebuffer(GLuint screen) {
  // Drains earlier errors so that the check after the query sees only the query's own failure.
  while (glGetError() != GL_NO_ERROR) {
  }
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_OES, &bound);
  // A failed query is treated as the screen being bound, so nothing is detached.
  if (glGetError() != GL_NO_ERROR) bound = static_cast<GLint>(screen);
  if (static_cast<GLuint>(bound) == screen) return;
  GLint type = 0;
  // Asks what kind of object sits on colour attachment 0 so that the matching detach call is used;
  // the depth attachment is always detached as a renderbuffer.
  glGetFramebufferAttachmentParameterivOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES,
                                           GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_OES, &type);
  if (type == GL_RENDERBUFFER_OES)
    glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES, 0);
  else if (type == GL_TEXTURE)
    glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, 0, 0);
  glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, 0);
}

// A surface's record, without GL storage yet; cube and mip levels 0.
RenderSurfaceGLES* NewRenderSurface(unsigned textureID, int width, int height, bool powerOfTwo, bool color,
                                    int format) {
  // Fields not set here keep the defaults from the record's declaration, so renderbuffer starts at
  // 0, meaning none.
  RenderSurfaceGLES* surface = new RenderSurfaceGLES;
  surface->textureID = textureID;
  surface->width = width;
  surface->height = height;
  surface->powerOfTwo = powerOfTwo;
  surface->colorSurface = color ? 1 : 0;
  surface->format = format;
  return surface;
}

}  // namespace

bool IsDepthRenderTextureFormat(int format) { return format == 1 || format == 3; }

bool IsSupportedRenderTextureFormat(int format) {
  return format >= 0 && format < kRenderTextureFormatCount && GetGraphicsCaps().supportsRenderTextureFormat[format];
}

int RenderTextureFormatBytesPerPixel(int format) {
  return format >= 0 && format < kRenderTextureFormatCount ? kColorStorage[format].bytesPerPixel : 0;
}

RenderSurfaceGLES* CreateRenderColorSurfaceGLES(unsigned textureID, int width, int height, bool powerOfTwo, bool cube,
                                                bool /*mipLevels*/, int format, int* memory) {
  *memory = 0;
  // Every failure path returns before any allocation, leaving *memory at 0.
  if (!GetGraphicsCaps().hasRenderToTexture || !SizeAllowed(width, height, powerOfTwo) || cube ||
      !IsSupportedRenderTextureFormat(format))
    return nullptr;
  // Neither a cube nor mipmapped: this device offers neither.
  RenderSurfaceGLES* surface = NewRenderSurface(textureID, width, height, powerOfTwo, true, format);
  // A depth-format colour record takes no texture storage and reports 0 bytes.
  if (IsDepthRenderTextureFormat(format)) return surface;

  const ColorStorageGLES& storage = kColorStorage[format];
  GetGfxDevice().BindTextureForEditing(textureID);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Null data allocates level 0 without initialising it. For format 0 at 512x256, the count below
  // is 512*256*4 = 524288 bytes.
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(storage.internalFormat), width, height, 0, storage.format,
               storage.type, nullptr);
  *memory = width * height * storage.bytesPerPixel;
  return surface;
}

RenderSurfaceGLES* CreateRenderDepthSurfaceGLES(unsigned textureID, int width, int height, int depthFormat,
                                                bool powerOfTwo, int* memory) {
  *memory = 0;
  if (!GetGraphicsCaps().hasRenderToTexture || !SizeAllowed(width, height, powerOfTwo)) return nullptr;
  RenderSurfaceGLES* surface = NewRenderSurface(textureID, width, height, powerOfTwo, false, depthFormat);
  // Depth format 0 means no depth buffer: the record exists, but its renderbuffer stays 0.
  if (depthFormat == 0) return surface;

  // Depth format 1 always gets 16 bits, and other non-zero values get 24 bits only with the
  // capability. A 24-bit buffer is counted at 4 bytes per pixel, so 256x256 counts 262144 bytes.
  const bool depth24 = depthFormat != 1 && GetGraphicsCaps().hasDepth24;
  GLuint renderbuffer = 0;
  glGenRenderbuffersOES(1, &renderbuffer);
  // The new renderbuffer stays bound to GL_RENDERBUFFER_OES after this function returns.
  glBindRenderbufferOES(GL_RENDERBUFFER_OES, renderbuffer);
  glRenderbufferStorageOES(GL_RENDERBUFFER_OES, depth24 ? GL_DEPTH_COMPONENT24_OES : GL_DEPTH_COMPONENT16_OES, width,
                           height);
  surface->renderbuffer = renderbuffer;
  *memory = width * height * (depth24 ? 4 : 2);
  return surface;
}

// Takes the pointer by reference so that the caller's copy is nulled.
void DestroyRenderSurfaceGLES(RenderSurfaceGLES*& surface) {
  if (!surface) return;
  if (surface->textureID != 0) {
    // The name stays the render texture's: the next creation gives it storage
    // again.
    if (IsGfxDevice())
      GetGfxDevice().DeleteTexture(surface->textureID);
    else
      glDeleteTextures(1, &surface->textureID);
  }
  // The switch to the screen clears the active globals before the record is freed, so they never
  // point at freed memory.
  if (surface == gActiveColor || surface == gActiveDepth) {
    ErrorString(
        "RenderTexture warning: Destroying active render texture. "
        "Switching to main context.");
    // Passing null for both colour and depth takes the detach path, which also rebinds the main
    // framebuffer.
    SetRenderTargetsGLES(nullptr, nullptr, -1, 0);
  }
  if (surface->renderbuffer != 0) {
    const GLuint renderbuffer = surface->renderbuffer;
    glDeleteRenderbuffersOES(1, &renderbuffer);
  }
  delete surface;
  surface = nullptr;
}

bool SetRenderTargetsGLES(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, int face, unsigned sharedFramebuffer) {
  // Only the pointers and the face are compared, so a call with the same pair rebinds nothing even
  // when the shared framebuffer name differs.
  if (color == gActiveColor && depth == gActiveDepth && face == gActiveFace) return false;
  // Without a device, the screen is taken to be framebuffer 0.
  const GLuint screen = IsGfxDevice() ? GetGfxDevice().GetMainFramebuffer() : 0;
  // Both surfaces must be present to attach; a null in either one sends rendering to the screen.
  // Each attachment uses the texture when its ID is non-zero, else the renderbuffer.
  if (color && depth) {
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, sharedFramebuffer);
    if (color->textureID != 0)
      glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, color->textureID, 0);
    else
      glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_RENDERBUFFER_OES,
                                   color->renderbuffer);
    if (depth->textureID != 0)
      glFramebufferTexture2DOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_TEXTURE_2D, depth->textureID, 0);
    else
      glFramebufferRenderbufferOES(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES,
                                   depth->renderbuffer);
  } else {
    // The previous attachments are removed while the shared framebuffer is still bound, before the
    // switch to the screen.
    DetachFromBoundFramebuffer(screen);
    glBindFramebufferOES(GL_FRAMEBUFFER_OES, screen);
  }
  gActiveColor = color;
  gActiveDepth = depth;
  gActiveFace = face;
  return true;
}

RenderSurfaceGLES* GetActiveRenderColorSurfaceGLES() { return gActiveColor; }

RenderSurfaceGLES* GetActiveRenderDepthSurfaceGLES() { return gActiveDepth; }

// With no active colour surface, reads the internal format of whichever renderbuffer is currently
// bound and maps it to the header's render-texture codes. Any other value, including the 0 left by
// a failed query, gives 0, the 32-bit colour format.
int GetCurrentColorFormatGLES() {
  if (gActiveColor) return gActiveColor->format;
  GLint format = 0;
  glGetRenderbufferParameterivOES(GL_RENDERBUFFER_OES, GL_RENDERBUFFER_INTERNAL_FORMAT_OES, &format);
  switch (format) {
    case GL_RGBA4_OES:
      return 5;
    case GL_RGB5_A1_OES:
      return 6;
    case GL_RGB565_OES:
      return 4;
    default:
      return 0;
  }
}

// True when no colour surface is active (the screen) or when the active one has a colour format.
bool IsColorTargetActiveGLES() { return !(gActiveColor && IsDepthRenderTextureFormat(gActiveColor->format)); }

void GrabIntoRenderSurfaceGLES(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, int x, int y, int width, int height,
                               unsigned framebuffer) {
  if (!color) return;
  // A depth-format colour surface has no colour storage, so the host resolve is given texture 0
  // for it.
  const unsigned colorTexture = IsDepthRenderTextureFormat(color->format) ? 0 : color->textureID;
  // When the host resolves the framebuffer into the targets itself, the copy below is skipped.
  if (GetGfxDeviceHost().ResolveSurfaceToTarget(framebuffer, colorTexture, color->renderbuffer,
                                                depth ? depth->textureID : 0, depth ? depth->renderbuffer : 0))
    return;
  GetGfxDevice().BindTextureForEditing(color->textureID);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Copies from (x, y) of the read framebuffer into texel (0, 0) of level 0 of the texture just
  // bound on unit 0.
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
}

// Only clears the cached targets and issues no GL calls, so nothing is rebound.
void ResetRenderTargetsGLES() {
  gActiveColor = nullptr;
  gActiveDepth = nullptr;
  gActiveFace = -1;
}
