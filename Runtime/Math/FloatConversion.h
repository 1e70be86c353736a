#pragma once
// Scalar helpers shared by the math types: constants, comparisons with a
// tolerance and angle conversion.
#include <cmath>

constexpr float kPI = 3.14159265358979323846264338327950288419716939937510f;
constexpr float kDeg2Rad = kPI / 180.0f;
constexpr float kRad2Deg = 180.0f / kPI;

inline float Deg2Rad(float deg) { return deg * kDeg2Rad; }
inline float Rad2Deg(float rad) { return rad * kRad2Deg; }

inline float Abs(float v) { return std::fabs(v); }
inline float FloatMin(float a, float b) { return a < b ? a : b; }
inline float FloatMax(float a, float b) { return a > b ? a : b; }

// True when the two values differ by less than epsilon.
inline bool CompareApproximately(float a, float b, float epsilon = 0.000001f) {
  return std::fabs(a - b) < epsilon;
}

inline bool IsFinite(float v) { return std::isfinite(v); }
