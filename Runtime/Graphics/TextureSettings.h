#pragma once
// The sampling record every texture carries, and the global anisotropy
// limits the quality settings drive.
#include "Runtime/Serialize/SerializeTraitsBase.h"
#include "Runtime/Serialize/TransferIntField.h"

// Clamps for a texture's own anisotropy level; main thread.
extern int gUserMinAniso;
extern int gUserMaxAniso;

// Stores both limits, then reports a minimum below 1 and a maximum above 16
// (the values take effect as passed all the same).
void SetGlobalAnisoLimits(int minAniso, int maxAniso);

struct GLTextureSettings {
  DECLARE_SERIALIZE_RECORD(GLTextureSettings)

  int m_FilterMode;  // 0 point, 1 bilinear, 2 trilinear
  int m_Aniso;       // 0 means off
  float m_MipBias;   // travels through the texture environments, not the device
  int m_WrapMode;    // 0 repeat, 1 clamp

  GLTextureSettings() { Reset(); }
  void Reset();
  // Clamps the filter and wrap modes into their ranges.
  void CheckConsistency();
  // The anisotropy the device receives for these settings under the global limits.
  int GetEffectiveAniso() const;
  // Applies the record to one device texture; nothing when nothing was ever
  // uploaded under that id.
  void Apply(unsigned int textureID, int dimension, bool hasMipMap) const;
};

template <class TransferFunction>
void GLTextureSettings::Transfer(TransferFunction& transfer) {
  TransferIntField(transfer, m_FilterMode, "m_FilterMode");
  TransferIntField(transfer, m_Aniso, "m_Aniso");
  transfer.Transfer(m_MipBias, "m_MipBias");
  TransferIntField(transfer, m_WrapMode, "m_WrapMode");
}
