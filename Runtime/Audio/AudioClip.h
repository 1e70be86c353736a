#pragma once
// AudioClip: encoded audio held in memory, or a stream read from the player
// data's streaming resource file. It makes the kit sound in the creation
// mode its load type and sound type call for, reads the format back, and
// hands out paused channels to play it on; a software stream gets a sound
// of its own for every simultaneous play (its stream instances).
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

class AudioClip : public NamedObject {
  REGISTER_DERIVED_CLASS(AudioClip, NamedObject)
  DECLARE_OBJECT_SERIALIZE(AudioClip)

 public:
  enum LoadType : int { kDecompressOnLoad = 0, kCompressedInMemory = 1, kStreamFromFile = 2 };
  enum LoadState : int { kLoaded = 0, kNotLoaded = 3 };

  AudioClip(BaseAllocator* allocator, ObjectCreationMode mode) : NamedObject(allocator, mode) {}
  ~AudioClip() override;

  void PostLoad(int mode) override;
  void PostLoadThreaded() override;
  int GetRuntimeMemorySize() const override;

  uint32_t GetSoundMode() const;
  audiokit::CreateSoundInfo GetCreateInfo() const;
  audiokit::Sound* CreateSound();
  bool LoadSound();
  // A new paused channel playing the clip; null when none can be had.
  audiokit::Channel CreateChannel();
  void ReleaseSound();
  void Reload();

  int GetFrequency() const { return m_Frequency; }
  int GetChannelCount() const { return m_Channels; }
  int GetBitsPerSample() const { return m_Bits; }
  bool Is3D() const { return m_3D; }
  bool IsStream() const { return (GetSoundMode() & audiokit::kModeCreateStream) != 0; }
  int GetLoadState() const { return m_LoadState; }
  audiokit::Sound* GetSound() const { return m_Sound; }
  size_t GetStreamInstanceCount() const { return m_StreamInstances.size(); }
  const std::vector<uint8_t>& GetAudioData() const { return m_AudioData; }

  // Setting up a clip from code (the bundle builder and tests).
  void SetAudioData(std::vector<uint8_t> data, int type, int loadType, bool is3D, bool useHardware);
  void SetStreamSource(const std::string& path, uint32_t offset, uint32_t size);

 private:
  struct StreamInstance {
    audiokit::Sound* sound;
    audiokit::Channel channel;
  };
  audiokit::Sound* CreateFromSource();

  int m_Frequency = 0;
  int32_t m_Type = 0;
  int32_t m_Format = 0;
  int m_Channels = 0;
  bool m_3D = true;
  bool m_UseHardware = false;
  int m_Bits = 0;
  std::vector<uint8_t> m_AudioData;
  int32_t m_Stream = kDecompressOnLoad;
  uint32_t m_StreamOffset = 0;
  uint32_t m_StreamSize = 0;
  std::string m_StreamPath;
  audiokit::Sound* m_Sound = nullptr;
  int m_LoadState = kNotLoaded;
  std::vector<StreamInstance> m_StreamInstances;
};

template <class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  if (transfer.IsRemapPPtrTransfer()) return;
  transfer.Transfer(m_Format, "m_Format", kMetaFixedValue);
  transfer.Transfer(m_Type, "m_Type", kMetaFixedValue);
  transfer.Transfer(m_3D, "m_3D", kMetaFixedValue);
  transfer.Transfer(m_UseHardware, "m_UseHardware", kMetaFixedValue);
  transfer.Align();
  transfer.Transfer(m_Stream, "m_Stream", kMetaFixedValue);
  if constexpr (std::is_same<TransferFunction, BinaryReadTransfer>::value) {
    // With resource images the bytes lie in the image file; a stream only
    // records where, and reads nothing.
    const ResourceImageGroup& images = transfer.GetResourceImageGroup();
    const bool streamed = m_Stream == kStreamFromFile;
    ResourceImage* image = images.resourceImages[streamed ? kStreamingResourceImage : kResourceImage];
    if (image) {
      transfer.SetResourceImage(image);
      transfer.Transfer(m_AudioData, "m_AudioData");
      if (streamed && image->IsStreaming()) {
        const StreamedResource& where = transfer.GetStreamedResource();
        const bool fits = where.offset >= 0 && where.size >= 0 && where.offset <= INT64_C(0xFFFFFFFF) &&
                          where.size <= INT64_C(0xFFFFFFFF);
        m_StreamPath = fits ? where.path : std::string();
        m_StreamOffset = fits ? static_cast<uint32_t>(where.offset) : 0;
        m_StreamSize = fits ? static_cast<uint32_t>(where.size) : 0;
      }
      return;
    }
  }
  transfer.Transfer(m_AudioData, "m_AudioData");
}
