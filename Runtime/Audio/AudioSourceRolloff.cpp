/*
 * Computes the volume factor the kit's mixer thread asks for at a channel's distance, using only
 * the settings copy a source published. The callback finds the source through the channel's user
 * data, and the rolloff mode then picks the formula.
 */
#include "Runtime/Audio/AudioSourceRolloff.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Audio/AudioSource.h"

float EvaluateStoredCurveClamped(const AnimationCurve* curve, float time) {
  if (!curve) return 1.0f;
  if (curve->GetKeyCount() > 0) {
    // Stored keys need not be sorted: clamp to whichever end is lower.
    const std::pair<float, float> range = curve->GetRange();
    const float lo = std::min(range.first, range.second), hi = std::max(range.first, range.second);
    // NaN goes to the lower end, because clamping NaN would pass NaN through.
    time = std::isnan(time) ? lo : std::clamp(time, lo, hi);
  }
  return curve->Evaluate(time);
}

float ComputeRolloff(const AudioRolloffSettings& s, float distance) {
  switch (s.mode) {
    case kRolloffLogarithmic: {
      const float min = s.minDistance;
      // Only the part beyond the minimum is scaled: min 1, scale 2 and distance 5 give 1 + 2*4 =
      // 9, so 1/9.
      if (distance > min && s.rolloffScale != 1.0f) distance = min + s.rolloffScale * (distance - min);
      // The floor keeps a distance of 0 from dividing by zero.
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
  // Silence when the user data can't be read or has been cleared, as stopping a channel does.
  if (channel.getUserData(&data) != audiokit::kOk || !data) return 0.0f;
  // The mixer holds the DSP lock: the published copy is not being written.
  const AudioSource* source = AudioSource::FromUserData(data);
  return source ? ComputeRolloff(source->GetMixerSettings(), distance) : 0.0f;
}
