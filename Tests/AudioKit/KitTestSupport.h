#pragma once
// Small WAV fixtures written from the formulas, for the kit's tests.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace kittest {

inline void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A 16-bit PCM WAV of the given samples (interleaved).
inline std::vector<uint8_t> Wav16(const std::vector<int16_t>& samples, int channels, int rate) {
  std::vector<uint8_t> out;
  const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  PutLe(out, 36 + bytes, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLe(out, 16, 4);
  PutLe(out, 1, 2);
  PutLe(out, static_cast<uint32_t>(channels), 2);
  PutLe(out, static_cast<uint32_t>(rate), 4);
  PutLe(out, static_cast<uint32_t>(rate * channels * 2), 4);
  PutLe(out, static_cast<uint32_t>(channels * 2), 2);
  PutLe(out, 16, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  PutLe(out, bytes, 4);
  for (int16_t s : samples) PutLe(out, static_cast<uint16_t>(s), 2);
  return out;
}

// A constant mono level (as a 16-bit value) for n frames.
inline std::vector<uint8_t> ConstantWav(int16_t level, size_t frames, int rate) {
  return Wav16(std::vector<int16_t>(frames, level), 1, rate);
}

}  // namespace kittest
