// Internal calls of KorvoEngine.Animation, AnimationCurve and AnimationEvent,
// and the animation members of KorvoEngine.GameObject.
#include <algorithm>
#include <cstring>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationBinder.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationCurve.h"
#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Mono/AnimationScripting.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingArrays.h"
#include "Runtime/Scripting/ScriptingEngineImage.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Threads/MainThreadReleaseQueue.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"

namespace {

static_assert(sizeof(Keyframe) == 16, "keys cross to managed memory as raw 16-byte blocks");

// Every Animation call resolves its wrapper here first, so a wrapper with no native Animation goes
// to RaiseNullExceptionObject before any member is called.
Animation& SelfAnimation(MonoObject* self) {
  Animation* animation = ScriptingObjectTo<Animation>(self);
  if (!animation) RaiseNullExceptionObject(self);
  return *animation;
}

// Name-taking calls get their managed string as a std::string through this helper.
std::string Utf8(MonoString* text) { return MonoStringToCpp(text); }

// ---- Animation

mono_bool Animation_Play(MonoObject* self, MonoString* name, int mode) {
  // The name is copied into a std::string and the play mode int is passed on unchanged.
  return SelfAnimation(self).Play(Utf8(name), mode);
}

mono_bool Animation_PlayDefaultAnimation(MonoObject* self, int mode) { return SelfAnimation(self).PlayDefault(mode); }

void Animation_Blend(MonoObject* self, MonoString* name, float targetWeight, float fadeLength) {
  SelfAnimation(self).Blend(Utf8(name), targetWeight, fadeLength);
}

mono_bool Animation_IsPlaying(MonoObject* self, MonoString* name) { return SelfAnimation(self).IsPlaying(Utf8(name)); }

void Animation_INTERNAL_CALL_Rewind(MonoObject* self) { SelfAnimation(self).Rewind(); }

int Animation_GetStateCount(MonoObject* self) { return SelfAnimation(self).GetStateCount(); }

MonoObject* Animation_GetStateAtIndex(MonoObject* self, int index) {
  AnimationState* state = SelfAnimation(self).GetStateAtIndex(index);
  // An index outside the state list gives a null state, which becomes an engine exception rather
  // than a null wrapper.
  if (!state) RaiseKorvoException("Animation State out of bounds!");
  return GetAnimationStateWrapper(*state);
}

// ---- AnimationCurve

AnimationCurve& SelfCurve(MonoObject* self) {
  // A curve is not an engine object. The managed wrapper's record slot holds a raw pointer that
  // Init sets and Cleanup clears, so null here means the wrapper was never initialised or was
  // already cleaned up.
  AnimationCurve* curve = static_cast<AnimationCurve*>(GetRecordPointer(self));
  if (!curve) RaiseNullExceptionObject(self);
  return *curve;
}

void CheckKeyIndex(const AnimationCurve& curve, int index) {
  // GetKey, MoveKey, RemoveKey and SmoothTangents share this check. With 3 keys, indices 0 to 2
  // pass, while 3 and -1 raise IndexOutOfRangeException with an empty message.
  if (index < 0 || index >= curve.GetKeyCount()) RaiseMonoException("System", "IndexOutOfRangeException", "%s", "");
}

void AssignKeys(AnimationCurve& curve, MonoArray* keys) {
  // A null array clears the curve by assigning an empty range.
  if (!keys) {
    curve.Assign(nullptr, nullptr);
    return;
  }
  const size_t count = mono_array_length(keys);
  // The managed array's storage is read in place as a run of Keyframe values, which only works
  // while the two layouts agree (see the assert above). Assign copies them out, and Sort runs
  // after every assignment, including SetKeys.
  const Keyframe* first = reinterpret_cast<const Keyframe*>(mono_array_addr_with_size(keys, sizeof(Keyframe), 0));
  curve.Assign(first, first + count);
  curve.Sort();
}

// Deleter passed to both the record tracker and the main-thread release queue.
void DeleteCurve(void* curve) { delete static_cast<AnimationCurve*>(curve); }

void AnimationCurve_Init(MonoObject* self, MonoArray* keys) {
  // Each Init allocates a new curve, stores it in the wrapper and registers it with DeleteCurve
  // for tracking. A null keys array leaves the new curve empty.
  AnimationCurve* curve = new AnimationCurve;
  SetRecordPointer(self, curve);
  TrackManagedRecord(&DeleteCurve, curve);
  if (keys) AssignKeys(*curve, keys);
}

// From the finaliser's thread: the curve is freed on the main thread.
void AnimationCurve_Cleanup(MonoObject* self) {
  // The pointer is cleared before the delete is queued, so any later call through SelfCurve sees
  // null. The null check makes a second Cleanup do nothing.
  void* curve = GetRecordPointer(self);
  SetRecordPointer(self, nullptr);
  if (curve) QueueMainThreadRelease(&DeleteCurve, curve);
}

void AnimationCurve_SetKeys(MonoObject* self, MonoArray* keys) { AssignKeys(SelfCurve(self), keys); }

MonoArray* AnimationCurve_GetKeys(MonoObject* self) {
  const AnimationCurve& curve = SelfCurve(self);
  // Copies every key into a new managed array of the keyframe class; the int count is widened to
  // size_t.
  return CreateScriptingArrayFromBuffer(curve.GetKeys().begin(), static_cast<size_t>(curve.GetKeyCount()),
                                        GetCommonScriptingClasses().keyframe);
}

Keyframe AnimationCurve_GetKey_Internal(MonoObject* self, int index) {
  const AnimationCurve& curve = SelfCurve(self);
  CheckKeyIndex(curve, index);
  // The key is returned by value, so the script gets a copy, not a view into the curve.
  return curve.GetKey(index);
}

int AnimationCurve_get_length(MonoObject* self) { return SelfCurve(self).GetKeyCount(); }

float AnimationCurve_Evaluate(MonoObject* self, float time) { return SelfCurve(self).Evaluate(time); }

int AnimationCurve_INTERNAL_CALL_AddKey_Internal(MonoObject* self, const Keyframe* key) {
  // The key arrives by pointer because the managed side passes the struct by reference; AddKey's
  // int result goes straight back to the script.
  return SelfCurve(self).AddKey(*key);
}

int AnimationCurve_AddKey(MonoObject* self, float time, float value) {
  // AddKeySmoothed builds the key from time and value alone, unlike AddKey_Internal, which takes a
  // full key.
  return SelfCurve(self).AddKeySmoothed(time, value);
}

int AnimationCurve_INTERNAL_CALL_MoveKey(MonoObject* self, int index, const Keyframe* key) {
  AnimationCurve& curve = SelfCurve(self);
  // MoveKey runs only on an index that passed the range check.
  CheckKeyIndex(curve, index);
  return curve.MoveKey(index, *key);
}

void AnimationCurve_RemoveKey(MonoObject* self, int index) {
  AnimationCurve& curve = SelfCurve(self);
  CheckKeyIndex(curve, index);
  // RemoveKeys gets the range index to index + 1 for the single key named.
  curve.RemoveKeys(index, index + 1);
}

void AnimationCurve_SmoothTangents(MonoObject* self, int index, float weight) {
  AnimationCurve& curve = SelfCurve(self);
  CheckKeyIndex(curve, index);
  curve.SmoothTangents(index, weight);
}

int AnimationCurve_get_preWrapMode(MonoObject* self) { return SelfCurve(self).GetPreWrapMode(); }
// Managed pre-wrap maps to the curve's pre-infinity setting, and post-wrap to post-infinity; the
// int passes through unchanged.
void AnimationCurve_set_preWrapMode(MonoObject* self, int mode) { SelfCurve(self).SetPreInfinity(mode); }
int AnimationCurve_get_postWrapMode(MonoObject* self) { return SelfCurve(self).GetPostWrapMode(); }
void AnimationCurve_set_postWrapMode(MonoObject* self, int mode) { SelfCurve(self).SetPostInfinity(mode); }

// ---- AnimationEvent

void DeleteEvent(void* event) { delete static_cast<AnimationEvent*>(event); }

void AnimationEvent_Destroy(MonoObject* self) {
  // Same pattern as curve cleanup: clear the slot, then queue the delete for the main thread. A
  // repeated Destroy finds null and queues nothing.
  void* event = GetRecordPointer(self);
  SetRecordPointer(self, nullptr);
  if (event) QueueMainThreadRelease(&DeleteEvent, event);
}

// ---- GameObject

Korvo::GameObject& SelfGameObject(MonoObject* self) {
  Korvo::GameObject* gameObject = ScriptingObjectTo<Korvo::GameObject>(self);
  if (!gameObject) RaiseNullExceptionObject(self);
  return *gameObject;
}

void GameObject_SampleAnimation(MonoObject* self, MonoObject* clip, float time) {
  // The game object and the clip are both checked, and the sample uses the clip's own wrap mode.
  Korvo::GameObject& gameObject = SelfGameObject(self);
  AnimationClip* animation = ScriptingObjectTo<AnimationClip>(clip);
  if (!animation) RaiseNullExceptionObject(clip);
  SampleAnimation(gameObject, *animation, time, animation->GetWrapMode());
}

void GameObject_PlayAnimation(MonoObject* self, MonoObject* /*clip*/) {
  // The game object is still resolved, so a destroyed one raises the null exception; otherwise
  // this only logs an error and ignores the clip.
  SelfGameObject(self);
  ErrorString("gameObject.PlayAnimation(); is not supported anymore. Use animation.Play();");
}

MonoObject* GameObject_get_animation(MonoObject* self) {
  // Looks up the Animation component by class ID on the game object and returns its managed
  // wrapper.
  return ObjectToScriptingObject(QueryComponentByClassID(SelfGameObject(self), ClassID(Animation)));
}

// Pairs a managed method name with the native function wrapped by SCRIPTING_CALL.
#define KORVO_CALL(name, function) \
  { name, SCRIPTING_CALL(function) }

// Each name must match the managed declaration exactly, namespace, class and member included, or
// that method stays unbound.
const InternalCall kAnimationCalls[] = {
    KORVO_CALL("KorvoEngine.Animation::Play", Animation_Play),
    KORVO_CALL("KorvoEngine.Animation::PlayDefaultAnimation", Animation_PlayDefaultAnimation),
    KORVO_CALL("KorvoEngine.Animation::Blend", Animation_Blend),
    KORVO_CALL("KorvoEngine.Animation::IsPlaying", Animation_IsPlaying),
    KORVO_CALL("KorvoEngine.Animation::INTERNAL_CALL_Rewind", Animation_INTERNAL_CALL_Rewind),
    KORVO_CALL("KorvoEngine.Animation::GetStateCount", Animation_GetStateCount),
    KORVO_CALL("KorvoEngine.Animation::GetStateAtIndex", Animation_GetStateAtIndex),
};

const InternalCall kAnimationCurveCalls[] = {
    KORVO_CALL("KorvoEngine.AnimationCurve::Init", AnimationCurve_Init),
    KORVO_CALL("KorvoEngine.AnimationCurve::Cleanup", AnimationCurve_Cleanup),
    KORVO_CALL("KorvoEngine.AnimationCurve::SetKeys", AnimationCurve_SetKeys),
    KORVO_CALL("KorvoEngine.AnimationCurve::GetKeys", AnimationCurve_GetKeys),
    KORVO_CALL("KorvoEngine.AnimationCurve::GetKey_Internal", AnimationCurve_GetKey_Internal),
    KORVO_CALL("KorvoEngine.AnimationCurve::get_length", AnimationCurve_get_length),
    KORVO_CALL("KorvoEngine.AnimationCurve::Evaluate", AnimationCurve_Evaluate),
    KORVO_CALL("KorvoEngine.AnimationCurve::INTERNAL_CALL_AddKey_Internal", AnimationCurve_INTERNAL_CALL_AddKey_Internal),
    KORVO_CALL("KorvoEngine.AnimationCurve::AddKey", AnimationCurve_AddKey),
    KORVO_CALL("KorvoEngine.AnimationCurve::INTERNAL_CALL_MoveKey", AnimationCurve_INTERNAL_CALL_MoveKey),
    KORVO_CALL("KorvoEngine.AnimationCurve::RemoveKey", AnimationCurve_RemoveKey),
    KORVO_CALL("KorvoEngine.AnimationCurve::SmoothTangents", AnimationCurve_SmoothTangents),
    KORVO_CALL("KorvoEngine.AnimationCurve::get_preWrapMode", AnimationCurve_get_preWrapMode),
    KORVO_CALL("KorvoEngine.AnimationCurve::set_preWrapMode", AnimationCurve_set_preWrapMode),
    KORVO_CALL("KorvoEngine.AnimationCurve::get_postWrapMode", AnimationCurve_get_postWrapMode),
    KORVO_CALL("KorvoEngine.AnimationCurve::set_postWrapMode", AnimationCurve_set_postWrapMode),
};

const InternalCall kAnimationEventCalls[] = {
    KORVO_CALL("KorvoEngine.AnimationEvent::Destroy", AnimationEvent_Destroy),
};

// The animation members of GameObject live with the animation calls.
const InternalCall kGameObjectAnimationCalls[] = {
    KORVO_CALL("KorvoEngine.GameObject::SampleAnimation", GameObject_SampleAnimation),
    KORVO_CALL("KorvoEngine.GameObject::PlayAnimation", GameObject_PlayAnimation),
    KORVO_CALL("KorvoEngine.GameObject::get_animation", GameObject_get_animation),
};

#undef KORVO_CALL

}  // namespace

// The tables are file-local, so these four getters are how registration reaches them, one table
// each.
InternalCallTable GetAnimationBindings() { return MakeInternalCallTable(kAnimationCalls); }
InternalCallTable GetAnimationCurveBindings() { return MakeInternalCallTable(kAnimationCurveCalls); }
InternalCallTable GetAnimationEventBindings() { return MakeInternalCallTable(kAnimationEventCalls); }
InternalCallTable GetGameObjectAnimationBindings() { return MakeInternalCallTable(kGameObjectAnimationCalls); }
