#pragma once
// The kit's decoders: our own WAV PCM reader, Ogg Vorbis through libvorbis
// and MPEG audio through libmpg123. Each turns encoded bytes into float
// frames, bounding every header field and the decoded length; a bad or
// oversized sound is refused whole.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"

namespace audiokit {

struct DecodedAudio {
  int channels = 0;
  int sampleRate = 0;
  int bits = 16;
  int type = kTypeUnknown;
  std::vector<float> samples;  // interleaved
  size_t Frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
};

// Bounds on what a sound may declare.
constexpr int kMaxChannels = 8;
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 192000;
constexpr size_t kMaxFrames = size_t(1) << 26;  // about 25 minutes at 44.1 kHz

// Decodes by the data's own signature (RIFF/WAVE, OggS); other data is
// decoded as MPEG only when suggestedType asks for it. kErrFormat when no
// decoder takes the data, kErrFileBad when one takes it and fails.
Result Decode(const uint8_t* data, size_t size, int suggestedType, DecodedAudio* out);
Result DecodeWav(const uint8_t* data, size_t size, DecodedAudio* out);
Result DecodeVorbis(const uint8_t* data, size_t size, DecodedAudio* out);
Result DecodeMpeg(const uint8_t* data, size_t size, DecodedAudio* out);

}  // namespace audiokit
