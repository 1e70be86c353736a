#include "Runtime/Audio/AudioSourceRolloff.h"

#include <algorithm>
#include <cstdint>

float EvaluateStoredCurveClamped(const AnimationCurve* curve, float time) {
  (void)curve;
  (void)time;
  return 1.0f;
}

float ComputeRolloff(const AudioRolloffSettings& s, float distance) {
  switch (s.mode) {
    case kRolloffLogarithmic: {
      const float min = s.minDistance;
      if (distance > min && s.rolloffScale != 1.0f) distance = min + s.rolloffScale * (distance - min);
      return min / std::max(distance, 0.000001f);
    }
    case kRolloffLinear: {
      const float range = s.maxDistance - s.minDistance;
      return range > 0.0f ? (s.maxDistance - distance) / range : 1.0f;
    }
    case kRolloffCustom:
      return EvaluateStoredCurveClamped(s.customCurve, distance);
    default:
      return 1.0f;
  }
}

float AudioSourceRolloffCallback(const audiokit::Channel& channel, float distance) {
  void* data = nullptr;
  if (channel.getUserData(&data) != audiokit::kOk || !data) return 0.0f;
  const AudioRolloffSettings* settings;
  const uintptr_t word = reinterpret_cast<uintptr_t>(data);
  if (word & 1) {
    settings = reinterpret_cast<const AudioOneShotRolloffLink*>(word - 1)->settings;
  } else {
    settings = static_cast<const AudioRolloffSettings*>(data);
  }
  return settings ? ComputeRolloff(*settings, distance) : 0.0f;
}
