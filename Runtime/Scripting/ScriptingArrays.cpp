/*
 * Implements the array helpers over the runtime's array API, with every read guarding against a
 * null array and an index at or beyond the length before touching memory. Arrays are made in the
 * domain current at the call, and reference elements are written through SetScriptingArrayElement
 * so each store takes the runtime's setref path; WrappersToManagedArray is built from
 * CreateScriptingObjectArray and that setter.
 */
#include "Runtime/Scripting/ScriptingArrays.h"

#include <cstring>

#include "Runtime/Scripting/ScriptingIncludes.h"

int GetMonoArrayLength(MonoArray* array) { return array ? static_cast<int>(mono_array_length(array)) : 0; }

int GetScriptingArrayElementSize(MonoArray* array) {
  return array ? mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(array))) : 0;
}

MonoArray* CreateScriptingArrayFromBuffer(const void* buffer, size_t count, MonoClass* elementClass) {
  // A null buffer yields an empty array of the class rather than a copy from null.
  if (!buffer) count = 0;
  MonoArray* array = mono_array_new(mono_domain_get(), elementClass, count);
  if (array && count) {
    // The element size is read from the one-dimensional array class of elementClass, so for
    // example 10 elements of a 12-byte struct copy 120 bytes.
    const int size = mono_array_element_size(mono_array_class_get(elementClass, 1));
    std::memcpy(mono_array_addr_with_size(array, size, 0), buffer, count * static_cast<size_t>(size));
  }
  return array;
}

void* GetScriptingArrayElementAddress(MonoArray* array, size_t elementSize, size_t index) {
  if (!array || index >= mono_array_length(array)) return nullptr;
  return mono_array_addr_with_size(array, static_cast<int>(elementSize), index);
}

MonoObject* GetScriptingArrayElement(MonoArray* array, size_t index) {
  if (!array || index >= mono_array_length(array)) return nullptr;
  return mono_array_get(array, MonoObject*, index);
}

void SetScriptingArrayElement(MonoArray* array, size_t index, MonoObject* value) {
  if (!array || index >= mono_array_length(array)) return;
  mono_array_setref(array, index, value);
}

MonoArray* CreateScriptingObjectArray(MonoClass* elementClass, size_t count) {
  return elementClass ? mono_array_new(mono_domain_get(), elementClass, count) : nullptr;
}

MonoArray* WrappersToManagedArray(MonoClass* elementClass, const std::vector<MonoObject*>& wrappers) {
  MonoArray* array = CreateScriptingObjectArray(elementClass, wrappers.size());
  if (!array) return nullptr;
  for (size_t i = 0; i < wrappers.size(); ++i) SetScriptingArrayElement(array, i, wrappers[i]);
  return array;
}
