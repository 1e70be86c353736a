#pragma once
// BuildSettings: the global manager (slot 11) that records what the player
// build contains: the levels in build order, a few capability switches and
// the version of the engine that produced the data. Loaded from "mainData"
// before graphics start; not changed at run time.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

// Packs a version text "major[.minor[.build]][letter[number]]" into a number
// whose hexadecimal digits read like the text ("3.4.1f5" is 0x03418005), so
// that later versions compare greater. An empty text gives 0; a malformed
// text gives whatever the packing rules make of it.
uint32_t VersionStringToNumber(const std::string& version);

// The files of a player's "Data" folder that hold the levels: level 0 lives
// in "mainData" after the global managers, level n (n >= 1) in
// "level<n-1>"; the shared assets of level n in "sharedassets<n>.assets".
// The index is not checked against any build's levels.
constexpr const char* kMainDataFileName = "mainData";
std::string LevelIndexToFileName(int index);
std::string LevelIndexToSharedAssetsFileName(int index);

class BuildSettings : public GlobalGameManager {
  REGISTER_DERIVED_CLASS(BuildSettings, GlobalGameManager)
  DECLARE_OBJECT_SERIALIZE(BuildSettings)

 public:
  BuildSettings(BaseAllocator* allocator, ObjectCreationMode mode);
  ~BuildSettings() override = default;

  // Derives the level file names and the version number from the data.
  void PostLoad(int mode) override;

  // The index of the first level whose scene name equals sceneName, ignoring
  // ASCII case; -1 when none does.
  int FindLevelIndex(const std::string& sceneName) const;
  // The scene name of the level (its path without folders and extension);
  // empty for an index outside the levels.
  std::string GetLevelName(int index) const;
  // LevelIndexToFileName of an index inside the levels; empty for one
  // outside them.
  std::string GetLevelFileName(int index) const;
  int GetLevelCount() const { return static_cast<int>(m_Levels.size()); }
  const std::vector<std::string>& GetLevels() const { return m_Levels; }

  bool GetHasRenderTexture() const { return m_HasRenderTexture; }
  bool GetEnableDynamicBatching() const { return m_EnableDynamicBatching; }
  const std::string& GetVersion() const { return m_Version; }
  // VersionStringToNumber of the version text.
  int32_t GetVersionNumber() const { return m_VersionNumber; }

 private:
  std::vector<std::string> m_Levels;
  bool m_HasRenderTexture = true;
  bool m_HasShadows = true;
  bool m_EnableDynamicBatching = true;
  bool m_IsDebugBuild = true;
  std::string m_Version;

  std::vector<std::string> m_LevelFileNames;
  int32_t m_VersionNumber = 0;
};

// The manager of slot 11; null before "mainData" has been preloaded.
BuildSettings* GetBuildSettings();

template <class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Levels, "levels");
  transfer.Transfer(m_HasRenderTexture, "hasRenderTexture");
  transfer.Transfer(m_HasShadows, "hasShadows");
  transfer.Transfer(m_EnableDynamicBatching, "enableDynamicBatching");
  transfer.Transfer(m_IsDebugBuild, "isDebugBuild");
  transfer.Align();
  transfer.Transfer(m_Version, "m_Version");
  // Marks the class node itself (after its fields, which do not inherit it).
  transfer.AddMetaFlag(kMetaKeepReference);
}
