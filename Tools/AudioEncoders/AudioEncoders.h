#pragma once
// Encoders for audio fixtures and bundles: 16-bit PCM WAV of our own, Ogg
// Vorbis through libvorbisenc, MP3 through LAME. Input is interleaved float
// samples in -1..1; an empty result means the encoder refused the input.
#include <cstdint>
#include <vector>

namespace audioenc {

std::vector<uint8_t> EncodeWav16(const std::vector<float>& samples, int channels, int rate);
// The same file of samples already in 16-bit PCM.
std::vector<uint8_t> EncodeWav16(const std::vector<int16_t>& samples, int channels, int rate);
// Variable bit rate at quality 0.6.
std::vector<uint8_t> EncodeVorbis(const std::vector<float>& samples, int channels, int rate);
// Constant 128 kbit/s; one or two channels.
std::vector<uint8_t> EncodeMp3(const std::vector<float>& samples, int channels, int rate);

}  // namespace audioenc
