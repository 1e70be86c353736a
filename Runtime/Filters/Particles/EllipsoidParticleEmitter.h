#pragma once
// EllipsoidParticleEmitter: particles born in an ellipsoid shell around the
// game object (between m_MinEmitterRange and 1 of the ellipsoid's size),
// spread along the path the emitter moved this frame. Every random value
// comes from the spawn generator in a fixed order, so emission repeats.
#include "Runtime/Filters/Particles/ParticleEmitter.h"

class EllipsoidParticleEmitter : public ParticleEmitter {
  REGISTER_DERIVED_CLASS(EllipsoidParticleEmitter, ParticleEmitter)
  DECLARE_OBJECT_SERIALIZE(EllipsoidParticleEmitter)

 public:
  EllipsoidParticleEmitter(BaseAllocator* allocator, ObjectCreationMode mode);
  ~EllipsoidParticleEmitter() override = default;

  Vector3f m_Ellipsoid{1, 1, 1};
  float m_MinEmitterRange = 0.0f;

 protected:
  void InitParticles(ParticleArray& particles, const Vector3f& velocity, const Matrix3x3f& rotation,
                     size_t firstIndex) override;

 private:
  void InitParticle(Particle& particle, const Vector3f& velocity, const Matrix3x3f& rotation, float deltaTime);
};

template <class TransferFunction>
void EllipsoidParticleEmitter::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Align();
  transfer.Transfer(m_Ellipsoid, "m_Ellipsoid", kMetaSetting);
  transfer.Transfer(m_MinEmitterRange, "m_MinEmitterRange");
}
