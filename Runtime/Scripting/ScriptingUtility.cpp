/*
 * Implements the wrapper binding, string and type conversions and exception raising declared in
 * the header. The scripting manager publishes the class-id tables in, and they are read only
 * through bounds-checked lookups. ObjectToScriptingObject makes a wrapper from the vtable table
 * and binds it under the object-map lock, while ScriptingObjectToObjectOfClass goes the other way,
 * preferring the cached pointer and falling back to the instance id. Every Raise function formats
 * into a fixed stack buffer and then hands a runtime exception to mono_raise_exception, which does
 * not return.
 */
#include "Runtime/Scripting/ScriptingUtility.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Scripting/ScriptingEngineImage.h"
#include "Runtime/Scripting/ScriptingIncludes.h"

namespace {

// The process-wide class-id tables (their data belongs to the scripting manager).
MonoClass* const* gManagedClassByClassID = nullptr;
MonoVTable* const* gVTableByClassID = nullptr;
// Zero unless both tables were published, so the bounds checks reject every class id while either
// table is null.
int gClassTableSize = 0;

// The size of each stack buffer the Raise functions format into; longer messages are cut by
// vsnprintf.
constexpr size_t kExceptionMessageSize = 5120;

MonoVTable* VTableForClassID(int classID) {
  if (classID < 0 || classID >= gClassTableSize || gVTableByClassID == nullptr) return nullptr;
  return gVTableByClassID[classID];
}

// Falls back to the runtime's execution-engine exception when the class is null or no exception of
// its name can be made, so some exception is always raised.
[[noreturn]] void RaiseFromClass(MonoClass* klass, const char* message) {
  MonoException* exception = nullptr;
  if (klass) {
    exception = mono_exception_from_name_msg(mono_class_get_image(klass), mono_class_get_namespace(klass),
                                             mono_class_get_name(klass), message);
  }
  if (!exception) exception = mono_get_exception_execution_engine(message);
  mono_raise_exception(exception);
  // mono_raise_exception does not come back here; the builtin tells the compiler so, matching the
  // [[noreturn]] declaration.
  __builtin_unreachable();
}

[[noreturn]] void RaiseCorlibException(const char* nameSpace, const char* className, const char* message) {
  mono_raise_exception(mono_exception_from_name_msg(mono_get_corlib(), nameSpace, className, message));
  __builtin_unreachable();
}

// Formats a printf-style message into the exception buffer.
#define KORVO_FORMAT_EXCEPTION_MESSAGE(buffer, format) \
  char buffer[kExceptionMessageSize];                  \
  do {                                                 \
    va_list args;                                      \
    va_start(args, format);                            \
    vsnprintf(buffer, sizeof(buffer), format, args);   \
    va_end(args);                                      \
  } while (0)

}  // namespace

ScriptingWrapperFields& GetWrapperFields(MonoObject* wrapper) {
  // The fields follow the runtime's object header (vtable and sync words).
  return *reinterpret_cast<ScriptingWrapperFields*>(reinterpret_cast<char*>(wrapper) + sizeof(MonoObject));
}

void PublishClassTables(MonoClass* const* classes, MonoVTable* const* vtables, int size) {
  gManagedClassByClassID = classes;
  gVTableByClassID = vtables;
  // A null for either table publishes size 0: for example PublishClassTables(classes, nullptr,
  // 300) makes every lookup answer null.
  gClassTableSize = classes && vtables ? size : 0;
}

MonoClass* GetPublishedClassForClassID(int classID) {
  if (classID < 0 || classID >= gClassTableSize || gManagedClassByClassID == nullptr) return nullptr;
  return gManagedClassByClassID[classID];
}

Object* ScriptingObjectToObjectOfClass(MonoObject* wrapper, int classID) {
  if (!wrapper) return nullptr;
  ScriptingWrapperFields& fields = GetWrapperFields(wrapper);
  // The cached pointer is checked like a looked-up object: a wrapper of one
  // class must never reach a call meant for another.
  if (fields.cachedPtr) return fields.cachedPtr->IsDerivedFrom(classID) ? fields.cachedPtr : nullptr;
  // Without a cached pointer the instance id is resolved, so an unbound wrapper can still reach
  // its object by id, subject to the same class check.
  Object* object = InstanceIDToObject(fields.instanceID);
  return object && object->IsDerivedFrom(classID) ? object : nullptr;
}

MonoObject* BindScriptingWrapper(MonoObject* created, Object* object) {
  // The lock covers the check and the bind together, so when two threads wrap one object, the
  // second finds the first's wrapper and its own created object stays unbound.
  Object::LockObjectMap();
  MonoObject* existing = object->GetManagedWrapper();
  if (existing) {
    Object::UnlockObjectMap();
    return existing;
  }
  ScriptingWrapperFields& fields = GetWrapperFields(created);
  fields.instanceID = object->GetInstanceID();
  fields.cachedPtr = object;
  Object::SetManagedObject(object, created);
  Object::UnlockObjectMap();
  return created;
}

MonoObject* NewScriptingWrapperForClassID(int classID) {
  MonoVTable* vtable = VTableForClassID(classID);
  return vtable ? mono_object_new_specific(vtable) : nullptr;
}

MonoObject* ObjectToScriptingObject(Object* object) {
  if (!object) return nullptr;
  // A wrapper already recorded is returned without taking the lock.
  if (MonoObject* wrapper = object->GetManagedWrapper()) return wrapper;
  // Script components get their wrapper only as their script instance.
  if (object->GetClassID() == ClassID(MonoBehaviour)) return nullptr;
  // A class id with no vtable in the published table gets null here and no wrapper.
  MonoObject* created = NewScriptingWrapperForClassID(object->GetClassID());
  return created ? BindScriptingWrapper(created, object) : nullptr;
}

MonoObject* ScriptingObjectFromInstanceID(int instanceID) {
  return ObjectToScriptingObject(InstanceIDToObject(instanceID));
}

// Alive means bound: only the cached pointer is checked, and the instance id is never looked up.
bool IsScriptingObjectAlive(MonoObject* wrapper) { return wrapper && GetWrapperFields(wrapper).cachedPtr; }

bool CompareScriptingObjects(MonoObject* lhs, MonoObject* rhs) {
  const bool lhsNull = ScriptingObjectToObject(lhs) == nullptr;
  const bool rhsNull = ScriptingObjectToObject(rhs) == nullptr;
  // Both sides resolve through ScriptingObjectToObject, so two destroyed wrappers, or a destroyed
  // wrapper and null, compare equal; otherwise identity is the instance id, not the wrapper
  // pointer.
  if (lhsNull || rhsNull) return lhsNull && rhsNull;
  return GetWrapperFields(lhs).instanceID == GetWrapperFields(rhs).instanceID;
}

std::string MonoStringToCpp(MonoString* string) {
  std::string utf8;
  MonoStringToCppChecked(string, utf8);
  return utf8;
}

bool MonoStringToCppChecked(MonoString* string, std::string& utf8) {
  utf8.clear();
  if (!string) return false;
  const int length = mono_string_length(string);
  const mono_unichar2* chars = mono_string_chars(string);
  // Strings of up to 256 units try a fast path that copies each unit below 0x80 as one byte. The
  // loop stops at the first unit that is not, and the whole string then goes through the runtime's
  // checked conversion: "abc" takes the fast path, while "é" falls through.
  if (length <= 256) {
    std::string ascii(static_cast<size_t>(length), '\0');
    bool plain = true;
    for (int i = 0; i < length && plain; ++i) {
      plain = chars[i] < 0x80;
      ascii[static_cast<size_t>(i)] = static_cast<char>(chars[i]);
    }
    if (plain) {
      utf8 = std::move(ascii);
      return true;
    }
  }
  MonoError error;
  char* converted = mono_string_to_utf8_checked(string, &error);
  // On a conversion error utf8 stays empty, as cleared at the start, and the answer is false.
  if (!mono_error_ok(&error)) {
    mono_error_cleanup(&error);
    return false;
  }
  // A null conversion result is stored as "" before the buffer is freed.
  utf8 = converted ? converted : "";
  mono_free(converted);
  return true;
}

std::u16string MonoStringToUTF16(MonoString* string) {
  if (!string) return std::u16string();
  static_assert(sizeof(mono_unichar2) == sizeof(char16_t), "managed text is UTF-16");
  // The length is in UTF-16 code units; no conversion happens, so surrogates pass through
  // unchanged.
  return std::u16string(reinterpret_cast<const char16_t*>(mono_string_chars(string)),
                        static_cast<size_t>(mono_string_length(string)));
}

MonoString* CreateMonoStringFromUTF16(const std::u16string& units) {
  return mono_string_new_utf16(mono_domain_get(), reinterpret_cast<const mono_unichar2*>(units.data()),
                               static_cast<int32_t>(units.size()));
}

MonoString* CreateMonoStringOrEmpty(const char* utf8) {
  MonoDomain* domain = mono_domain_get();
  MonoError error;
  // Null text is treated as "".
  MonoString* string = mono_string_new_checked(domain, utf8 ? utf8 : "", &error);
  if (!mono_error_ok(&error)) {
    mono_error_cleanup(&error);
    string = nullptr;
  }
  // An error or a null result falls back to a new empty string in the same domain.
  return string ? string : mono_string_new(domain, "");
}

MonoClass* GetClassFromTypeObject(MonoObject* type) {
  if (!type) return nullptr;
  return mono_class_from_mono_type(mono_reflection_type_get_type(reinterpret_cast<MonoReflectionType*>(type)));
}

bool MonoObjectIsTrue(MonoObject* object) {
  // The class is checked before unboxing, so a boxed int holding 1 answers false.
  return object && mono_object_get_class(object) == mono_get_boolean_class() &&
         *static_cast<const bool*>(mono_object_unbox(object));
}

std::string GetClassName(MonoClass* klass) { return klass ? mono_class_get_name(klass) : ""; }

void CallDefaultConstructor(MonoObject* object, MonoException** exception) {
  *exception = nullptr;
  MonoClass* klass = mono_object_get_class(object);
  void* iterator = nullptr;
  // Only methods declared on the object's own class are iterated. The first .ctor with zero
  // parameters runs and ends the loop, so *exception stays null when there is none.
  while (MonoMethod* method = mono_class_get_methods(klass, &iterator)) {
    if (std::strcmp(mono_method_get_name(method), ".ctor") != 0) continue;
    if (mono_signature_get_param_count(mono_method_signature(method)) != 0) continue;
    MonoObject* thrown = nullptr;
    // A thrown exception is caught into thrown instead of propagating through native frames.
    mono_runtime_invoke(method, object, nullptr, &thrown);
    *exception = reinterpret_cast<MonoException*>(thrown);
    return;
  }
}

void RaiseNullExceptionObject(MonoObject*) {
  mono_raise_exception(mono_get_exception_null_reference());
  __builtin_unreachable();
}

void RaiseNullReferenceException(const char* format, ...) {
  KORVO_FORMAT_EXCEPTION_MESSAGE(message, format);
  RaiseCorlibException("System", "NullReferenceException", message);
}

void RaiseOutOfRangeException(const char* format, ...) {
  KORVO_FORMAT_EXCEPTION_MESSAGE(message, format);
  RaiseCorlibException("System", "IndexOutOfRangeException", message);
}

void RaiseSecurityException(const char* format, ...) {
  KORVO_FORMAT_EXCEPTION_MESSAGE(message, format);
  RaiseCorlibException("System.Security", "SecurityException", message);
}

void RaiseMonoException(const char* nameSpace, const char* className, const char* format, ...) {
  KORVO_FORMAT_EXCEPTION_MESSAGE(message, format);
  RaiseCorlibException(nameSpace, className, message);
}

void RaiseKorvoException(const char* format, ...) {
  KORVO_FORMAT_EXCEPTION_MESSAGE(message, format);
  MonoImage* image = GetScriptingEngineImage();
  // The engine's exception class is looked up in the handed-in image on every raise; without an
  // image, or when the lookup fails, RaiseFromClass falls back.
  RaiseFromClass(image ? mono_class_from_name(image, "KorvoEngine", "KorvoException") : nullptr, message);
}

int ManagedClassToClassID(MonoClass* klass) {
  // Walks from the class up through its parents, skipping any outside the engine namespace, so a
  // user script class resolves at the first engine base whose name StringToClassID knows.
  for (; klass; klass = mono_class_get_parent(klass)) {
    if (std::strcmp(mono_class_get_namespace(klass), "KorvoEngine") != 0) continue;
    const char* name = mono_class_get_name(klass);
    // ScriptableObject is mapped by hand before the name lookup is tried.
    if (std::strcmp(name, "ScriptableObject") == 0) return ClassID(MonoBehaviour);
    const int classID = Object::StringToClassID(name);
    if (classID != -1) return classID;
  }
  return -1;
}

void RaiseForNativeException(bool outOfMemory, const char* what) {
  // The raise does not return, so the out-of-memory case never reaches the next line.
  if (outOfMemory) RaiseMonoException("System", "OutOfMemoryException", "%s", "The engine ran out of memory.");
  // An empty message, as from an exception not derived from std::exception, is replaced by a fixed
  // text.
  RaiseKorvoException("%s", what && what[0] ? what : "The engine failed with an unknown error.");
}
