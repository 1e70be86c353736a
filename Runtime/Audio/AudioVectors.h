#pragma once
// Vector helpers the audio components share.
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Math/Vector3.h"

inline audiokit::Vector ToAudioKitVector(const Vector3f& v) { return {v.x, v.y, v.z}; }

// Length at or below 0.00001 gives the zero vector.
inline Vector3f NormalizeSafeAudio(const Vector3f& v) {
  const float length = Magnitude(v);
  return length > 0.00001f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}
