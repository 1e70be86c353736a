#pragma once
// Texture: the abstract base of every texture object. It holds what all of
// them share: the sampling settings, the device texture id (issued once,
// kept for the object's life), the UV scale and texel size, and the list of
// texture environments that currently use it. Also the two global texture
// policies: the anisotropic filtering mode and the master texture limit.
#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Graphics/TextureEnvironmentLink.h"
#include "Runtime/Graphics/TextureSettings.h"

class ImageReference;

class Texture : public NamedObject {
  REGISTER_DERIVED_ABSTRACT_CLASS(Texture, NamedObject)

 public:
  // Takes a fresh id from the device; 0 when there is none (the tools).
  Texture(BaseAllocator* allocator, ObjectCreationMode mode);
  // Unlinks the environments still using the texture; they keep its id.
  ~Texture() override;

  void Reset() override;
  void CheckConsistency() override;
  bool SkipDependencyTracking() const override { return true; }

  // 2 two-dimensional, 3 volume, 4 cube.
  virtual int GetDimension() const = 0;
  // Copies the top image into the given image; false when it cannot.
  virtual bool CopyImageInto(ImageReference& image) const = 0;
  virtual unsigned int GetUnstretchedTextureID() const { return m_TexID; }
  virtual int GetDataWidth() const = 0;
  virtual int GetDataHeight() const = 0;
  virtual int GetDeviceWidth() const { return GetDataWidth(); }
  virtual int GetDeviceHeight() const { return GetDataHeight(); }
  virtual bool HasMipMap() const = 0;
  // Applies the settings to every device texture of the object and tells the
  // environments the mip bias.
  virtual void ApplySettings();
  virtual void ReuploadToDevice() = 0;

  unsigned int GetTextureID() const { return m_TexID; }
  const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
  GLTextureSettings& GetSettings() { return m_TextureSettings; }

  // Store the value; only a change reaches the device.
  void SetFilterMode(int mode);
  void SetAnisoLevel(int level);
  void SetWrapMode(int mode);

  int GetLightmapFormat() const { return m_LightmapFormat; }
  void SetLightmapFormat(int format) { m_LightmapFormat = format; }
  float GetUVScaleX() const { return m_UVScaleX; }
  float GetUVScaleY() const { return m_UVScaleY; }
  float GetTexelSizeX() const { return m_TexelSizeX; }
  float GetTexelSizeY() const { return m_TexelSizeY; }

  TextureEnvironmentList& GetEnvironments() { return m_TexEnvUsers; }
  void NotifyMipBias();
  void NotifyUVScale();
  // Whether the texture's name holds an image to sample. A render texture
  // has none until its surfaces are made: an environment then samples its
  // property's default texture in its place, never an image-less name.
  virtual bool HasImageForSampling() const { return true; }
  void NotifySampled();

  // 0 off, 2 forced on, anything else per texture. A change re-applies the
  // settings of every live texture.
  static void SetAnisotropicFilteringMode(int mode);
  static int GetAnisotropicFilteringMode();
  // Top mip levels skipped at upload. A change with reupload set re-uploads
  // every texture in memory and loads the textures that the persistent
  // manager's open files hold and nobody has loaded yet (their load uploads
  // them under the new limit).
  static void SetMasterTextureLimit(int limit, bool reupload);
  static int GetMasterTextureLimit();

 protected:
  void SetUVScale(float u, float v) {
    m_UVScaleX = u;
    m_UVScaleY = v;
  }
  void SetTexelSize(float x, float y) {
    m_TexelSizeX = x;
    m_TexelSizeY = y;
  }

  GLTextureSettings m_TextureSettings;
  unsigned int m_TexID;
  int32_t m_LightmapFormat = 0;
  float m_UVScaleX = 1.0f, m_UVScaleY = 1.0f;
  float m_TexelSizeX = 1.0f, m_TexelSizeY = 1.0f;
  TextureEnvironmentList m_TexEnvUsers;
};
