#pragma once
// The one-line class declarations of engine classes. Each class names itself
// and its base once, at the top of its declaration:
//
//   class GameObject : public EditorExtension {
//     REGISTER_DERIVED_CLASS(GameObject, EditorExtension)
//     DECLARE_SERIALIZE(GameObject)
//    public:
//     GameObject(BaseAllocator* allocator, ObjectCreationMode mode);
//     ...
//
// and its source file adds IMPLEMENT_CLASS(GameObject) (or
// IMPLEMENT_CLASS_HAS_INIT when the class has initialize and clean-up hooks)
// at namespace scope, which defines RegisterClass_GameObject() for the
// player's generated class list. The macro records class id, base, name,
// instance size and factory, and checks them against the engine class table.
#include <new>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Utilities/BaseAllocator.h"

class Object;
class TypeTreeTransfer;
class BinaryWriteTransfer;
class BinaryReadTransfer;
class PPtrRemapTransfer;

// How Object::CreateInstance enters a new object into the instance-id map.
enum ObjectCreationMode : int {
  // Entered into the map under the object mutex.
  kCreateObjectDefault = 0,
  // Created by a loader that enters it into the map itself later; a given
  // instance id is only stored in the object.
  kCreateObjectFromNonMainThread = 1,
  // The caller already holds the object mutex.
  kCreateObjectDefaultNoLock = 2,
};

typedef Object* (*ObjectFactoryFunction)(BaseAllocator* allocator, ObjectCreationMode mode);

// Creates the class's record unless classID already has one; its base is
// the record of baseClassID when that is registered. Registration runs on the
// main thread during initialisation only.
void RegisterRTTI(int classID, int baseClassID, const char* name, int instanceSize, ObjectFactoryFunction factory,
                  bool isAbstract);
bool IsClassRegistered(int classID);

#define KORVO_DECLARE_CLASS_COMMON(Class, Base, isAbstractClass, factoryExpression)                          \
 public:                                                                                                     \
  typedef Base Super;                                                                                        \
  static constexpr int GetClassIDStatic() { return ClassID(Class); }                                         \
  static const char* GetClassStringStatic() { return #Class; }                                               \
  static constexpr bool IsAbstractStatic() { return isAbstractClass; }                                       \
  int GetClassID() const override { return ClassID(Class); }                                                 \
  /* The register hook: the base first (when not yet registered), then this class. */                        \
  static void RegisterClass() {                                                                              \
    if (!IsClassRegistered(Super::GetClassIDStatic())) Super::RegisterClass();                               \
    RegisterRTTI(ClassID(Class), Super::GetClassIDStatic(), #Class, static_cast<int>(sizeof(Class)),         \
                 factoryExpression, isAbstractClass);                                                        \
  }                                                                                                          \
                                                                                                             \
 private:                                                                                                    \
  static_assert(AgreesWithEngineClassTable(ClassID(Class), #Class, Base::GetClassIDStatic(), isAbstractClass), \
                "class declaration disagrees with the engine class table");                                  \
                                                                                                             \
 public:

// A concrete class: its factory allocates the instance from the given
// allocator and runs the (allocator, mode) constructor.
#define REGISTER_DERIVED_CLASS(Class, Base)                                                   \
 public:                                                                                      \
  /* Returns null when the allocator has no memory. */                                        \
  static Class* Produce(BaseAllocator* allocator, ObjectCreationMode mode) {                  \
    void* memory = allocator->Allocate(sizeof(Class));                                        \
    return memory ? new (memory) Class(allocator, mode) : nullptr;                            \
  }                                                                                           \
  static Object* ProduceObject(BaseAllocator* allocator, ObjectCreationMode mode) {           \
    return Produce(allocator, mode);                                                          \
  }                                                                                           \
  KORVO_DECLARE_CLASS_COMMON(Class, Base, false, &Class::ProduceObject)

// An abstract class: registered without a factory.
#define REGISTER_DERIVED_ABSTRACT_CLASS(Class, Base) KORVO_DECLARE_CLASS_COMMON(Class, Base, true, nullptr)

// Records a class's register, initialize and clean-up hooks (any may be
// null). A second call for an id reports "ClassID: %d is already registered.
// ClassID's have to be unique" and replaces the earlier hooks.
typedef void (*ClassRegistrationHook)();
void ClassRegistry(int classID, ClassRegistrationHook registerHook, ClassRegistrationHook initializeHook,
                   ClassRegistrationHook cleanupHook);

// The registration function of a class, called by the player's class list;
// returns the class id. Use at namespace scope in the class's source file.
// IMPLEMENT_CLASS_HAS_INIT requires static InitializeClass() and CleanupClass().
#define IMPLEMENT_CLASS(Class) IMPLEMENT_CLASS_HOOKS(Class, Class, nullptr, nullptr)
#define IMPLEMENT_CLASS_HAS_INIT(Class) \
  IMPLEMENT_CLASS_HOOKS(Class, Class, &Class::InitializeClass, &Class::CleanupClass)
// For classes inside a namespace: IMPLEMENT_CLASS_IN_NAMESPACE(Korvo, GameObject).
#define IMPLEMENT_CLASS_IN_NAMESPACE(Namespace, Class) \
  IMPLEMENT_CLASS_HOOKS(Class, Namespace::Class, nullptr, nullptr)
#define IMPLEMENT_CLASS_HAS_INIT_IN_NAMESPACE(Namespace, Class) \
  IMPLEMENT_CLASS_HOOKS(Class, Namespace::Class, &Namespace::Class::InitializeClass, &Namespace::Class::CleanupClass)
#define IMPLEMENT_CLASS_HOOKS(Name, QualifiedClass, initializeHook, cleanupHook)          \
  int RegisterClass_##Name() {                                                            \
    ClassRegistry(ClassID(Name), &QualifiedClass::RegisterClass, initializeHook, cleanupHook); \
    return ClassID(Name);                                                                 \
  }
// Declares a registration function (for the generated class list and tests).
#define DECLARE_REGISTER_CLASS(Name) int RegisterClass_##Name();

// The class's one transfer body, visited by every backend. Define it in the
// class's header or .inl as template <class TransferFunction> void
// Class::Transfer(TransferFunction& transfer), calling Super::Transfer first.
#define DECLARE_SERIALIZE(Class) \
 public:                         \
  template <class TransferFunction> \
  void Transfer(TransferFunction& transfer);

// The transfer body plus the four used transfer entry points of Object. The
// serialization layer supplies their definitions (each transfers the object as
// the field "Base" through Transfer); until a class's definitions exist, it
// declares DECLARE_SERIALIZE only.
#define DECLARE_OBJECT_SERIALIZE(Class)                          \
  DECLARE_SERIALIZE(Class)                                       \
  void TransferTypeTree(TypeTreeTransfer& transfer) override;    \
  void TransferWrite(BinaryWriteTransfer& transfer) override;    \
  void TransferRead(BinaryReadTransfer& transfer) override;      \
  void TransferRemap(PPtrRemapTransfer& transfer) override;

// Sets the type-tree node version for backends that record one (only the
// type-tree backend does); a no-op for the others.
template <class TransferFunction>
auto TransferSetVersion(TransferFunction& transfer, int version, int) -> decltype(transfer.SetVersion(version), void()) {
  transfer.SetVersion(version);
}
template <class TransferFunction>
void TransferSetVersion(TransferFunction&, int, long) {}
template <class TransferFunction>
void TransferSetVersion(TransferFunction& transfer, int version) {
  TransferSetVersion(transfer, version, 0);
}
