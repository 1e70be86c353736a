/*
 * Makes a cube map accept only square power-of-two faces, forwarding them to Texture2D as six
 * images, and uploads all six faces to the device in one call when cube maps are supported.
 */
#include "Runtime/Graphics/CubemapTexture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS(Cubemap)
IMPLEMENT_OBJECT_SERIALIZE(Cubemap)

bool Cubemap::InitTexture(int width, int height, int format, int flags, int /*imageCount*/) {
  if (!::IsPowerOfTwo(width) || !::IsPowerOfTwo(height)) {
    ReportLogMessage("Texture has non-power of two size", 0, KORVO_FILE, __LINE__, kError, GetInstanceID());
    return false;
  }
  if (width != height) {
    ReportLogMessage("Cubemap faces must be square", 0, KORVO_FILE, __LINE__, kError, GetInstanceID());
    return false;
  }
  return Texture2D::InitTexture(width, width, format, flags, 6);
}

void Cubemap::UploadTexture(bool /*replace*/) {
  if (!GetGraphicsCaps().hasCubeMaps) return;
  // A wrong shape or image count is only reported; the upload still goes ahead.
  if (GetDeviceWidth() != GetDeviceHeight() || m_ImageCount != 6)
    ReportLogMessage("GetGLWidth() != GetGLHeight() || m_ImageCount != 6", 0, KORVO_FILE, __LINE__, kError);
  // The mip count follows the device width and height when mipmaps are on, otherwise one level.
  const int mipCount = m_MipMap ? CalculateMipMapCount(m_DeviceWidth, m_DeviceHeight) : 1;
  GetGfxDevice().UploadTextureCube(m_TexID, m_Pixels, m_CompleteImageSize, m_DeviceWidth, m_TextureFormat, mipCount);
  m_TextureSettings.m_WrapMode = 1;
  Texture::ApplySettings();
  m_Uploaded = true;
}
