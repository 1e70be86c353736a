#pragma once
// AudioSource: plays an AudioClip at its game object's position. It owns one
// main kit channel for Play and any number of one-shot channels, hands its
// playback settings to every one of them, schedules delayed starts with the
// manager and moves its channels in 3D every frame (or every fixed step under
// a physics body). Its channels run through two channel groups of its own:
// "Dry Group" (effects bypassed) and "Wet Group" (the filters of its game
// object).
//
// A channel's user data names its source (a main channel) or its one-shot
// record plus one (odd), whose last word is the source. The mixer thread's
// rolloff callback follows it, so a channel is always stopped (which clears
// its user data under the DSP lock) before the record or source it names
// goes. The callback reads only the mixer settings, a copy the source
// publishes under the DSP lock (once a frame, and when a channel starts).
#include <cstdint>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSourceRolloff.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector3.h"

class AudioSource : public AudioBehaviour {
  REGISTER_DERIVED_CLASS(AudioSource, AudioBehaviour)
  DECLARE_OBJECT_SERIALIZE(AudioSource)

 public:
  struct OneShot {
    audiokit::Channel channel;
    PPtr<AudioClip> clip;  // by id: the clip may go while the one-shot plays
    float volumeScale = 1.0f;
    AudioSource* source = nullptr;  // last word: the rolloff callback reads it
  };

  AudioSource(BaseAllocator* allocator, ObjectCreationMode mode);
  ~AudioSource() override;
  static void InitializeClass();
  static void CleanupClass() {}

  void PostLoad(int mode) override;
  void CheckConsistency() override;
  void Reset() override;
  void Deactivate(int operation) override;
  void Update() override;
  void FixedUpdate() override;
  void AddToManager() override;
  void RemoveFromManager() override;

  // delay: output samples after the manager's next Update.
  void Play(uint64_t delay = 0);
  void PlayOneShot(AudioClip& clip, float volumeScale);
  void Stop();
  void Pause();
  bool IsPlaying() const;
  // Another clip (by instance id) stops the source; the same one changes nothing.
  void SetClip(AudioClip* clip);
  AudioClip* GetClip() const;
  PPtr<AudioClip> GetClipReference() const { return m_AudioClip; }

  // Each setter applies to the main channel (keeping what the kit accepted)
  // and then to every one-shot channel.
  void SetVolume(float volume);
  void SetPitch(float pitch);
  void SetPan(float pan);
  void SetPriority(int priority);
  void SetDopplerLevel(float level);
  void SetMinDistance(float distance);
  void SetMaxDistance(float distance);
  void SetMute(bool mute);
  void SetLoop(bool loop);
  void SetBypassEffects(bool bypass);
  void SetConeInsideAngle(float angle);
  void SetConeOutsideAngle(float angle);
  void SetConeOutsideVolume(float volume);
  void ApplyChannelParameters();

  float GetVolume() const { return m_Volume; }
  float GetPitch() const { return m_Pitch; }
  float GetPan() const { return m_Pan; }
  int GetPriority() const { return m_Priority; }
  float GetDopplerLevel() const { return m_DopplerLevel; }
  float GetMinDistance() const { return m_MinDistance; }
  float GetMaxDistance() const { return m_MaxDistance; }
  bool GetMute() const { return m_Mute; }
  bool GetLoop() const { return m_Loop; }
  bool GetBypassEffects() const { return m_BypassEffects; }
  bool GetPlayOnAwake() const { return m_PlayOnAwake; }
  void SetPlayOnAwake(bool play) { m_PlayOnAwake = play; }
  int GetRolloffMode() const { return m_RolloffMode; }
  void SetRolloffMode(int mode) { m_RolloffMode = mode; }
  AnimationCurve& GetRolloffCustomCurve() { return m_RolloffCustomCurve; }
  AnimationCurve& GetPanLevelCustomCurve() { return m_PanLevelCustomCurve; }
  AnimationCurve& GetSpreadCustomCurve() { return m_SpreadCustomCurve; }

  // Audio shutdown: stop, release the filters' DSPs and both groups.
  void ReleaseKitObjects();
  // One 3D step over the one-shots and the main channel.
  void UpdateChannels();
  // Creates the groups when missing and routes the channel (null: only the
  // groups); false when the channel could not be routed.
  bool SetupChannelGroups(const audiokit::Channel* channel);
  // The DSPs of the game object's filters into the wet group.
  void ApplyFilters();
  // Copies the rolloff settings for the mixer; the caller holds the DSP lock.
  void PublishMixerSettings();
  const AudioRolloffSettings& GetMixerSettings() const { return m_MixerSettings; }
  // The source a channel's user data names (main or one-shot), or null.
  static const AudioSource* FromUserData(void* data);

  // The manager's registries.
  ListNode<AudioSource>& GetPlayingNode() { return m_PlayingNode; }
  ListNode<AudioSource>& GetScheduledNode() { return m_ScheduledNode; }
  uint64_t GetScheduledDelay() const { return m_ScheduledDelay; }
  void SetScheduledDelay(uint64_t delay) { m_ScheduledDelay = delay; }
  bool IsPausedFlag() const { return m_Paused; }

  const audiokit::Channel& GetChannel() const { return m_Channel; }
  const std::vector<OneShot*>& GetOneShots() const { return m_OneShots; }
  audiokit::ChannelGroup* GetDryGroup() const { return m_DryGroup; }
  audiokit::ChannelGroup* GetWetGroup() const { return m_WetGroup; }
  int GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }

 private:
  // False when the channel is gone.
  bool Update3D(const audiokit::Channel& channel, const Vector3f& position, const Vector3f& velocity);
  // The step's velocity, taken once per source so that every channel of
  // the step gets it.
  Vector3f StepVelocity(const Vector3f& position) const;
  // Routes one-shots again after a bypass change; drops (stops) a failure.
  void RerouteOneShots();
  void SetConeSettings();
  // Stops the channel and forgets it.
  void DropMainChannel();
  void ReleaseGroups();
  static void PlayOnAwakeCallback(Object* object, void* userData);

  AnimationCurve m_PanLevelCustomCurve;
  AnimationCurve m_SpreadCustomCurve;
  AnimationCurve m_RolloffCustomCurve;
  float m_ConeInsideAngle = 360.0f;
  float m_ConeOutsideAngle = 360.0f;
  float m_ConeOutsideVolume = 1.0f;
  int32_t m_Priority = 128;
  float m_DopplerLevel = 1.0f;
  float m_MinDistance = 1.0f;
  float m_MaxDistance = 500.0f;
  float m_Pan = 0.0f;
  float m_Pitch = 1.0f;
  float m_Volume = 1.0f;
  int32_t m_RolloffMode = kRolloffLogarithmic;
  bool m_Loop = false;
  bool m_Mute = false;
  bool m_BypassEffects = false;
  std::vector<OneShot*> m_OneShots;
  PPtr<AudioClip> m_AudioClip;
  audiokit::Channel m_Channel;
  ListNode<AudioSource> m_PlayingNode;
  ListNode<AudioSource> m_ScheduledNode;
  uint64_t m_ScheduledDelay = 0;
  audiokit::ChannelGroup* m_DryGroup = nullptr;
  audiokit::ChannelGroup* m_WetGroup = nullptr;
  bool m_PlayOnAwake = true;
  int m_VelocityUpdateMode = 0;
  Vector3f m_LastPosition = Vector3f(0.0f, 0.0f, 0.0f);
  bool m_Paused = true;

  // Read by the mixer thread under the DSP lock only.
  AudioRolloffSettings m_MixerSettings;
  AnimationCurve m_MixerCurve;
};

template <class TransferFunction>
void AudioSource::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_AudioClip, "m_audioClip", kMetaKeepReference);
  if (transfer.IsRemapPPtrTransfer()) return;
  transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake", kMetaSetting);
  transfer.Align();
  transfer.Transfer(m_Volume, "m_Volume");
  transfer.Transfer(m_Pitch, "m_Pitch");
  transfer.Transfer(m_Loop, "Loop");
  transfer.Transfer(m_Mute, "Mute");
  transfer.Align();
  transfer.Transfer(m_Priority, "Priority");
  transfer.Transfer(m_DopplerLevel, "DopplerLevel");
  transfer.Transfer(m_MinDistance, "MinDistance");
  transfer.Transfer(m_MaxDistance, "MaxDistance");
  transfer.Transfer(m_Pan, "Pan2D");
  transfer.Transfer(m_RolloffMode, "rolloffMode");
  transfer.Transfer(m_BypassEffects, "BypassEffects");
  transfer.Align();
  transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
  transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
  transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
}
