#pragma once
// The OpenGL ES side of render textures: the colour surface (the render
// texture's own GL texture given storage without data) and the depth
// surface (a depth renderbuffer), and the switching of the one shared
// framebuffer object between them and the screen. The device forwards to
// these routines and keeps the memory count and its state cache. Main
// thread only.
#include <cstdint>

struct RenderSurfaceGLES {
  uint32_t textureID = 0;  // 0 for none
  int width = 0, height = 0;
  uint8_t powerOfTwo = 0;
  uint8_t colorSurface = 0;   // 1 colour, 0 depth
  uint32_t renderbuffer = 0;  // 0 for none
  int format = 0;             // render-texture format (colour) or depth format (depth)
  uint8_t cube = 0;
  uint8_t mipLevels = 0;
};

// Render-texture formats: 32-bit colour 0, depth 1 and 3, RGB565 4,
// RGBA4444 5, RGBA5551 6; 7 asks for the format of the current colour target.
enum { kRTFormatARGB32 = 0, kRTFormatDepth = 1, kRTFormatRGB565 = 4, kRTFormatDefault = 7 };
bool IsDepthRenderTextureFormat(int format);
// Whether the capability record supports the format as a render target;
// false for every value outside the format table.
bool IsSupportedRenderTextureFormat(int format);
// Bytes per pixel of a colour format's storage; 0 for formats without one.
int RenderTextureFormatBytesPerPixel(int format);

// A colour surface, or null when the device cannot make it (no render to
// texture, a non-power-of-two size without any non-power-of-two support, a
// cube, an unsupported format). A depth format gets a record without
// storage. memory receives the bytes of the storage (0 on failure). The
// caller owns the record (DestroyRenderSurfaceGLES).
RenderSurfaceGLES* CreateRenderColorSurfaceGLES(unsigned textureID, int width, int height, bool powerOfTwo, bool cube,
                                                bool mipLevels, int format, int* memory);
// A depth surface: a 24-bit renderbuffer when asked for and the context
// offers "GL_OES_depth24", else 16-bit; depth format 0 gets a record
// without a renderbuffer. Null without render to texture or for a
// non-power-of-two size without support.
RenderSurfaceGLES* CreateRenderDepthSurfaceGLES(unsigned textureID, int width, int height, int depthFormat,
                                                bool powerOfTwo, int* memory);
// Deletes the surface's GL objects and the record, and nulls the pointer.
// An active surface is reported and the screen becomes the target first.
void DestroyRenderSurfaceGLES(RenderSurfaceGLES*& surface);
// Binds the surfaces (both non-null) into the shared framebuffer, or the
// screen framebuffer otherwise. False, without any GL call, when colour,
// depth and face are the active ones already.
bool SetRenderTargetsGLES(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, int face, unsigned sharedFramebuffer);
RenderSurfaceGLES* GetActiveRenderColorSurfaceGLES();
RenderSurfaceGLES* GetActiveRenderDepthSurfaceGLES();
// The render-texture format of the current colour target: the active colour
// surface's, else the one the bound screen renderbuffer's storage matches.
int GetCurrentColorFormatGLES();
// False only while a depth-format colour surface is the active target.
bool IsColorTargetActiveGLES();
// Copies a rectangle of the current target to the origin of the colour
// surface's texture (the host's multisample resolve first).
void GrabIntoRenderSurfaceGLES(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, int x, int y, int width, int height,
                               unsigned framebuffer);
// A new device starts with the screen as the target and no active surfaces.
void ResetRenderTargetsGLES();
