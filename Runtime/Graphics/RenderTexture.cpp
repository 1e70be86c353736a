/*
 * Manages render textures whose colour and depth surfaces are made on demand from the stored size,
 * formats and cube flag, and then bound as the device's render target. The setters for size,
 * format and cube mode report and refuse once IsCreated is true. PostLoad normalises the settings
 * and links the texture into a static list that ReleaseAll walks. SetActive creates surfaces when
 * needed and goes through SetActiveSurfaces, which records the active texture in a file-level
 * pointer and sets the viewport. Release clears that pointer when it names the texture being
 * freed.
 */
#include "Runtime/Graphics/RenderTexture.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/RenderTextureGLES.h"
#include "Runtime/Graphics/RenderTargetHost.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// Set only by SetActiveSurfaces when the bound surfaces actually change, and cleared by Release
// for the texture being released.
RenderTexture* gActiveRenderTexture = nullptr;

}  // namespace

IMPLEMENT_CLASS(RenderTexture)
IMPLEMENT_OBJECT_SERIALIZE(RenderTexture)

RenderTexture::RenderTexture(BaseAllocator* allocator, ObjectCreationMode mode)
    : Texture(allocator, mode),
      m_SecondaryTexID(IsGfxDevice() ? static_cast<unsigned int>(GetGfxDevice().CreateTextureID()) : 0u),
      m_RenderTexturesNode(this) {
  // Wrap mode 1 is the starting value. The secondary texture id above is made only when a graphics
  // device exists, and is 0 otherwise.
  m_TextureSettings.m_WrapMode = 1;
}

RenderTexture::~RenderTexture() {
  // Release runs while the texture is still listed, so an active texture is reported and the
  // active pointer cleared before unlinking.
  Release();
  m_RenderTexturesNode.RemoveFromList();
}

RenderTexture::RenderTextureList& RenderTexture::GetRenderTextures() {
  static RenderTextureList list;
  return list;
}

void RenderTexture::PostLoad(int mode) {
  Super::PostLoad(mode);
  // Clamped before the checks below, so a zero or negative stored size loads as 1.
  m_Width = std::max(m_Width, 1);
  m_Height = std::max(m_Height, 1);
  if (IsDepthRenderTextureFormat(m_ColorFormat)) m_MipMap = false;
  // Cube faces are square, so the height follows the width before the power-of-two test reads it.
  if (m_IsCubemap) m_Height = m_Width;
  // Example: 640 x 480 with wrap mode 0 switches to mode 1, while 512 x 512 keeps mode 0.
  if ((!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height)) && m_TextureSettings.m_WrapMode == 0)
    m_TextureSettings.m_WrapMode = 1;
  if (IsDepthRenderTextureFormat(m_ColorFormat)) m_TextureSettings.m_WrapMode = 1;
  GetRenderTextures().PushBack(m_RenderTexturesNode);
  UpdateTexelSize();
}

void RenderTexture::ApplySettings() {
  if (IsDepthRenderTextureFormat(m_ColorFormat)) m_TextureSettings.m_Aniso = 0;
  m_TextureSettings.Apply(GetTextureID(), GetDimension(), m_MipMap);
  NotifyMipBias();
}

bool RenderTexture::IsEnabled() { return GetGraphicsCaps().hasRenderToTexture; }

void RenderTexture::DestroySurfaces() {
  // Taken before the destruction, so NotifySampled runs only when there was a colour surface.
  const bool hadImage = m_ColorSurface != nullptr;
  GfxDevice& device = GetGfxDevice();
  device.DestroyRenderSurface(m_ColorSurface, m_ColorSurfaceMemory);
  device.DestroyRenderSurface(m_DepthSurface, m_DepthSurfaceMemory);
  m_ColorSurfaceMemory = m_DepthSurfaceMemory = 0;
  if (hadImage) NotifySampled();
}

bool RenderTexture::Create() {
  if (!IsEnabled()) return false;
  // Earlier surfaces are destroyed first, so a failed Create leaves the texture without surfaces.
  DestroySurfaces();
  if (m_Width < 1 || m_Height < 1) {
    ReportLogMessageString("RenderTexture.Create failed: width & height must be larger than 0", 0, KORVO_FILE, __LINE__,
                           kError, GetInstanceID());
    return false;
  }
  // Computed before any shrinking. Halving a power of two, with a floor of 4, stays a power of
  // two, so the flag still holds for the surfaces below.
  const bool powerOfTwo = IsPowerOfTwo(m_Width) && IsPowerOfTwo(m_Height);
  if (m_IsCubemap && !(powerOfTwo && m_Width == m_Height)) {
    ReportLogMessageString(
        "RenderTexture.Create failed: cube maps must be "
        "power of two and width must match height",
        0, KORVO_FILE, __LINE__, kError, GetInstanceID());
    return false;
  }
  const int maxSize = GetGraphicsCaps().maxRenderTextureSize;
  if (m_Width > maxSize || m_Height > maxSize) {
    if (!powerOfTwo) {
      ReportLogMessageString("RenderTexture.Create failed: requested size is too large.", 0, KORVO_FILE, __LINE__,
                             kError, GetInstanceID());
      return false;
    }
    // The halving never goes below 4, so with a limit of 3 or less the loop could never end.
    if (maxSize <= 3) {
      ReportLogMessageString("RenderTexture.Create failed: maxRenderTextureSize is too small", 0, KORVO_FILE, __LINE__,
                             kError, GetInstanceID());
      return false;
    }
    // Both sides halve together and keep their ratio: 4096 x 1024 with a 2048 limit becomes 2048 x
    // 512.
    while (m_Width > maxSize || m_Height > maxSize) {
      m_Width = std::max(m_Width / 2, 4);
      m_Height = std::max(m_Height / 2, 4);
    }
  }
  // The format may come from a file: values outside the format table are
  // refused here like unsupported ones.
  if (!IsSupportedRenderTextureFormat(m_ColorFormat)) {
    ReportLogMessageString("RenderTexture.Create failed: format unsupported.", 0, KORVO_FILE, __LINE__, kError,
                           GetInstanceID());
    return false;
  }
  GfxDevice& device = GetGfxDevice();
  // Both surfaces are requested before either is checked. The colour surface gets the texture's
  // own id, while the depth surface is given 0.
  m_ColorSurface = device.CreateRenderColorSurface(GetTextureID(), m_Width, m_Height, m_ColorFormat, powerOfTwo,
                                                   m_IsCubemap, m_MipMap, &m_ColorSurfaceMemory);
  m_DepthSurface =
      device.CreateRenderDepthSurface(0, m_Width, m_Height, m_DepthFormat, powerOfTwo, &m_DepthSurfaceMemory);
  // Without its colour surface the texture is no target at all: counting
  // the depth surface alone as created would have cameras draw to the
  // screen while they believe they draw into the texture.
  if (!m_ColorSurface) {
    DestroySurfaces();
    ReportLogMessageString(m_IsCubemap ? "RenderTexture.Create failed: cube "
                                         "render textures are not supported."
                                       : "RenderTexture.Create failed",
                           0, KORVO_FILE, __LINE__, kError, GetInstanceID());
    return false;
  }
  // Reached only with a colour surface. The sampler settings and texel size then follow the final,
  // possibly halved, size.
  ApplySettings();
  UpdateTexelSize();
  NotifySampled();
  return true;
}

void RenderTexture::Release() {
  // Cleared so the active pointer never names a texture whose surfaces are being destroyed.
  if (gActiveRenderTexture == this) {
    ReportLogMessageString("Releasing render texture that is set to be RenderTexture.active!", 0, KORVO_FILE, __LINE__,
                           kError, GetInstanceID());
    gActiveRenderTexture = nullptr;
  }
  if (IsCreated()) DestroySurfaces();
}

void RenderTexture::ReleaseAll() {
  // Unbinds first, so no listed texture is still the target while its surfaces go.
  SetActive(nullptr, -1);
  for (RenderTexture& texture : GetRenderTextures()) texture.Release();
}

void RenderTexture::SetActive(RenderTexture* texture, int face) {
  if (IsEnabled() && texture) {
    // Creation is tried on demand, and a texture that still fails falls back to the screen, like a
    // null request.
    if (!texture->IsCreated()) texture->Create();
    if (!texture->IsCreated()) texture = nullptr;
  } else {
    texture = nullptr;
  }
  if (texture)
    SetActiveSurfaces(texture->m_ColorSurface, texture->m_DepthSurface, texture, texture->m_Width, texture->m_Height,
                      face);
  else
    SetActiveSurfaces(nullptr, nullptr, nullptr, 0, 0, face);
}

RenderTexture* RenderTexture::GetActive() { return gActiveRenderTexture; }

bool RenderTexture::SetActiveSurfaces(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, RenderTexture* texture,
                                      int width, int height, int face) {
  // Without render-to-texture support, every request becomes the screen.
  if (!IsEnabled()) color = depth = nullptr;
  GfxDevice& device = GetGfxDevice();
  RenderSurfaceGLES* const previousColor = device.GetActiveRenderColorSurface();
  RenderSurfaceGLES* const previousDepth = device.GetActiveRenderDepthSurface();
  device.SetRenderTargets(color, depth, face);
  // SetRenderTargets runs even when nothing changes. Only a real change updates the active
  // pointer, the viewport and the after-change hook, and the return value tells which case
  // happened.
  if (color == previousColor && depth == previousDepth) return false;
  gActiveRenderTexture = texture;
  if (color || depth) {
    // A texture target gets a viewport covering all of it: 0, 0, 256, 256 for a 256 x 256 texture.
    device.SetViewport(0, 0, width, height);
  } else {
    // Back to the screen: the render manager's viewport; without one the
    // viewport stays as it is.
    int x = 0, y = 0, viewportWidth = 0, viewportHeight = 0;
    if (GetRenderTargetHost().GetCurrentViewport(x, y, viewportWidth, viewportHeight))
      device.SetViewport(x, y, viewportWidth, viewportHeight);
  }
  device.AfterRenderTargetChange();
  return true;
}

void RenderTexture::GrabPixels(int x, int y, int width, int height) {
  if (!m_ColorSurface) {
    // A depth-only texture has nothing to grab into, and a texture with neither surface is created
    // first.
    if (m_DepthSurface) return;
    Create();
    if (!m_ColorSurface) return;
  }
  // A negative origin is clipped into the rectangle: x = -10 with width 100 becomes x = 0 with
  // width 90.
  if (x < 0) {
    width += x;
    x = 0;
  }
  if (y < 0) {
    height += y;
    y = 0;
  }
  // The size is capped at the texture's own size, and an empty result does nothing.
  width = std::min(width, static_cast<int>(m_Width));
  height = std::min(height, static_cast<int>(m_Height));
  if (width <= 0 || height <= 0) return;
  GetGfxDevice().GrabIntoRenderTexture(m_ColorSurface, m_DepthSurface, x, y, width, height);
}

void RenderTexture::SetWidth(int width) {
  if (IsCreated()) {
    ReportLogMessageString("Resizing of render texture that is loaded not supported!", 0, KORVO_FILE, __LINE__, kError,
                           GetInstanceID());
    return;
  }
  m_Width = width;
  UpdateTexelSize();
}

void RenderTexture::SetHeight(int height) {
  if (IsCreated()) {
    ReportLogMessageString("Resizing of render texture that is loaded not supported!", 0, KORVO_FILE, __LINE__, kError,
                           GetInstanceID());
    return;
  }
  m_Height = height;
  UpdateTexelSize();
}

void RenderTexture::SetDepthFormat(int format) {
  if (IsCreated()) {
    ReportLogMessageString("Setting depth of render texture that is loaded not supported!", 0, KORVO_FILE, __LINE__,
                           kError, GetInstanceID());
    return;
  }
  m_DepthFormat = format;
}

void RenderTexture::SetColorFormat(int format) {
  if (IsCreated()) {
    ReportLogMessageString("Changing format of render texture that is loaded not supported!", 0, KORVO_FILE, __LINE__,
                           kError, GetInstanceID());
    return;
  }
  // Resolved here, so the stored format is the device's concrete default rather than the
  // placeholder value.
  if (format == kRTFormatDefault) format = GetGfxDevice().GetDefaultRTFormat();
  m_ColorFormat = format;
  if (IsDepthRenderTextureFormat(format)) m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetIsCubemap(bool cube) {
  if (IsCreated()) {
    ReportLogMessageString("Setting cubemap mode of render texture that is loaded not supported!", 0, KORVO_FILE,
                           __LINE__, kError, GetInstanceID());
    return;
  }
  m_IsCubemap = cube;
}

void RenderTexture::UpdateTexelSize() {
  SetUVScale(1.0f, 1.0f);
  NotifyUVScale();
  // The texel size is 1 / size, so 256 texels give 0.00390625. A zero size leaves the previous
  // texel size, while the UV scale is reset to 1 on every call.
  if (m_Width != 0 && m_Height != 0) SetTexelSize(1.0f / m_Width, 1.0f / m_Height);
}
