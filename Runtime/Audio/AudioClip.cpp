/*
 * Holds an audio clip's encoded bytes or stream location and turns them into a kit sound and
 * playable channels. GetSoundMode and GetCreateInfo describe the source to the kit.
 * CreateFromSource and CreateSound make the sound. LoadSound reads its format back. CreateChannel
 * hands out paused channels. For software streams, each sound is kept alongside its channel in the
 * stream instances so that ReleaseSound can stop and free them together.
 */
#include "Runtime/Audio/AudioClip.h"

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(AudioClip)
IMPLEMENT_OBJECT_SERIALIZE(AudioClip)

using namespace audiokit;

namespace {

// Sound types kept compressed in memory and decoded while playing (XMA,
// MPEG, GC-ADPCM, WAV, AIFF, IT, XM, S3M, MOD); others stream from memory.
bool KeptCompressed(int type) {
  switch (type) {
    case 22: case 13: case 9: case 20: case 2: case 10: case 21: case 17: case 12:
      return true;
    default:
      return false;
  }
}

}  // namespace

AudioClip::~AudioClip() { ReleaseSound(); }

void AudioClip::SetAudioData(std::vector<uint8_t> data, int type, int loadType, bool is3D, bool useHardware) {
  m_AudioData = std::move(data);
  m_Type = type;
  m_Stream = loadType;
  m_3D = is3D;
  m_UseHardware = useHardware;
}

void AudioClip::SetStreamSource(const std::string& path, uint32_t offset, uint32_t size) {
  m_StreamPath = path;
  m_StreamOffset = offset;
  m_StreamSize = size;
  m_Stream = kStreamFromFile;
}

uint32_t AudioClip::GetSoundMode() const {
  // Every mode starts looping, software and custom-rolloff, plus 3D or 2D. The branches below add
  // how the data is opened.
  uint32_t mode = kModeLoopNormal | kModeSoftware | kModeMpegSearch | kMode3DCustomRolloff | (m_3D ? kMode3D : kMode2D);
  // A file stream wins; non-compressed load types open the bytes from memory; compressed clips
  // stay compressed as samples for the listed types and are streamed from memory for the rest.
  if (!m_StreamPath.empty())
    mode |= kModeCreateStream;
  else if (m_Stream != kCompressedInMemory)
    mode |= kModeOpenMemory;
  else if (KeptCompressed(m_Type))
    mode |= kModeCreateCompressedSample | kModeOpenMemory;
  else
    mode |= kModeCreateStream | kModeOpenMemory;
  return mode;
}

CreateSoundInfo AudioClip::GetCreateInfo() const {
  CreateSoundInfo info;
  info.cbsize = 124;
  if (!m_StreamPath.empty()) {
    info.length = m_StreamSize;
    info.fileoffset = m_StreamOffset;
  } else {
    // With no stream path, the length is the size of the in-memory bytes.
    info.length = static_cast<uint32_t>(m_AudioData.size());
  }
  info.numchannels = m_Channels;
  info.defaultfrequency = m_Frequency;
  info.format = m_Format;
  info.suggestedsoundtype = m_Type;
  return info;
}

Sound* AudioClip::CreateFromSource() {
  AudioManager* manager = GetAudioManager();
  if (!manager) return nullptr;
  // A stream path is passed as a file name with the offset and length from GetCreateInfo.
  // Otherwise the clip's bytes are passed as the data, and an empty buffer gives no sound.
  if (!m_StreamPath.empty())
    return manager->CreateSound(m_StreamPath.c_str(), GetCreateInfo(), GetSoundMode(), m_UseHardware);
  if (m_AudioData.empty()) return nullptr;
  return manager->CreateSound(reinterpret_cast<const char*>(m_AudioData.data()), GetCreateInfo(), GetSoundMode(),
                              m_UseHardware);
}

Sound* AudioClip::CreateSound() {
  const bool fromMemory = m_StreamPath.empty();
  m_Sound = CreateFromSource();
  // A sample has been decoded into the kit: the clip's copy can go. A
  // stream keeps reading it while it plays.
  if (m_Sound && fromMemory && !(GetSoundMode() & kModeCreateStream)) std::vector<uint8_t>().swap(m_AudioData);
  return m_Sound;
}

bool AudioClip::LoadSound() {
  // Any earlier sound and its instances are freed first, so loading twice does not leak kit
  // objects.
  ReleaseSound();
  if (!CreateSound()) return false;
  m_LoadState = kLoaded;
  const bool stream = (GetSoundMode() & kModeCreateStream) != 0;
  // A software stream's first sound becomes its first instance, with no channel yet, so
  // CreateChannel can reuse it.
  if (stream && !m_UseHardware) m_StreamInstances.push_back({m_Sound, Channel()});
  float frequency = 0.0f;
  // The bit depth and channel count come from the kit's sound, as does the default frequency,
  // which is truncated to an int.
  m_Sound->getFormat(nullptr, nullptr, &m_Channels, &m_Bits);
  m_Sound->getDefaults(&frequency, nullptr, nullptr, nullptr);
  m_Frequency = static_cast<int>(frequency);
  if (stream && m_UseHardware) {
    // Hardware streams are made when played.
    m_Sound->release();
    m_Sound = nullptr;
  }
  return true;
}

void AudioClip::PostLoad(int mode) {
  Super::PostLoad(mode);
  if (mode & kPostLoadFromLoadingThread) return;  // PostLoadThreaded made the sound
  LoadSound();
}

void AudioClip::PostLoadThreaded() { LoadSound(); }

int AudioClip::GetRuntimeMemorySize() const {
  // Only compressed-in-memory clips report their byte capacity. The mask keeps the value
  // non-negative as an int.
  return m_Stream == kCompressedInMemory ? static_cast<int>(m_AudioData.capacity() & 0x7FFFFFFF) : 0;
}

Channel AudioClip::CreateChannel() {
  AudioManager* manager = GetAudioManager();
  if (!manager) return Channel();
  const uint32_t mode = GetSoundMode();
  Channel channel;
  // A sample can be played on many channels at once from one sound, so it needs a loaded m_Sound.
  if (!(mode & kModeCreateStream)) {
    if (!m_Sound) return Channel();
    channel = manager->PlaySound(m_Sound, true);
  } else if (m_UseHardware) {
    // One instance at a time: each play restarts the stream.
    if (m_Sound) m_Sound->release();
    m_Sound = CreateFromSource();
    if (m_Sound) channel = manager->PlaySound(m_Sound, true);
  } else {
    for (StreamInstance& instance : m_StreamInstances) {
      bool playing = false, paused = false;
      // An instance counts as free when it has no channel, or when asking whether it is playing
      // fails or says no, or when asking whether it is paused fails.
      const bool finished = !instance.channel || (instance.channel.isPlaying(&playing) != kOk || !playing) ||
                            (instance.channel.getPaused(&paused) != kOk);
      if (!finished) continue;
      // A finished channel of our kit names nothing any more (its handle
      // is invalid), so no source can still be playing on it.
      instance.channel.stop();
      instance.channel = manager->PlaySound(instance.sound, true);
      if (instance.channel) {
        channel = instance.channel;
        break;
      }
    }
    // If no instance was free, a fresh sound is made for this play. It is kept as an instance only
    // if it got a channel; otherwise it is released at once.
    if (!channel) {
      if (Sound* sound = CreateFromSource()) {
        m_Sound = sound;
        channel = manager->PlaySound(sound, true);
        if (channel)
          m_StreamInstances.push_back({sound, channel});
        else
          sound->release();
      }
    }
  }
  // The channel's mode follows the clip's 3D setting.
  if (channel) channel.setMode(m_3D ? kMode3D : kMode2D);
  return channel;
}

void AudioClip::ReleaseSound() {
  // With stream instances, each instance's channel is stopped and its sound released through the
  // list. Without them, only m_Sound is released.
  if (m_StreamInstances.empty()) {
    if (m_Sound) m_Sound->release();
  } else {
    for (StreamInstance& instance : m_StreamInstances) {
      instance.channel.stop();
      if (instance.sound) instance.sound->release();
    }
    m_StreamInstances.clear();
  }
  m_Sound = nullptr;
}

// LoadSound releases what the clip holds first, so this rebuilds the sound from its current
// source.
void AudioClip::Reload() { LoadSound(); }
