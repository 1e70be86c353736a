/*
 * Drives per-frame emission for a particle system. UpdateAll walks the global emitter list and
 * calls each emitter's Update. Update refreshes the frame state shared with the animator, emits
 * through TimedEmit, passes the particles to the animator and flags the renderer. TimedEmit
 * reserves capacity, turns a random rate into a whole count with a carried fraction, and tracks
 * the emitter position. Emit then grows the array, and the concrete emitter fills the new tail
 * through InitParticles with the velocity and rotation that SetupEmitFrame derives.
 * UpdateManagerState keeps list membership in step with activity.
 */
#include "Runtime/Filters/Particles/ParticleEmitter.h"

#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/ParticleRandom.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(ParticleEmitter)
IMPLEMENT_OBJECT_SERIALIZE(ParticleEmitter)

namespace {

// The float 0x3F7FFFFF, just below 1: whole caps of 1 or more round up to cap + 1.
const float kAlmostOne = 0.99999994f;

// Written as !(energy > 0) so that NaN, zero and negative lives all give 0.
float ClampEnergy(float energy) {
  if (!(energy > 0.0f)) return 0.0f;
  return energy > 1e20f ? 1e20f : energy;
}

// Null when there is no game object, and also when the game object has no Transform.
Transform* TransformOf(const Korvo::Component& component) {
  return component.GetGameObjectPtr() ? component.GetGameObject().QueryComponent<Transform>() : nullptr;
}

}  // namespace

// The upper cap keeps the later unsigned conversions in range; for example, 1e9 gives 16250.
float ClampParticleCount(float value) {
  if (!(value > 0.0f)) return 0.0f;
  return value > float(kMaxParticleCount) ? float(kMaxParticleCount) : value;
}

// A function-local static, so the list is built on first use.
ParticleEmitter::EmitterList& ParticleEmitter::GetEmitterList() {
  static EmitterList list;
  return list;
}

ParticleEmitter::ParticleEmitter(BaseAllocator* allocator, ObjectCreationMode mode)
    : Korvo::Component(allocator, mode) {}

// Unlinking here keeps UpdateAll from reaching a destroyed emitter.
ParticleEmitter::~ParticleEmitter() { m_EmitterLink.RemoveFromList(); }

void ParticleEmitter::PostLoad(int mode) {
  Korvo::Component::PostLoad(mode);
  if (GetGameObjectPtr() && GetGameObject().IsActive()) ResetEmitterPosition();
  // A one-shot emitter starts empty, so TimedEmit fires its burst again.
  if (m_OneShot) ClearParticles();
  UpdateManagerState(IsActive());
}

void ParticleEmitter::Deactivate(int operation) {
  Korvo::Component::Deactivate(operation);
  m_FrameState.hasEmitted = false;
  // Once unlinked, the emitter gets no updates until UpdateManagerState links it again.
  m_EmitterLink.RemoveFromList();
}

void ParticleEmitter::UpdateManagerState(bool active) {
  if (active && !m_EmitterLink.IsInList())
    GetEmitterList().PushBack(m_EmitterLink);
  else if (!active && m_EmitterLink.IsInList())
    m_EmitterLink.RemoveFromList();
}

void ParticleEmitter::UpdateAll() {
  const TimeManager* time = GetTimeManager();
  const float deltaTime = time ? time->GetDeltaTime() : 0.0f;
  EmitterList& list = GetEmitterList();
  // The successor is taken before Update runs, because Update may unlink this emitter and its node
  // would then no longer lead along the list.
  for (EmitterList::iterator it = list.begin(); it != list.end();) {
    EmitterList::iterator next = it;
    ++next;
    it->Update(deltaTime);
    it = next;
  }
}

void ParticleEmitter::SetEmit(bool emit) {
  if (emit == m_Emit) return;
  m_Emit = emit;
  UpdateManagerState(IsActive());
  if (emit) ResetEmitterPosition();
}

void ParticleEmitter::ClearParticles() {
  m_Particles.clear();
  UpdateManagerState(IsActive());
}

void ParticleEmitter::ResetEmitterPosition() {
  Transform* transform = TransformOf(*this);
  // In local space the emitter sits at the origin. Making the previous position equal means the
  // next emitter-velocity term is zero.
  m_EmitterPosition = m_UseWorldSpace && transform ? transform->GetPosition() : Vector3f(0, 0, 0);
  m_PreviousEmitterPosition = m_EmitterPosition;
}

void ParticleEmitter::Update(float deltaTime) {
  // Inactive or disabled emitters neither emit nor animate, so their particles stay frozen.
  if (!IsActive() || !m_Enabled) return;
  m_FrameState.maxEmitterParticleSize = m_MaxSize;
  m_FrameState.maxParticleSize = m_MaxSize;
  m_FrameState.maxEnergy = m_MaxEnergy < 0.0f ? 0.0f : (m_MaxEnergy > 1e20f ? 1e20f : m_MaxEnergy);
  m_FrameState.useWorldSpace = m_UseWorldSpace;
  if (m_Emit) m_FrameState.hasEmitted = true;
  m_FrameState.isEmitting = m_Emit;

  Korvo::GameObject& gameObject = GetGameObject();
  ParticleAnimator* animator = gameObject.QueryComponent<ParticleAnimator>();
  // A finished one-shot whose animator wants autodestruct is not refired before its object goes
  // away.
  if (m_Emit && !(animator && m_OneShot && m_Particles.empty() && animator->WantsAutodestruct(m_FrameState)))
    TimedEmit(deltaTime);
  // The animator may destroy the game object (autodestruct): it is delayed,
  // so this emitter still exists afterwards.
  if (animator) animator->Update(m_Particles, m_FrameState, deltaTime);
  if (ParticleRenderer* renderer = gameObject.QueryComponent<ParticleRenderer>()) renderer->SetPendingSceneUpdate(true);
}

void ParticleEmitter::TimedEmit(float deltaTime) {
  // Capacity from the worst case, so appending does not reallocate.
  unsigned capacity;
  // Continuous capacity is rate times lifetime, rounded up. For example, 50 × 3.2 = 160, plus
  // kAlmostOne gives 160.99…, which truncates to 160; 50.2 × 3 = 150.6 becomes 151. One-shot
  // capacity rounds to the nearest count.
  if (!m_OneShot)
    capacity = unsigned(ClampParticleCount(m_MaxEmission * m_MaxEnergy) + kAlmostOne);
  else
    capacity = unsigned(ClampParticleCount(m_MaxEmission) + 0.5f);
  if (m_Particles.capacity() < capacity) m_Particles.reserve(capacity);
  const unsigned reserved = unsigned(m_Particles.capacity());

  float rate = gRandomParticleEmission.Range(m_MinEmission, m_MaxEmission);
  // The rate can never exceed the reserved capacity.
  if (float(reserved) < rate) rate = float(reserved);

  unsigned count;
  if (!m_OneShot) {
    // The fraction is carried between frames. At 50 per second and a delta time of 0.016, the
    // first frame gives 0.8 (emit 0, keep 0.8); the next gives 1.6 (emit 1, keep 0.6).
    const float a = ClampParticleCount(m_EmissionAccumulator + rate * deltaTime);
    count = unsigned(a);
    m_EmissionAccumulator = a - float(count);
  } else {
    // A one-shot emits its rounded burst only into an empty array.
    count = m_Particles.empty() ? unsigned(ClampParticleCount(rate + 0.5f)) : 0u;
  }
  const unsigned used = unsigned(m_Particles.size());
  const unsigned free = reserved > used ? reserved - used : 0u;
  // Emission never exceeds the free capacity.
  if (count > free) count = free;

  Transform* transform = TransformOf(*this);
  if (m_UseWorldSpace) {
    m_PreviousEmitterPosition = m_EmitterPosition;
    m_EmitterPosition = transform ? transform->GetPosition() : Vector3f(0, 0, 0);
  } else {
    m_PreviousEmitterPosition = m_EmitterPosition = Vector3f(0, 0, 0);
  }
  // A delta time at or below 1e-5 uses an inverse of 1, which avoids a huge emitter-velocity
  // factor.
  if (count > 0) Emit(count, deltaTime <= 1e-5f ? 1.0f : 1.0f / deltaTime);
}

void ParticleEmitter::Emit(unsigned count, float inverseDeltaTime) {
  if (count == 0) return;
  // The first emission resets both positions, so a stale previous position is not turned into
  // emitter velocity.
  if (m_FirstFrame) {
    ResetEmitterPosition();
    m_FirstFrame = false;
  }
  const unsigned oldCount = unsigned(m_Particles.size());
  unsigned newCount = oldCount + count;
  if (newCount > unsigned(kMaxParticleCount)) newCount = kMaxParticleCount;
  // Nothing is added when the array is already at kMaxParticleCount.
  if (newCount <= oldCount) return;
  m_Particles.resize(newCount);
  Vector3f velocity;
  Matrix3x3f rotation;
  SetupEmitFrame(inverseDeltaTime, velocity, rotation);
  // Only the new tail from oldCount is initialised; existing particles keep their state.
  InitParticles(m_Particles, velocity, rotation, oldCount);
}

void ParticleEmitter::SetupEmitFrame(float inverseDeltaTime, Vector3f& velocity, Matrix3x3f& rotation) {
  Transform* transform = TransformOf(*this);
  if (m_UseWorldSpace) {
    m_EmitterPosition = transform ? transform->GetPosition() : Vector3f(0, 0, 0);
    if (transform)
      QuaternionToMatrix(transform->GetRotation(), rotation);
    else
      rotation.SetIdentity();
    const Vector3f local = rotation.MultiplyVector3(m_LocalVelocity);
    const Vector3f moved = m_EmitterPosition - m_PreviousEmitterPosition;
    // The emitter's own motion per second is scaled in. For example, a 0.5 unit move at 60 fps is
    // 30 units/s, and times 0.05 this adds 1.5.
    velocity = Vector3f(local.x + m_WorldVelocity.x + moved.x * inverseDeltaTime * m_EmitterVelocityScale,
                        local.y + m_WorldVelocity.y + moved.y * inverseDeltaTime * m_EmitterVelocityScale,
                        local.z + m_WorldVelocity.z + moved.z * inverseDeltaTime * m_EmitterVelocityScale);
  } else {
    rotation.SetIdentity();
    // Local-space particles live in object space, so the world velocity is brought into the
    // object's frame and no rotation is applied.
    const Vector3f world = transform ? transform->InverseTransformDirection(m_WorldVelocity) : m_WorldVelocity;
    velocity = m_LocalVelocity + world;
  }
}

void ParticleEmitter::InitParticleEnergy(Particle& particle, float deltaTime) {
  const float life = ClampEnergy(gRandomParticleSpawn.Range(m_MinEnergy, m_MaxEnergy));
  particle.startEnergy = life;
  particle.energy = life + deltaTime + 0.001f;
}
