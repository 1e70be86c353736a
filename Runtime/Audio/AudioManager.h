#pragma once
// AudioManager: the global manager (slot 3) that owns the audio kit's sound
// system. Its stored settings are the master volume, the speed of sound, the
// doppler factor, the speaker mode, the rolloff scale and the DSP buffer size.
#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/TransferIntField.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

class AudioManager : public GlobalGameManager {
  REGISTER_DERIVED_CLASS(AudioManager, GlobalGameManager)
  DECLARE_OBJECT_SERIALIZE(AudioManager)

 public:
  AudioManager(BaseAllocator* allocator, ObjectCreationMode mode) : GlobalGameManager(allocator, mode) {}
  ~AudioManager() override = default;

  float GetVolume() const { return m_Volume; }
  float GetSpeedOfSound() const { return m_SpeedOfSound; }
  float GetDopplerFactor() const { return m_DopplerFactor; }
  // The kit's speaker mode value (2 stereo).
  int GetDefaultSpeakerMode() const { return m_DefaultSpeakerMode; }
  float GetRolloffScale() const { return m_RolloffScale; }
  // 0 leaves the kit's own buffer size.
  int GetDSPBufferSize() const { return m_DSPBufferSize; }

 private:
  float m_Volume = 1.0f;
  float m_SpeedOfSound = 347.0f;
  float m_DopplerFactor = 1.0f;
  int32_t m_DefaultSpeakerMode = 2;
  float m_RolloffScale = 1.0f;
  int32_t m_DSPBufferSize = 0;
};

// The manager of slot 3; null before the global managers are loaded.
AudioManager* GetAudioManager();

template <class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Volume, "m_Volume", kMetaSetting);
  transfer.Transfer(m_SpeedOfSound, "m_SpeedOfSound");
  transfer.Transfer(m_DopplerFactor, "Doppler Factor");
  transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
  transfer.Transfer(m_RolloffScale, "Rolloff Scale");
  TransferIntField(transfer, m_DSPBufferSize, "m_DSPBufferSize");
}
