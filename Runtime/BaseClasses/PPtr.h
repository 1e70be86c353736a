#pragma once
// References between objects.
//
// PPtr<T>: a persistent reference, in memory one instance id (0 = null);
// every dereference goes through the instance-id map and may load the object
// on demand. Serialized as "m_FileID" and "m_PathID" under the type name
// "PPtr<" + T's class name + ">".
//
// ImmediatePtr<T>: a reference that is dereferenced often (component lists, a
// component's game object, the transform hierarchy). One pointer-sized word:
// 0 (null), a pointer to the object (low bit clear), or a not yet resolved
// instance id with its low bit set (instance ids are even). The first Resolve
// looks the id up (loading on demand) and caches the pointer, also when the
// result is null (also when the object's class does not derive from T).
// Transferred exactly like a PPtr.
#include <cstdint>
#include <type_traits>

#include "Runtime/BaseClasses/ObjectLookup.h"

// The object as a T when its class derives from T, else null.
template <class T>
T* ClassCheckedObject(Object* object) {
  if constexpr (std::is_same<std::remove_cv_t<T>, Object>::value)
    return object;
  else
    return dynamic_korvo_cast<T>(object);
}

template <class T>
class PPtr {
 public:
  PPtr() = default;
  explicit PPtr(int instanceID) : m_InstanceID(instanceID) {}
  PPtr(const T* object) : m_InstanceID(object ? object->GetInstanceID() : 0) {}

  int GetInstanceID() const { return m_InstanceID; }
  void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }

  // The object, loaded on demand; null when it is neither in memory nor
  // loadable, or when its class does not derive from T (an id from a file
  // or a script may name an object of any class).
  T* Deref() const { return ClassCheckedObject<T>(InstanceIDToObject(m_InstanceID)); }
  T* operator->() const { return Deref(); }
  T& operator*() const { return *Deref(); }
  operator T*() const { return Deref(); }
  // Whether the id is non-zero; says nothing about whether it can be loaded.
  bool IsNull() const { return m_InstanceID == 0; }

  bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
  bool operator!=(const PPtr& other) const { return m_InstanceID != other.m_InstanceID; }
  bool operator<(const PPtr& other) const { return m_InstanceID < other.m_InstanceID; }

 private:
  int m_InstanceID = 0;
};

template <class T>
class ImmediatePtr {
 public:
  ImmediatePtr() = default;
  ImmediatePtr(T* object) : m_Word(reinterpret_cast<uintptr_t>(object)) {}

  ImmediatePtr& operator=(T* object) {
    m_Word = reinterpret_cast<uintptr_t>(object);
    return *this;
  }

  // Stores an unresolved id (as the reading and remapping backends do).
  void SetInstanceID(int instanceID) {
    m_Word = instanceID == 0 ? 0 : (static_cast<uintptr_t>(static_cast<intptr_t>(instanceID)) | 1u);
  }
  // The id without resolving: the stored id when unresolved, else the
  // pointed-to object's own id (0 for null).
  int GetInstanceID() const {
    if (m_Word & 1u) return StoredID();
    const T* object = reinterpret_cast<const T*>(m_Word);
    return object ? object->GetInstanceID() : 0;
  }

  // The object or null; resolves and caches on first use.
  T* Resolve() const {
    if ((m_Word & 1u) == 0) return reinterpret_cast<T*>(m_Word);
    T* object = ClassCheckedObject<T>(InstanceIDToObject(StoredID()));
    m_Word = reinterpret_cast<uintptr_t>(object);
    return object;
  }

  T* operator->() const { return Resolve(); }
  T& operator*() const { return *Resolve(); }
  operator T*() const { return Resolve(); }

  bool IsResolved() const { return (m_Word & 1u) == 0; }
  uintptr_t GetRawWord() const { return m_Word; }

 private:
  int StoredID() const { return static_cast<int>(static_cast<intptr_t>(m_Word & ~static_cast<uintptr_t>(1))); }

  mutable uintptr_t m_Word = 0;
};
