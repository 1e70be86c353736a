/*
 * Keeps a two-dimensional texture's pixels in memory and mirrors them to device textures. Pixels
 * arrive from a binary read or from InitTexture. Scripts change them through the pixel-access
 * methods and ReadPixels, and UploadTexture sends them to the device. For a size that is not a
 * power of two, the upload builds two power-of-two copies: a resampled one under m_TexID and an
 * edge-padded one under m_PaddedTexID. Textures loaded on the loading thread wait in a
 * mutex-guarded queue until the main thread's PostLoad uploads them. An unreadable texture frees
 * its pixels after upload, so ReuploadToDevice must read it again from its file.
 */
#include "Runtime/Graphics/Texture2D.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTargetHost.h"
#include "Runtime/Graphics/TextureDecoder.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace {

const char kSource[] = "Runtime/Graphics/Texture2D";
// Answered by the pixel reads when the texture or the image index cannot be read.
const ColorRGBA kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// The textures the loading thread queued for the main thread's upload.
Mutex& PendingUploadMutex() {
  static Mutex mutex;
  return mutex;
}
std::vector<Texture2D*>& PendingUploads() {
  static std::vector<Texture2D*> pending;
  return pending;
}

// Floor of log2 for any positive value, not only powers of two: Log2(8) = 3, Log2(6) = 2. Zero or
// a negative value gives 0.
int Log2(int powerOfTwo) {
  int log = 0;
  while ((1 << (log + 1)) <= powerOfTwo) ++log;
  return log;
}

// Bytes of one image: its chain or its single level.
int64_t ImageBytes(int width, int height, int format, bool mipMaps) {
  return mipMaps ? CalculateImageMipMapSize(width, height, format) : CalculateImageSize(width, height, format);
}

// Asks for at least one byte, so a zero-size image still gets a non-null block, which callers take
// as success.
uint8_t* AllocatePixels(int64_t bytes) {
  // Zeroed: scripts may read a new texture before they write it.
  return static_cast<uint8_t*>(std::calloc(static_cast<size_t>(std::max<int64_t>(bytes, 1)), 1));
}

void Report(const std::string& message, int line, int instanceID) {
  ReportLogMessageString(message, 0, kSource, line, kError, instanceID);
}

// The backends that only describe or walk the layout see no pixels.
template <class TransferFunction>
void TransferNoImageData(TransferFunction& transfer) {
  int32_t count = 0;
  transfer.TransferTypeless(&count, "image data", kHideInEditorMask);
  transfer.TransferTypelessData(0, nullptr);
}

}  // namespace

IMPLEMENT_CLASS(Texture2D)

template <>
void Texture2D::TransferImageData(TypeTreeTransfer& transfer) {
  TransferNoImageData(transfer);
}

template <>
void Texture2D::TransferImageData(PPtrRemapTransfer& transfer) {
  TransferNoImageData(transfer);
}

template <>
void Texture2D::TransferImageData(BinaryWriteTransfer& transfer) {
  // The total is the complete image size times the image count. A texture without pixels writes 0,
  // which a binary read takes as stored without pixels.
  int32_t count = m_Pixels ? static_cast<int32_t>(static_cast<int64_t>(m_CompleteImageSize) * m_ImageCount) : 0;
  transfer.TransferTypeless(&count, "image data", kHideInEditorMask);
  transfer.TransferTypelessData(count, m_Pixels);
}

template <>
void Texture2D::TransferImageData(BinaryReadTransfer& transfer) {
  int32_t count = 0;
  transfer.TransferTypeless(&count, "image data", kHideInEditorMask);
  // Frees the old pixels and device textures before anything is read, so every path below starts
  // from an empty texture.
  DestroyDeviceTextures();
  // Checks the count against the size, format and image count the object holds at this point.
  if (count > 0 && !IsStoredImageConsistent(count)) {
    Report(Format("Texture '%s' has image data that does not match its size and format; it is left empty",
                  GetName()),
           __LINE__, GetInstanceID());
    // The bytes are still read into a scratch buffer so the stream stays positioned for the fields
    // that follow.
    std::vector<uint8_t> skipped(static_cast<size_t>(count));
    transfer.TransferTypelessData(count, skipped.data());
    // The rejected texture becomes 0 × 0 with no images, which its later uploads and pixel reads
    // treat as empty.
    m_Width = m_Height = 0;
    m_CompleteImageSize = 0;
    m_ImageCount = 0;
    UpdateDeviceSize();
    return;
  }
  if (count == 0) {
    // Stored without pixels (it was unreadable once uploaded).
    transfer.TransferTypelessData(0, nullptr);
    m_CompleteImageSize = 0;
    UpdateDeviceSize();
    return;
  }
  // One pixel's worth of slack past the data, the same as InitTexture allocates.
  m_Pixels = AllocatePixels(static_cast<int64_t>(count) + GetBytesPerPixel(m_TextureFormat));
  if (!m_Pixels) {
    // Allocation failed: the data is consumed and the texture keeps no pixels.
    std::vector<uint8_t> skipped(static_cast<size_t>(count));
    transfer.TransferTypelessData(count, skipped.data());
    m_CompleteImageSize = 0;
    UpdateDeviceSize();
    return;
  }
  transfer.TransferTypelessData(count, m_Pixels);
  // Recomputes the device size and texel size from the width and height that were read.
  UpdateDeviceSize();
}

IMPLEMENT_OBJECT_SERIALIZE(Texture2D)

Texture2D::Texture2D(BaseAllocator* allocator, ObjectCreationMode mode)
    : Texture(allocator, mode),
      m_PaddedTexID(IsGfxDevice() ? static_cast<unsigned int>(GetGfxDevice().CreateTextureID()) : 0u) {}

Texture2D::~Texture2D() {
  {
    Mutex::AutoLock lock(PendingUploadMutex());
    std::vector<Texture2D*>& pending = PendingUploads();
    // Leaves the upload queue under its lock, so a later UploadPendingTextures never reaches this
    // object.
    pending.erase(std::remove(pending.begin(), pending.end(), this), pending.end());
  }
  DestroyDeviceTextures();
}

void Texture2D::Reset() {
  Super::Reset();
  m_TextureSettings.Reset();
}

bool Texture2D::IsStoredImageConsistent(int64_t byteCount) const {
  // The unsigned cast also rejects negative sides: -1 becomes the largest unsigned value, which is
  // above kMaxSize.
  if (static_cast<unsigned>(m_Width) > static_cast<unsigned>(kMaxSize) ||
      static_cast<unsigned>(m_Height) > static_cast<unsigned>(kMaxSize))
    return false;
  if (!IsValidTextureFormat(m_TextureFormat) || m_ImageCount < 1) return false;
  const int64_t imageBytes = ImageBytes(m_Width, m_Height, m_TextureFormat, m_MipMap);
  // Both the size of one image and the total over all images must match.
  return m_CompleteImageSize == imageBytes && byteCount == imageBytes * m_ImageCount;
}

void Texture2D::UpdateDeviceSize() {
  // Example: 100 × 64 gives a device size of 128 × 64 and a texel size of 1/128 by 1/64, and
  // m_PowerOfTwo is false.
  m_DeviceWidth = NextPowerOfTwo(m_Width);
  m_DeviceHeight = NextPowerOfTwo(m_Height);
  SetTexelSize(1.0f / m_DeviceWidth, 1.0f / m_DeviceHeight);
  m_PowerOfTwo = ::IsPowerOfTwo(m_Width) && ::IsPowerOfTwo(m_Height);
}

bool Texture2D::InitTexture(int width, int height, int format, int flags, int imageCount) {
  if (static_cast<unsigned>(width) > static_cast<unsigned>(kMaxSize) ||
      static_cast<unsigned>(height) > static_cast<unsigned>(kMaxSize)) {
    Report("Texture has out of range widht / height", 340, GetInstanceID());
    return false;
  }
  if (!IsValidTextureFormat(format)) {
    Report("TextureFormat is invalid!", 346, GetInstanceID());
    return false;
  }
  // Bit 0 of flags asks for a mip chain.
  const bool mipMaps = flags & 1;
  const int64_t imageBytes = ImageBytes(width, height, format, mipMaps);
  const int64_t total = imageBytes * imageCount;
  const int64_t limit = std::numeric_limits<int32_t>::max();
  // m_CompleteImageSize is 32-bit, so one image, all images, and all images plus the slack pixel
  // must each fit in int32. A negative count is refused here, but a count of 0 is accepted.
  if (imageCount < 0 || imageBytes > limit || total > limit || total + GetBytesPerPixel(format) > limit) return false;
  // The new pixels exist before the old ones go: a refusal leaves the
  // texture as it was.
  uint8_t* pixels = AllocatePixels(total + GetBytesPerPixel(format));
  if (!pixels) return false;
  // Only now, with the new block in hand, are the old pixels and device textures freed.
  DestroyDeviceTextures();
  m_Pixels = pixels;
  m_TextureDimension = 2;
  m_Width = width;
  m_Height = height;
  m_TextureFormat = format;
  m_MipMap = mipMaps;
  m_ImageCount = imageCount;
  m_CompleteImageSize = static_cast<int32_t>(imageBytes);
  UpdateDeviceSize();
  return true;
}

// The flags are cleared even without a device, so the next upload creates its textures instead of
// replacing them.
void Texture2D::DeleteDeviceTexturesKeepPixels() {
  const bool device = IsGfxDevice();
  if (m_Uploaded) {
    if (device) GetGfxDevice().DeleteTexture(m_TexID);
    m_Uploaded = false;
  }
  if (m_HasPaddedCopy) {
    if (device) GetGfxDevice().DeleteTexture(m_PaddedTexID);
    m_HasPaddedCopy = false;
  }
}

void Texture2D::DestroyDeviceTextures() {
  std::free(m_Pixels);
  m_Pixels = nullptr;
  DeleteDeviceTexturesKeepPixels();
}

void Texture2D::PostLoad(int mode) {
  Super::PostLoad(mode);
  // Integration of objects from the loading thread: the textures it queued
  // go up first, this one among them.
  if (mode & kPostLoadFromLoadingThread) UploadPendingTextures();
  // Default or created loads without pixels have nothing to upload, and returning here spares
  // UploadTexture's report.
  if ((mode == kPostLoadDefault || mode == kPostLoadCreated) && !m_Pixels) return;
  // UploadPendingTextures above has already uploaded this texture.
  if ((mode & kPostLoadFromLoadingThread) && m_Uploaded) return;
  UploadTexture(false);
}

void Texture2D::PostLoadThreaded() {
  Super::PostLoadThreaded();
  QueueForUpload();
}

void Texture2D::QueueForUpload() {
  {
    Mutex::AutoLock lock(PendingUploadMutex());
    PendingUploads().push_back(this);
  }
  Thread::Sleep(0.001);
}

// Swaps the whole queue out under the lock, so textures queued afterwards wait for the next call.
void Texture2D::UploadPendingTextures() {
  Mutex& mutex = PendingUploadMutex();
  mutex.Lock();
  std::vector<Texture2D*> taken;
  taken.swap(PendingUploads());
  int64_t bytes = 0;
  for (const Texture2D* texture : taken) bytes += texture->m_CompleteImageSize;
  // A large batch keeps the loading thread waiting at its next queueing.
  const bool holdLock = bytes > kPendingUploadUnlockBytes;
  if (!holdLock) mutex.Unlock();
  for (Texture2D* texture : taken)
    if (texture->m_Pixels) texture->UploadTexture(false);
  if (holdLock) mutex.Unlock();
}

int Texture2D::GetPendingUploadCount() {
  Mutex::AutoLock lock(PendingUploadMutex());
  return static_cast<int>(PendingUploads().size());
}

// True while a large batch is being uploaded with the lock held.
bool Texture2D::IsPendingUploadQueueLocked() { return PendingUploadMutex().IsLocked(); }

// ---- Upload

void Texture2D::UploadTexture(bool replace) {
  if (!m_Pixels) {
    Report("No Texture memory available to upload", 474, GetInstanceID());
    return;
  }
  if (!IsGfxDevice()) return;  // the tools: nothing to upload to
  UploadImage scaled, padded;
  // Fails only when a power-of-two copy cannot be allocated.
  if (!PrepareUploadImages(scaled, padded)) {
    // The pixels stay: a later upload may find the memory.
    FreeUploadImages(scaled, padded);
    Report("Texture '" + std::string(GetName()) + "' is not uploaded: its power-of-two copies cannot be allocated",
           __LINE__, GetInstanceID());
    return;
  }
  GfxDevice& device = GetGfxDevice();
  // The mip count comes from the device size, not from the stored size.
  const int deviceMipCount = m_MipMap ? CalculateMipMapCount(m_DeviceWidth, m_DeviceHeight) : 1;
  device.UploadTexture2D(m_TexID, GetDimension(), scaled.data, scaled.width, scaled.height, scaled.format,
                         deviceMipCount, replace || !m_Uploaded, GetMasterTextureLimit());
  m_TextureSettings.Apply(m_TexID, GetDimension(), m_MipMap);
  m_Uploaded = true;
  // A power-of-two texture needs no padded copy and never gets m_HasPaddedCopy.
  if (!m_PowerOfTwo) {
    const bool replacePadded = replace || !m_HasPaddedCopy;
    m_HasPaddedCopy = true;
    device.UploadTexture2D(m_PaddedTexID, GetDimension(), padded.data, padded.width, padded.height, padded.format,
                           deviceMipCount, replacePadded, GetMasterTextureLimit());
    m_TextureSettings.Apply(m_PaddedTexID, GetDimension(), m_MipMap);
  }
  FreeUploadImages(scaled, padded);
  // With m_CompleteImageSize at 0, a later upload batch counts no bytes for this texture.
  if (!m_IsReadable) {
    // An unreadable texture keeps no pixels once it is on the device.
    std::free(m_Pixels);
    m_Pixels = nullptr;
    m_CompleteImageSize = 0;
  }
}

// Built at the device size and marked owned, so FreeUploadImages frees it.
void Texture2D::AllocatePowerOfTwoImage(UploadImage& image, int format) const {
  image.width = m_DeviceWidth;
  image.height = m_DeviceHeight;
  image.format = format;
  image.imageSize = ImageBytes(m_DeviceWidth, m_DeviceHeight, format, m_MipMap);
  image.owned = true;
  // The same 32-bit bound as the texture's own pixels.
  const int64_t total = image.imageSize * m_ImageCount + GetBytesPerPixel(format);
  // A copy over the bound gets no memory, which PrepareUploadImages treats as failure.
  image.data = total <= std::numeric_limits<int32_t>::max() ? AllocatePixels(total) : nullptr;
}

bool Texture2D::PrepareUploadImages(UploadImage& scaled, UploadImage& padded) {
  if (m_TextureDimension == 1) m_TextureDimension = 2;
  // The pixels are already power-of-two, so both views point at m_Pixels without owning it and are
  // not freed.
  if (m_PowerOfTwo) {
    scaled.data = padded.data = m_Pixels;
    scaled.width = padded.width = m_Width;
    scaled.height = padded.height = m_Height;
    scaled.format = padded.format = m_TextureFormat;
    scaled.imageSize = padded.imageSize = m_CompleteImageSize;
    SetTexelSize(1.0f / m_Width, 1.0f / m_Height);
    return true;
  }
  // Resampling needs decoded pixels, so a compressed format's scaled copy is RGBA32. The padded
  // copy keeps the stored format and is filled by copying blocks.
  AllocatePowerOfTwoImage(scaled, IsCompressedTextureFormat(m_TextureFormat) ? kTexFormatRGBA32 : m_TextureFormat);
  AllocatePowerOfTwoImage(padded, m_TextureFormat);
  if (!scaled.data || !padded.data) return false;
  const int deviceMipCount = m_MipMap ? CalculateMipMapCount(m_DeviceWidth, m_DeviceHeight) : 1;
  for (int i = 0; i < m_ImageCount; ++i)
    for (int j = 0; j < deviceMipCount; ++j) {
      // Each level of each image gets a resampled version in scaled and a converted-and-padded
      // version in padded.
      FillUploadLevel(scaled, i, j, false, true);
      FillUploadLevel(padded, i, j, true, false);
    }
  return true;
}

void Texture2D::FreeUploadImages(UploadImage& scaled, UploadImage& padded) {
  if (scaled.owned) std::free(scaled.data);
  if (padded.owned) std::free(padded.data);
  // Emptied after freeing, so a second call frees nothing twice.
  scaled = UploadImage();
  padded = UploadImage();
}

void Texture2D::FillUploadLevel(const UploadImage& destination, int image, int level, bool padded, bool scale) const {
  // An empty texture has no level to read from: its copies stay zero.
  if (destination.width == 0 || destination.height == 0 || !destination.data || m_Width == 0 || m_Height == 0)
    return;
  // Sides halve per level and stop at 1: 128 >> 7 = 1, and 128 >> 8 = 0 becomes 1.
  const int width = std::max(destination.width >> level, 1), height = std::max(destination.height >> level, 1);
  // Images lie one after another, each imageSize bytes long, and the level sits at its offset
  // within its image.
  uint8_t* target = destination.data + image * destination.imageSize +
                    CalculateMipMapOffset(destination.width, destination.height, destination.format, level);
  if (padded && IsCompressedTextureFormat(destination.format))
    CopyCompressedLevelInto(target, width, height, image);
  else
    ConvertLevelInto(ImageReference(width, height, GetRowBytes(width, destination.format), destination.format, target),
                     scale, image);
}

int Texture2D::SourceLevelFor(int targetWidth, int targetHeight) const {
  const int sourceMips = m_MipMap ? CalculateMipMapCount(m_Width, m_Height) : 1;
  // Picks the source level whose power-of-two size matches the target. Source 100 × 60 to target
  // 32 × 16: log2 128 - log2 32 = 2 and log2 64 - log2 16 = 2, so level 2 (25 × 15). The result is
  // clamped to the source's last level, which is 0 without mips.
  const int byWidth = Log2(NextPowerOfTwo(m_Width)) - Log2(NextPowerOfTwo(targetWidth));
  const int byHeight = Log2(NextPowerOfTwo(m_Height)) - Log2(NextPowerOfTwo(targetHeight));
  return std::min(sourceMips - 1, std::max(0, std::min(byWidth, byHeight)));
}

// Same layout as the upload copies: each image is m_CompleteImageSize bytes, followed by its
// levels at their offsets.
const uint8_t* Texture2D::SourceLevelData(int image, int level) const {
  return m_Pixels + static_cast<int64_t>(image) * m_CompleteImageSize +
         CalculateMipMapOffset(m_Width, m_Height, m_TextureFormat, level);
}

bool Texture2D::ConvertLevelInto(const ImageReference& target, bool scale, int image) const {
  if (!m_Pixels) {
    Report("Texture is not accessible.", 255, GetInstanceID());
    return false;
  }
  const int level = SourceLevelFor(target.GetWidth(), target.GetHeight());
  const int width = std::max(m_Width >> level, 1), height = std::max(m_Height >> level, 1);
  const uint8_t* data = SourceLevelData(image, level);
  std::vector<uint8_t> decoded;
  ImageReference source;
  // A compressed level is decoded to RGBA32 first, so the blit reads plain pixels.
  if (IsCompressedTextureFormat(m_TextureFormat)) {
    decoded.resize(DecodedLevelBytes(width, height));
    DecodeCompressedLevel(m_TextureFormat, data, width, height, decoded.data());
    if (m_TextureFormat == kTexFormatDXT3 || m_TextureFormat == kTexFormatDXT5)
      for (size_t p = 0; p < static_cast<size_t>(width) * height; ++p) std::reverse(&decoded[p * 4], &decoded[p * 4 + 4]);
    source = ImageReference(width, height, width * 4, kTexFormatRGBA32, decoded.data());
  } else {
    source = ImageReference(width, height, GetRowBytes(width, m_TextureFormat), m_TextureFormat,
                            const_cast<uint8_t*>(data));
  }
  // Scaling stretches the source level to the whole target. Otherwise the level is converted at
  // its own size into the target's corner, and the area beyond it is filled by padding the edges.
  if (scale) {
    target.BlitImage(source, kImageBlitResample);
  } else {
    target.BlitImage(source, kImageBlitConvert);
    PadImageEdges(target, std::min(width, target.GetWidth()), std::min(height, target.GetHeight()));
  }
  return true;
}

bool Texture2D::CopyCompressedLevelInto(uint8_t* target, int targetWidth, int targetHeight, int image) const {
  if (!m_Pixels) {
    Report("Texture data can not be accessed", 232, GetInstanceID());
    return false;
  }
  const int level = SourceLevelFor(targetWidth, targetHeight);
  const int width = std::max(m_Width >> level, 1), height = std::max(m_Height >> level, 1);
  const uint8_t* source = SourceLevelData(image, level);
  // The block rows of a level whose sides are not multiples of the block
  // can hold more bytes than the level stores: those read as zero.
  const int64_t stored = CalculateImageSize(width, height, m_TextureFormat);
  const int64_t blocks = static_cast<int64_t>((width + 3) / 4) * ((height + 3) / 4) *
                         (IsBlockTextureFormat(m_TextureFormat) ? 32 : 16);
  std::vector<uint8_t> padded;
  if (blocks > stored) {
    padded.assign(static_cast<size_t>(blocks), 0);
    std::memcpy(padded.data(), source, static_cast<size_t>(stored));
    source = padded.data();
  }
  CopyCompressedBlockRows(m_TextureFormat, source, width, height, target, targetWidth, targetHeight, true);
  return true;
}

// Resamples level data of image 0 to the size of the given image.
bool Texture2D::CopyImageInto(ImageReference& image) const { return ConvertLevelInto(image, true, 0); }

void Texture2D::ApplySettings() {
  m_TextureSettings.Apply(m_TexID, GetDimension(), m_MipMap);
  // The padded copy exists only for non-power-of-two textures that were uploaded.
  if (m_HasPaddedCopy) m_TextureSettings.Apply(m_PaddedTexID, GetDimension(), m_MipMap);
  NotifyMipBias();
}

void Texture2D::ReuploadToDevice() {
  // Set by Apply with makeNoLongerReadable.
  if (m_ReloadForbidden) return;
  if (m_Pixels || m_IsReadable) {
    DeleteDeviceTexturesKeepPixels();
    // Deletes the device textures first, so the upload creates them again under the current master
    // limit.
    UploadTexture(true);
    return;
  }
  // The pixels were dropped after the upload: read the texture again from
  // its file (which uploads it), keeping the settings changed since.
  const GLTextureSettings settings = m_TextureSettings;
  if (PersistentManager* persistent = GetPersistentManager()) persistent->ReloadFromDisk(this);
  m_TextureSettings = settings;
  ApplySettings();
}

void Texture2D::UpdateImageData() {
  RebuildMipmaps();
  UploadTexture(false);
}

void Texture2D::UpdateImageDataKeepMipmaps() { UploadTexture(false); }

void Texture2D::RebuildMipmaps() {
  // Without pixels or a mip chain there is nothing to rebuild.
  if (!m_Pixels || !m_MipMap) return;
  if (IsCompressedTextureFormat(m_TextureFormat)) {
    Report("Rebuilding mipmaps of compressed textures is not supported", 404, GetInstanceID());
    return;
  }
  // Each image's chain is rebuilt from its own top level.
  for (int i = 0; i < m_ImageCount; ++i)
    CreateMipMapChain(m_Pixels + static_cast<int64_t>(i) * m_CompleteImageSize, m_Width, m_Height, 1,
                      GetBytesPerPixel(m_TextureFormat), m_TextureFormat);
}

bool Texture2D::GetImageReference(ImageReference* image, int imageIndex, int level) const {
  // Compressed pixels cannot be addressed per pixel, so no reference is given. Image and level
  // indices outside the stored ones are refused.
  if (!m_Pixels || IsCompressedTextureFormat(m_TextureFormat)) return false;
  if (imageIndex < 0 || imageIndex >= m_ImageCount || level < 0 ||
      level >= (m_MipMap ? CalculateMipMapCount(m_Width, m_Height) : 1))
    return false;
  const int width = std::max(m_Width >> level, 1), height = std::max(m_Height >> level, 1);
  *image = ImageReference(width, height, GetRowBytes(width, m_TextureFormat), m_TextureFormat,
                          const_cast<uint8_t*>(SourceLevelData(imageIndex, level)));
  return true;
}

// ---- Pixel access

bool Texture2D::CheckReadable() const {
  // The two reports tell a readable texture with no data apart from one whose pixels were dropped
  // because it is unreadable.
  if (m_Pixels) return true;
  if (m_IsReadable)
    Report(Format("Texture '%s' has no data", GetName()), 857, GetInstanceID());
  else
    Report(Format("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make "
                  "the texture readable in the Texture Import Settings.",
                  GetName()),
           853, GetInstanceID());
  return false;
}

ColorRGBA Texture2D::GetPixel(int image, int x, int y) const {
  if (!CheckReadable()) return kWhite;
  if (image < 0 || image >= m_ImageCount) {
    Report(Format("GetPixel called on an undefined image (valid values are 0 - %d", m_ImageCount - 1), 922,
           GetInstanceID());
    return kWhite;
  }
  const ColorRGBA32 c = ReadImagePixel(SourceLevelData(image, 0), m_Width, m_Height, m_TextureFormat,
                                       m_TextureSettings.m_WrapMode, x, y);
  return ColorRGBAFromBytes(c.r, c.g, c.b, c.a);
}

ColorRGBA Texture2D::GetPixelBilinear(int image, float u, float v) const {
  if (!CheckReadable()) return kWhite;
  if (image < 0 || image >= m_ImageCount) {
    Report(Format("GetPixelBilinear called on an undefined image (valid values are 0 - %d", m_ImageCount - 1), 934,
           GetInstanceID());
    return kWhite;
  }
  return SampleImageBilinear(SourceLevelData(image, 0), m_Width, m_Height, m_TextureFormat,
                             m_TextureSettings.m_WrapMode, u, v);
}

// Changes only the pixels in memory; the device sees them after Apply.
void Texture2D::SetPixel(int image, int x, int y, const ColorRGBA& color) {
  if (!CheckReadable()) return;
  if (image < 0 || image >= m_ImageCount) {
    Report(Format("SetPixel called on an undefined image (valid values are 0 - %d", m_ImageCount - 1), 869,
           GetInstanceID());
    return;
  }
  ImageReference reference;
  // With pixels present, this fails only for compressed formats, hence the format message.
  if (!GetImageReference(&reference, image, 0)) {
    if (IsCompressedTextureFormat(m_TextureFormat))
      Report("Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8", 882, GetInstanceID());
    else
      Report("Unable to retrieve image reference", 886, GetInstanceID());
    return;
  }
  WriteImagePixel(reference, x, y, m_TextureSettings.m_WrapMode, color);
}

void Texture2D::ReadPixels(int image, int x, int y, int width, int height, int destinationX, int destinationY,
                           bool flip, bool rebuildMipMaps) {
  if (image < 0 || image >= m_ImageCount) {
    Report(Format("ReadPixels called on undefined image %d (valid values are 0 - %d", image, m_ImageCount - 1), 1043,
           GetInstanceID());
    return;
  }
  if (m_TextureFormat != kTexFormatARGB32 && m_TextureFormat != kTexFormatRGB24) {
    Report("Unsupported image format - the texture needs to be ARGB32 or RGB24", 1049, GetInstanceID());
    return;
  }
  ImageReference reference;
  if (!GetImageReference(&reference, image, 0)) {
    Report("Unable to retrieve image reference", 1056, GetInstanceID());
    return;
  }
  float originX = 0.0f, originY = 0.0f;
  GetRenderTargetHost().GetReadPixelsOrigin(originX, originY);
  x = static_cast<int>(x + originX);
  y = static_cast<int>(y + originY);
  // A source rectangle starting at a negative position is cut: x = -10 with width 100 becomes x =
  // 0 with width 90.
  if (x < 0) {
    width += x;
    x = 0;
  }
  if (y < 0) {
    height += y;
    y = 0;
  }
  // Clamps the rectangle to the texture: for a 128-wide texture with destinationX = 100 and width
  // 64, width becomes 28. The 64-bit sum cannot overflow.
  if (static_cast<int64_t>(destinationX) + width > m_Width) width = m_Width - destinationX;
  if (static_cast<int64_t>(destinationY) + height > m_Height) height = m_Height - destinationY;
  // The device clips a destination outside the image (negative offsets too).
  GetGfxDevice().ReadbackIntoTexture(reference, x, y, width, height, destinationX, destinationY);
  // Flips only the rectangle that was written.
  if (flip) reference.ClipImage(destinationX, destinationY, width, height).FlipImageY();
  // Rebuilds the mip chain in memory; the device sees it at the next upload.
  if (rebuildMipMaps && m_MipMap) RebuildMipmaps();
}

bool Texture2D::EncodeToPNG(std::vector<uint8_t>& out) const {
  if (m_TextureFormat != kTexFormatARGB32 && m_TextureFormat != kTexFormatRGB24) {
    Report("Unsupported image format - the texture needs to be ARGB32 or RGB24", 1097, GetInstanceID());
    return false;
  }
  ImageReference reference;
  // Encodes only image 0 at its top level.
  if (!GetImageReference(&reference, 0, 0)) {
    Report("Unable to retrieve image reference", 1103, GetInstanceID());
    return false;
  }
  if (!EncodeImagePNG(reference, out)) {
    Report("Failed to encode to PNG", 1108, GetInstanceID());
    return false;
  }
  return true;
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable) {
  // The pixels are freed after this upload, and ReuploadToDevice will not read the texture again.
  if (makeNoLongerReadable) {
    m_IsReadable = false;
    m_ReloadForbidden = true;
  }
  // Compressed textures keep their stored mips, since RebuildMipmaps refuses them.
  if (updateMipmaps && !IsCompressedTextureFormat(m_TextureFormat))
    UpdateImageData();
  else
    UpdateImageDataKeepMipmaps();
}
