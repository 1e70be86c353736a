/*
 * Implements the quality manager: forcing every stored level into allowed values, the six default
 * levels, choosing the current level from a player preference, and handing the current level to
 * the QualityApplyHost. Every lookup by index goes through ClampLevel, so an out-of-range index
 * picks the nearest level instead of reading past the array. PostLoad reads the preference and
 * then applies the level; ApplySettings always passes texture settings on, and asks for a new
 * surface only when the caller requests it.
 */
#include "Runtime/Misc/QualitySettings.h"

#include <algorithm>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/PreferenceReader.h"
#include "Runtime/Misc/QualityApplyHost.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(QualitySettings)
IMPLEMENT_OBJECT_SERIALIZE(QualitySettings)

namespace {

// PostLoad reads the current level under this key; a stored value outside 0..5 is clamped, not
// rejected.
const char* const kQualityPreferenceKey = "KorvoGraphicsQuality";

// Maps any index to the nearest valid level, e.g. -2 becomes 0 and 9 becomes 5.
int ClampLevel(int index) { return std::clamp(index, 0, static_cast<int>(QualitySettings::kLevelCount) - 1); }

// Only 1, 2 and 4 remain: 3 becomes 2.
int ClampToOneTwoOrFour(int value) {
  // Out-of-range values go to the nearest end, e.g. 0 becomes 1 and 7 becomes 4; used for both
  // shadow cascades and blend weights.
  if (value < 1) return 1;
  if (value > 4) return 4;
  return value == 3 ? 2 : value;
}

// Changes one level's record in place and never rejects it, so whatever was read ends up inside
// the allowed ranges; pixel lights only get a lower bound.
void CheckSetting(QualitySetting& setting) {
  setting.pixelLightCount = std::max(setting.pixelLightCount, 0);
  setting.shadows = std::clamp(setting.shadows, 0, 2);
  setting.shadowResolution = std::clamp(setting.shadowResolution, 0, 3);
  setting.shadowProjection = std::clamp(setting.shadowProjection, 0, 1);
  setting.shadowCascades = ClampToOneTwoOrFour(setting.shadowCascades);
  // Rounds down to the nearest allowed sample count: 1 becomes 0, 3 becomes 2, 5 becomes 4, 16
  // becomes 8, and negatives become 0.
  if (setting.antiAliasing < 2)
    setting.antiAliasing = 0;
  else if (setting.antiAliasing < 4)
    setting.antiAliasing = 2;
  else if (setting.antiAliasing < 8)
    setting.antiAliasing = 4;
  else
    setting.antiAliasing = 8;
  // Also catches NaN.
  if (!(setting.shadowDistance >= 0.0f)) setting.shadowDistance = 0.0f;
  setting.blendWeights = ClampToOneTwoOrFour(setting.blendWeights);
  setting.textureQuality = std::clamp(setting.textureQuality, 0, 3);
  setting.anisotropicTextures = std::clamp(setting.anisotropicTextures, 0, 3);
  setting.vSyncCount = std::clamp(setting.vSyncCount, 0, 2);
}

// In member order: pixel lights, shadows, shadow resolution, projection,
// cascades, shadow distance, blend weights, texture quality, anisotropy,
// anti-aliasing, vertical sync count, soft particles, soft vegetation.
const QualitySetting kDefaultLevels[QualitySettings::kLevelCount] = {
    {0, 0, 0, 1, 1, 15.0f, 1, 1, 0, 0, 0, false, false},  // Fastest
    {0, 0, 0, 1, 1, 20.0f, 2, 0, 0, 0, 0, false, false},  // Fast
    {1, 1, 0, 1, 1, 20.0f, 2, 0, 1, 0, 0, false, false},  // Simple
    {2, 2, 1, 1, 2, 40.0f, 2, 0, 1, 0, 1, false, true},   // Good
    {3, 2, 2, 1, 2, 70.0f, 4, 0, 2, 2, 1, true, true},    // Beautiful
    {4, 2, 2, 1, 4, 150.0f, 4, 0, 2, 2, 1, true, true},   // Fantastic
};

}  // namespace

// The base reset runs first; the indices 3, 3, 2 and 3 name the levels Good, Good, Simple and
// Good.
void QualitySettings::Reset() {
  Super::Reset();
  m_DefaultStandaloneQuality = 3;
  m_DefaultWebPlayerQuality = 3;
  m_DefaultMobileQuality = 2;
  m_CurrentQuality = 3;
  for (int level = 0; level < kLevelCount; ++level) m_QualitySettings[level] = kDefaultLevels[level];
}

// Only the current index is clamped here; the three default level indices are left as stored.
void QualitySettings::CheckConsistency() {
  for (QualitySetting& setting : m_QualitySettings) CheckSetting(setting);
  m_CurrentQuality = ClampLevel(m_CurrentQuality);
}

// After reading, the fallback is the mobile default. Passing -1 and false applies the texture
// settings only, so loading never rebuilds the surface.
void QualitySettings::PostLoad(int) {
  m_CurrentQuality = ClampLevel(ReadIntPreference(kQualityPreferenceKey, m_CurrentQuality));
  ApplySettings(-1, false);
}

void QualitySettings::ApplySettings(int previousIndex, bool applySurface) {
  const QualitySetting& current = GetCurrent();
  GetQualityApplyHost().SetGlobalAnisotropy(current.anisotropicTextures);
  // Re-upload is always requested, even when the limit is unchanged.
  GetQualityApplyHost().SetMasterTextureLimit(current.textureQuality, true);
  if (!applySurface) return;
  // Without a previous level to compare with, the surface is set up again.
  if (previousIndex >= 0 && previousIndex < kLevelCount) {
    const QualitySetting& previous = m_QualitySettings[previousIndex];
    if (previous.antiAliasing == current.antiAliasing && previous.vSyncCount == current.vSyncCount) return;
  }
  GetQualityApplyHost().RequestCurrentResolution();
}

const QualitySetting& QualitySettings::GetCurrent() const { return m_QualitySettings[ClampLevel(m_CurrentQuality)]; }

QualitySetting& QualitySettings::GetQualityForIndex(int index) { return m_QualitySettings[ClampLevel(index)]; }

const QualitySetting& QualitySettings::GetQualityForIndex(int index) const {
  return m_QualitySettings[ClampLevel(index)];
}

// The slot's object is cast without a type check, so that slot must hold a QualitySettings.
QualitySettings* GetQualitySettings() {
  return static_cast<QualitySettings*>(GetManagerFromContext(ManagerContext::kQualitySettings));
}
