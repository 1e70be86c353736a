/*
 * Evaluates the light falloff curve for a squared-distance ratio, and the quadratic coefficient
 * built on the same constant 25.
 */
#include "Runtime/Graphics/LightAttenuation.h"

float LightAttenuation(float x) {
  const float c = 0.8f * 0.8f;
  const float a = 1.0f / (1.0f + 25.0f * x);
  if (x < c) return a;
  if (x <= 1.0f) return a * ((x - c) / (c - 1.0f) + 1.0f);
  return 0.0f;
}

float LightQuadraticAttenuation(float range) { return 25.0f / (range * range); }
