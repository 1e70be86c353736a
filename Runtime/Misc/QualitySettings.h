#pragma once
// QualitySettings: the global manager (slot 13) with the six named quality
// levels, each a QualitySetting record of rendering limits, and which of them
// is current. The current level comes from the data ("m_DefaultMobileQuality"
// on reading), then from the player preference "KorvoGraphicsQuality"
// (PostLoad); applying it hands its texture settings to the texture system
// and, when asked, lets the screen manager rebuild the drawing surface
// (through the QualityApplyHost).
#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/SerializeTraitsBase.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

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
  transfer.Transfer(pixelLightCount, "pixelLightCount", kMetaSetting);
  transfer.Transfer(shadows, "shadows", kMetaSetting);
  transfer.Transfer(shadowResolution, "shadowResolution", kMetaSetting);
  transfer.Transfer(shadowProjection, "shadowProjection", kMetaSetting);
  transfer.Transfer(shadowCascades, "shadowCascades", kMetaSetting);
  transfer.Transfer(shadowDistance, "shadowDistance", kMetaSetting);
  transfer.Transfer(blendWeights, "blendWeights", kMetaSetting);
  transfer.Transfer(textureQuality, "textureQuality", kMetaSetting);
  transfer.Transfer(anisotropicTextures, "anisotropicTextures", kMetaSetting);
  transfer.Transfer(antiAliasing, "antiAliasing", kMetaSetting);
  transfer.Transfer(softParticles, "softParticles", kMetaSetting);
  transfer.Transfer(softVegetation, "softVegetation", kMetaSetting | kHideInEditorMask);
  transfer.Align();
  transfer.Transfer(vSyncCount, "vSyncCount", kMetaSetting);
  transfer.Align();
  // Marks the record's node itself (after its fields, which do not inherit it).
  transfer.AddMetaFlag(kMetaKeepReference);
}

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
  transfer.Transfer(m_DefaultStandaloneQuality, "m_DefaultStandaloneQuality", kMetaSetting);
  transfer.Transfer(m_DefaultWebPlayerQuality, "m_DefaultWebPlayerQuality", kMetaSetting);
  transfer.Transfer(m_DefaultMobileQuality, "m_DefaultMobileQuality", kMetaSetting);
  transfer.Transfer(m_CurrentQuality, "m_EditorQuality", kMetaSetting);
  // A player starts with the mobile default, whatever the data says is current.
  if (transfer.IsReading()) m_CurrentQuality = m_DefaultMobileQuality;
  for (int level = 0; level < kLevelCount; ++level)
    transfer.Transfer(m_QualitySettings[level], kLevelNames[level], kMetaSetting);
  // Marks the class node itself (after its fields, which do not inherit it).
  transfer.AddMetaFlag(kHideInEditorMask | kMetaKeepReference);
}
