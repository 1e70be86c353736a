/*
 * Initialises newly emitted particles. Each particle starts somewhere along the emitter's movement
 * this frame, plus a rotated point in the ellipsoid shell. Its velocity combines the emitter's
 * velocity, a random ellipsoid term and three directional terms, and it then gets rotation, spin
 * and size. InitParticles runs this from firstIndex to the end and grows the frame bounds by each
 * new position.
 */
#include "Runtime/Filters/Particles/EllipsoidParticleEmitter.h"

#include "Runtime/Filters/ParticleRandom.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(EllipsoidParticleEmitter)
IMPLEMENT_OBJECT_SERIALIZE(EllipsoidParticleEmitter)

namespace {

const float kTwoPi = 6.2831855f;

}  // namespace

EllipsoidParticleEmitter::EllipsoidParticleEmitter(BaseAllocator* allocator, ObjectCreationMode mode)
    : ParticleEmitter(allocator, mode) {}

void EllipsoidParticleEmitter::InitParticles(ParticleArray& particles, const Vector3f& velocity,
                                             const Matrix3x3f& rotation, size_t firstIndex) {
  const TimeManager* time = GetTimeManager();
  // Without a time manager deltaTime is 0, so no particle is pushed ahead along the velocity.
  const float deltaTime = time ? time->GetDeltaTime() : 0.0f;
  for (size_t i = firstIndex; i < particles.size(); ++i) {
    InitParticle(particles[i], velocity, rotation, deltaTime);
    GetFrameState().bounds.Encapsulate(particles[i].position);
  }
}

void EllipsoidParticleEmitter::InitParticle(Particle& p, const Vector3f& velocity, const Matrix3x3f& rotation,
                                            float deltaTime) {
  RandomGenerator& random = gRandomParticleSpawn;
  InitParticleEnergy(p, deltaTime);
  p.position = m_PreviousEmitterPosition + velocity * random.Range(0.0f, deltaTime);
  const float t = random.GetFloat();
  p.position += (m_EmitterPosition - m_PreviousEmitterPosition) * t;
  const Vector3f e = RandomPointBetweenEllipsoids(random, m_Ellipsoid, m_MinEmitterRange);
  p.position += rotation.MultiplyVector3(e);

  p.velocity = velocity;
  p.velocity += rotation.MultiplyVector3(RandomPointInsideEllipsoid(random, m_RndVelocity));
  const Vector3f a = NormalizeOrZero(Vector3f(e.z, 0.0f, -e.x));
  const Vector3f b = NormalizeOrZero(Vector3f(e.x, 0.0f, -e.y));
  const Vector3f c = NormalizeOrZero(e);
  // The z tangent pushes along the normalised shell offset, away from the emitter; x and y push
  // along directions built from its components.
  p.velocity += rotation.MultiplyVector3(a * m_TangentVelocity.x);
  p.velocity += rotation.MultiplyVector3(b * m_TangentVelocity.y);
  p.velocity += rotation.MultiplyVector3(c * m_TangentVelocity.z);

  // The spawn generator is drawn from here only when random rotation is on, so toggling it shifts
  // every later draw.
  p.rotation = m_RndRotation ? random.Range(0.0f, kTwoPi) : 0.0f;
  // Converts degrees to radians: an angular velocity of 90 gives about 1.571.
  p.angularVelocity =
      (m_AngularVelocity + random.Range(-m_RndAngularVelocity, m_RndAngularVelocity)) / 360.0f * 2.0f * 3.1415927f;
  p.color = ColorRGBA32(255, 255, 255, 255);
  p.size = random.Range(m_MinSize, m_MaxSize);
}
