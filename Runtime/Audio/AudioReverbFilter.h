#pragma once
// AudioFilter: the base of the effect components. It owns one kit DSP of a
// fixed type, bypassed while the component is disabled; the listener or
// source on its game object decides which chain the DSP sits in.
// AudioReverbFilter: the kit's reverb over fifteen parameters, or one of
// the 27 standard presets (27 is the user setting: the fields as stored).
#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/Behaviour.h"

class AudioFilter : public Behaviour {
  REGISTER_DERIVED_ABSTRACT_CLASS(AudioFilter, Behaviour)
  DECLARE_OBJECT_SERIALIZE(AudioFilter)

 public:
  AudioFilter(BaseAllocator* allocator, ObjectCreationMode mode) : Behaviour(allocator, mode) {}
  ~AudioFilter() override;

  void PostLoad(int mode) override;
  void AddToManager() override;
  void RemoveFromManager() override;

  void CreateDSP();
  audiokit::DSP* GetOrCreateDSP();
  audiokit::DSP* GetDSP() const { return m_DSP; }
  void ReleaseDSP();

 protected:
  int m_DSPType = 0;
  audiokit::DSP* m_DSP = nullptr;
};

template <class TransferFunction>
void AudioFilter::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
}

class AudioReverbFilter : public AudioFilter {
  REGISTER_DERIVED_CLASS(AudioReverbFilter, AudioFilter)
  DECLARE_OBJECT_SERIALIZE(AudioReverbFilter)

 public:
  static constexpr int kUserPreset = 27;
  AudioReverbFilter(BaseAllocator* allocator, ObjectCreationMode mode) : AudioFilter(allocator, mode) {
    m_DSPType = audiokit::kDspSfxReverb;
  }

  void CheckConsistency() override;
  // Applies the preset, then hands the fifteen parameters to the DSP.
  void Update() override;
  void ApplyPreset();
  // The fifteen values in the DSP's parameter order.
  void GetParameters(float out[15]) const;

  float m_DryLevel = 0.0f;
  float m_Room = 0.0f;
  float m_RoomHF = 0.0f;
  float m_RoomRolloff = 10.0f;
  float m_DecayTime = 1.0f;
  float m_DecayHFRatio = 0.5f;
  float m_ReflectionsLevel = -10000.0f;
  float m_ReflectionsDelay = 0.0f;
  float m_ReverbLevel = 0.0f;
  float m_ReverbDelay = 0.04f;
  float m_Diffusion = 100.0f;
  float m_Density = 100.0f;
  float m_HFReference = 5000.0f;
  float m_RoomLF = 0.0f;
  float m_LFReference = 250.0f;
  int32_t m_ReverbPreset = kUserPreset;
};

template <class TransferFunction>
void AudioReverbFilter::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_DryLevel, "m_DryLevel");
  transfer.Transfer(m_Room, "m_Room");
  transfer.Transfer(m_RoomHF, "m_RoomHF");
  transfer.Transfer(m_RoomRolloff, "m_RoomRolloff");
  transfer.Transfer(m_DecayTime, "m_DecayTime");
  transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
  transfer.Transfer(m_ReflectionsLevel, "m_ReflectionsLevel");
  transfer.Transfer(m_ReverbLevel, "m_ReverbLevel");
  transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
  transfer.Transfer(m_Diffusion, "m_Diffusion");
  transfer.Transfer(m_Density, "m_Density");
  transfer.Transfer(m_HFReference, "m_HFReference");
  transfer.Transfer(m_RoomLF, "m_RoomLF");
  transfer.Transfer(m_LFReference, "m_LFReference");
  transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
  transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
}
