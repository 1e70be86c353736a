// Internal calls of KorvoEngine.AudioSource (playback, clip, pitch and
// volume) and the game object's audio accessor.
#include <cstdint>

#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace {

// Resolves the managed receiver to its native AudioSource and hands an unresolved one, null or
// without a native object, to RaiseNullExceptionObject, so every call below reaches the source
// only through this check.
AudioSource& SelfSource(MonoObject* self) {
  AudioSource* source = ScriptingObjectTo<AudioSource>(self);
  if (!source) RaiseNullExceptionObject(self);
  return *source;
}

// A script's delay counts samples at 44100 Hz; the source's counts output
// samples. The output is asked for its rate even when the receiver then
// turns out not to resolve.
uint64_t OutputSamples(uint64_t delay) {
  // A zero delay returns before the audio manager is asked for anything.
  if (delay == 0) return 0;
  // Fallback rate when there is no audio manager or system, which makes the ratio 1 and returns
  // the delay unchanged.
  int rate = 44100;
  AudioManager* manager = GetAudioManager();
  if (audiokit::System* system = manager ? manager->GetSystem() : nullptr) system->getSoftwareFormat(&rate, nullptr);
  // Scaled in double and truncated: at a 48000 Hz output a delay of 44100 becomes 48000 samples,
  // and a delay of 1 at 22050 Hz becomes 0.5, stored as 0.
  return static_cast<uint64_t>(static_cast<double>(delay) * (static_cast<double>(rate) / 44100.0));
}

void AudioSource_Play(MonoObject* self, uint64_t delay) {
  const uint64_t samples = OutputSamples(delay);
  // Play receives the delay in output samples, not in the script's 44100 Hz samples.
  SelfSource(self).Play(samples);
}

// A missing clip ends the call before the receiver is looked at.
void AudioSource_PlayOneShot(MonoObject* self, MonoObject* clip, float volumeScale) {
  AudioClip* audioClip = ScriptingObjectTo<AudioClip>(clip);
  if (!audioClip) return;
  SelfSource(self).PlayOneShot(*audioClip, volumeScale);
}

void AudioSource_INTERNAL_CALL_Stop(MonoObject* self) { SelfSource(self).Stop(); }
void AudioSource_INTERNAL_CALL_Pause(MonoObject* self) { SelfSource(self).Pause(); }

// The clip pointer goes to ObjectToScriptingObject exactly as the source returns it.
MonoObject* AudioSource_get_clip(MonoObject* self) { return ObjectToScriptingObject(SelfSource(self).GetClip()); }
void AudioSource_set_clip(MonoObject* self, MonoObject* clip) {
  // Unlike PlayOneShot, an unresolved clip argument does not end the call: SetClip receives a null
  // pointer.
  SelfSource(self).SetClip(ScriptingObjectTo<AudioClip>(clip));
}

// Pitch and volume pass through unchanged; this layer applies no limits.
float AudioSource_get_pitch(MonoObject* self) { return SelfSource(self).GetPitch(); }
void AudioSource_set_pitch(MonoObject* self, float pitch) { SelfSource(self).SetPitch(pitch); }
float AudioSource_get_volume(MonoObject* self) { return SelfSource(self).GetVolume(); }
void AudioSource_set_volume(MonoObject* self, float volume) { SelfSource(self).SetVolume(volume); }

// Same null rule as SelfSource, then the AudioSource component found on the game object by class
// id is wrapped for scripts.
MonoObject* GameObject_get_audio(MonoObject* self) {
  Korvo::GameObject* gameObject = ScriptingObjectTo<Korvo::GameObject>(self);
  if (!gameObject) RaiseNullExceptionObject(self);
  return ObjectToScriptingObject(QueryComponentByClassID(*gameObject, ClassID(AudioSource)));
}

// Pairs a managed method's full name with its SCRIPTING_CALL-wrapped function; undefined after the
// two tables so the name stays local to them.
#define KORVO_CALL(name, function) \
  { name, SCRIPTING_CALL(function) }

// Each name is the managed class, two colons and the method, and must match the managed
// declaration for the call to bind.
const InternalCall kAudioSourceCalls[] = {
    KORVO_CALL("KorvoEngine.AudioSource::Play", AudioSource_Play),
    KORVO_CALL("KorvoEngine.AudioSource::PlayOneShot", AudioSource_PlayOneShot),
    KORVO_CALL("KorvoEngine.AudioSource::INTERNAL_CALL_Stop", AudioSource_INTERNAL_CALL_Stop),
    KORVO_CALL("KorvoEngine.AudioSource::INTERNAL_CALL_Pause", AudioSource_INTERNAL_CALL_Pause),
    KORVO_CALL("KorvoEngine.AudioSource::get_clip", AudioSource_get_clip),
    KORVO_CALL("KorvoEngine.AudioSource::set_clip", AudioSource_set_clip),
    KORVO_CALL("KorvoEngine.AudioSource::get_pitch", AudioSource_get_pitch),
    KORVO_CALL("KorvoEngine.AudioSource::set_pitch", AudioSource_set_pitch),
    KORVO_CALL("KorvoEngine.AudioSource::get_volume", AudioSource_get_volume),
    KORVO_CALL("KorvoEngine.AudioSource::set_volume", AudioSource_set_volume),
};

// The game object's audio accessor lives with the audio calls.
const InternalCall kGameObjectAudioCalls[] = {
    KORVO_CALL("KorvoEngine.GameObject::get_audio", GameObject_get_audio),
};

#undef KORVO_CALL

}  // namespace

// The AudioSource calls and the game object's audio accessor come back as two tables, one per
// managed class.
InternalCallTable GetAudioSourceBindings() { return MakeInternalCallTable(kAudioSourceCalls); }
InternalCallTable GetGameObjectAudioBindings() { return MakeInternalCallTable(kGameObjectAudioCalls); }
