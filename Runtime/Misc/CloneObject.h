#pragma once
// Copies of objects and of whole game-object hierarchies, and the delayed
// destruction of objects. A copy is made field by field: each source is
// written with the binary writer and read back into a new object of its
// class, keeping every reference as it was; then references to sources are
// redirected to their copies (clearable references become null, internal
// ones to objects outside the copied set become null, so a copied root has
// no parent; shared assets and everything else outside the set stay).
// Copies are owned by the caller's scene like any created object. Main
// thread only.
#include <utility>
#include <vector>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/RemapFunctors.h"

class Object;
class Transform;
namespace Korvo {
class Component;
class GameObject;
}  // namespace Korvo

// (source instance id, copy instance id), sorted by source id once the
// copies exist.
typedef RemapFunctorVectorMap::InstanceIDMap CloneRemapTable;

// Copies the source, or the whole hierarchy of the game object it is or sits
// on, adding one pair per copy to remap. Answers the source's copy; null
// (with nothing copied and remap as it was) when some collected object's
// class cannot be produced. The copies are not renamed and have not had
// their post-load step: the caller runs AwakeClonedObjects.
Object* CloneObjectGraph(Object& source, CloneRemapTable& remap);
// CloneObjectGraph, then the copy's name + "(Clone)" and, when the copy's
// game object has a Transform, its world position and then world rotation.
// Null when nothing was copied.
Object* InstantiatePlaced(Object& source, const Vector3f& position, const Quaternionf& rotation,
                          CloneRemapTable& remap);
// InstantiatePlaced with a table of its own, then AwakeClonedObjects.
// Null when nothing was copied or the copy did not survive its post-load.
Object* Instantiate(Object& source, const Vector3f& position, const Quaternionf& rotation);
// CloneObjectGraph with a table of its own, the copy named name + "(Clone)",
// then AwakeClonedObjects. Null when nothing was copied or the copy did not
// survive its post-load.
Object* CloneObject(Object& source);
// Clears the hide flags of every copy in remap and runs their PostLoad
// (kPostLoadCreated) in the awake queue's class order, within a class in
// table order.
void AwakeClonedObjects(const CloneRemapTable& remap);

// Appends the transform's game object, its components in list order, then
// the same for each child in order, depth first: every game object precedes
// its components and its children. Entries that do not resolve are skipped.
void CollectHierarchyObjects(Transform& transform, std::vector<Object*>& objects);

// The object when its class derives from GameObject (Component); else null.
Korvo::GameObject* ToGameObject(Object* object);
Korvo::Component* ToComponent(Object* object);

// Destroys the object (DestroyObjectImmediate) through the delayed-call
// manager once delay seconds have passed: never before the manager's next
// pass, even for a delay of 0. Nothing is scheduled without a manager.
void DestroyObjectDelayed(Object* object, float delay);
