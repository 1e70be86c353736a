/*
 * Reads and writes the first instance field of a managed object as raw memory, finding the field
 * through the runtime's field list and its offset in the given declaring class.
 */
#include "Runtime/Mono/ScriptRecordFields.h"

#include <cstring>

#include "Runtime/Mono/MonoIncludes.h"

namespace {

// The static bit of the field attributes; static fields have no per-object storage, so they are
// passed over.
constexpr uint32_t kFieldStatic = 0x10;

MonoClassField* FirstInstanceField(MonoClass* klass) {
  void* iterator = nullptr;
  while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    if ((mono_field_get_flags(field) & kFieldStatic) == 0) return field;
  return nullptr;
}

// The address is the object's address plus the field offset. It is null when the object, the class
// or an instance field is missing, and the callers then leave their value at its default.
void* FieldAddress(MonoObject* object, MonoClass* declaring) {
  if (!object || !declaring) return nullptr;
  MonoClassField* field = FirstInstanceField(declaring);
  return field ? reinterpret_cast<char*>(object) + mono_field_get_offset(field) : nullptr;
}

}  // namespace

float ReadFirstFieldFloat(MonoObject* object, MonoClass* declaring) {
  float value = 0.0f;
  if (void* address = FieldAddress(object, declaring)) std::memcpy(&value, address, sizeof(value));
  return value;
}

void* ReadFirstFieldPointer(MonoObject* object, MonoClass* declaring) {
  void* value = nullptr;
  if (void* address = FieldAddress(object, declaring)) std::memcpy(&value, address, sizeof(value));
  return value;
}

void WriteFirstFieldPointer(MonoObject* object, MonoClass* declaring, void* value) {
  if (void* address = FieldAddress(object, declaring)) std::memcpy(address, &value, sizeof(value));
}
