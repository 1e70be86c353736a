#pragma once
// Small WAV fixtures written from the formulas, for the kit's tests.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Tools/AudioEncoders/AudioEncoders.h"

namespace kittest {

// A 16-bit PCM WAV of the given samples (interleaved).
inline std::vector<uint8_t> Wav16(const std::vector<int16_t>& samples, int channels, int rate) {
  return audioenc::EncodeWav16(samples, channels, rate);
}

// A constant mono level (as a 16-bit value) for n frames.
inline std::vector<uint8_t> ConstantWav(int16_t level, size_t frames, int rate) {
  return Wav16(std::vector<int16_t>(frames, level), 1, rate);
}

}  // namespace kittest
