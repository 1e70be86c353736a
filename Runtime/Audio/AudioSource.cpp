/*
 * Plays a clip through the audio kit on one main channel plus any number of one-shot channels, all
 * routed into a per-source dry or wet channel group that is added under the manager's master
 * group; effect filters on the same game object are attached as DSPs to the wet group. Setters
 * store a value and push it to every live channel, reading the kit's accepted value back from the
 * main channel. Play creates and routes a channel, applies every setting, publishes mixer settings
 * under the DSP lock and hands the start to the manager's schedule. Update or FixedUpdate,
 * depending on the detected velocity mode, moves each channel's 3D attributes and discards
 * finished one-shots; Stop releases channels, groups and the manager's list entries.
 */
#include "Runtime/Audio/AudioSource.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioVectors.h"
#include "Runtime/Audio/AudioReverbFilter.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS_HAS_INIT(AudioSource)
IMPLEMENT_OBJECT_SERIALIZE(AudioSource)

using namespace audiokit;

namespace {



// Replaces every key of the curve with a single key at time 0.
void SingleKey(AnimationCurve& curve, float value) {
  const Keyframe key(0.0f, value);
  curve.Assign(&key, &key + 1);
}

// A pan-level or spread curve: one key is its value, more are evaluated at
// the distance clamped to the keys.
float EvaluateDistanceCurve(const AnimationCurve& curve, float distance) {
  if (curve.GetKeyCount() == 1) return curve.GetKey(0).value;
  return EvaluateStoredCurveClamped(&curve, distance);
}

// Equal only when key counts and both infinity modes match and the keys are identical byte for
// byte, so values that compare equal but differ in bytes (0.0 and -0.0) count as different. The n
// == 0 test keeps memcmp away from empty key storage.
bool SameCurve(const AnimationCurve& a, const AnimationCurve& b) {
  const int n = a.GetKeyCount();
  if (n != b.GetKeyCount() || a.GetPreInfinityInternal() != b.GetPreInfinityInternal() ||
      a.GetPostInfinityInternal() != b.GetPostInfinityInternal())
    return false;
  return n == 0 || std::memcmp(a.GetKeys().begin(), b.GetKeys().begin(), sizeof(Keyframe) * size_t(n)) == 0;
}

void LogKitError(Result result) { ErrorString(ResultText(result)); }

}  // namespace

// Both list nodes point back to this source. The pan-level curve starts as one key of 1 and the
// spread curve as one key of 0; the mixer settings read m_MixerCurve, the copy that
// PublishMixerSettings keeps in step.
AudioSource::AudioSource(BaseAllocator* allocator, ObjectCreationMode mode)
    : AudioBehaviour(allocator, mode), m_PlayingNode(this), m_ScheduledNode(this) {
  SingleKey(m_PanLevelCustomCurve, 1.0f);
  SingleKey(m_SpreadCustomCurve, 0.0f);
  m_MixerSettings.customCurve = &m_MixerCurve;
}

// Stop runs first so every channel is stopped, and its user data cleared, before the source it
// names goes away.
AudioSource::~AudioSource() {
  Stop();
  ReleaseGroups();
  m_PlayingNode.RemoveFromList();
  m_ScheduledNode.RemoveFromList();
}

// When a component is added to the game object, ApplyFilters runs again so a new filter's DSP
// joins the wet group.
void AudioSource::InitializeClass() { REGISTER_MESSAGE(AudioSource, kDidAddComponent, ApplyFilters); }

// A channel's user data is either the source itself (main channel) or a OneShot record plus one;
// the low bit tells them apart, which relies on both objects sitting at even addresses. A record
// at address A is stored as A+1 and word - 1 gives A back.
const AudioSource* AudioSource::FromUserData(void* data) {
  const uintptr_t word = reinterpret_cast<uintptr_t>(data);
  if (word & 1) return reinterpret_cast<const OneShot*>(word - 1)->source;
  return static_cast<const AudioSource*>(data);
}

// Fills the settings the mixer reads: rolloff mode, both distances and the manager's rolloff
// scale, or 1 without a manager. PublishLocked is the wrapper that holds the DSP lock around this.
void AudioSource::PublishMixerSettings() {
  m_MixerSettings.mode = m_RolloffMode;
  m_MixerSettings.minDistance = m_MinDistance;
  m_MixerSettings.maxDistance = m_MaxDistance;
  const AudioManager* manager = GetAudioManager();
  m_MixerSettings.rolloffScale = manager ? manager->GetRolloffScale() : 1.0f;
  // The curve is copied only when it changed: most frames copy nothing.
  if (m_RolloffMode == kRolloffCustom && !SameCurve(m_MixerCurve, m_RolloffCustomCurve)) {
    m_MixerCurve.Assign(m_RolloffCustomCurve.GetKeys().begin(), m_RolloffCustomCurve.GetKeys().end());
    m_MixerCurve.SetPreInfinityInternal(m_RolloffCustomCurve.GetPreInfinityInternal());
    m_MixerCurve.SetPostInfinityInternal(m_RolloffCustomCurve.GetPostInfinityInternal());
  }
}

namespace {
// Publishes under the DSP lock, before a channel of the source can be mixed.
void PublishLocked(AudioSource& source) {
  // Without a system nothing can be mixing, so the settings are written without a lock.
  AudioManager* manager = GetAudioManager();
  System* system = manager ? manager->GetSystem() : nullptr;
  if (!system) return source.PublishMixerSettings();
  system->lockDSP();
  source.PublishMixerSettings();
  system->unlockDSP();
}
}  // namespace

// ---- settings

void AudioSource::SetVolume(float volume) {
  // One-shots play at the source volume times their own scale; for example volume 0.8 and scale
  // 0.5 give 0.4.
  m_Volume = std::clamp(volume, 0.0f, 1.0f);
  if (m_Channel) m_Channel.setVolume(m_Volume);
  for (OneShot* shot : m_OneShots) shot->channel.setVolume(m_Volume * shot->volumeScale);
}

// The channel frequency is pitch times the clip's sample rate; for example pitch 1.5 on a 44100 Hz
// clip gives 66150. The pitch is not clamped here, and channels without a clip keep their
// frequency.
void AudioSource::SetPitch(float pitch) {
  m_Pitch = pitch;
  if (m_Channel)
    if (const AudioClip* clip = GetClip()) m_Channel.setFrequency(pitch * float(clip->GetFrequency()));
  for (OneShot* shot : m_OneShots)
    if (const AudioClip* clip = shot->clip.Deref()) shot->channel.setFrequency(pitch * float(clip->GetFrequency()));
}

// With a main channel the kit decides the accepted value and it is read back into m_Pan; without
// one the value is clamped to -1..1. One-shots get the stored value. Priority, doppler level,
// distances, mute and cone settings follow the same pattern.
void AudioSource::SetPan(float pan) {
  if (m_Channel) {
    m_Channel.setPan(pan);
    m_Channel.getPan(&m_Pan);
  } else {
    m_Pan = std::clamp(pan, -1.0f, 1.0f);
  }
  for (OneShot* shot : m_OneShots) shot->channel.setPan(m_Pan);
}

void AudioSource::SetPriority(int priority) {
  if (m_Channel) {
    m_Channel.setPriority(priority);
    m_Channel.getPriority(&m_Priority);
  } else {
    m_Priority = std::clamp(priority, 0, 255);
  }
  for (OneShot* shot : m_OneShots) shot->channel.setPriority(m_Priority);
}

void AudioSource::SetDopplerLevel(float level) {
  if (m_Channel) {
    m_Channel.set3DDopplerLevel(level);
    m_Channel.get3DDopplerLevel(&m_DopplerLevel);
  } else {
    m_DopplerLevel = std::clamp(level, 0.0f, 5.0f);
  }
  for (OneShot* shot : m_OneShots) shot->channel.set3DDopplerLevel(m_DopplerLevel);
}

// The minimum never goes below 0; the pair is sent together and the main channel's accepted values
// are read back into both fields.
void AudioSource::SetMinDistance(float distance) {
  m_MinDistance = std::max(distance, 0.0f);
  if (m_Channel) {
    m_Channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance);
    m_Channel.get3DMinMaxDistance(&m_MinDistance, &m_MaxDistance);
  }
  for (OneShot* shot : m_OneShots) shot->channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance);
}

// The maximum is raised to at least the minimum; for example with a minimum of 5, setting 3 stores
// 5.
void AudioSource::SetMaxDistance(float distance) {
  m_MaxDistance = std::max(distance, m_MinDistance);
  if (m_Channel) {
    m_Channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance);
    m_Channel.get3DMinMaxDistance(&m_MinDistance, &m_MaxDistance);
  }
  for (OneShot* shot : m_OneShots) shot->channel.set3DMinMaxDistance(m_MinDistance, m_MaxDistance);
}

void AudioSource::SetMute(bool mute) {
  m_Mute = mute;
  if (m_Channel) {
    m_Channel.setMute(mute);
    m_Channel.getMute(&m_Mute);
  }
  for (OneShot* shot : m_OneShots) shot->channel.setMute(m_Mute);
}

// The three cone fields go to the kit in one call, so each single-field setter stores its field
// and then calls this.
void AudioSource::SetConeSettings() {
  if (m_Channel) {
    m_Channel.set3DConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume);
    m_Channel.get3DConeSettings(&m_ConeInsideAngle, &m_ConeOutsideAngle, &m_ConeOutsideVolume);
  }
  for (OneShot* shot : m_OneShots)
    shot->channel.set3DConeSettings(m_ConeInsideAngle, m_ConeOutsideAngle, m_ConeOutsideVolume);
}

void AudioSource::SetConeInsideAngle(float angle) {
  m_ConeInsideAngle = angle;
  SetConeSettings();
}

void AudioSource::SetConeOutsideAngle(float angle) {
  m_ConeOutsideAngle = angle;
  SetConeSettings();
}

void AudioSource::SetConeOutsideVolume(float volume) {
  m_ConeOutsideVolume = volume;
  SetConeSettings();
}

void AudioSource::SetLoop(bool loop) {
  m_Loop = loop;
  if (m_Channel) m_Channel.setMode(loop ? kModeLoopNormal : kModeLoopOff);
  for (OneShot* shot : m_OneShots) shot->channel.setMode(kModeLoopOff);  // one-shots never loop
}

// Moves the main channel into the dry group when bypassing and the wet group otherwise; a main
// channel that cannot be re-routed is stopped and dropped, and one-shots are handled the same way.
void AudioSource::SetBypassEffects(bool bypass) {
  m_BypassEffects = bypass;
  if (m_Channel && !SetupChannelGroups(&m_Channel)) DropMainChannel();
  RerouteOneShots();
}

// The index advances only when a one-shot is kept, because erase shifts the next record into slot
// i.
void AudioSource::RerouteOneShots() {
  for (size_t i = 0; i < m_OneShots.size();) {
    OneShot* shot = m_OneShots[i];
    if (SetupChannelGroups(&shot->channel)) {
      ++i;
      continue;
    }
    // Stopping clears the channel's user data before the record goes.
    shot->channel.stop();
    delete shot;
    m_OneShots.erase(m_OneShots.begin() + std::ptrdiff_t(i));
  }
}

// The stop comes before the handle is cleared so the channel no longer carries this source as user
// data.
void AudioSource::DropMainChannel() {
  m_Channel.stop();
  m_Channel = Channel();
}

// Re-sends every stored setting through its setter so all live channels match the fields. Min
// distance is set before max so the max clamp sees the new min. SetBypassEffects may drop the main
// channel, so the mode is set only if it survived and a clip is assigned.
void AudioSource::ApplyChannelParameters() {
  SetConeOutsideAngle(m_ConeOutsideAngle);
  SetConeInsideAngle(m_ConeInsideAngle);
  SetConeOutsideVolume(m_ConeOutsideVolume);
  SetPriority(m_Priority);
  SetDopplerLevel(m_DopplerLevel);
  SetMinDistance(m_MinDistance);
  SetMaxDistance(m_MaxDistance);
  SetPan(m_Pan);
  SetPitch(m_Pitch);
  SetVolume(m_Volume);
  SetLoop(m_Loop);
  SetMute(m_Mute);
  SetBypassEffects(m_BypassEffects);
  if (m_Channel)
    if (const AudioClip* clip = GetClip()) m_Channel.setMode(clip->Is3D() ? kMode3D : kMode2D);
}

// ---- playback

AudioClip* AudioSource::GetClip() const { return m_AudioClip.Deref(); }

// Assigning the current clip does nothing; any other clip stops the main channel and all one-shots
// before the switch.
void AudioSource::SetClip(AudioClip* clip) {
  const PPtr<AudioClip> next(clip);
  if (next == m_AudioClip) return;
  Stop();
  m_AudioClip = next;
}

// One-shots are unpaused even when there is no clip. A main channel that is paused resumes at
// once; any other existing channel is stopped and a new one is created, routed, parameterised and
// handed to the manager with the delay.
void AudioSource::Play(uint64_t delay) {
  for (OneShot* shot : m_OneShots) shot->channel.setPaused(false);
  AudioClip* clip = GetClip();
  if (!clip) return;
  AudioManager* manager = GetAudioManager();
  if (m_Channel) {
    bool channelPaused = false;
    if (m_Channel.getPaused(&channelPaused) == kOk && channelPaused) {
      // A paused source resumes its channel at once; the delay is ignored.
      ApplyChannelParameters();
      PublishLocked(*this);
      m_Channel.setPaused(false);
      if (manager) manager->AddSource(*this);
      return;
    }
    Stop();
  }
  // The user data is this source, so FromUserData returns it directly for the main channel.
  Channel channel = clip->CreateChannel();
  if (!channel) return;
  channel.setUserData(this);
  m_Channel = channel;
  if (!SetupChannelGroups(&m_Channel)) {
    // A channel that cannot be routed is stopped before it is forgotten:
    // its user data names this source.
    DropMainChannel();
    return;
  }
  ApplyChannelParameters();
  if (!m_Channel) return;  // the routing of the parameters failed
  // The source was idle, so its last position may be long stale: the first
  // step starts from here at rest instead of from a jump.
  const Vector3f position = GetGameObject().QueryComponent<Transform>()
                                ? GetGameObject().QueryComponent<Transform>()->GetPosition()
                                : Vector3f(0.0f, 0.0f, 0.0f);
  m_LastPosition = position;
  Update3D(m_Channel, position, Vector3f(0.0f, 0.0f, 0.0f));
  // Rewinds the new channel to its first sample before the scheduled start.
  m_Channel.setPosition(0, kTimePcm);
  PublishLocked(*this);
  if (manager) manager->ScheduleStart(*this, delay);
  m_Paused = false;
}

// The record is owned through m_OneShots and deleted whenever its channel is stopped. Its user
// data is the record's address plus one, which marks it as a one-shot; a channel that cannot be
// created or routed is discarded with its record.
void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale) {
  OneShot* shot = new OneShot();
  shot->clip = &clip;
  shot->volumeScale = volumeScale;
  shot->source = this;
  shot->channel = clip.CreateChannel();
  if (shot->channel) {
    shot->channel.setUserData(reinterpret_cast<char*>(shot) + 1);
    if (!SetupChannelGroups(&shot->channel)) {
      shot->channel.stop();  // clears the user data before the record goes
      shot->channel = Channel();
    }
  }
  if (!shot->channel) {
    delete shot;
    return;
  }
  const Transform* transform = GetGameObject().QueryComponent<Transform>();
  const Vector position = ToAudioKitVector(transform ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f));
  // Only the position is set here; the velocity comes with the next UpdateChannels step.
  shot->channel.set3DAttributes(&position, nullptr);
  m_OneShots.push_back(shot);
  // This re-sends every setting to all channels, the main one included, so the new one-shot starts
  // with the source's current settings.
  ApplyChannelParameters();
  // The parameters may have re-routed (and dropped) the new one-shot.
  if (std::find(m_OneShots.begin(), m_OneShots.end(), shot) == m_OneShots.end()) return;
  PublishLocked(*this);
  shot->channel.setPaused(false);
  if (AudioManager* manager = GetAudioManager()) manager->AddSource(*this);
}

// Each one-shot record is deleted after its channel stops; the groups are released and the source
// leaves the manager's lists, so a later Play builds everything again.
void AudioSource::Stop() {
  if (m_Channel) m_Channel.stop();
  m_Channel = Channel();
  for (OneShot* shot : m_OneShots) {
    shot->channel.stop();
    delete shot;
  }
  m_OneShots.clear();
  ReleaseGroups();
  if (AudioManager* manager = GetAudioManager()) manager->RemoveSource(*this);
  m_PlayingNode.RemoveFromList();
  m_ScheduledNode.RemoveFromList();
}

// Both pointers are cleared so the next SetupChannelGroups creates fresh groups.
void AudioSource::ReleaseGroups() {
  if (m_WetGroup) m_WetGroup->release();
  m_WetGroup = nullptr;
  if (m_DryGroup) m_DryGroup->release();
  m_DryGroup = nullptr;
}

// m_Paused records a user pause; IsPlaying uses it to tell a paused channel from one still waiting
// for its scheduled start.
void AudioSource::Pause() {
  m_Paused = true;
  if (m_Channel) m_Channel.setPaused(true);
  for (OneShot* shot : m_OneShots) shot->channel.setPaused(true);
}

// Without m_Paused any valid channel counts, even one paused until its scheduled start. With
// m_Paused the kit must report it playing and not paused, so after Pause the result is false.
bool AudioSource::IsPlaying() const {
  if (!m_Channel) return false;
  bool channelPaused = false;
  if (m_Channel.getPaused(&channelPaused) != kOk) return false;
  if (!m_Paused) return true;  // a scheduled channel that has not started counts
  bool playing = false;
  return m_Channel.isPlaying(&playing) == kOk && playing && !channelPaused;
}

// Besides stopping, releases the DSP of every filter on the game object and then the groups; the
// filter DSPs are recreated by GetOrCreateDSP the next time ApplyFilters runs.
void AudioSource::ReleaseKitObjects() {
  Stop();
  Korvo::GameObject* gameObject = GetGameObjectPtr();
  if (gameObject)
    for (int i = 0; i < gameObject->GetComponentCount(); ++i) {
      Korvo::Component* component = gameObject->GetComponentAtIndex(i);
      if (component && component->IsDerivedFrom(ClassID(AudioFilter))) static_cast<AudioFilter*>(component)->ReleaseDSP();
    }
  ReleaseGroups();
}

// ---- lifecycle

void AudioSource::Reset() {
  // Restores default settings and curves; the clip and live channels are left as they are.
  Super::Reset();
  m_ConeInsideAngle = 360.0f;
  m_ConeOutsideAngle = 360.0f;
  m_ConeOutsideVolume = 1.0f;
  m_Priority = 128;
  m_DopplerLevel = 1.0f;
  m_MinDistance = 1.0f;
  m_MaxDistance = 500.0f;
  m_Pan = 0.0f;
  m_Pitch = 1.0f;
  m_Volume = 1.0f;
  m_RolloffMode = kRolloffLogarithmic;
  m_Loop = m_Mute = m_BypassEffects = false;
  m_PlayOnAwake = true;
  SingleKey(m_PanLevelCustomCurve, 1.0f);
  SingleKey(m_SpreadCustomCurve, 0.0f);
}

void AudioSource::CheckConsistency() {
  // A curve with no keys gets one key of 1, spread included; a single key's value is clamped to
  // 0..1. The cache is invalidated because keys may have been edited in place.
  Super::CheckConsistency();
  m_Volume = std::clamp(m_Volume, 0.0f, 1.0f);
  m_Priority = std::clamp(m_Priority, 0, 255);
  m_Pitch = std::clamp(m_Pitch, -3.0f, 3.0f);
  m_DopplerLevel = std::clamp(m_DopplerLevel, 0.0f, 5.0f);
  m_MinDistance = std::max(m_MinDistance, 0.0f);
  m_MaxDistance = std::max(m_MaxDistance, m_MinDistance);
  for (AnimationCurve* curve : {&m_PanLevelCustomCurve, &m_SpreadCustomCurve}) {
    if (curve->GetKeyCount() == 0) SingleKey(*curve, 1.0f);
    if (curve->GetKeyCount() == 1) curve->GetKey(0).value = std::clamp(curve->GetKey(0).value, 0.0f, 1.0f);
    curve->InvalidateCache();
  }
}

// Re-applies the settings to any live channels. When loaded, created or activated on an active
// object, the last position is taken from the transform so the first velocity step does not see a
// jump.
void AudioSource::PostLoad(int mode) {
  Super::PostLoad(mode);
  ApplyChannelParameters();
  Korvo::GameObject* gameObject = GetGameObjectPtr();
  if (gameObject && gameObject->IsActive() &&
      (mode & (kPostLoadFromFile | kPostLoadCreated | kPostLoadActivated)) != 0)
    if (const Transform* transform = gameObject->QueryComponent<Transform>()) m_LastPosition = transform->GetPosition();
}

// Deactivation for a level load returns before the base class and Stop, so the source keeps
// playing across it.
void AudioSource::Deactivate(int operation) {
  if (operation == kLevelLoadDeactivate) return;
  Super::Deactivate(operation);
  Stop();
}

// Play-on-awake is not started here but queued as a delayed call with flags that let it run on the
// startup frame.
void AudioSource::AddToManager() {
  if (m_PlayOnAwake && IsWorldPlaying())
    CallDelayed(&AudioSource::PlayOnAwakeCallback, this, -10.0f, nullptr, 0.0f, nullptr,
                DelayedCallManager::kRunDynamicFrameRate | DelayedCallManager::kRunStartupFrame);
}

void AudioSource::RemoveFromManager() { Stop(); }

// The conditions are checked again because they may change before the call runs: the world
// stopped, the source already playing, the flag cleared or the object inactive.
void AudioSource::PlayOnAwakeCallback(Object* object, void*) {
  AudioSource* source = static_cast<AudioSource*>(object);
  if (!source || !IsWorldPlaying() || source->IsPlaying() || !source->m_PlayOnAwake) return;
  Korvo::GameObject* gameObject = source->GetGameObjectPtr();
  if (gameObject && gameObject->IsActive()) source->Play(0);
}

// ---- 3D update and routing

void AudioSource::Update() {
  // The velocity mode is detected once, when still 0. A source in mode 2 updates here and one in
  // mode 1 in FixedUpdate, so each source updates its channels in only one of the two.
  if (m_VelocityUpdateMode == 0 && GetGameObjectPtr()) m_VelocityUpdateMode = DetectAudioVelocityUpdateMode(GetGameObject());
  if (m_VelocityUpdateMode == 2) UpdateChannels();
}

void AudioSource::FixedUpdate() {
  if (m_VelocityUpdateMode == 0 && GetGameObjectPtr()) m_VelocityUpdateMode = DetectAudioVelocityUpdateMode(GetGameObject());
  if (m_VelocityUpdateMode == 1) UpdateChannels();
}

// A rigidbody's velocity wins; otherwise the step's displacement times the inverse delta time, for
// example 0.5 units with an inverse delta of 60 gives 30 units per second. Without a time manager
// the velocity is zero.
Vector3f AudioSource::StepVelocity(const Vector3f& position) const {
  if (const Rigidbody* body = GetGameObject().QueryComponent<Rigidbody>()) return body->GetVelocity();
  const TimeManager* time = GetTimeManager();
  return (position - m_LastPosition) * (time ? time->GetInvDeltaTime() : 0.0f);
}

// One-shots that have stopped or whose 3D update fails are stopped and deleted. A main channel
// whose handle is invalid is forgotten, and a paused one is not moved. m_LastPosition is stored
// last so the next step's velocity measures from here.
void AudioSource::UpdateChannels() {
  const Transform* transform = GetGameObjectPtr() ? GetGameObject().QueryComponent<Transform>() : nullptr;
  const Vector3f position = transform ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
  // One velocity for every channel of the step: the main channel moves
  // with the one-shots instead of standing still behind them.
  const Vector3f velocity = StepVelocity(position);
  for (size_t i = 0; i < m_OneShots.size();) {
    OneShot* shot = m_OneShots[i];
    bool playing = true;
    if (shot->channel.isPlaying(&playing) != kOk) playing = false;
    if (playing && Update3D(shot->channel, position, velocity)) {
      ++i;
      continue;
    }
    shot->channel.stop();
    delete shot;
    m_OneShots.erase(m_OneShots.begin() + std::ptrdiff_t(i));
  }
  if (m_Channel) {
    bool channelPaused = false;
    const Result r = m_Channel.getPaused(&channelPaused);
    if (r == kErrInvalidHandle)
      m_Channel = Channel();  // ended or stolen: the kit has let go of it
    else if (r == kOk && !channelPaused)
      Update3D(m_Channel, position, velocity);
  }
  m_LastPosition = position;
}

// Returns false only for a null channel or an invalid handle. The cone faces the normalized Euler
// angles of the rotation. With an active listener, pan level and spread come from their curves at
// the distance to the listener's last position; spread is scaled to degrees, so 0.25 gives 90.
bool AudioSource::Update3D(const Channel& channel, const Vector3f& position, const Vector3f& velocity) {
  bool playing = false;
  if (!channel || channel.isPlaying(&playing) == kErrInvalidHandle) return false;
  const Transform* transform = GetGameObjectPtr() ? GetGameObject().QueryComponent<Transform>() : nullptr;
  const Vector orientation =
      ToAudioKitVector(NormalizeSafeAudio(transform ? QuaternionToEuler(transform->GetRotation()) : Vector3f(0.0f, 0.0f, 0.0f)));
  channel.set3DConeOrientation(&orientation);
  const Vector kitPosition = ToAudioKitVector(position), kitVelocity = ToAudioKitVector(velocity);
  channel.set3DAttributes(&kitPosition, &kitVelocity);
  const AudioManager* manager = GetAudioManager();
  if (const AudioListener* listener = manager ? manager->GetActiveListener() : nullptr) {
    const float distance = Magnitude(position - listener->GetLastPosition());
    channel.set3DPanLevel(EvaluateDistanceCurve(m_PanLevelCustomCurve, distance));
    if (GetClip()) channel.set3DSpread(EvaluateDistanceCurve(m_SpreadCustomCurve, distance) * 360.0f);
  }
  return true;
}

// Groups are created on demand; a failed creation is logged and left null, and creating the wet
// group also attaches the filters. A null channel only ensures the groups exist. Otherwise both
// groups are added under the master group on every call, then the channel goes to the dry group
// when bypassing or the wet group otherwise. A nonzero kit result counts as failure, and a missing
// group or failed assignment returns false.
bool AudioSource::SetupChannelGroups(const Channel* channel) {
  AudioManager* manager = GetAudioManager();
  System* system = manager ? manager->GetSystem() : nullptr;
  if (!system) return false;
  if (!m_DryGroup)
    if (Result r = system->createChannelGroup("Dry Group", &m_DryGroup)) {
      m_DryGroup = nullptr;
      LogKitError(r);
    }
  if (!m_WetGroup) {
    if (Result r = system->createChannelGroup("Wet Group", &m_WetGroup)) {
      m_WetGroup = nullptr;
      LogKitError(r);
    }
    ApplyFilters();
  }
  if (!channel) return true;
  if (ChannelGroup* master = manager->GetMasterGroup()) {
    if (m_DryGroup)
      if (Result r = master->addGroup(m_DryGroup)) LogKitError(r);
    if (m_WetGroup)
      if (Result r = master->addGroup(m_WetGroup)) LogKitError(r);
  }
  ChannelGroup* group = m_BypassEffects ? m_DryGroup : m_WetGroup;
  return group && channel->setChannelGroup(group) == kOk;
}

// Each filter's DSP is removed from wherever it sits and added to the wet group, in component
// order; filters without a DSP and a missing wet group are skipped.
void AudioSource::ApplyFilters() {
  if (!m_WetGroup) return;
  Korvo::GameObject* gameObject = GetGameObjectPtr();
  if (!gameObject) return;
  for (int i = 0; i < gameObject->GetComponentCount(); ++i) {
    Korvo::Component* component = gameObject->GetComponentAtIndex(i);
    if (!component || !component->IsDerivedFrom(ClassID(AudioFilter))) continue;
    DSP* dsp = static_cast<AudioFilter*>(component)->GetOrCreateDSP();
    if (!dsp) continue;
    if (Result r = dsp->remove()) LogKitError(r);
    if (Result r = m_WetGroup->addDSP(dsp, nullptr)) LogKitError(r);
  }
}
