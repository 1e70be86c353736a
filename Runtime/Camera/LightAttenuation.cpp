/*
 * Evaluates the faded falloff; at x = 0.82 the fade factor is 0.5, so the result is about 0.023.
 */
#include "Runtime/Camera/LightAttenuation.h"

float LightAttenuation(float x) {
  const float fadeStart = 0.8f * 0.8f;
  const float a = 1.0f / (1.0f + 25.0f * x);
  if (x < fadeStart) return a;
  if (x > 1.0f) return 0.0f;
  return a * ((x - fadeStart) / (fadeStart - 1.0f) + 1.0f);
}
