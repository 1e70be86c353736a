/*
 * Sets up and uploads volume textures. InitTexture checks that all three sizes are powers of two,
 * then passes depth to Texture2D::InitTexture as the image count. UploadTexture sends every slice
 * to the device in one call.
 */
#include "Runtime/Graphics/Texture3D.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/LogAssert.h"

bool Texture3D::InitTexture(int width, int height, int format, int flags, int depth) {
  if (!::IsPowerOfTwo(width) || !::IsPowerOfTwo(height) || !::IsPowerOfTwo(depth)) {
    ReportLogMessage("Texture has non-power of two size", 0, KORVO_FILE, __LINE__, kError, GetInstanceID());
    return false;
  }
  return Texture2D::InitTexture(width, height, format, flags, depth);
}

void Texture3D::UploadTexture(bool /*replace*/) {
  // The mip count is worked out from the device width and height with m_ImageCount as the depth;
  // without mip maps only level 0 is sent.
  const int mipCount = m_MipMap ? CalculateMipMapCount(m_DeviceWidth, m_DeviceHeight, m_ImageCount) : 1;
  GetGfxDevice().UploadTexture3D(m_TexID, m_Pixels, m_DeviceWidth, m_DeviceHeight, m_ImageCount, m_TextureFormat,
                                 mipCount);
  Texture::ApplySettings();
  m_Uploaded = true;
}
