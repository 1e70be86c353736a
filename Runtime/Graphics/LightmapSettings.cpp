/*
 * Keeps a level's serialized lightmap list together with a cache of device texture-id pairs, one
 * pair per entry. Loading, SetLightmaps and AppendLightmaps all end in RebuildLightmapTextures, so
 * the cache has the list's length after each of them, and GetLightmapTextures reads only the
 * cache.
 */
#include "Runtime/Graphics/LightmapSettings.h"

#include <algorithm>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace {

constexpr int kMaxLightmaps = 254;

// Gives 0 when the reference resolves to nothing or to an object that is not a Texture2D, so an
// unresolved texture reads as id 0.
unsigned int TextureIDOf(const LightmapData::TextureReference& reference) {
  Object* object = reference.Deref();
  return object && object->IsDerivedFrom(ClassID(Texture2D)) ? static_cast<Texture2D*>(object)->GetTextureID() : 0;
}

}  // namespace

IMPLEMENT_CLASS(LightmapSettings)
IMPLEMENT_OBJECT_SERIALIZE(LightmapSettings)

LightmapSettings* GetLightmapSettings() {
  return static_cast<LightmapSettings*>(GetManagerFromContext(ManagerContext::kLightmapSettings));
}

void LightmapSettings::AppendLightmaps(const std::vector<LightmapData>& lightmaps) {
  const int current = static_cast<int>(m_Lightmaps.size());
  const int added = static_cast<int>(lightmaps.size());
  int copied = added;
  // Example: with 250 entries present and 10 added, copied becomes 254 - 250 = 4.
  if (current + added > kMaxLightmaps) {
    copied = std::max(0, kMaxLightmaps - current);
    ReportLogMessageString(Format("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. "
                                  "Appending only %i lightmaps. Objects that use lightmaps past that limit won't "
                                  "get proper lightmaps.",
                                  added, kMaxLightmaps, kMaxLightmaps - current),
                           0, "Runtime/Graphics/LightmapSettings", 88, kError);
  }
  // The list grows by every added entry even when fewer are copied: continuing the example, it
  // reaches 260, and entries 254 to 259 stay default-constructed with empty references, so their
  // cached ids come out 0.
  m_Lightmaps.resize(current + added);
  std::copy(lightmaps.begin(), lightmaps.begin() + copied, m_Lightmaps.begin() + current);
  RebuildLightmapTextures();
}

void LightmapSettings::PostLoad(int mode) {
  Super::PostLoad(mode);
  RebuildLightmapTextures();
}

void LightmapSettings::SetLightmaps(const std::vector<LightmapData>& lightmaps) {
  m_Lightmaps = lightmaps;
  RebuildLightmapTextures();
}

std::pair<unsigned int, unsigned int> LightmapSettings::GetLightmapTextures(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_LightmapTextures.size()) return {0u, 0u};
  return m_LightmapTextures[static_cast<size_t>(index)];
}

void LightmapSettings::RebuildLightmapTextures() {
  // Sizing the cache to the list first lets the loop below write every index and drops pairs of
  // entries that no longer exist.
  m_LightmapTextures.assign(m_Lightmaps.size(), {0u, 0u});
  for (size_t i = 0; i < m_Lightmaps.size(); ++i)
    m_LightmapTextures[i] = {TextureIDOf(m_Lightmaps[i].m_Lightmap), TextureIDOf(m_Lightmaps[i].m_IndirectLightmap)};
}
