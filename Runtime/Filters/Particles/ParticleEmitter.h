#pragma once
// ParticleEmitter: the abstract emitter that owns a particle system's
// particles. It keeps the serialized emission settings, the particle array
// and the frame state it shares with the animator and renderer on its game
// object, works out how many particles each frame brings, and is linked
// into the global list that the player loop updates once a frame (while its
// game object is active). The concrete emitters decide where particles are
// born (EllipsoidParticleEmitter). Main thread only.
//
// Emission values, capacities and counts taken from files or scripts are
// clamped into [0, 16250] (a NaN as 0) before they become integers.
#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Filters/Particles/ParticleStruct.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

class ParticleEmitter : public Korvo::Component {
  REGISTER_DERIVED_ABSTRACT_CLASS(ParticleEmitter, Korvo::Component)
  DECLARE_OBJECT_SERIALIZE(ParticleEmitter)

 public:
  typedef List<ParticleEmitter> EmitterList;

  ParticleEmitter(BaseAllocator* allocator, ObjectCreationMode mode);
  ~ParticleEmitter() override;

  void PostLoad(int mode) override;
  void Deactivate(int operation) override;

  // Every emitter on the list, front to back, with the time manager's delta
  // time; an emitter may leave the list (or be destroyed with its game
  // object by its animator) during its own update.
  static void UpdateAll();
  static EmitterList& GetEmitterList();

  void Update(float deltaTime);
  // Nothing when unchanged; switching on restarts from the current position.
  void SetEmit(bool emit);
  bool IsEmitting() const { return m_Emit; }
  void Emit(unsigned count, float inverseDeltaTime);
  void ClearParticles();
  void UpdateManagerState(bool active);
  void ResetEmitterPosition();
  bool IsInEmitterList() const { return m_EmitterLink.IsInList(); }

  ParticleArray& GetParticles() { return m_Particles; }
  const ParticleArray& GetParticles() const { return m_Particles; }
  ParticleFrameState& GetFrameState() { return m_FrameState; }
  const ParticleFrameState& GetFrameState() const { return m_FrameState; }
  float GetEmissionAccumulator() const { return m_EmissionAccumulator; }

  // Settings (serialized).
  bool m_Enabled = true;
  bool m_Emit = true;
  float m_MinSize = 0.1f;
  float m_MaxSize = 0.1f;
  float m_MinEnergy = 3.0f;
  float m_MaxEnergy = 3.0f;
  float m_MinEmission = 50.0f;
  float m_MaxEmission = 50.0f;
  Vector3f m_WorldVelocity{0, 0, 0};
  Vector3f m_LocalVelocity{0, 0, 0};
  Vector3f m_RndVelocity{0, 0, 0};
  float m_EmitterVelocityScale = 0.05f;
  Vector3f m_TangentVelocity{0, 0, 0};
  float m_AngularVelocity = 0.0f;
  float m_RndAngularVelocity = 0.0f;
  bool m_RndRotation = false;
  bool m_UseWorldSpace = true;
  bool m_OneShot = false;

 protected:
  // Initialises particles [firstIndex, end) of the array.
  virtual void InitParticles(ParticleArray& particles, const Vector3f& velocity, const Matrix3x3f& rotation,
                             size_t firstIndex) = 0;
  // Energy and start energy: a random life clamped to 0..1e20 (NaN as 0),
  // plus the frame the animator subtracts at once.
  void InitParticleEnergy(Particle& particle, float deltaTime);

  Vector3f m_EmitterPosition{0, 0, 0};
  Vector3f m_PreviousEmitterPosition{0, 0, 0};

 private:
  void TimedEmit(float deltaTime);
  void SetupEmitFrame(float inverseDeltaTime, Vector3f& velocity, Matrix3x3f& rotation);

  ParticleArray m_Particles;
  ParticleFrameState m_FrameState;
  float m_EmissionAccumulator = 0.0f;
  bool m_FirstFrame = true;
  ListNode<ParticleEmitter> m_EmitterLink{this};
};

// Clamps an emission value into [0, 16250]; NaN gives 0.
float ClampParticleCount(float value);

template <class TransferFunction>
void ParticleEmitter::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  TransferSetVersion(transfer, 2);
  transfer.Transfer(m_Enabled, "m_Enabled", kHideInEditorMask);
  transfer.Transfer(m_Emit, "m_Emit", kMetaSetting);
  transfer.Align();
  transfer.Transfer(m_MinSize, "minSize", kMetaSetting);
  transfer.Transfer(m_MaxSize, "maxSize", kMetaSetting);
  transfer.Transfer(m_MinEnergy, "minEnergy", kMetaSetting);
  transfer.Transfer(m_MaxEnergy, "maxEnergy", kMetaSetting);
  transfer.Transfer(m_MinEmission, "minEmission", kMetaSetting);
  transfer.Transfer(m_MaxEmission, "maxEmission", kMetaSetting);
  transfer.Transfer(m_WorldVelocity, "worldVelocity", kMetaSetting);
  transfer.Transfer(m_LocalVelocity, "localVelocity", kMetaSetting);
  transfer.Transfer(m_RndVelocity, "rndVelocity", kMetaSetting);
  transfer.Transfer(m_EmitterVelocityScale, "emitterVelocityScale");
  transfer.Transfer(m_TangentVelocity, "tangentVelocity");
  transfer.Transfer(m_AngularVelocity, "angularVelocity", kMetaSetting);
  transfer.Transfer(m_RndAngularVelocity, "rndAngularVelocity", kMetaSetting);
  transfer.Transfer(m_RndRotation, "rndRotation", kMetaSetting);
  transfer.Transfer(m_UseWorldSpace, "Simulate in Worldspace?");
  transfer.Transfer(m_OneShot, "m_OneShot");
}
