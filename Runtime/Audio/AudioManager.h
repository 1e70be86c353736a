#pragma once
// AudioManager: the global manager (slot 3) that owns the audio kit's sound
// system. Its stored settings are the master volume, the speed of sound, the
// doppler factor, the speaker mode, the rolloff scale and the DSP buffer size.
// It starts the audio kit's system on first load, applies the settings,
// sets the frame's scheduled starts against one reading of the DSP clock
// and records the kit's error of the last failing call it made.
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/IntrusiveList.h"

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/TransferIntField.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

class AudioListener;
class AudioSource;

class AudioManager : public GlobalGameManager {
  REGISTER_DERIVED_CLASS(AudioManager, GlobalGameManager)
  DECLARE_OBJECT_SERIALIZE(AudioManager)

 public:
  AudioManager(BaseAllocator* allocator, ObjectCreationMode mode) : GlobalGameManager(allocator, mode) {}
  ~AudioManager() override;

  void PostLoad(int mode) override;
  bool InitAudioSystem();
  bool InitOutput();
  void CloseAudioSystem();
  void ReloadAudioSystem();
  void Update();
  void FixedUpdate();
  void SetPause(bool paused);
  bool IsPaused() const { return m_Paused; }
  void UpdateListener(const audiokit::Vector& position, const audiokit::Vector& velocity, const audiokit::Vector& up,
                      const audiokit::Vector& forward);
  // Null channel when there is no system or the kit fails (recorded).
  audiokit::Channel PlaySound(audiokit::Sound* sound, bool paused);
  // nameOrData: a path, or the data with the open-memory bit; null on failure
  // (recorded, not logged). A format the kit does not know is retried once
  // as MPEG.
  audiokit::Sound* CreateSound(const char* nameOrData, audiokit::CreateSoundInfo info, uint32_t mode,
                               bool useHardware);
  // The source's channel starts `delay` output samples after the DSP clock
  // of the next Update (0: at once) and takes the source's paused flag;
  // the source leaves the playing list until then. Every start of one frame
  // is set against the same clock reading.
  void ScheduleStart(AudioSource& source, uint64_t delay);
  // The playing list (a push moves the source from any list it is in).
  void AddSource(AudioSource& source);
  // Out of every list.
  void RemoveSource(AudioSource& source);
  const List<AudioSource>& GetPlayingSources() const { return m_Sources; }
  const List<AudioSource>& GetPausedSources() const { return m_PausedSources; }
  const List<AudioSource>& GetScheduledSources() const { return m_ScheduledSources; }
  // The start clock of a delay against a clock reading (one 64-bit sum,
  // the low word carrying into the high one).
  static void StartClock(uint32_t high, uint32_t low, uint64_t delay, uint32_t* startHigh, uint32_t* startLow);

  // Listeners, in the order they were enabled; the last is the one heard.
  void AddListener(AudioListener& listener);
  void RemoveListener(AudioListener& listener);
  AudioListener* GetActiveListener() const;

  audiokit::System* GetSystem() const { return m_System; }
  audiokit::ChannelGroup* GetMasterGroup() const { return m_MasterGroup; }
  int GetActiveSpeakerMode() const { return m_ActiveSpeakerMode; }
  const std::string& GetLastError() const { return m_LastErrorText; }
  int GetLastErrorCode() const { return m_LastErrorCode; }

  float GetVolume() const { return m_Volume; }
  float GetSpeedOfSound() const { return m_SpeedOfSound; }
  float GetDopplerFactor() const { return m_DopplerFactor; }
  // The kit's speaker mode value (2 stereo).
  int GetDefaultSpeakerMode() const { return m_DefaultSpeakerMode; }
  float GetRolloffScale() const { return m_RolloffScale; }
  // 0 leaves the kit's own buffer size.
  int GetDSPBufferSize() const { return m_DSPBufferSize; }
  // Settings take effect at the next PostLoad.
  void SetDefaultSpeakerMode(int mode) { m_DefaultSpeakerMode = mode; }
  void SetDSPBufferSize(int size) { m_DSPBufferSize = size; }

 private:
  float m_Volume = 1.0f;
  float m_SpeedOfSound = 347.0f;
  float m_DopplerFactor = 1.0f;
  int32_t m_DefaultSpeakerMode = 2;
  float m_RolloffScale = 1.0f;
  int32_t m_DSPBufferSize = 0;

  // Records a failing result; true when it failed.
  bool Failed(audiokit::Result result);
  // Logs text + the kit's error text; false.
  bool StartFailed(const char* text, audiokit::Result result);

  float m_CurrentVolume = 1.0f;
  bool m_Paused = false;
  audiokit::System* m_System = nullptr;
  audiokit::ChannelGroup* m_MasterGroup = nullptr;
  audiokit::ChannelGroup* m_SecondGroup = nullptr;
  int m_ActiveSpeakerMode = 2;
  uint32_t m_DriverCaps = 0;
  int m_DriverSpeakerMode = 2;
  std::string m_LastErrorText;
  int m_LastErrorCode = 0;
  List<AudioSource> m_Sources;
  List<AudioSource> m_PausedSources;
  List<AudioListener> m_Listeners;
  List<AudioSource> m_ScheduledSources;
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
