/*
 * Implements what every engine object shares. Destruction removes the object from the instance-id
 * map and unbinds its scripting wrapper. One 16-bit word packs the persistent bit, the hide flags
 * and the collection mark. The wrapper is bound through handles from the managed host:
 * MakeManagedReferenceWeak swaps a strong handle for a weak one, and MakeManagedReferenceStrong
 * resolves that weak handle back into a bound wrapper. Most virtual hooks are empty defaults.
 */
#include "Runtime/BaseClasses/BaseObject.h"

#include "Runtime/BaseClasses/ManagedObjectHost.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Threads/Mutex.h"

IMPLEMENT_CLASS(EditorExtension)

namespace {
bool gDisableImmediateDestruction = false;
}  // namespace

Object::Object(BaseAllocator* allocator, ObjectCreationMode) : m_Allocator(allocator) {}

Object::~Object() {
  // The object leaves the map before anything else is torn down, so a lookup by its id no longer
  // returns it.
  RemoveFromInstanceIDMap(this);
  if (m_ManagedHandle != 0 || m_ManagedWrapper != nullptr) SetManagedObject(this, nullptr);
  m_InstanceID = 0;
}

void Object::PostLoad(int) {}
void Object::PostLoadThreaded() {}
void Object::CheckConsistency() {}
void Object::Reset() {}
void Object::ContextualReset() {}
const char* Object::GetName() const { return ""; }
void Object::SetName(const char*) {}
// Only the hide flags go to 0; the persistent bit and the collection mark stay.
void Object::ClearState() { m_Flags = static_cast<uint16_t>(m_Flags & ~kHideFlagsMask); }
bool Object::SkipDependencyTracking() const { return false; }
int Object::GetRuntimeMemorySize() const { return 0; }
int Object::ReservedQuery() const { return 0; }
bool Object::IsScriptInstance() const { return false; }
void Object::TransferTypeTree(TypeTreeTransfer&) {}
void Object::TransferReserved1() {}
void Object::TransferReserved2() {}
void Object::TransferWrite(BinaryWriteTransfer&) {}
void Object::TransferSwappedRead(BinaryReadTransfer&) {}
void Object::TransferRead(BinaryReadTransfer&) {}
void Object::TransferRemap(PPtrRemapTransfer&) {}

void Object::SetHideFlags(int flags) {
  // Flags 0x13 store 0x13 & 0xF = 3 in bits 1..4; every other bit of the word stays as it was.
  m_Flags = static_cast<uint16_t>((m_Flags & ~kHideFlagsMask) | ((flags & 0xF) << kHideFlagsShift));
}

void Object::SetCollectionMark(int mark) {
  // A mark of 0x1FF is cut to 0xFF and stored in bits 5..12.
  m_Flags = static_cast<uint16_t>((m_Flags & ~kMarkMask) | ((mark & 0xFF) << kMarkShift));
}

void Object::Delete(Object* object) {
  if (object == nullptr) return;
  // The allocator is read before the destructor runs, because no field may be read once it has
  // run.
  BaseAllocator* allocator = object->m_Allocator;
  object->~Object();
  allocator->Deallocate(object);
}

void Object::SetManagedObject(Object* object, MonoObject* wrapper) {
  if (wrapper != nullptr) {
    object->m_ManagedHandle = GetManagedObjectHost().CreateStrongHandle(wrapper);
    object->m_ManagedWrapper = wrapper;
    return;
  }
  if (object->m_ManagedWrapper == nullptr) return;
  ManagedObjectHost& host = GetManagedObjectHost();
  // The wrapper's cached object pointer is cleared before the handle is released, so the wrapper
  // no longer answers with this object.
  host.ClearCachedObject(object->m_ManagedWrapper);
  if (object->m_ManagedHandle != 0) host.FreeHandle(object->m_ManagedHandle);
  object->m_ManagedHandle = 0;
  object->m_ManagedWrapper = nullptr;
}

void Object::MakeManagedReferenceWeak(Object* object) {
  // Only a bound (strong) reference has a wrapper to observe.
  if (object->m_ManagedHandle == 0 || object->m_ManagedWrapper == nullptr) return;
  // The weak handle is made before SetManagedObject frees the strong one, so the wrapper stays
  // referenced throughout; it is stored after, because that call zeroes the handle field.
  const uint32_t weak = GetManagedObjectHost().CreateWeakHandle(object->m_ManagedWrapper);
  SetManagedObject(object, nullptr);
  object->m_ManagedHandle = weak;
}

bool Object::MakeManagedReferenceStrong(Object* object) {
  if (object->m_ManagedHandle == 0) return false;
  ManagedObjectHost& host = GetManagedObjectHost();
  MonoObject* target = host.GetHandleTarget(object->m_ManagedHandle);
  // The weak handle is freed whether or not its target lives, so a dead target leaves the object
  // with no handle and the call returns false.
  host.FreeHandle(object->m_ManagedHandle);
  object->m_ManagedHandle = 0;
  if (target == nullptr) return false;
  SetManagedObject(object, target);
  // Weakening cleared the wrapper's cached pointer; a wrapper that is bound
  // again must answer as alive.
  host.RestoreCachedObject(target, object);
  return true;
}

void SetDisableImmediateDestruction(bool disable) { gDisableImmediateDestruction = disable; }
bool GetDisableImmediateDestruction() { return gDisableImmediateDestruction; }
