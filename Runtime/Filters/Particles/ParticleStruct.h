#pragma once
// The particle record an emitter owns and its animator and renderer share,
// and the per-frame record the three pass each other. Main thread only.
#include <vector>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

struct Particle {
  Vector3f position;  // world space, or the emitter's local space
  Vector3f velocity;  // units per second, same space
  float size;         // edge length of the quad
  float rotation;     // radians about the view axis
  float angularVelocity;
  float energy;       // remaining life in seconds; dead at 0 or below
  float startEnergy;
  ColorRGBA32 color;
};
static_assert(sizeof(Particle) == 48, "every particle field is 32 bits wide");

typedef std::vector<Particle> ParticleArray;

struct ParticleFrameState {
  MinMaxAABB bounds;  // around the positions; empty is +inf / -inf
  float maxEmitterParticleSize = 0.0f;
  float maxParticleSize = 0.0f;
  float maxEnergy = 0.0f;
  bool useWorldSpace = false;
  bool hasEmitted = false;
  bool isEmitting = false;
};

// Removes particle i by moving the last one into its place.
inline void RemoveParticle(ParticleArray& particles, size_t i) {
  particles[i] = particles.back();
  particles.pop_back();
}

// The unit vector, or zero at a length of 0.00001 or below.
inline Vector3f NormalizeOrZero(const Vector3f& v) {
  const float length = Magnitude(v);
  return length > 0.00001f ? v / length : Vector3f(0, 0, 0);
}

// The most particles one emitter holds.
enum { kMaxParticleCount = 16250 };
