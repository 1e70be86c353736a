/*
 * Runs the kit's reverb as an effect component. The base class creates one DSP of the stored type
 * through the audio manager's system, bypasses it while the component is disabled and releases it
 * on destruction. The reverb subclass expands its preset into the stored fields and sends all
 * fifteen fields to the DSP. PostLoad and AddToManager both run Update, so the parameters reach
 * the DSP after a load and when the component starts; AddToManager creates the DSP first.
 * CheckConsistency clamps the fields to fixed ranges.
 */
#include "Runtime/Audio/AudioReverbFilter.h"

#include <algorithm>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(AudioFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioFilter)
IMPLEMENT_CLASS(AudioReverbFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioReverbFilter)

namespace {

// The standard reverb presets: off, then the 26 environments. Every row has
// room LF 0, HF reference 5000, LF reference 250 and room rolloff 0.
struct Preset {
  float room, roomHF, decayTime, decayHFRatio, reflections, reverb, reverbDelay, diffusion, density;
};
// Indexed by m_ReverbPreset from 0 to 26; kUserPreset (27) is also the row count, so the user
// setting has no row and is never read from here.
constexpr Preset kPresets[AudioReverbFilter::kUserPreset] = {
    {-10000, -10000, 1.0f, 1.0f, -2602, 200, 0.011f, 0, 0},
    {-1000, -100, 1.49f, 0.83f, -2602, 200, 0.011f, 100, 100},
    {-1000, -6000, 0.17f, 0.1f, -1204, 207, 0.002f, 100, 100},
    {-1000, -454, 0.4f, 0.83f, -1646, 53, 0.003f, 100, 100},
    {-1000, -1200, 1.49f, 0.54f, -370, 1030, 0.011f, 100, 60},
    {-1000, -6000, 0.5f, 0.1f, -1376, -1104, 0.004f, 100, 100},
    {-1000, -300, 2.31f, 0.64f, -711, 83, 0.017f, 100, 100},
    {-1000, -476, 4.32f, 0.59f, -789, -289, 0.03f, 100, 100},
    {-1000, -500, 3.92f, 0.7f, -1230, -2, 0.029f, 100, 100},
    {-1000, 0, 2.91f, 1.3f, -602, -302, 0.022f, 100, 100},
    {-1000, -698, 7.24f, 0.33f, -1166, 16, 0.03f, 100, 100},
    {-1000, -1000, 10.05f, 0.23f, -602, 198, 0.03f, 100, 100},
    {-1000, -4000, 0.3f, 0.1f, -1831, -1630, 0.03f, 100, 100},
    {-1000, -300, 1.49f, 0.59f, -1219, 441, 0.011f, 100, 100},
    {-1000, -237, 2.7f, 0.79f, -1214, 395, 0.02f, 100, 100},
    {-1000, -270, 1.49f, 0.86f, -1204, -4, 0.011f, 100, 100},
    {-1000, -3300, 1.49f, 0.54f, -2560, -229, 0.088f, 79, 100},
    {-1000, -800, 1.49f, 0.67f, -2273, -1691, 0.011f, 50, 100},
    {-1000, -2500, 1.49f, 0.21f, -2780, -1434, 0.1f, 27, 100},
    {-1000, -1000, 1.49f, 0.83f, -10000, 500, 0.025f, 100, 100},
    {-1000, -2000, 1.49f, 0.5f, -2466, -1926, 0.1f, 21, 100},
    {-1000, 0, 1.65f, 1.5f, -1363, -1153, 0.012f, 100, 100},
    {-1000, -1000, 2.81f, 0.14f, 429, 1023, 0.021f, 80, 60},
    {-1000, -4000, 1.49f, 0.1f, -449, 1700, 0.011f, 100, 100},
    {-1000, 0, 8.39f, 1.39f, -115, 985, 0.03f, 100, 100},
    {-1000, -400, 17.23f, 0.56f, -1713, -613, 0.03f, 100, 100},
    {-1000, -151, 7.56f, 0.91f, -626, 774, 0.03f, 100, 100},
};

}  // namespace

AudioFilter::~AudioFilter() { ReleaseDSP(); }

// Returns without change when a DSP already exists, when there is no manager or system, or when
// the kit fails to create one, so callers must check m_DSP afterwards. A new DSP starts bypassed
// if the component is disabled.
void AudioFilter::CreateDSP() {
  if (m_DSP) return;
  AudioManager* manager = GetAudioManager();
  if (!manager || !manager->GetSystem()) return;
  audiokit::DSP* dsp = nullptr;
  if (manager->GetSystem()->createDSPByType(m_DSPType, &dsp) != audiokit::kOk) return;
  m_DSP = dsp;
  m_DSP->setBypass(!GetEnabled());
}

audiokit::DSP* AudioFilter::GetOrCreateDSP() {
  CreateDSP();
  return m_DSP;
}

// The pointer is cleared after release, so a repeated call or the destructor releases nothing
// more, and a later CreateDSP makes a new DSP.
void AudioFilter::ReleaseDSP() {
  if (m_DSP) m_DSP->release();
  m_DSP = nullptr;
}

void AudioFilter::PostLoad(int mode) {
  Super::PostLoad(mode);
  Update();
}

// Update runs after creation so the parameters are already on the DSP when setBypass(false) makes
// it heard.
void AudioFilter::AddToManager() {
  CreateDSP();
  Update();
  if (m_DSP) m_DSP->setBypass(false);
}

// The DSP is kept and only bypassed, so adding the component again reuses it with its parameters.
void AudioFilter::RemoveFromManager() {
  if (m_DSP) m_DSP->setBypass(true);
}

// Out-of-range indexes and the user preset leave the fields as stored. A preset overwrites
// thirteen fields but not m_DryLevel or m_ReflectionsDelay; for example preset 0 sets m_Room and
// m_RoomHF to -10000 and diffusion and density to 0. Because Update calls this every time, edits
// to those fields are overwritten while a preset is selected.
void AudioReverbFilter::ApplyPreset() {
  if (m_ReverbPreset < 0 || m_ReverbPreset >= kUserPreset) return;
  const Preset& p = kPresets[m_ReverbPreset];
  m_Room = p.room;
  m_RoomHF = p.roomHF;
  m_RoomLF = 0.0f;
  m_DecayTime = p.decayTime;
  m_DecayHFRatio = p.decayHFRatio;
  m_ReflectionsLevel = p.reflections;
  m_ReverbLevel = p.reverb;
  m_ReverbDelay = p.reverbDelay;
  m_HFReference = 5000.0f;
  m_LFReference = 250.0f;
  m_RoomRolloff = 0.0f;
  m_Diffusion = p.diffusion;
  m_Density = p.density;
}

// The position in this array is the DSP parameter index that Update uses, so reordering it changes
// which kit parameter each field drives.
void AudioReverbFilter::GetParameters(float out[15]) const {
  const float values[15] = {m_DryLevel,     m_Room,          m_RoomHF,           m_RoomRolloff,     m_DecayTime,
                            m_DecayHFRatio, m_ReflectionsLevel, m_ReflectionsDelay, m_ReverbLevel, m_ReverbDelay,
                            m_Diffusion,    m_Density,       m_HFReference,      m_RoomLF,          m_LFReference};
  std::copy(values, values + 15, out);
}

// Without a DSP the preset still lands in the fields, so the values are in place when the DSP is
// created later.
void AudioReverbFilter::Update() {
  ApplyPreset();
  if (!m_DSP) return;
  float values[15];
  GetParameters(values);
  for (int i = 0; i < 15; ++i) m_DSP->setParameter(i, values[i]);
}

void AudioReverbFilter::CheckConsistency() {
  Super::CheckConsistency();
  m_DryLevel = std::clamp(m_DryLevel, -10000.0f, 0.0f);
  m_Room = std::clamp(m_Room, -10000.0f, 0.0f);
  m_RoomHF = std::clamp(m_RoomHF, -10000.0f, 0.0f);
  // Kept to 0..10 so the default of 10 survives the check.
  m_RoomRolloff = std::clamp(m_RoomRolloff, 0.0f, 10.0f);
  m_DecayTime = std::clamp(m_DecayTime, 0.1f, 20.0f);
  m_DecayHFRatio = std::clamp(m_DecayHFRatio, 0.1f, 2.0f);
  m_ReflectionsLevel = std::clamp(m_ReflectionsLevel, -10000.0f, 1000.0f);
  m_ReverbLevel = std::clamp(m_ReverbLevel, -10000.0f, 2000.0f);
  m_ReverbDelay = std::clamp(m_ReverbDelay, 0.0f, 0.1f);
  m_Diffusion = std::clamp(m_Diffusion, 0.0f, 100.0f);
  m_Density = std::clamp(m_Density, 0.0f, 100.0f);
  m_HFReference = std::clamp(m_HFReference, 20.0f, 20000.0f);
  m_RoomLF = std::clamp(m_RoomLF, -10000.0f, 0.0f);
  m_LFReference = std::clamp(m_LFReference, 20.0f, 10000.0f);
}
