#pragma once
// Managed arrays across the boundary: the conversions every binding that
// takes or answers an array is written with, so no binding touches the
// runtime's array calls itself.
//
// Arrays are made in the current domain. Reads check the array: a null array
// has length 0 and no elements, and an index outside the array answers null.
// Element addresses stay valid only while no managed code runs (the
// runtime's collector may move the array).
#include <cstddef>
#include <type_traits>
#include <vector>

#include "Runtime/Scripting/ScriptingUtility.h"

struct MonoArray;

// Elements; 0 for null.
int GetMonoArrayLength(MonoArray* array);
// The size of one element in bytes; 0 for null.
int GetScriptingArrayElementSize(MonoArray* array);
// A new array of count elements of the class, the buffer's bytes copied in.
MonoArray* CreateScriptingArrayFromBuffer(const void* buffer, size_t count, MonoClass* elementClass);

// The address of element index of elementSize bytes; null for null or an
// index outside the array.
void* GetScriptingArrayElementAddress(MonoArray* array, size_t elementSize, size_t index);
// The first element of an array of T (in T's engine layout); null for null
// or empty.
template <class T>
const T* GetScriptingArrayData(MonoArray* array) {
  return static_cast<const T*>(GetScriptingArrayElementAddress(array, sizeof(T), 0));
}

// Reference arrays. The element of an array of references; null for null
// or an index outside the array.
MonoObject* GetScriptingArrayElement(MonoArray* array, size_t index);
// Stores through the collector's write barrier; ignored outside the array.
void SetScriptingArrayElement(MonoArray* array, size_t index, MonoObject* value);
// An array of count null references of the class; null for a null class.
MonoArray* CreateScriptingObjectArray(MonoClass* elementClass, size_t count);

// The managed wrappers as an array of the class, in order; null for a null
// class.
MonoArray* WrappersToManagedArray(MonoClass* elementClass, const std::vector<MonoObject*>& wrappers);

// The wrappers of count engine objects (objectAt(i) for i in order, asked
// after the array is made) as an array of the class; an element is null
// where the object is null or has no wrapper. Null for a null class, and
// then no object is asked for.
template <class ObjectAt>
MonoArray* ObjectsToManagedArray(MonoClass* elementClass, size_t count, ObjectAt objectAt) {
  MonoArray* array = CreateScriptingObjectArray(elementClass, count);
  if (!array) return nullptr;
  for (size_t i = 0; i < count; ++i) SetScriptingArrayElement(array, i, ObjectToScriptingObject(objectAt(i)));
  return array;
}
template <class T>
MonoArray* ObjectsToManagedArray(MonoClass* elementClass, const std::vector<T*>& objects) {
  static_assert(std::is_base_of<Object, T>::value, "an array of engine objects");
  return ObjectsToManagedArray(elementClass, objects.size(), [&objects](size_t i) -> Object* { return objects[i]; });
}
