#include "Runtime/Graphics/Texture.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace {

int gAnisotropicFilteringMode = 1;
int gMasterTextureLimit = 0;

}  // namespace

IMPLEMENT_CLASS(Texture)

// Tools read and write textures without a device: their textures get no id
// (0) and never reach one.
Texture::Texture(BaseAllocator* allocator, ObjectCreationMode mode)
    : NamedObject(allocator, mode),
      m_TexID(IsGfxDevice() ? static_cast<unsigned int>(GetGfxDevice().CreateTextureID()) : 0u) {}

Texture::~Texture() { m_TexEnvUsers.Clear(); }

void Texture::Reset() {
  Super::Reset();
  m_LightmapFormat = 0;
}

void Texture::CheckConsistency() {
  Super::CheckConsistency();
  m_TextureSettings.CheckConsistency();
}

void Texture::ApplySettings() {
  m_TextureSettings.Apply(GetTextureID(), GetDimension(), HasMipMap());
  NotifyMipBias();
}

void Texture::SetFilterMode(int mode) {
  if (m_TextureSettings.m_FilterMode == mode) return;
  m_TextureSettings.m_FilterMode = mode;
  ApplySettings();
}

void Texture::SetAnisoLevel(int level) {
  if (m_TextureSettings.m_Aniso == level) return;
  m_TextureSettings.m_Aniso = level;
  ApplySettings();
}

void Texture::SetWrapMode(int mode) {
  if (m_TextureSettings.m_WrapMode == mode) return;
  m_TextureSettings.m_WrapMode = mode;
  ApplySettings();
}

void Texture::NotifyMipBias() {
  for (TextureEnvironmentListener& user : m_TexEnvUsers) user.SetMipBiasFromTexture(m_TextureSettings.m_MipBias);
}

void Texture::NotifyUVScale() {
  for (TextureEnvironmentListener& user : m_TexEnvUsers) user.SetUVScaleFromTexture(m_UVScaleX, m_UVScaleY);
}

void Texture::NotifySampled() {
  const bool hasImage = HasImageForSampling();
  for (TextureEnvironmentListener& user : m_TexEnvUsers) user.SetSampledFromTexture(hasImage);
}

void Texture::SetAnisotropicFilteringMode(int mode) {
  if (mode == gAnisotropicFilteringMode) return;
  gAnisotropicFilteringMode = mode;
  if (mode == 0)
    SetGlobalAnisoLimits(1, 1);
  else if (mode == 2)
    SetGlobalAnisoLimits(9, 16);
  else
    SetGlobalAnisoLimits(1, 16);

  std::vector<Object*> textures;
  Object::FindObjectsOfClass(ClassID(Texture), &textures);
  for (Object* texture : textures) static_cast<Texture*>(texture)->ApplySettings();
}

int Texture::GetAnisotropicFilteringMode() { return gAnisotropicFilteringMode; }

void Texture::SetMasterTextureLimit(int limit, bool reupload) {
  if (limit == gMasterTextureLimit) return;
  gMasterTextureLimit = limit;
  if (!reupload) return;

  // Every texture gets the new limit: those in memory are uploaded again,
  // those the open files hold but nobody has loaded yet are loaded now, and
  // their load uploads them under the new limit.
  std::vector<int> ids;
  Object::FindObjectIDsOfClass(ClassID(Texture), &ids);
  const size_t loadedCount = ids.size();
  if (PersistentManager* persistent = GetPersistentManager())
    persistent->FindInstanceIDsOfClass(ClassID(Texture), ids);
  std::sort(ids.begin() + static_cast<std::ptrdiff_t>(loadedCount), ids.end());
  std::sort(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(loadedCount));
  std::vector<int> unloaded;
  std::set_difference(ids.begin() + static_cast<std::ptrdiff_t>(loadedCount), ids.end(), ids.begin(),
                      ids.begin() + static_cast<std::ptrdiff_t>(loadedCount), std::back_inserter(unloaded));
  ids.resize(loadedCount);

  // Each id is looked up again: an upload or a load may destroy textures.
  for (int id : ids) {
    if (Texture* texture = dynamic_korvo_cast<Texture>(IDToPointer(id))) texture->ReuploadToDevice();
  }
  for (int id : unloaded) {
    if (IDToPointer(id)) continue;  // loaded meanwhile, as another one's dependency: already under the new limit
    (void)InstanceIDToObject(id);
  }
}

int Texture::GetMasterTextureLimit() { return gMasterTextureLimit; }
