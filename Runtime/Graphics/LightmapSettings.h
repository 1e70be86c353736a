#pragma once
// LightmapSettings: the level manager (slot 20) that lists the scene's baked
// lightmaps; a renderer names one entry by its lightmap index.
#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/ClassIDPPtr.h"
#include "Runtime/Serialize/TransferIntField.h"
#include "Runtime/Serialize/SerializeTraitsBase.h"

// One lightmap: the main texture and the second one of a dual-lightmap bake.
struct LightmapData {
  DECLARE_SERIALIZE_RECORD(LightmapData)

  typedef ClassIDPPtr<ClassID(Texture2D)> TextureReference;

  TextureReference m_Lightmap;
  TextureReference m_IndirectLightmap;
};

template <class TransferFunction>
void LightmapData::Transfer(TransferFunction& transfer) {
  transfer.Transfer(m_Lightmap, "m_Lightmap");
  transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
}

class LightmapSettings : public LevelGameManager {
  REGISTER_DERIVED_CLASS(LightmapSettings, LevelGameManager)
  DECLARE_OBJECT_SERIALIZE(LightmapSettings)

 public:
  LightmapSettings(BaseAllocator* allocator, ObjectCreationMode mode) : LevelGameManager(allocator, mode) {}
  ~LightmapSettings() override = default;

  // Builds the texture pairs of the loaded list.
  void PostLoad(int mode) override;

  const std::vector<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
  // Replaces the list by a copy of the given one.
  void SetLightmaps(const std::vector<LightmapData>& lightmaps);
  // Appends the lightmaps of an additively loaded level. The list never
  // holds more than 254 usable entries: past that the entries are appended
  // empty, with a report, and renderers that point there draw unlit.
  void AppendLightmaps(const std::vector<LightmapData>& lightmaps);
  // The (main, indirect) device texture ids of the entry; (0, 0) past the
  // end of the list. An id is 0 where the reference finds no texture.
  std::pair<unsigned int, unsigned int> GetLightmapTextures(int index) const;
  // Takes the texture ids of the list's textures again (after every change
  // of the list; a texture replaced later is seen at the next rebuild).
  void RebuildLightmapTextures();
  int GetLightmapsMode() const { return m_LightmapsMode; }
  bool GetUseDualLightmapsInForward() const { return m_UseDualLightmapsInForward; }

 private:
  std::vector<LightmapData> m_Lightmaps;
  int32_t m_LightmapsMode = 1;
  bool m_UseDualLightmapsInForward = false;
  std::vector<std::pair<unsigned int, unsigned int>> m_LightmapTextures;
};

// The manager of slot 20; null while no level is loaded.
LightmapSettings* GetLightmapSettings();

template <class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Lightmaps, "m_Lightmaps");
  TransferIntField(transfer, m_LightmapsMode, "m_LightmapsMode");
  transfer.Transfer(m_UseDualLightmapsInForward, "m_UseDualLightmapsInForward");
  transfer.Align();
}
