#pragma once
// The physics bindings' pieces that other scripting code calls: the managed
// Collision a contact message hands to scripts, and the layouts of the
// managed hit and contact records the bindings fill.
#include "Runtime/Math/Vector3.h"

struct Collision;
struct MonoObject;

// A new managed Collision mirrored for the body that receives the record
// (Collision::flipped set: the second body): the other body's rigid body
// and collider, the relative velocity (negated for the first body) and one
// ContactPoint per contact (normals negated and colliders swapped for the
// second body). Null for a null record or without the managed classes.
MonoObject* CollisionToScripting(const Collision* collision);

// The managed RaycastHit and ContactPoint as they lie in memory: the value
// words first, the collider references last. The references are only ever
// written through the collector's write barrier, after every allocation
// their element needs.
struct ManagedRaycastHit {
  Vector3f point;
  Vector3f normal;
  int faceID;
  float distance;
  float barycentricU;
  float barycentricV;
  MonoObject* collider;
};

struct ManagedContactPoint {
  Vector3f point;
  Vector3f normal;
  MonoObject* thisCollider;
  MonoObject* otherCollider;
};

// Tests: called after each element of an all-hits query is complete (null:
// nothing), where a test forces a full collection.
void SetRaycastAllElementHookForTests(void (*hook)());

// The physics component accessors of the GameObject and Component tables:
// the first component deriving from the class, or null. A null or
// destroyed game object or component raises the null-object error.
MonoObject* GameObjectGetRigidbody(MonoObject* gameObject);
MonoObject* GameObjectGetCollider(MonoObject* gameObject);
MonoObject* GameObjectGetConstantForce(MonoObject* gameObject);
MonoObject* GameObjectGetHingeJoint(MonoObject* gameObject);
MonoObject* ComponentGetCollider(MonoObject* component);
