#pragma once
// The scripting host's side of animation (AnimationScriptHost): event calls
// on script behaviours, script float and bool fields as curve targets, and
// the managed wrappers of animation states. Installed with the other
// scripting seams while the managed runtime runs.
#include <cstdint>

struct MonoObject;
struct MonoClass;
class AnimationState;

void InstallAnimationScripting();
void UninstallAnimationScripting();

// The native record behind a managed curve, event or state wrapper: the
// first instance field of the class that declares it.
MonoClass* RecordDeclaringClass(MonoObject* object);
void* GetRecordPointer(MonoObject* object);
void SetRecordPointer(MonoObject* object, void* record);

// The state's managed wrapper: the live one, else a new KorvoEngine
// AnimationState bound to it (null when the class is missing).
MonoObject* GetAnimationStateWrapper(AnimationState& state);
