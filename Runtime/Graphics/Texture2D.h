#pragma once
// Texture2D: the texture that carries its own pixels: m_ImageCount images
// of one size (more than one for cube maps and volumes), each a mip chain in
// any texture format, loaded from stored files or created by scripts. The
// pixels stay in memory while the texture is readable. Sizes that are not
// powers of two get two device textures: the image stretched to the next
// power of two, and the image padded to it. Textures read on the loading
// thread are queued and uploaded by the main thread.
#include <cstdint>
#include <vector>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferIntField.h"

class BinaryReadTransfer;
class BinaryWriteTransfer;
class TypeTreeTransfer;

class Texture2D : public Texture {
  REGISTER_DERIVED_CLASS(Texture2D, Texture)
  DECLARE_OBJECT_SERIALIZE(Texture2D)

 public:
  // The largest width and height InitTexture and stored textures accept.
  static constexpr int kMaxSize = 10000;
  // Pending uploads up to this many bytes release the queue's lock before uploading.
  static constexpr int kPendingUploadUnlockBytes = 524288;

  Texture2D(BaseAllocator* allocator, ObjectCreationMode mode);
  // Deletes both device textures and the pixels; leaves the pending queue.
  ~Texture2D() override;

  void PostLoad(int mode) override;
  // Loading thread: queues the texture for the main thread's upload.
  void PostLoadThreaded() override;
  void Reset() override;

  int GetDimension() const override { return m_TextureDimension; }
  bool CopyImageInto(ImageReference& image) const override;
  unsigned int GetUnstretchedTextureID() const override { return m_HasPaddedCopy ? m_PaddedTexID : m_TexID; }
  int GetDataWidth() const override { return m_Width; }
  int GetDataHeight() const override { return m_Height; }
  int GetDeviceWidth() const override { return m_DeviceWidth; }
  int GetDeviceHeight() const override { return m_DeviceHeight; }
  bool HasMipMap() const override { return m_MipMap; }
  void ApplySettings() override;
  void ReuploadToDevice() override;

  // Uploads the pixels (replace: a device texture exists and is replaced).
  // Without pixels: reported, nothing uploaded. An unreadable texture drops
  // its pixels afterwards.
  virtual void UploadTexture(bool replace);
  // New pixels of w x h (each 0..kMaxSize) in a valid format; flag bit 0
  // asks for mip levels. False, leaving the texture as it was, for a size
  // or format out of range or memory that cannot be had. The new pixels
  // are zero.
  virtual bool InitTexture(int width, int height, int format, int flags = 0, int imageCount = 1);
  // Rebuilds the mip levels, then uploads.
  virtual void UpdateImageData();
  virtual void UpdateImageDataKeepMipmaps();

  // A view of one level of one image; false without pixels, for a
  // compressed format or an index out of range.
  bool GetImageReference(ImageReference* image, int imageIndex = 0, int level = 0) const;

  // Pixel access (image index 0 .. m_ImageCount - 1); failures report and
  // read as white.
  ColorRGBA GetPixel(int image, int x, int y) const;
  ColorRGBA GetPixelBilinear(int image, float u, float v) const;
  void SetPixel(int image, int x, int y, const ColorRGBA& color);
  // Reads a rectangle of the current render target into level 0 at the
  // destination (clipped to the image).
  void ReadPixels(int image, int x, int y, int width, int height, int destinationX, int destinationY, bool flip,
                  bool rebuildMipMaps);
  // The PNG of image 0, level 0 (ARGB32 and RGB24 only); false after a report.
  bool EncodeToPNG(std::vector<uint8_t>& out) const;
  // Scripts' Apply: optionally rebuild mips, optionally drop readability, upload.
  void Apply(bool updateMipmaps, bool makeNoLongerReadable);

  void RebuildMipmaps();
  // Level-for-size choice of the source, then a bilinear stretch (scale) or a
  // top-left copy with repeated edges into the target; image i.
  bool ConvertLevelInto(const ImageReference& target, bool scale, int image) const;
  // The chosen source level's compressed block rows at the top-left of the
  // target level, zero bytes elsewhere.
  bool CopyCompressedLevelInto(uint8_t* target, int targetWidth, int targetHeight, int image) const;

  // Main thread: uploads what the loading thread queued.
  static void UploadPendingTextures();
  // How many textures wait in the pending queue, and whether a thread other
  // than the caller holds its lock (tests).
  static int GetPendingUploadCount();
  static bool IsPendingUploadQueueLocked();

  int GetTextureFormat() const { return m_TextureFormat; }
  int GetImageCount() const { return m_ImageCount; }
  int GetCompleteImageSize() const { return m_CompleteImageSize; }
  uint8_t* GetRawImageData() { return m_Pixels; }
  const uint8_t* GetRawImageData() const { return m_Pixels; }
  unsigned int GetPaddedTextureID() const { return m_PaddedTexID; }
  bool IsUploaded() const { return m_Uploaded; }
  bool HasPaddedCopy() const { return m_HasPaddedCopy; }
  bool IsPowerOfTwo() const { return m_PowerOfTwo; }
  bool IsReadable() const { return m_IsReadable; }
  void SetIsReadable(bool readable) { m_IsReadable = readable; }
  bool GetReadAllowed() const { return m_ReadAllowed; }
  void SetReadAllowed(bool allowed) { m_ReadAllowed = allowed; }
  // Reports (with the name) why the pixels cannot be read; true when they can.
  bool CheckReadable() const;

 protected:
  // One upload image: the texture's own pixels or a power-of-two copy.
  struct UploadImage {
    uint8_t* data = nullptr;
    int width = 0, height = 0, format = 0;
    int64_t imageSize = 0;  // bytes of one image
    bool owned = false;
  };
  // False when a power-of-two copy cannot be allocated (the caller frees
  // whatever was had and uploads nothing).
  bool PrepareUploadImages(UploadImage& scaled, UploadImage& padded);
  void AllocatePowerOfTwoImage(UploadImage& image, int format) const;
  void FillUploadLevel(const UploadImage& destination, int image, int level, bool padded, bool scale) const;
  static void FreeUploadImages(UploadImage& scaled, UploadImage& padded);
  // The smallest source level that still covers a target of that size.
  int SourceLevelFor(int targetWidth, int targetHeight) const;
  const uint8_t* SourceLevelData(int image, int level) const;
  void DestroyDeviceTextures();
  void DeleteDeviceTexturesKeepPixels();
  void QueueForUpload();
  void UpdateDeviceSize();
  // Reader: checks the stored fields against the image bytes before any is used.
  bool IsStoredImageConsistent(int64_t byteCount) const;

  template <class TransferFunction>
  void TransferImageData(TransferFunction& transfer);

  uint8_t* m_Pixels = nullptr;
  int32_t m_Width = 0;
  int32_t m_Height = 0;
  int32_t m_TextureFormat = kTexFormatARGB32;
  int32_t m_CompleteImageSize = 0;
  unsigned int m_PaddedTexID;
  int32_t m_ImageCount = 0;
  int32_t m_TextureDimension = 0;
  int32_t m_DeviceWidth = 1;
  int32_t m_DeviceHeight = 1;
  bool m_MipMap = false;
  bool m_PowerOfTwo = true;
  bool m_Uploaded = false;
  bool m_HasPaddedCopy = false;
  bool m_IsReadable = true;
  bool m_ReadAllowed = true;
  bool m_ReloadForbidden = false;
};

template <class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  TransferIntField(transfer, m_Width, "m_Width", kMetaFixedValue);
  TransferIntField(transfer, m_Height, "m_Height", kMetaFixedValue);
  TransferIntField(transfer, m_CompleteImageSize, "m_CompleteImageSize", kMetaFixedValue);
  TransferIntField(transfer, m_TextureFormat, "m_TextureFormat", kHideInEditorMask);
  transfer.Transfer(m_MipMap, "m_MipMap", kMetaFixedValue);
  transfer.Transfer(m_IsReadable, "m_IsReadable");
  transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", kMetaFixedValue);
  transfer.Align();
  TransferIntField(transfer, m_ImageCount, "m_ImageCount", kMetaFixedValue);
  TransferIntField(transfer, m_TextureDimension, "m_TextureDimension", kHideInEditorMask);
  transfer.Transfer(m_TextureSettings, "m_TextureSettings");
  TransferIntField(transfer, m_LightmapFormat, "m_LightmapFormat");
  TransferImageData(transfer);
}
