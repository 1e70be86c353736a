/*
 * Holds the global anisotropy limits and the GLTextureSettings behaviour: defaults, range
 * clamping, the anisotropy the limits allow, and pushing the record to the graphics device.
 */
#include "Runtime/Graphics/TextureSettings.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/LogAssert.h"

int gUserMinAniso = 1;
int gUserMaxAniso = 16;

void SetGlobalAnisoLimits(int minAniso, int maxAniso) {
  gUserMinAniso = minAniso;
  gUserMaxAniso = maxAniso;
  if (minAniso <= 0) ReportLogMessage("gUserMinAniso < 1", 0, "Runtime/Graphics/TextureSettings", 14, kError);
  if (maxAniso > 16) ReportLogMessage("gUserMaxAniso > 16", 0, "Runtime/Graphics/TextureSettings", 15, kError);
}

void GLTextureSettings::Reset() {
  m_FilterMode = 1;
  m_Aniso = 1;
  m_MipBias = 0.0f;
  m_WrapMode = 0;
}

void GLTextureSettings::CheckConsistency() {
  m_FilterMode = std::clamp(m_FilterMode, 0, 2);
  m_WrapMode = std::clamp(m_WrapMode, 0, 1);
}

int GLTextureSettings::GetEffectiveAniso() const {
  // Anisotropy off or point filtering always gives 1. Otherwise the level is raised to the minimum
  // and capped at the maximum: with limits 2..8, m_Aniso 16 gives 8 and 1 gives 2.
  if (m_Aniso == 0 || m_FilterMode == 0) return 1;
  if (m_Aniso < gUserMinAniso) return gUserMinAniso;
  return std::min(m_Aniso, gUserMaxAniso);
}

void GLTextureSettings::Apply(unsigned int textureID, int dimension, bool hasMipMap) const {
  GfxDevice& device = GetGfxDevice();
  if (!device.IsTextureValid(textureID)) return;
  device.SetTextureParams(textureID, dimension, m_FilterMode, m_WrapMode, GetEffectiveAniso(), hasMipMap);
}
