#pragma once
// ParticleAnimator: ages and moves the particles of the emitter on its game
// object, called by the emitter's update right after emitting. It counts
// energy down and removes the dead (swapping the last into their place),
// blends the colour through five keys, applies force, random force,
// damping and a rotation of the velocity, grows sizes, turns particles,
// rebuilds the frame bounds, and can destroy its game object once the
// system has finished (autodestruct). Main thread only.
#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Filters/Particles/ParticleStruct.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

class ParticleAnimator : public Korvo::Component {
  REGISTER_DERIVED_CLASS(ParticleAnimator, Korvo::Component)
  DECLARE_OBJECT_SERIALIZE(ParticleAnimator)

 public:
  // Autodestruct states: off, armed, armed and particles seen.
  enum { kAutodestructOff = 0, kAutodestructArmed = 1, kAutodestructSeenParticles = 2 };

  ParticleAnimator(BaseAllocator* allocator, ObjectCreationMode mode);
  ~ParticleAnimator() override = default;

  void Update(ParticleArray& particles, ParticleFrameState& state, float deltaTime);
  bool WantsAutodestruct(const ParticleFrameState& state) const;
  int GetAutodestructState() const { return m_Autodestruct; }
  void SetAutodestruct(bool on);

  bool m_DoesAnimateColor = true;
  ColorRGBA32 m_ColorAnimation[5] = {ColorRGBA32(255, 255, 255, 10), ColorRGBA32(255, 255, 255, 180),
                                     ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 180),
                                     ColorRGBA32(255, 255, 255, 10)};
  Vector3f m_WorldRotationAxis{0, 0, 0};
  Vector3f m_LocalRotationAxis{0, 0, 0};
  float m_SizeGrow = 0.0f;
  Vector3f m_RndForce{0, 0, 0};
  Vector3f m_Force{0, 0, 0};
  float m_Damping = 1.0f;
  bool m_StopSimulation = false;

 private:
  void AnimateParticles(ParticleArray& particles, ParticleFrameState& state, float deltaTime);

  int m_Autodestruct = kAutodestructOff;
};

// Each channel becomes c0 + floor((c1 - c0) * w / 256), two channels at a
// time; w in 0..255.
ColorRGBA32 LerpColorRGBA32(const ColorRGBA32& c0, const ColorRGBA32& c1, uint32_t w);

template <class TransferFunction>
void ParticleAnimator::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_DoesAnimateColor, "Does Animate Color?");
  transfer.Align();
  static const char* const kKeys[5] = {"colorAnimation[0]", "colorAnimation[1]", "colorAnimation[2]",
                                       "colorAnimation[3]", "colorAnimation[4]"};
  for (int i = 0; i < 5; ++i) transfer.Transfer(m_ColorAnimation[i], kKeys[i], kMetaSetting);
  transfer.Transfer(m_WorldRotationAxis, "worldRotationAxis");
  transfer.Transfer(m_LocalRotationAxis, "localRotationAxis");
  transfer.Transfer(m_SizeGrow, "sizeGrow", kMetaSetting);
  transfer.Transfer(m_RndForce, "rndForce", kMetaSetting);
  transfer.Transfer(m_Force, "force", kMetaSetting);
  transfer.Transfer(m_Damping, "damping", kMetaSetting);
  transfer.Transfer(m_StopSimulation, "stopSimulation", kHideInEditorMask);
  bool autodestruct = m_Autodestruct != kAutodestructOff;
  transfer.Transfer(autodestruct, "autodestruct");
  if (transfer.IsReading()) SetAutodestruct(autodestruct);
}
