// Internal calls of KorvoEngine.iPhoneKeyboard: script keyboards over the
// platform's one on-screen keyboard. A managed keyboard owns a native record
// from its constructor call to Destroy, which its finaliser calls on the
// runtime's finaliser thread: Destroy only takes the record out of the
// managed object and queues its release for the main thread, so every
// other call (main thread) either sees the record whole or sees none and
// answers neutrally.
#include "PlatformDependent/iPhonePlayer/iPhoneKeyboard.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Export/iPhoneKeyboardBindings.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/ScriptRecordFields.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Threads/MainThreadReleaseQueue.h"

namespace {

// The record of a managed keyboard; null for null or a destroyed one.
ScriptKeyboard* RecordOf(MonoObject* self) {
  return self ? static_cast<ScriptKeyboard*>(ReadFirstFieldPointer(self, mono_object_get_class(self))) : nullptr;
}

void ReleaseKeyboardRecord(void* record) {
  ScriptKeyboard* keyboard = static_cast<ScriptKeyboard*>(record);
  DestroyKeyboard(*keyboard);
  delete keyboard;
}

void SetAutorotateToPortrait(mono_bool value) { SetKeyboardAutorotation(1, value != 0); }
void SetAutorotateToPortraitUpsideDown(mono_bool value) { SetKeyboardAutorotation(2, value != 0); }
void SetAutorotateToLandscapeLeft(mono_bool value) { SetKeyboardAutorotation(3, value != 0); }
void SetAutorotateToLandscapeRight(mono_bool value) { SetKeyboardAutorotation(4, value != 0); }

// A second constructor call on the same object replaces (and releases) the
// record it had.
void iPhoneKeyboard_InternalConstructorHelper(MonoObject* self, KeyboardConstructorArguments arguments) {
  if (!self) return;
  ScriptKeyboard* record = new ScriptKeyboard;
  CreateKeyboard(*record, MonoStringToCpp(arguments.text), static_cast<int>(arguments.keyboardType),
                 arguments.autocorrection != 0, arguments.multiline != 0, arguments.secure != 0, arguments.alert != 0,
                 MonoStringToCpp(arguments.placeholder));
  MonoClass* klass = mono_object_get_class(self);
  if (void* previous = ReadFirstFieldPointer(self, klass)) ReleaseKeyboardRecord(previous);
  WriteFirstFieldPointer(self, klass, record);
}

void iPhoneKeyboard_set_active(MonoObject* self, mono_bool active) {
  if (ScriptKeyboard* record = RecordOf(self)) SetKeyboardActive(*record, active != 0);
}

mono_bool iPhoneKeyboard_get_done(MonoObject* self) { return RecordOf(self) && IsKeyboardDone(); }

MonoString* iPhoneKeyboard_get_text(MonoObject* self) {
  ScriptKeyboard* record = RecordOf(self);
  return CreateMonoStringOrEmpty(record ? GetKeyboardText(*record) : std::string());
}

void iPhoneKeyboard_set_text(MonoObject* self, MonoString* text) {
  if (ScriptKeyboard* record = RecordOf(self)) SetKeyboardText(*record, MonoStringToCpp(text));
}

// Any thread (the finaliser's among them).
void iPhoneKeyboard_Destroy(MonoObject* self) {
  if (!self) return;
  MonoClass* klass = mono_object_get_class(self);
  void* record = ReadFirstFieldPointer(self, klass);
  if (!record) return;
  WriteFirstFieldPointer(self, klass, nullptr);
  QueueMainThreadRelease(&ReleaseKeyboardRecord, record);
}

const InternalCall kiPhoneKeyboardCalls[] = {
    {"KorvoEngine.iPhoneKeyboard::set_autorotateToPortrait", SCRIPTING_CALL(SetAutorotateToPortrait)},
    {"KorvoEngine.iPhoneKeyboard::set_autorotateToPortraitUpsideDown",
     SCRIPTING_CALL(SetAutorotateToPortraitUpsideDown)},
    {"KorvoEngine.iPhoneKeyboard::set_autorotateToLandscapeLeft",
     SCRIPTING_CALL(SetAutorotateToLandscapeLeft)},
    {"KorvoEngine.iPhoneKeyboard::set_autorotateToLandscapeRight",
     SCRIPTING_CALL(SetAutorotateToLandscapeRight)},
    {"KorvoEngine.iPhoneKeyboard::iPhoneKeyboard_InternalConstructorHelper",
     SCRIPTING_CALL(iPhoneKeyboard_InternalConstructorHelper)},
    {"KorvoEngine.iPhoneKeyboard::set_active", SCRIPTING_CALL(iPhoneKeyboard_set_active)},
    {"KorvoEngine.iPhoneKeyboard::get_done", SCRIPTING_CALL(iPhoneKeyboard_get_done)},
    {"KorvoEngine.iPhoneKeyboard::get_text", SCRIPTING_CALL(iPhoneKeyboard_get_text)},
    {"KorvoEngine.iPhoneKeyboard::set_text", SCRIPTING_CALL(iPhoneKeyboard_set_text)},
    {"KorvoEngine.iPhoneKeyboard::Destroy", SCRIPTING_CALL(iPhoneKeyboard_Destroy)},
};

}  // namespace

InternalCallTable GetiPhoneKeyboardBindings() { return MakeInternalCallTable(kiPhoneKeyboardCalls); }
