#pragma once
// The frame every internal call is written in: how a managed wrapper is tied
// to its engine object, how objects, strings and types cross the boundary,
// and the exceptions bindings raise (arrays: ScriptingArrays.h).
//
// A wrapper (KorvoEngine.Object or a subclass) holds, after the runtime's
// object header, the instance id of its engine object and a cached pointer
// to it; it is bound while the pointer is set. The engine object keeps its
// wrapper alive and in place with a strong, pinned handle (Object's managed
// handle), so the pointers the engine keeps to wrappers stay valid under the
// runtime's moving collector.
//
// The Raise functions leave the native function at once: the runtime unwinds
// straight into managed code without running native destructors, so callers
// raise only when no native object with a destructor is alive in their frame
// (format the message first, then raise as the last statement).
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"

struct MonoObject;
struct MonoClass;
struct MonoString;
struct MonoVTable;
struct MonoException;

// The wrapper fields, as the runtime lays out KorvoEngine.Object.
struct ScriptingWrapperFields {
  int instanceID;
  Object* cachedPtr;
};
ScriptingWrapperFields& GetWrapperFields(MonoObject* wrapper);

// The class-id tables of the loaded engine API (size entries each, indexed
// by class id); published by the scripting manager whenever it rebuilds
// them, null while none are loaded.
void PublishClassTables(MonoClass* const* classes, MonoVTable* const* vtables, int size);
MonoClass* GetPublishedClassForClassID(int classID);

// Null for null; the object the wrapper is bound to, else the object its
// instance id names (loaded on demand) when it derives from classID.
Object* ScriptingObjectToObjectOfClass(MonoObject* wrapper, int classID);
inline Object* ScriptingObjectToObject(MonoObject* wrapper) {
  return ScriptingObjectToObjectOfClass(wrapper, ClassID(Object));
}
template <class T>
T* ScriptingObjectTo(MonoObject* wrapper) {
  return static_cast<T*>(ScriptingObjectToObjectOfClass(wrapper, T::GetClassIDStatic()));
}
// The object's wrapper, made and bound on first use; null for null, for a
// script component without script instance, and for classes without a
// managed class.
MonoObject* ObjectToScriptingObject(Object* object);
// Binds a managed object the caller just made, unless the engine object has
// a wrapper already; answers the wrapper in use.
MonoObject* BindScriptingWrapper(MonoObject* created, Object* object);
// An unbound wrapper of the class id's managed class; null when it has none.
MonoObject* NewScriptingWrapperForClassID(int classID);
MonoObject* ScriptingObjectFromInstanceID(int instanceID);
bool IsScriptingObjectAlive(MonoObject* wrapper);
// Equality in which a destroyed object counts as null.
bool CompareScriptingObjects(MonoObject* lhs, MonoObject* rhs);

// UTF-8; null gives "", and so does text with an unpaired surrogate.
std::string MonoStringToCpp(MonoString* string);
// The same, false (utf8 empty) for null and for text with an unpaired surrogate.
bool MonoStringToCppChecked(MonoString* string, std::string& utf8);
// The code units as they are; null gives "".
std::u16string MonoStringToUTF16(MonoString* string);
MonoString* CreateMonoStringFromUTF16(const std::u16string& units);
// The empty managed string when the text is not valid UTF-8.
MonoString* CreateMonoStringOrEmpty(const char* utf8);
inline MonoString* CreateMonoStringOrEmpty(const std::string& utf8) { return CreateMonoStringOrEmpty(utf8.c_str()); }
// The class of a System.Type object; null for null.
MonoClass* GetClassFromTypeObject(MonoObject* type);
// True only for a boxed System.Boolean holding true.
bool MonoObjectIsTrue(MonoObject* object);
// The class name without namespace; "" for null.
std::string GetClassName(MonoClass* klass);
// Runs the object's own parameterless constructor (bases are not searched;
// nothing runs when there is none). A constructor exception goes to *exception.
void CallDefaultConstructor(MonoObject* object, MonoException** exception);

// Messages are cut at 5120 bytes.
[[noreturn]] void RaiseNullExceptionObject(MonoObject* object);
[[noreturn]] void RaiseNullReferenceException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseOutOfRangeException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseSecurityException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void RaiseMonoException(const char* nameSpace, const char* className, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
[[noreturn]] void RaiseKorvoException(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The engine class id a managed class stands for: the first class of
// namespace KorvoEngine, walking up from klass, whose name is a registered
// engine class (ScriptableObject stands for MonoBehaviour); -1 when none.
int ManagedClassToClassID(MonoClass* klass);
