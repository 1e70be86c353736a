// Sound creation from memory through the kit's decoders: the first byte
// picks the suggested type, the rest is the data. Nothing may be read past
// the data, and a sound that is made must be whole.
#include <cstddef>
#include <cstdint>

#include "Platform/AudioKit/NullAudioKit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static audiokit::NullSystem* system = [] {
    auto* s = new audiokit::NullSystem();
    s->init(4, 0, nullptr);
    return s;
  }();
  if (size < 2) return 0;
  static const int kTypes[] = {audiokit::kTypeUnknown, audiokit::kTypeMpeg, audiokit::kTypeOggVorbis,
                               audiokit::kTypeWav};
  audiokit::CreateSoundInfo info;
  info.suggestedsoundtype = kTypes[data[0] % 4];
  info.length = static_cast<uint32_t>(size - 1);
  audiokit::Sound* sound = nullptr;
  if (system->createSound(reinterpret_cast<const char*>(data + 1), audiokit::kModeOpenMemory | audiokit::kMode2D, &info,
                          &sound) == audiokit::kOk) {
    uint32_t frames = 0;
    sound->getLength(&frames, audiokit::kTimePcm);
    if (frames == 0) __builtin_trap();
    audiokit::Channel channel;
    system->playSound(-1, sound, false, &channel);
    sound->release();
  }
  system->ClearCalls();
  return 0;
}
