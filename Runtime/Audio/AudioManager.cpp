/*
 * Owns the audio kit's system and runs its life cycle. InitAudioSystem creates and configures the
 * system, CloseAudioSystem tears down sources, filters and clip sounds before closing it, and
 * ReloadAudioSystem rebuilds everything. Sources and listeners are kept in intrusive lists:
 * scheduled sources wait in one list, and the next Update starts them under the DSP lock and moves
 * them to the playing list. Paused sources are parked in a list of their own until
 * SetPause(false). Failed and StartFailed record the kit's last error.
 */
#include "Runtime/Audio/AudioManager.h"

#include <string>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/AudioSourceRolloff.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS(AudioManager)
IMPLEMENT_OBJECT_SERIALIZE(AudioManager)

using namespace audiokit;

AudioManager* GetAudioManager() {
  // The manager is looked up in the manager context, not stored here.
  return static_cast<AudioManager*>(GetManagerFromContext(ManagerContext::kAudioManager));
}

namespace {

// The kit's device-list callback: on a change it moves to the first driver.
// Runs on the kit's thread and only logs.
Result OnDeviceListChanged(System* system, int type, void*, void*) {
  if (type != kCallbackDeviceListChanged) return kOk;
  int count = 0;
  // Any non-zero result counts as an error and is returned unchanged.
  if (Result r = system->getNumDrivers(&count)) return r;
  // With no drivers there is nothing to switch to, so the change is accepted.
  if (count == 0) return kOk;
  const Result r = system->setDriver(0);
  if (r != kOk) {
    const std::string message = std::string("FMOD failed to initialize default device...(") + audiokit::ResultText(r) + ")";
    ErrorString(message.c_str());
  }
  return r;
}

}  // namespace

AudioManager::~AudioManager() {
  // The system is closed before it is released. The lists are cleared last, which unlinks any
  // nodes still in them.
  CloseAudioSystem();
  if (m_System) m_System->release();
  m_System = nullptr;
  m_Sources.Clear();
  m_PausedSources.Clear();
  m_ScheduledSources.Clear();
  m_Listeners.Clear();
}

void AudioManager::AddListener(AudioListener& listener) { m_Listeners.PushBack(listener.GetNode()); }

void AudioManager::RemoveListener(AudioListener& listener) { listener.GetNode().RemoveFromList(); }

AudioListener* AudioManager::GetActiveListener() const {
  // The most recently added listener is the active one.
  return m_Listeners.empty() ? nullptr : m_Listeners.back().GetData();
}

// Only a failing result overwrites the stored error text and code; a success leaves them as they
// were.
bool AudioManager::Failed(Result result) {
  if (result == kOk) return false;
  m_LastErrorText = audiokit::ResultText(result);
  m_LastErrorCode = result;
  return true;
}

bool AudioManager::StartFailed(const char* text, Result result) {
  // Always returns false, so each step of InitAudioSystem can return it directly.
  Failed(result);
  const std::string message = std::string(text) + audiokit::ResultText(result);
  ErrorString(message.c_str());
  return false;
}

bool AudioManager::InitAudioSystem() {
  SetDebugLevel(0);
  // The system is created only once and kept across reloads.
  if (!m_System) {
    if (Result r = CreateSystem(&m_System)) {
      m_System = nullptr;
      return StartFailed("FMOD failed to initialize ... ", r);
    }
  }
  if (!InitOutput()) return false;
  // The stream buffer size is given in raw bytes.
  if (Result r = m_System->setStreamBufferSize(64000, kTimeRawBytes))
    return StartFailed("FMOD failed to initialize ... ", r);
  if (Result r = m_System->setCallback(OnDeviceListChanged))
    return StartFailed("FMOD failed to setup system callbacks ... ", r);
  if (Result r = m_System->set3DRolloffCallback(AudioSourceRolloffCallback))
    return StartFailed("FMOD failed to setup channel callbacks ... ", r);
  if (Result r = m_System->getMasterChannelGroup(&m_MasterGroup))
    return StartFailed("FMOD failed to setup channel groups ... ", r);
  if (Result r = m_System->createChannelGroup(nullptr, &m_SecondGroup))
    return StartFailed("FMOD failed to setup channel groups ... ", r);
  m_SecondGroup->setVolume(1.0f);
  // The active mode is reset to the setting after InitOutput has already set the speaker mode.
  m_ActiveSpeakerMode = m_DefaultSpeakerMode;
  return true;
}

bool AudioManager::InitOutput() {
  int count = 0;
  m_System->getNumDrivers(&count);
  if (count == 0) {
    // With no drivers, output goes to the no-sound device and no driver capabilities are read.
    if (Result r = m_System->setOutput(kOutputNoSound))
      return StartFailed("FMOD failed to initialize nosound device... ", r);
  } else {
    int driver = 0;
    m_System->getDriver(&driver);
    // Capabilities are read for the currently selected driver, and this also gives the speaker
    // mode that driver reports.
    if (Result r = m_System->getDriverCaps(driver, &m_DriverCaps, nullptr, nullptr, &m_DriverSpeakerMode))
      return StartFailed("FMOD failed to get driver capabilities ... ", r);
  }
  // The setting is lowered to what the driver offers; 7.1 is never lowered.
  m_ActiveSpeakerMode = m_DefaultSpeakerMode;
  if (count > 0 && m_DriverSpeakerMode < m_ActiveSpeakerMode && m_ActiveSpeakerMode != kSpeaker7Point1)
    m_ActiveSpeakerMode = m_DriverSpeakerMode;
  // A speaker mode the kit refuses is only a warning: the error is recorded and setup goes on to
  // init.
  if (Result r = m_System->setSpeakerMode(m_ActiveSpeakerMode)) {
    Failed(r);
    const std::string message = std::string("FMOD failed to set speaker mode ... ") + audiokit::ResultText(r);
    WarningString(message.c_str());
  }
  DriverRecord record;
  const PlayerSettings* settings = GetPlayerSettings();
  const bool overrideMusic = settings && settings->GetOverrideIPodMusic();
  // With the override setting on, the session uses category 2 and does not mix with other audio;
  // otherwise it uses category 1 and mixes.
  record.sessionCategory = overrideMusic ? 2 : 1;
  record.forceSpeakerOutput = false;
  record.mixWithOthers = !overrideMusic;
  // A buffer size of 0 leaves the kit's default.
  if (m_DSPBufferSize != 0) {
    if (Result r = m_System->setDSPBufferSize(static_cast<uint32_t>(m_DSPBufferSize), 4))
      return StartFailed("FMOD failed to set DSP Buffer size ... ", r);
  }
  if (Result r = m_System->init(100, 0, &record)) return StartFailed("FMOD failed to initialize ... ", r);
  return true;
}

void AudioManager::CloseAudioSystem() {
  if (!m_System) return;
  // Sources first: their channels and groups go before what they run in.
  std::vector<Object*> sources;
  Object::FindObjectsOfClass(ClassID(AudioSource), &sources);
  for (Object* source : sources) static_cast<AudioSource*>(source)->ReleaseKitObjects();
  // Every filter's DSP goes before the system that made it.
  std::vector<Object*> filters;
  Object::FindObjectsOfClass(ClassID(AudioFilter), &filters);
  for (Object* filter : filters) static_cast<AudioFilter*>(filter)->ReleaseDSP();
  if (m_SecondGroup) m_SecondGroup->release();
  m_SecondGroup = nullptr;
  m_MasterGroup = nullptr;  // the system owns and closes it
  // No clip may keep a sound or channel of the closed system.
  std::vector<Object*> clips;
  Object::FindObjectsOfClass(ClassID(AudioClip), &clips);
  // Any Sound pointers a clip holds stop referring to a live system once it is closed, so they are
  // released before.
  for (Object* clip : clips) static_cast<AudioClip*>(clip)->ReleaseSound();
  m_System->close();
}

void AudioManager::ReloadAudioSystem() {
  // Closing releases all kit objects, so every clip and listener filter must be rebuilt
  // afterwards.
  CloseAudioSystem();
  InitAudioSystem();
  std::vector<Object*> clips;
  Object::FindObjectsOfClass(ClassID(AudioClip), &clips);
  for (Object* object : clips) {
    AudioClip* clip = static_cast<AudioClip*>(object);
    // A sample freed its bytes once the kit had them: read them again.
    if (clip->GetAudioData().empty() && !clip->IsStream())
      if (PersistentManager* persistent = GetPersistentManager()) persistent->ReloadFromDisk(clip);
    clip->Reload();
  }
  // Filter DSPs were released by the close, so each listener re-creates them and re-attaches them
  // to the new master group.
  for (auto it = m_Listeners.begin(); it != m_Listeners.end(); ++it) it->ApplyFilters();
}

void AudioManager::PostLoad(int mode) {
  Super::PostLoad(mode);
  // The first load creates the system. If creation fails, the volume and 3D settings below are
  // skipped.
  if (!m_System) {
    InitAudioSystem();
    m_Paused = false;
    if (!m_System) return;
  }
  // A difference means the setting changed or the driver lowered it. Rebuilding runs InitOutput
  // again to choose the mode.
  if (m_ActiveSpeakerMode != m_DefaultSpeakerMode) {
    ReloadAudioSystem();
    if (!m_System) return;
  }
  m_CurrentVolume = m_Volume;
  // The master group is fetched again because a reload made a new system.
  if (m_System->getMasterChannelGroup(&m_MasterGroup) == kOk && m_MasterGroup) m_MasterGroup->setVolume(m_Volume);
  m_System->set3DSettings(m_DopplerFactor, 1.0f, m_RolloffScale);
}

void AudioManager::StartClock(uint32_t high, uint32_t low, uint64_t delay, uint32_t* startHigh, uint32_t* startLow) {
  // The two 32-bit halves form one 64-bit clock before the delay is added. For example, high 1,
  // low 0xFFFFFFFF plus delay 1 gives high 2, low 0.
  const uint64_t sum = ((uint64_t(high) << 32) | low) + delay;
  *startHigh = static_cast<uint32_t>(sum >> 32);
  *startLow = static_cast<uint32_t>(sum);
}

void AudioManager::AddSource(AudioSource& source) { m_Sources.PushBack(source.GetPlayingNode()); }

void AudioManager::RemoveSource(AudioSource& source) {
  // A source can be on either list, so both nodes are unlinked.
  source.GetPlayingNode().RemoveFromList();
  source.GetScheduledNode().RemoveFromList();
}

void AudioManager::ScheduleStart(AudioSource& source, uint64_t delay) {
  // A scheduled source leaves the playing list and waits for Update to start it.
  source.GetPlayingNode().RemoveFromList();
  source.SetScheduledDelay(delay);
  m_ScheduledSources.PushBack(source.GetScheduledNode());
}

void AudioManager::Update() {
  if (!m_System) return;
  // The DSP lock keeps the mixer from running while the start times and mixer settings are
  // written.
  m_System->lockDSP();
  uint32_t high = 0, low = 0;
  m_System->getDSPClock(&high, &low);
  while (!m_ScheduledSources.empty()) {
    AudioSource& source = *m_ScheduledSources.front().GetData();
    // Each source is unlinked first, so the loop ends once the list is empty.
    source.GetScheduledNode().RemoveFromList();
    const Channel& channel = source.GetChannel();
    if (source.GetScheduledDelay() != 0) {
      uint32_t startHigh = 0, startLow = 0;
      StartClock(high, low, source.GetScheduledDelay(), &startHigh, &startLow);
      // A delayed start is set as an absolute DSP clock: now plus the delay.
      channel.setDelay(kDelayDspClockStart, startHigh, startLow);
    }
    // The channel is unpaused only if the source was not paused meanwhile.
    channel.setPaused(source.IsPausedFlag());
    m_Sources.PushBack(source.GetPlayingNode());
  }
  // The mixer reads each playing source's settings from this copy.
  for (auto it = m_Sources.begin(); it != m_Sources.end(); ++it) it->PublishMixerSettings();
  // Per-object updates run after unlocking. Each iterator is advanced before the call, so an
  // update may unlink its own node.
  m_System->unlockDSP();
  for (auto it = m_Listeners.begin(); it != m_Listeners.end();) (it++)->Update();
  for (auto it = m_Sources.begin(); it != m_Sources.end();) (it++)->Update();
  // The kit's own update runs last, after all listener and source changes are in.
  m_System->update();
}

void AudioManager::FixedUpdate() {
  if (!m_System) return;
  for (auto it = m_Listeners.begin(); it != m_Listeners.end();) (it++)->FixedUpdate();
  for (auto it = m_Sources.begin(); it != m_Sources.end();) (it++)->FixedUpdate();
}

void AudioManager::SetPause(bool paused) {
  m_Paused = paused;
  if (paused) {
    for (auto it = m_Sources.begin(); it != m_Sources.end();) {
      // The iterator is advanced before the source is moved to the paused list.
      AudioSource& source = *it++;
      if (!source.IsPlaying()) continue;
      source.Pause();
      m_PausedSources.PushBack(source.GetPlayingNode());
    }
  } else {
    // Only what the pause stopped plays again; Play moves it back.
    while (!m_PausedSources.empty()) {
      AudioSource& source = *m_PausedSources.front().GetData();
      // The source is unlinked before Play, so each pass shrinks the list.
      source.GetPlayingNode().RemoveFromList();
      source.Play(0);
    }
  }
}

void AudioManager::UpdateListener(const Vector& position, const Vector& velocity, const Vector& up,
                                  const Vector& forward) {
  if (!m_System) return;
  // Only listener 0 is set. The kit takes forward before up.
  m_System->set3DListenerAttributes(0, &position, &velocity, &forward, &up);
}

Channel AudioManager::PlaySound(Sound* sound, bool paused) {
  Channel channel;
  if (!m_System) return channel;
  // On failure the error is recorded and an empty channel is returned.
  if (Failed(m_System->playSound(-1, sound, paused, &channel))) return Channel();
  return channel;
}

Sound* AudioManager::CreateSound(const char* nameOrData, CreateSoundInfo info, uint32_t mode, bool useHardware) {
  if (!m_System) return nullptr;
  // The codec option is only passed for streams: 0 when hardware is asked for, 1 otherwise.
  const int32_t hardware = useHardware ? 0 : 1;
  if (mode & kModeCreateStream) {
    if (info.suggestedsoundtype == kTypeMpeg) info.suggestedsoundtype = kTypeAudioQueue;
    info.codecOption = &hardware;
  }
  Sound* sound = nullptr;
  Result r = m_System->createSound(nameOrData, mode, &info, &sound);
  // A format error gets one retry with the MPEG type before the failure is recorded.
  if (r == kErrFormat) {
    info.suggestedsoundtype = kTypeMpeg;
    r = m_System->createSound(nameOrData, mode, &info, &sound);
  }
  if (Failed(r)) return nullptr;
  sound->setMode(kModeLoopOff);  // looping is chosen per channel
  return sound;
}
