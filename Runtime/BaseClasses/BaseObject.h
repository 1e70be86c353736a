#pragma once
// Object: the base of every engine object (game objects, components, assets,
// managers). Each live object has an instance id, a non-zero even integer
// that names it for its whole life; the instance-id map (ObjectLookup.h)
// turns ids back into objects. Objects are created through their factory
// (Object::CreateInstance) and destroyed through DestroySingleObject or
// Object::Delete, never with new and delete.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"

struct MonoObject;
struct RTTI;

// The bits of the mode word PostLoad gets, saying why it runs; none of them
// (kPostLoadDefault) after a reset, for a new manager and for a component
// added to an inactive game object.
enum PostLoadMode : int {
  kPostLoadDefault = 0,
  // The data was read from a serialized file.
  kPostLoadFromFile = 1,
  // Read on the loading thread, where PostLoadThreaded already ran.
  kPostLoadFromLoadingThread = 2,
  // Created, copied or added at run time.
  kPostLoadCreated = 4,
  // The object's game object became active.
  kPostLoadActivated = 8,
};

namespace class_registry_detail {
// The derived-from matrix as InitializeAllClasses last built it (null and 0
// before): bit base + derived * side, in 32-bit words.
extern const uint32_t* gDerivedFromWords;
extern unsigned gDerivedFromSide;
}  // namespace class_registry_detail

class Object {
 public:
  static constexpr int GetClassIDStatic() { return ClassID(Object); }
  static const char* GetClassStringStatic() { return "Object"; }
  static constexpr bool IsAbstractStatic() { return true; }
  static void RegisterClass();

  // The allocator produced the object's memory; the mode is not used here.
  Object(BaseAllocator* allocator, ObjectCreationMode mode);
  // Runs last in every destructor chain, with the object mutex held: leaves
  // the instance-id map and unbinds the managed wrapper.
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Called after the object's data was read, copied or re-attached; the mode
  // (PostLoadMode bits) says why.
  virtual void PostLoad(int mode);
  // On the loading thread, before PostLoad runs on the main thread.
  virtual void PostLoadThreaded();
  // Validates and repairs references after loading, reporting each repair.
  virtual void CheckConsistency();
  // Sets the persistent fields to their defaults.
  virtual void Reset();
  // A reset that then adapts the values to the object's surroundings.
  virtual void ContextualReset();
  virtual const char* GetName() const;
  virtual void SetName(const char* name);
  // Returns the object to the empty state before its data is replaced.
  virtual void ClearState();
  // True for objects whose references the asset unloading does not follow.
  virtual bool SkipDependencyTracking() const;
  virtual int GetClassID() const = 0;
  // Stores flags & 15 as the hide flags.
  virtual void SetHideFlags(int flags);
  // Bytes held outside the object.
  virtual int GetRuntimeMemorySize() const;
  virtual int ReservedQuery() const;
  virtual bool IsScriptInstance() const;
  // Transfer entry points. Object transfers no fields; every serializable
  // class overrides the four used ones (DECLARE_OBJECT_SERIALIZE). The two
  // reserved entries and the byte-swapped read stay empty in every class.
  virtual void TransferTypeTree(TypeTreeTransfer& transfer);
  virtual void TransferReserved1();
  virtual void TransferReserved2();
  virtual void TransferWrite(BinaryWriteTransfer& transfer);
  virtual void TransferSwappedRead(BinaryReadTransfer& transfer);
  virtual void TransferRead(BinaryReadTransfer& transfer);
  virtual void TransferRemap(PPtrRemapTransfer& transfer);

  // Object contributes no fields.
  template <class TransferFunction>
  void Transfer(TransferFunction&) {}

  int GetInstanceID() const { return m_InstanceID; }
  BaseAllocator* GetAllocator() const { return m_Allocator; }

  bool IsPersistent() const { return (m_Flags & kPersistentFlag) != 0; }
  void SetIsPersistent(bool persistent) {
    m_Flags = static_cast<uint16_t>(persistent ? (m_Flags | kPersistentFlag) : (m_Flags & ~kPersistentFlag));
  }
  int GetHideFlags() const { return (m_Flags & kHideFlagsMask) >> kHideFlagsShift; }
  // The 8-bit collection mark owned by the unloading of unreferenced assets.
  int GetCollectionMark() const { return (m_Flags & kMarkMask) >> kMarkShift; }
  void SetCollectionMark(int mark);

  uint32_t GetManagedHandle() const { return m_ManagedHandle; }
  MonoObject* GetManagedWrapper() const { return m_ManagedWrapper; }

  // Class registry queries (any thread once the registry is complete).
  static const RTTI* GetRTTI(int classID);
  // The registered name; a shared empty string when not registered.
  static const std::string& ClassIDToString(int classID);
  // -1 when no class has that name.
  static int StringToClassID(const char* name);
  static int StringToClassID(const std::string& name);
  // 0 when the class has no base.
  static int GetSuperClassID(int classID);
  // Whether classID is baseClassID or inherits from it; false for ids outside
  // the derived-from matrix.
  static bool IsDerivedFromClassID(int classID, int baseClassID) {
    using namespace class_registry_detail;
    const unsigned side = gDerivedFromSide;
    if (static_cast<unsigned>(classID) >= side || static_cast<unsigned>(baseClassID) >= side) return false;
    const size_t bit = static_cast<size_t>(baseClassID) + static_cast<size_t>(classID) * side;
    return (gDerivedFromWords[bit >> 5] >> (bit & 31)) & 1u;
  }
  // Appends, in ascending id, every registered class deriving from classID
  // (classID included), skipping abstract ones when onlyNonAbstract is set.
  static void FindAllDerivedClasses(int classID, std::vector<int>& out, bool onlyNonAbstract);
  // Side of the derived-from matrix; 0 until set or computed.
  static int GetMaxClassID();
  static void SetMaxClassID(int maxClassID);

  // One bit test in the derived-from matrix.
  bool IsDerivedFrom(int baseClassID) const { return IsDerivedFromClassID(GetClassID(), baseClassID); }
  const std::string& GetClassName() const { return ClassIDToString(GetClassID()); }

  // Creates an object of the class through its factory; null for unregistered
  // or abstract classes or when the allocator has no memory. instanceID 0
  // allocates a new run-time id; a given id is entered into the map according
  // to the mode. The caller owns the object until it is destroyed.
  static Object* CreateInstance(int classID, int instanceID = 0, BaseAllocator* allocator = nullptr,
                                ObjectCreationMode mode = kCreateObjectDefault);
  // Count of live objects whose class derives from classID; out (when given)
  // receives them, sorted by instance id when sorted is set. Main thread.
  static int FindObjectsOfClass(int classID, std::vector<Object*>* out, bool sorted = false);
  static int FindObjectIDsOfClass(int classID, std::vector<int>* out, bool sorted = false);

  // Gives the object a new run-time instance id and enters it into the map.
  static Object* AllocateInstanceID(Object* object);
  static Object* AllocateInstanceIDNoLock(Object* object);
  // Enters the object under its current instance id.
  static void RegisterInstanceID(Object* object);
  static void RegisterInstanceIDNoLock(Object* object);
  static void LockObjectMap();
  static void UnlockObjectMap();
  // Sets to 0 every id that is in the map. The caller holds the object mutex.
  static void FilterLoadedInstanceIDs(int* instanceIDs, int count);
  // Starts fetching the map's memory for an id about to be entered or looked
  // up, so that entering a batch of objects need not wait for each one;
  // changes nothing. The caller holds the object mutex.
  static void PrefetchInstanceID(int instanceID);
  // The object in the map under instanceID, or null. The caller holds the
  // object mutex.
  static Object* LookupInstanceIDNoLock(int instanceID);
  // Grows the map at once to hold count more objects, before a batch of
  // them is entered. The caller holds the object mutex.
  static void ReserveInstanceIDsNoLock(size_t count);

  // Runs the destructor and returns the memory to the object's allocator;
  // nothing for null. The caller holds the object mutex.
  static void Delete(Object* object);

  // Binds the scripting-side wrapper with a strong handle, or (null) unbinds
  // the stored one, clearing its cached object pointer.
  static void SetManagedObject(Object* object, MonoObject* wrapper);
  // Exchanges the strong handle for a weak one and unbinds the wrapper.
  static void MakeManagedReferenceWeak(Object* object);
  // Rebinds the weak handle's target; false when it no longer exists.
  static bool MakeManagedReferenceStrong(Object* object);

 private:
  // Leaves the map when the map holds this object under its id.
  static void RemoveFromInstanceIDMap(Object* object);

  enum : uint16_t {
    kPersistentFlag = 1u << 0,
    kHideFlagsShift = 1,
    kHideFlagsMask = 0xFu << kHideFlagsShift,
    kMarkShift = 5,
    kMarkMask = 0xFFu << kMarkShift,
  };

  BaseAllocator* m_Allocator;
  int m_InstanceID = 0;
  uint16_t m_Flags = 0;
  uint32_t m_ManagedHandle = 0;
  MonoObject* m_ManagedWrapper = nullptr;
};

// The base of scene objects and named assets; adds no fields.
class EditorExtension : public Object {
  REGISTER_DERIVED_CLASS(EditorExtension, Object)
 public:
  EditorExtension(BaseAllocator* allocator, ObjectCreationMode mode) : Object(allocator, mode) {}
  virtual bool IsPrefab() const { return false; }
};

// Destroys one object: a persistent object's file identity is forgotten
// first, then the object is deleted under the object mutex. Nothing for null.
void DestroySingleObject(Object* object);

// Process-wide guard, set while physics delivers its callbacks; immediate
// destruction refuses to run while it is set.
void SetDisableImmediateDestruction(bool disable);
bool GetDisableImmediateDestruction();

// Casts when the object's class derives from T; null otherwise.
template <class T>
T* dynamic_korvo_cast(Object* object) {
  return object && object->IsDerivedFrom(T::GetClassIDStatic()) ? static_cast<T*>(object) : nullptr;
}
