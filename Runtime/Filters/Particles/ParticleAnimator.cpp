/*
 * Advances particles each frame. It ages them, removes the expired ones and blends their colour
 * through five keys. It then applies damping, force, random force and a turn about an axis, grows
 * their size and rebuilds the frame bounds. Update also runs autodestruct, which in play mode
 * schedules destruction of the game object once its system is empty; until particles have been
 * seen, it also waits for the emitter to have emitted and stopped.
 */
#include "Runtime/Filters/Particles/ParticleAnimator.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/ParticleRandom.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/CloneObject.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(ParticleAnimator)
IMPLEMENT_OBJECT_SERIALIZE(ParticleAnimator)

ColorRGBA32 LerpColorRGBA32(const ColorRGBA32& c0, const ColorRGBA32& c1, uint32_t w) {
  // The colours as little-endian words (byte 0 is red).
  const uint32_t a = uint32_t(c0.r) | uint32_t(c0.g) << 8 | uint32_t(c0.b) << 16 | uint32_t(c0.a) << 24;
  const uint32_t b = uint32_t(c1.r) | uint32_t(c1.g) << 8 | uint32_t(c1.b) << 16 | uint32_t(c1.a) << 24;
  // Red and blue sit in lo and green and alpha in hi, so two multiplies blend all four channels; w
  // runs from 0 to 255. Example: red going from 0 to 255 at w 128 gives 127.
  const uint32_t lo = a & 0x00FF00FFu, hi = a & 0xFF00FF00u;
  const uint32_t dlo = (b & 0x00FF00FFu) - lo;
  const uint32_t dhi = ((b >> 8) & 0x00FF00FFu) - (hi >> 8);
  const uint32_t result = ((lo + ((w * dlo) >> 8)) & 0x00FF00FFu) | ((hi + w * dhi) & 0xFF00FF00u);
  return ColorRGBA32(uint8_t(result), uint8_t(result >> 8), uint8_t(result >> 16), uint8_t(result >> 24));
}

ParticleAnimator::ParticleAnimator(BaseAllocator* allocator, ObjectCreationMode mode)
    : Korvo::Component(allocator, mode) {}

// Turning autodestruct on arms it only from off, so a system that has already had particles keeps
// that state.
void ParticleAnimator::SetAutodestruct(bool on) {
  if (!on)
    m_Autodestruct = kAutodestructOff;
  else if (m_Autodestruct == kAutodestructOff)
    m_Autodestruct = kAutodestructArmed;
}

bool ParticleAnimator::WantsAutodestruct(const ParticleFrameState& state) const {
  if (m_Autodestruct == kAutodestructOff || !IsWorldPlaying()) return false;
  if (m_Autodestruct == kAutodestructSeenParticles) return true;
  return state.hasEmitted && !state.isEmitting;
}

void ParticleAnimator::Update(ParticleArray& particles, ParticleFrameState& state, float deltaTime) {
  if (particles.empty()) {
    if (WantsAutodestruct(state) && GetGameObjectPtr()) DestroyObjectDelayed(&GetGameObject(), -100.0f);
    return;
  }
  // The first frame with particles records that they were seen; from then on an empty system is
  // destroyed without waiting for the emitter.
  if (m_Autodestruct == kAutodestructArmed) m_Autodestruct = kAutodestructSeenParticles;
  if (m_StopSimulation) return;
  state.bounds.Init();
  AnimateParticles(particles, state, deltaTime);
  // The bounds padding: the sum the renderer has always used, or the
  // product of the emitter size and the growth when that is larger (large
  // growing particles would otherwise be culled while visible).
  const float growth = powf(1.0f + m_SizeGrow, state.maxEnergy);
  // Example: size 2, m_SizeGrow 1 and maxEnergy 3 give growth 8, sum 10 and product 16, so the
  // padding is 16.
  state.maxParticleSize =
      std::max(state.maxEmitterParticleSize + growth, state.maxEmitterParticleSize * growth);
}

void ParticleAnimator::AnimateParticles(ParticleArray& particles, ParticleFrameState& state, float dt) {
  const Vector3f force = m_Force * dt;
  Vector3f axis;
  const Transform* transform = GetGameObjectPtr() ? GetGameObject().QueryComponent<Transform>() : nullptr;
  // In world space the local axis is turned into world space; in local space the world axis is
  // turned into local space. Both are scaled by dt.
  if (state.useWorldSpace)
    axis = (m_WorldRotationAxis +
            (transform ? transform->TransformDirection(m_LocalRotationAxis) : m_LocalRotationAxis)) *
           dt;
  else
    axis = ((transform ? transform->InverseTransformDirection(m_WorldRotationAxis) : m_WorldRotationAxis) +
            m_LocalRotationAxis) *
           dt;
  const float damping = powf(m_Damping, dt);
  const Vector3f randomForce = m_RndForce * dt;
  ColorRGBA32 keys[5];
  // The keys are reversed because t = 4 × energy / startEnergy falls from 4 to 0 over a particle's
  // life. A particle therefore starts at m_ColorAnimation[0] and ends at m_ColorAnimation[4].
  for (int k = 0; k < 5; ++k) keys[k] = m_ColorAnimation[4 - k];
  const float growth = powf(1.0f + m_SizeGrow, dt);
  const float limit = 4.0f - 1e-5f;

  for (size_t i = 0; i < particles.size();) {
    Particle& p = particles[i];
    p.energy -= dt;
    if (p.energy <= 0.0f) {
      // i stays put after a removal, so whatever RemoveParticle leaves at index i is examined
      // next.
      RemoveParticle(particles, i);
      continue;
    }
    if (m_DoesAnimateColor) {
      float t = p.energy * 4.0f / p.startEnergy;
      // The negated test also clamps NaN and infinity, and the limit keeps k at 3 or below so that
      // keys[k + 1] exists. Example: energy 3 of 4 gives t 3, k 3 and w 0, which is
      // m_ColorAnimation[1].
      if (!(t <= limit)) t = limit;
      const uint32_t k = uint32_t(t);
      const uint32_t w = uint32_t((t - float(k)) * 255.0f + 0.5f);
      p.color = LerpColorRGBA32(keys[k], keys[k + 1], w);
    }
    p.velocity = p.velocity * damping + force;
    p.velocity += RandomPointInsideCube(gRandomParticleAnimator, randomForce);
    p.velocity += Cross(axis, p.velocity);
    p.position += p.velocity * dt;
    p.size *= growth;
    state.bounds.Encapsulate(p.position);
    p.rotation += p.angularVelocity * dt;
    ++i;
  }
}
