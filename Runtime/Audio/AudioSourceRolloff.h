#pragma once
// The engine's distance rolloff, which the kit calls for every 3D channel
// on its mixer thread. The mixer never reads a source's live settings: each
// source publishes a copy under the kit's DSP lock (once a frame, and when a
// channel of it starts), and a channel's user data names the source (a main
// channel) or a one-shot record whose last word names it (odd user data).
#include <cstdint>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Animation/AnimationCurve.h"

enum AudioRolloffMode : int { kRolloffLogarithmic = 0, kRolloffLinear = 1, kRolloffCustom = 2 };

struct AudioRolloffSettings {
  int mode = kRolloffLogarithmic;
  float minDistance = 1.0f;
  float maxDistance = 500.0f;
  float rolloffScale = 1.0f;  // the manager's "Rolloff Scale"
  const AnimationCurve* customCurve = nullptr;  // the published copy of the source's curve
};

// The volume factor at a distance. Logarithmic and linear results are
// handed on unclamped (above 1 inside the minimum distance, below 0 past
// the maximum); the mixer keeps the gain it applies to 0..1.
float ComputeRolloff(const AudioRolloffSettings& settings, float distance);

// Evaluates a stored curve at the time clamped to its first and last key
// (a curve without keys gives 0, no curve 1).
float EvaluateStoredCurveClamped(const AnimationCurve* curve, float time);

// The callback registered with the kit.
float AudioSourceRolloffCallback(const audiokit::Channel& channel, float distance);
