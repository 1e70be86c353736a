#pragma once
// RenderTexture: a texture that cameras and scripts render into. It
// describes the wanted target (size, colour and depth format, cube flag);
// its device surfaces are made when it first becomes the render target (or
// is created explicitly) and destroyed by Release. Only a render texture
// without surfaces accepts a new size or format. Also the global active
// render texture (null is the screen) and the list of all render textures.
// Main thread only.
#include <cstdint>

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Serialize/TransferIntField.h"

struct RenderSurfaceGLES;

class RenderTexture : public Texture {
  REGISTER_DERIVED_CLASS(RenderTexture, Texture)
  DECLARE_OBJECT_SERIALIZE(RenderTexture)

 public:
  RenderTexture(BaseAllocator* allocator, ObjectCreationMode mode);
  // Releases the surfaces and leaves the list of render textures.
  ~RenderTexture() override;
  // Tells the textures' read-back whether a render texture is the target.

  void PostLoad(int mode) override;

  int GetDimension() const override { return m_IsCubemap ? 4 : 2; }
  bool CopyImageInto(ImageReference&) const override { return false; }
  int GetDataWidth() const override { return m_Width; }
  int GetDataHeight() const override { return m_Height; }
  bool HasMipMap() const override { return m_MipMap; }
  void ApplySettings() override;
  // The master texture limit does not concern render textures.
  void ReuploadToDevice() override {}

  // Render textures are usable when the device renders to textures.
  static bool IsEnabled();
  // Makes the surfaces (destroying old ones first). False, with a report
  // beginning "RenderTexture.Create failed", when they cannot be made: the
  // texture then stays without surfaces.
  bool Create();
  // Destroys the surfaces (the active render texture goes back to the screen).
  void Release();
  // Whether the surfaces exist.
  bool IsCreated() const { return m_ColorSurface != nullptr || m_DepthSurface != nullptr; }
  // Only the colour surface gives the texture's name an image.
  bool HasImageForSampling() const override { return m_ColorSurface != nullptr; }
  // Makes the screen active, then releases every render texture in list order.
  static void ReleaseAll();

  // Makes the texture (creating its surfaces when needed) or, for null or a
  // texture whose surfaces cannot be made, the screen the render target.
  // face: the cube face for cube targets, -1 otherwise.
  static void SetActive(RenderTexture* texture, int face = -1);
  static RenderTexture* GetActive();
  // Binds the surfaces and, on a change, makes texture the active one and
  // sets the viewport; false when the surfaces were bound already.
  static bool SetActiveSurfaces(RenderSurfaceGLES* color, RenderSurfaceGLES* depth, RenderTexture* texture, int width,
                                int height, int face);

  // Copies a rectangle of the current target (clipped to the texture) into
  // the colour texture's origin.
  void GrabPixels(int x, int y, int width, int height);

  // Refused, with a report, while the surfaces exist.
  void SetWidth(int width);
  void SetHeight(int height);
  // 7 takes the format of the current colour target.
  void SetColorFormat(int format);
  void SetDepthFormat(int format);
  void SetIsCubemap(bool cube);
  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  int GetColorFormat() const { return m_ColorFormat; }
  int GetDepthFormat() const { return m_DepthFormat; }
  bool GetIsCubemap() const { return m_IsCubemap; }
  bool GetMipMap() const { return m_MipMap; }

  RenderSurfaceGLES* GetColorSurface() const { return m_ColorSurface; }
  RenderSurfaceGLES* GetDepthSurface() const { return m_DepthSurface; }
  int GetColorSurfaceMemory() const { return m_ColorSurfaceMemory; }
  int GetDepthSurfaceMemory() const { return m_DepthSurfaceMemory; }
  unsigned int GetSecondaryTextureID() const { return m_SecondaryTexID; }

  // UV scale (1, 1); texel size 1 / size when the size is not 0.
  void UpdateTexelSize();

  // The render textures in the order they were loaded.
  typedef List<RenderTexture> RenderTextureList;
  static RenderTextureList& GetRenderTextures();

 private:
  void DestroySurfaces();

  int32_t m_Width = 256, m_Height = 256;
  int32_t m_ColorFormat = 0;
  int32_t m_DepthFormat = 2;
  bool m_IsCubemap = false, m_MipMap = false;
  // Reserved for rendering depth into a texture, which this device never
  // offers.
  unsigned int m_SecondaryTexID;
  RenderSurfaceGLES* m_ColorSurface = nullptr;
  RenderSurfaceGLES* m_DepthSurface = nullptr;
  int m_ColorSurfaceMemory = 0, m_DepthSurfaceMemory = 0;
  ListNode<RenderTexture> m_RenderTexturesNode;
};

template <class TransferFunction>
void RenderTexture::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  // The file holds the depth format before the colour format.
  TransferIntField(transfer, m_Width, "m_Width");
  TransferIntField(transfer, m_Height, "m_Height");
  TransferIntField(transfer, m_DepthFormat, "m_DepthFormat");
  TransferIntField(transfer, m_ColorFormat, "m_ColorFormat");
  transfer.Transfer(m_IsCubemap, "m_IsCubemap");
  transfer.Transfer(m_MipMap, "m_MipMap");
  transfer.Align();
  transfer.Transfer(m_TextureSettings, "m_TextureSettings");
}
