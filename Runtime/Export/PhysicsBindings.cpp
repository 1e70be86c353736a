// Internal calls of KorvoEngine.Physics, Collider, BoxCollider,
// SphereCollider, CapsuleCollider and MeshCollider, the physics component
// accessors of GameObject and Component, and the managed Collision of the
// contact messages.
//
// The queries fill native hit records only. A managed record gets its value
// words copied and its collider wrapper stored through the write barrier,
// after the wrapper exists: making a wrapper can allocate and collect, and
// no managed reference slot ever holds a native pointer.
#include "Runtime/Export/PhysicsBindings.h"

#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsReports.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingArrays.h"
#include "Runtime/Scripting/ScriptingEngineImage.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"

namespace {

// Shortest direction length the Physics raycasts accept; a shorter direction, a zero one or one
// with NaN parts is treated as no hit.
constexpr float kMinimumDirection = 1e-5f;
// Set only through SetRaycastAllElementHookForTests; while null, RaycastAll calls nothing between
// elements.
void (*g_ElementHook)() = nullptr;

// Shared check of the accessors: a null or destroyed wrapper raises the null-object error instead
// of returning, so callers get a reference to a native object.
template <class T>
T& Self(MonoObject* self) {
  T* object = ScriptingObjectTo<T>(self);
  if (!object) RaiseNullExceptionObject(self);
  return *object;
}

// Copies every field of the hit except the collider, which needs a wrapper and a barrier store;
// faceID narrows to the managed int.
void CopyValueWords(const RaycastHit& from, ManagedRaycastHit& to) {
  to.point = from.point;
  to.normal = from.normal;
  to.faceID = static_cast<int>(from.faceID);
  to.distance = from.distance;
  to.barycentricU = from.barycentricU;
  to.barycentricV = from.barycentricV;
}

// Every managed reference slot written in this file goes through here, so the collector learns of
// each new reference.
void StoreReference(MonoObject** slot, MonoObject* value) { mono_gc_wbarrier_generic_store(slot, value); }

// Physics.

mono_bool Physics_INTERNAL_CALL_Internal_Raycast(const Vector3f* origin, const Vector3f* direction,
                                                 ManagedRaycastHit* hit, float distance, int layerMask) {
  // Cleared first so every early false return leaves the caller's hit without a collider left over
  // from an earlier query.
  StoreReference(&hit->collider, nullptr);
  const float length = Magnitude(*direction);
  // Written as a negated comparison so a NaN length also returns false: for direction (0,0,0) the
  // length is 0 and the query ends; for (3,4,0) it is 5 and (0.6,0.8,0) is cast.
  if (!(length > kMinimumDirection)) return false;
  PhysicsManager* manager = GetPhysicsManager();
  // Without a physics manager there is nothing to hit, so the result is false.
  if (!manager) return false;
  RaycastHit found;
  // The mask is reinterpreted bit for bit: -1 becomes 0xFFFFFFFF and selects every layer.
  if (!manager->Raycast(*origin, *direction / length, distance, found, static_cast<uint32_t>(layerMask)))
    return false;
  MonoObject* wrapper = ObjectToScriptingObject(found.collider);
  CopyValueWords(found, *hit);
  StoreReference(&hit->collider, wrapper);
  return true;
}

MonoArray* Physics_INTERNAL_CALL_RaycastAll(const Vector3f* origin, const Vector3f* direction, float distance,
                                            int layerMask) {
  // Without the managed RaycastHit class no array can be made, so null is returned rather than an
  // empty array.
  MonoClass* hitClass = GetCommonScriptingClasses().raycastHit;
  if (!hitClass) return nullptr;
  std::vector<RaycastHit> hits;
  const float length = Magnitude(*direction);
  PhysicsManager* manager = GetPhysicsManager();
  // A too-short direction or a missing manager leaves hits empty, which yields a zero-length
  // array, not null.
  if (length > kMinimumDirection && manager)
    hits = manager->RaycastAll(*origin, *direction / length, distance, static_cast<uint32_t>(layerMask));
  // Allocated before any wrapper; a new managed array starts zeroed, so collider slots not yet
  // filled read as null.
  MonoArray* array = mono_array_new(mono_domain_get(), hitClass, hits.size());
  for (size_t i = 0; i < hits.size(); ++i) {
    MonoObject* wrapper = ObjectToScriptingObject(hits[i].collider);
    // The element address is taken only after the wrapper exists, so no pointer into the array is
    // held across that allocation.
    auto* element = static_cast<ManagedRaycastHit*>(GetScriptingArrayElementAddress(array, sizeof(ManagedRaycastHit), i));
    CopyValueWords(hits[i], *element);
    StoreReference(&element->collider, wrapper);
    // Runs once per finished element, so a collection forced here sees every earlier element
    // complete.
    if (g_ElementHook) g_ElementHook();
  }
  return array;
}

// Collider.

mono_bool Collider_INTERNAL_CALL_Internal_Raycast(MonoObject* collider, const Ray* ray, ManagedRaycastHit* hit,
                                                  float distance) {
  // Cleared before Self can raise or the query can fail, so no path leaves an earlier collider in
  // the hit.
  StoreReference(&hit->collider, nullptr);
  Collider& self = Self<Collider>(collider);
  RaycastHit found;
  // The ray's direction and the distance reach the collider unchanged, without the length check
  // and normalizing of the Physics query.
  if (!self.Raycast(ray->origin, ray->direction, distance, found)) return false;
  CopyValueWords(found, *hit);
  // The hit collider is the calling collider itself, so its existing wrapper is stored and nothing
  // is allocated between copy and store.
  StoreReference(&hit->collider, collider);
  return true;
}

mono_bool Collider_get_isTrigger(MonoObject* self) { return Self<Collider>(self).GetIsTrigger(); }
// Any nonzero managed boolean counts as true.
void Collider_set_isTrigger(MonoObject* self, mono_bool value) { Self<Collider>(self).SetIsTrigger(value != 0); }

MonoObject* Collider_get_attachedRigidbody(MonoObject* self) {
  Collider& collider = Self<Collider>(self);
  // A collider with no shape reports no rigid body, without asking for one.
  return collider.GetShape() ? ObjectToScriptingObject(collider.GetAttachedRigidbody()) : nullptr;
}

// The primitive colliders.

void BoxCollider_INTERNAL_get_size(MonoObject* self, Vector3f* value) { *value = Self<BoxCollider>(self).GetSize(); }
// The vector accessors of these colliders take the managed struct by pointer: getters write
// through it, setters read from it and pass the value on unchanged, with no range check here.
void BoxCollider_INTERNAL_set_size(MonoObject* self, const Vector3f* value) { Self<BoxCollider>(self).SetSize(*value); }
void BoxCollider_INTERNAL_get_center(MonoObject* self, Vector3f* value) { *value = Self<BoxCollider>(self).GetCenter(); }
void BoxCollider_INTERNAL_set_center(MonoObject* self, const Vector3f* value) {
  Self<BoxCollider>(self).SetCenter(*value);
}

float SphereCollider_get_radius(MonoObject* self) { return Self<SphereCollider>(self).GetRadius(); }
void SphereCollider_set_radius(MonoObject* self, float value) { Self<SphereCollider>(self).SetRadius(value); }
void SphereCollider_INTERNAL_get_center(MonoObject* self, Vector3f* value) {
  *value = Self<SphereCollider>(self).GetCenter();
}
void SphereCollider_INTERNAL_set_center(MonoObject* self, const Vector3f* value) {
  Self<SphereCollider>(self).SetCenter(*value);
}

float CapsuleCollider_get_radius(MonoObject* self) { return Self<CapsuleCollider>(self).GetRadius(); }
void CapsuleCollider_set_radius(MonoObject* self, float value) { Self<CapsuleCollider>(self).SetRadius(value); }
float CapsuleCollider_get_height(MonoObject* self) { return Self<CapsuleCollider>(self).GetHeight(); }
void CapsuleCollider_set_height(MonoObject* self, float value) { Self<CapsuleCollider>(self).SetHeight(value); }
// The capsule's direction crosses as a plain int and is passed on as given.
int CapsuleCollider_get_direction(MonoObject* self) { return Self<CapsuleCollider>(self).GetDirection(); }
void CapsuleCollider_set_direction(MonoObject* self, int value) { Self<CapsuleCollider>(self).SetDirection(value); }
void CapsuleCollider_INTERNAL_get_center(MonoObject* self, Vector3f* value) {
  *value = Self<CapsuleCollider>(self).GetCenter();
}
void CapsuleCollider_INTERNAL_set_center(MonoObject* self, const Vector3f* value) {
  Self<CapsuleCollider>(self).SetCenter(*value);
}

// MeshCollider.

MonoObject* MeshCollider_get_sharedMesh(MonoObject* self) {
  return ObjectToScriptingObject(Self<MeshCollider>(self).GetSharedMesh());
}
void MeshCollider_set_sharedMesh(MonoObject* self, MonoObject* mesh) {
  MeshCollider& collider = Self<MeshCollider>(self);
  Mesh* shared = ScriptingObjectTo<Mesh>(mesh);
  // The collider is given the mesh's instance ID, not a pointer; a null or destroyed mesh gives ID
  // 0.
  collider.SetSharedMesh(shared ? shared->GetInstanceID() : 0);
}
mono_bool MeshCollider_get_convex(MonoObject* self) { return Self<MeshCollider>(self).GetConvex(); }
void MeshCollider_set_convex(MonoObject* self, mono_bool value) { Self<MeshCollider>(self).SetConvex(value != 0); }
mono_bool MeshCollider_get_smoothSphereCollisions(MonoObject* self) {
  return Self<MeshCollider>(self).GetSmoothSphereCollisions();
}
void MeshCollider_set_smoothSphereCollisions(MonoObject* self, mono_bool value) {
  Self<MeshCollider>(self).SetSmoothSphereCollisions(value != 0);
}

// Builds one entry from a class and member: PHYSICS_CALL(Collider, get_isTrigger) names
// "KorvoEngine.Collider::get_isTrigger" and binds Collider_get_isTrigger, so each function's name
// must match its managed member.
#define PHYSICS_CALL(klass, member) {"KorvoEngine." #klass "::" #member, SCRIPTING_CALL(klass##_##member)}

// One table per managed class, each handed out by its own Get...Bindings function below.
const InternalCall kPhysicsCalls[] = {
    PHYSICS_CALL(Physics, INTERNAL_CALL_Internal_Raycast),
    PHYSICS_CALL(Physics, INTERNAL_CALL_RaycastAll),
};

const InternalCall kColliderCalls[] = {
    PHYSICS_CALL(Collider, INTERNAL_CALL_Internal_Raycast),
    PHYSICS_CALL(Collider, get_isTrigger),
    PHYSICS_CALL(Collider, set_isTrigger),
    PHYSICS_CALL(Collider, get_attachedRigidbody),
};

const InternalCall kBoxColliderCalls[] = {
    PHYSICS_CALL(BoxCollider, INTERNAL_get_size),
    PHYSICS_CALL(BoxCollider, INTERNAL_set_size),
    PHYSICS_CALL(BoxCollider, INTERNAL_get_center),
    PHYSICS_CALL(BoxCollider, INTERNAL_set_center),
};

const InternalCall kSphereColliderCalls[] = {
    PHYSICS_CALL(SphereCollider, get_radius),
    PHYSICS_CALL(SphereCollider, set_radius),
    PHYSICS_CALL(SphereCollider, INTERNAL_get_center),
    PHYSICS_CALL(SphereCollider, INTERNAL_set_center),
};

const InternalCall kCapsuleColliderCalls[] = {
    PHYSICS_CALL(CapsuleCollider, get_radius),
    PHYSICS_CALL(CapsuleCollider, set_radius),
    PHYSICS_CALL(CapsuleCollider, get_height),
    PHYSICS_CALL(CapsuleCollider, set_height),
    PHYSICS_CALL(CapsuleCollider, get_direction),
    PHYSICS_CALL(CapsuleCollider, set_direction),
    PHYSICS_CALL(CapsuleCollider, INTERNAL_get_center),
    PHYSICS_CALL(CapsuleCollider, INTERNAL_set_center),
};

const InternalCall kMeshColliderCalls[] = {
    PHYSICS_CALL(MeshCollider, get_sharedMesh),
    PHYSICS_CALL(MeshCollider, set_sharedMesh),
    PHYSICS_CALL(MeshCollider, get_convex),
    PHYSICS_CALL(MeshCollider, set_convex),
    PHYSICS_CALL(MeshCollider, get_smoothSphereCollisions),
    PHYSICS_CALL(MeshCollider, set_smoothSphereCollisions),
};

// Negation flips the sign bit, so a zero becomes a negative zero.
Vector3f Negated(const Vector3f& v) { return Vector3f(-v.x, -v.y, -v.z); }

// Sets a reference field by name on the object's own class; a field not found is skipped silently
// and keeps its default.
void SetObjectField(MonoObject* object, const char* name, MonoObject* value) {
  if (MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), name))
    mono_field_set_value(object, field, value);
}

}  // namespace

// Tests install a hook here; passing null removes it.
void SetRaycastAllElementHookForTests(void (*hook)()) { g_ElementHook = hook; }

InternalCallTable GetPhysicsBindings() { return MakeInternalCallTable(kPhysicsCalls); }
InternalCallTable GetColliderBindings() { return MakeInternalCallTable(kColliderCalls); }
InternalCallTable GetBoxColliderBindings() { return MakeInternalCallTable(kBoxColliderCalls); }
InternalCallTable GetSphereColliderBindings() { return MakeInternalCallTable(kSphereColliderCalls); }
InternalCallTable GetCapsuleColliderBindings() { return MakeInternalCallTable(kCapsuleColliderCalls); }
InternalCallTable GetMeshColliderBindings() { return MakeInternalCallTable(kMeshColliderCalls); }

// Like Self inside the namespace, these raise on a null or destroyed wrapper rather than return.
static Korvo::GameObject& SelfGameObjectOrRaise(MonoObject* self) {
  Korvo::GameObject* gameObject = ScriptingObjectTo<Korvo::GameObject>(self);
  if (!gameObject) RaiseNullExceptionObject(self);
  return *gameObject;
}

static Korvo::Component& SelfComponentOrRaise(MonoObject* self) {
  Korvo::Component* component = ScriptingObjectTo<Korvo::Component>(self);
  if (!component) RaiseNullExceptionObject(self);
  return *component;
}

// The component accessors.

static MonoObject* PhysicsComponentOf(MonoObject* gameObjectWrapper, int classID) {
  // The game object is checked first, so a null or destroyed one raises before any component
  // lookup.
  return ObjectToScriptingObject(QueryComponentByClassID(SelfGameObjectOrRaise(gameObjectWrapper), classID));
}
MonoObject* GameObjectGetRigidbody(MonoObject* self) { return PhysicsComponentOf(self, ClassID(Rigidbody)); }
MonoObject* GameObjectGetCollider(MonoObject* self) { return PhysicsComponentOf(self, ClassID(Collider)); }
MonoObject* GameObjectGetConstantForce(MonoObject* self) { return PhysicsComponentOf(self, ClassID(ConstantForce)); }
MonoObject* GameObjectGetHingeJoint(MonoObject* self) { return PhysicsComponentOf(self, ClassID(HingeJoint)); }
// Raises for a component without game object, as the other accessors do.
MonoObject* ComponentGetCollider(MonoObject* self) {
  // A live component may still lack a game object; that case raises its own message instead of
  // dereferencing null.
  Korvo::GameObject* gameObject = SelfComponentOrRaise(self).GetGameObjectPtr();
  if (!gameObject) RaiseKorvoException("The component is not attached to any game object!");
  return ObjectToScriptingObject(QueryComponentByClassID(*gameObject, ClassID(Collider)));
}


MonoObject* CollisionToScripting(const Collision* collision) {
  const CommonMonoTypes& classes = GetCommonScriptingClasses();
  // A null record or a missing managed Collision or ContactPoint class gives null before anything
  // is allocated.
  if (!collision || !classes.collision || !classes.contactPoint) return nullptr;
  // With flipped set, other is 0 and the velocity stays as recorded; with flipped 0, other is 1
  // and the velocity is negated.
  const bool second = collision->flipped != 0;
  const int other = second ? 0 : 1;
  MonoObject* result = mono_object_new(mono_domain_get(), classes.collision);
  if (!result) return nullptr;
  const Vector3f velocity = second ? collision->relativeVelocity : Negated(collision->relativeVelocity);
  // A value field: mono_field_set_value copies the three floats from the pointer, and the
  // const_cast only meets its non-const parameter. A field not found is skipped.
  if (MonoClassField* field = mono_class_get_field_from_name(classes.collision, "m_RelativeVelocity"))
    mono_field_set_value(result, field, const_cast<Vector3f*>(&velocity));
  SetObjectField(result, "m_Rigidbody", ObjectToScriptingObject(collision->rigidbodies[other]));
  SetObjectField(result, "m_Collider", ObjectToScriptingObject(collision->colliders[other]));
  const std::vector<ContactPointRecord>& contacts = collision->contacts;
  // One ContactPoint per recorded contact; a record with no contacts still gets an empty array in
  // m_Contacts.
  MonoArray* array = mono_array_new(mono_domain_get(), classes.contactPoint, contacts.size());
  // The array is stored in the result before its elements are filled, so each element write below
  // lands in an array the Collision already references.
  SetObjectField(result, "m_Contacts", reinterpret_cast<MonoObject*>(array));
  for (size_t i = 0; i < contacts.size(); ++i) {
    const ContactPointRecord& contact = contacts[i];
    // Both collider wrappers are made before the element address is taken; for a flipped record
    // thisCollider and otherCollider trade places.
    MonoObject* thisWrapper = ObjectToScriptingObject(second ? contact.otherCollider : contact.thisCollider);
    MonoObject* otherWrapper = ObjectToScriptingObject(second ? contact.thisCollider : contact.otherCollider);
    auto* element =
        static_cast<ManagedContactPoint*>(GetScriptingArrayElementAddress(array, sizeof(ManagedContactPoint), i));
    element->point = contact.point;
    // The normal is negated exactly when the colliders are swapped above.
    element->normal = second ? Negated(contact.normal) : contact.normal;
    StoreReference(&element->thisCollider, thisWrapper);
    StoreReference(&element->otherCollider, otherWrapper);
  }
  return result;
}
