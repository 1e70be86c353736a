#pragma once
// QualitySettings: the global manager (slot 13) with the six named quality
// levels, each a QualitySetting record of rendering limits, and which of them
// is current. The current level comes from the data ("m_DefaultMobileQuality"
// on reading), then from the player preference "KorvoGraphicsQuality"
// (PostLoad); applying it hands its texture settings to the texture system
// and, when asked, lets the screen manager rebuild the drawing surface.
#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/SerializeTraitsBase.h"

// The rendering limits of one quality level.
struct QualitySetting {
  DECLARE_SERIALIZE_RECORD(QualitySetting)

  int32_t pixelLightCount = 0;
  int32_t shadows = 0;
  int32_t shadowResolution = 0;
  int32_t shadowProjection = 0;
  int32_t shadowCascades = 0;
  float shadowDistance = 0.0f;
  // Bones per vertex of skinned meshes whose own quality is automatic.
  int32_t blendWeights = 0;
  // Top mip levels skipped for all textures (0..3).
  int32_t textureQuality = 0;
  int32_t anisotropicTextures = 0;
  // Multisample count of the drawing surface (0, 2, 4 or 8).
  int32_t antiAliasing = 0;
  // When positive, the frame-rate limit is the refresh rate divided by it.
  int32_t vSyncCount = 0;
  bool softParticles = false;
  bool softVegetation = false;
};

template <class TransferFunction>
void QualitySetting::Transfer(TransferFunction& transfer) {
  transfer.Transfer(pixelLightCount, "pixelLightCount", 0x800);
  transfer.Transfer(shadows, "shadows", 0x800);
  transfer.Transfer(shadowResolution, "shadowResolution", 0x800);
  transfer.Transfer(shadowProjection, "shadowProjection", 0x800);
  transfer.Transfer(shadowCascades, "shadowCascades", 0x800);
  transfer.Transfer(shadowDistance, "shadowDistance", 0x800);
  transfer.Transfer(blendWeights, "blendWeights", 0x800);
  transfer.Transfer(textureQuality, "textureQuality", 0x800);
  transfer.Transfer(anisotropicTextures, "anisotropicTextures", 0x800);
  transfer.Transfer(antiAliasing, "antiAliasing", 0x800);
  transfer.Transfer(softParticles, "softParticles", 0x800);
  transfer.Transfer(softVegetation, "softVegetation", 0x801);
  transfer.Align();
  transfer.Transfer(vSyncCount, "vSyncCount", 0x800);
  transfer.Align();
  // Marks the record's node itself (after its fields, which do not inherit it).
  transfer.AddMetaFlag(2);
}

// What applying a quality level asks of the texture system and the screen
// manager. Each is installed by its owner; a missing one is skipped.
struct QualityApplyFunctions {
  // The global anisotropic filtering mode.
  void (*setGlobalAnisotropy)(int mode) = nullptr;
  // The global count of skipped top mip levels, re-uploading loaded textures.
  void (*setMasterTextureLimit)(int limit, bool reuploadTextures) = nullptr;
  // Stores the screen's current width, height, full-screen flag and refresh
  // rate as the requested resolution, so the surface is set up again.
  void (*requestCurrentResolution)() = nullptr;
};

// Installs the functions (copied); null removes them.
void SetQualityApplyFunctions(const QualityApplyFunctions* functions);

class QualitySettings : public GlobalGameManager {
  REGISTER_DERIVED_CLASS(QualitySettings, GlobalGameManager)
  DECLARE_OBJECT_SERIALIZE(QualitySettings)

 public:
  enum { kLevelCount = 6 };
  // The serialized names of the levels, from level 0 up.
  static constexpr const char* kLevelNames[kLevelCount] = {"Fastest", "Fast",      "Simple",
                                                           "Good",    "Beautiful", "Fantastic"};

  // Every field starts at 0; Reset gives the defaults.
  QualitySettings(BaseAllocator* allocator, ObjectCreationMode mode) : GlobalGameManager(allocator, mode) {}
  ~QualitySettings() override = default;

  // The current level becomes the preference "KorvoGraphicsQuality" (the
  // current level when it is not set), clamped into 0..5; then it is applied
  // without the surface.
  void PostLoad(int mode) override;
  // Clamps every level's values to the allowed ones, then the current level
  // into 0..5. Silent.
  void CheckConsistency() override;
  // The default levels and default level indices.
  void Reset() override;

  // Hands the current level's texture settings on; with applySurface, also
  // has the surface set up again unless the previous level (an index, or -1
  // for none) had the same anti-aliasing and vertical sync count.
  void ApplySettings(int previousIndex, bool applySurface);

  int GetCurrentIndex() const { return m_CurrentQuality; }
  // The record of the current level (of the nearest level while the current
  // index is out of range).
  const QualitySetting& GetCurrent() const;
  // The record of a level; the index is clamped into 0..5.
  QualitySetting& GetQualityForIndex(int index);
  const QualitySetting& GetQualityForIndex(int index) const;
  int GetDefaultMobileQuality() const { return m_DefaultMobileQuality; }

 private:
  int32_t m_DefaultStandaloneQuality = 0;
  int32_t m_DefaultWebPlayerQuality = 0;
  int32_t m_DefaultMobileQuality = 0;
  // Stored as "m_EditorQuality".
  int32_t m_CurrentQuality = 0;
  QualitySetting m_QualitySettings[kLevelCount];
};

// The manager of slot 13; null before "mainData" has been preloaded.
QualitySettings* GetQualitySettings();

template <class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_DefaultStandaloneQuality, "m_DefaultStandaloneQuality", 0x800);
  transfer.Transfer(m_DefaultWebPlayerQuality, "m_DefaultWebPlayerQuality", 0x800);
  transfer.Transfer(m_DefaultMobileQuality, "m_DefaultMobileQuality", 0x800);
  transfer.Transfer(m_CurrentQuality, "m_EditorQuality", 0x800);
  // A player starts with the mobile default, whatever the data says is current.
  if (transfer.IsReading()) m_CurrentQuality = m_DefaultMobileQuality;
  for (int level = 0; level < kLevelCount; ++level)
    transfer.Transfer(m_QualitySettings[level], kLevelNames[level], 0x800);
  // Marks the class node itself (after its fields, which do not inherit it).
  transfer.AddMetaFlag(3);
}
