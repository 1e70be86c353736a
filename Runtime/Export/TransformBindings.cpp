// Internal calls of KorvoEngine.Transform. Value types travel by reference
// with the engine's own layouts.
#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace {

// Turns the managed wrapper into its native Transform, and raises the script null exception when
// there is none.
Transform& Self(MonoObject* self) {
  Transform* transform = ScriptingObjectTo<Transform>(self);
  if (!transform) RaiseNullExceptionObject(self);
  return *transform;
}

// Each getter writes its result through the caller's pointer, and each setter reads the value that
// its pointer refers to.
void Transform_INTERNAL_get_position(MonoObject* self, Vector3f* value) { *value = Self(self).GetPosition(); }
void Transform_INTERNAL_set_position(MonoObject* self, const Vector3f* value) { Self(self).SetPosition(*value); }
void Transform_INTERNAL_get_rotation(MonoObject* self, Quaternionf* value) { *value = Self(self).GetRotation(); }
void Transform_INTERNAL_set_rotation(MonoObject* self, const Quaternionf* value) { Self(self).SetRotation(*value); }
void Transform_INTERNAL_get_localPosition(MonoObject* self, Vector3f* value) { *value = Self(self).GetLocalPosition(); }
void Transform_INTERNAL_set_localPosition(MonoObject* self, const Vector3f* value) {
  Self(self).SetLocalPosition(*value);
}
void Transform_INTERNAL_get_localRotation(MonoObject* self, Quaternionf* value) { *value = Self(self).GetLocalRotation(); }
void Transform_INTERNAL_set_localRotation(MonoObject* self, const Quaternionf* value) {
  Self(self).SetLocalRotation(*value);
}
void Transform_INTERNAL_get_localScale(MonoObject* self, Vector3f* value) { *value = Self(self).GetLocalScale(); }
void Transform_INTERNAL_set_localScale(MonoObject* self, const Vector3f* value) { Self(self).SetLocalScale(*value); }
void Transform_INTERNAL_get_localEulerAngles(MonoObject* self, Vector3f* value) {
  *value = Self(self).GetLocalEulerAngles();
}
void Transform_INTERNAL_set_localEulerAngles(MonoObject* self, const Vector3f* value) {
  Self(self).SetLocalEulerAngles(*value);
}
// Only a getter is bound for lossy scale; the table has no setter for it, so scripts can read it
// but not assign it.
void Transform_INTERNAL_get_lossyScale(MonoObject* self, Vector3f* value) { *value = Self(self).GetLossyScale(); }
void Transform_INTERNAL_get_localToWorldMatrix(MonoObject* self, Matrix4x4f* value) {
  *value = Self(self).GetLocalToWorldMatrix();
}
void Transform_INTERNAL_get_worldToLocalMatrix(MonoObject* self, Matrix4x4f* value) {
  *value = Self(self).GetWorldToLocalMatrix();
}

// These four take their vector by pointer but return the result by value.
Vector3f Transform_INTERNAL_CALL_TransformPoint(MonoObject* self, const Vector3f* v) {
  return Self(self).TransformPoint(*v);
}
Vector3f Transform_INTERNAL_CALL_InverseTransformPoint(MonoObject* self, const Vector3f* v) {
  return Self(self).InverseTransformPoint(*v);
}
Vector3f Transform_INTERNAL_CALL_TransformDirection(MonoObject* self, const Vector3f* v) {
  return Self(self).TransformDirection(*v);
}
Vector3f Transform_INTERNAL_CALL_InverseTransformDirection(MonoObject* self, const Vector3f* v) {
  return Self(self).InverseTransformDirection(*v);
}

// The angle goes on as given, in radians, with no conversion here.
void Transform_INTERNAL_CALL_RotateAround(MonoObject* self, const Vector3f* axis, float radians) {
  Self(self).RotateAround(*axis, radians);
}
void Transform_INTERNAL_CALL_RotateAroundLocal(MonoObject* self, const Vector3f* axis, float radians) {
  Self(self).RotateAroundLocal(*axis, radians);
}

// This one function is bound twice in the table: as the property getter get_childCount and as the
// method GetChildCount.
int Transform_GetChildCount(MonoObject* self) { return Self(self).GetChildrenCount(); }

MonoObject* Transform_get_parent(MonoObject* self) { return ObjectToScriptingObject(Self(self).GetParent()); }

// World pose kept; a refused move (a cycle) leaves the hierarchy as it was.
void Transform_set_parent(MonoObject* self, MonoObject* parent) {
  // A null wrapper, or one with no native Transform, is passed on as nullptr. Detaching uses the
  // same nullptr for a parent, as DetachChildren does.
  Transform& transform = Self(self);
  transform.SetParent(ScriptingObjectTo<Transform>(parent));
}

// GetRoot returns a reference, so its address is taken; the pointer handed to
// ObjectToScriptingObject is never null here.
MonoObject* Transform_get_root(MonoObject* self) { return ObjectToScriptingObject(&Self(self).GetRoot()); }

// Ends when a pass frees nothing: a child that cannot be moved (or that no
// longer resolves) would otherwise be retried for ever.
void Transform_DetachChildren(MonoObject* self) {
  Transform& transform = Self(self);
  // Each pass detaches child 0, because detaching moves the remaining children down. With three
  // children the count goes 3, 2, 1, 0 over three passes.
  while (transform.GetChildrenCount() > 0) {
    const int before = transform.GetChildrenCount();
    Transform* child = transform.GetChild(0);
    // The loop stops on any of three cases: a missing child, a SetParent that reports failure, or
    // a count that did not drop.
    if (!child || !child->SetParent(nullptr) || transform.GetChildrenCount() >= before) break;
  }
}

// Unlike set_parent, a null parent here is an error: it raises rather than being treated as the
// root.
mono_bool Transform_IsChildOf(MonoObject* self, MonoObject* parent) {
  Transform& transform = Self(self);
  Transform* other = ScriptingObjectTo<Transform>(parent);
  if (!other) RaiseNullExceptionObject(parent);
  return transform.IsChildOf(*other);
}

// The temporary std::string lives until the end of the full expression, so the C string stays
// valid for the whole Find call.
MonoObject* Transform_Find(MonoObject* self, MonoString* name) {
  Transform& transform = Self(self);
  return ObjectToScriptingObject(transform.Find(MonoStringToCpp(name).c_str()));
}

MonoObject* Transform_GetChild(MonoObject* self, int index) {
  Transform& transform = Self(self);
  // The index is checked against the child count first, so GetChild never sees an out-of-range
  // index. With two children, index 2 raises.
  if (index < 0 || index >= transform.GetChildrenCount()) RaiseKorvoException("Transform child out of bounds");
  return ObjectToScriptingObject(transform.GetChild(index));
}

void Transform_INTERNAL_CALL_LookAt(MonoObject* self, const Vector3f* target, const Vector3f* up) {
  // The direction is taken from the world position, so the target is a world point whatever the
  // parent is. Up is used as given.
  const Vector3f forward = *target - Self(self).GetPosition();
  Quaternionf rotation;
  if (!LookRotationToQuaternion(forward, *up, &rotation)) {
    // Zero or parallel to up: turn the z axis onto it by the shortest arc,
    // unless the target sits on the transform itself.
    const float length = Magnitude(forward);
    // Below 1e-5 the method returns before SetRotation, so the transform keeps its current
    // rotation.
    if (length <= 1e-5f) return;
    Matrix3x3f matrix;
    // Dividing by the length normalizes the direction. For example, forward (0, 0, 5) becomes (0,
    // 0, 1), and the from-to rotation is the identity.
    matrix.SetFromToRotation(Vector3f(0.0f, 0.0f, 1.0f), forward / length);
    MatrixToQuaternion(matrix, rotation);
  }
  // The transform is resolved again here; this is the same wrapper as in the first line, so the
  // same transform is rotated.
  Self(self).SetRotation(rotation);
}

#define TRANSFORM_CALL(name) {"KorvoEngine.Transform::" #name, SCRIPTING_CALL(Transform_##name)}
// TRANSFORM_CALL pastes the suffix into both names. get_childCount is spelled out in full because
// its native function is Transform_GetChildCount, which the macro would not produce.
const InternalCall kTransformCalls[] = {
    TRANSFORM_CALL(INTERNAL_get_position),
    TRANSFORM_CALL(INTERNAL_set_position),
    TRANSFORM_CALL(INTERNAL_get_localPosition),
    TRANSFORM_CALL(INTERNAL_set_localPosition),
    TRANSFORM_CALL(INTERNAL_get_localEulerAngles),
    TRANSFORM_CALL(INTERNAL_set_localEulerAngles),
    TRANSFORM_CALL(INTERNAL_get_rotation),
    TRANSFORM_CALL(INTERNAL_set_rotation),
    TRANSFORM_CALL(INTERNAL_get_localRotation),
    TRANSFORM_CALL(INTERNAL_set_localRotation),
    TRANSFORM_CALL(INTERNAL_get_localScale),
    TRANSFORM_CALL(INTERNAL_set_localScale),
    TRANSFORM_CALL(get_parent),
    TRANSFORM_CALL(set_parent),
    TRANSFORM_CALL(INTERNAL_get_worldToLocalMatrix),
    TRANSFORM_CALL(INTERNAL_get_localToWorldMatrix),
    TRANSFORM_CALL(INTERNAL_CALL_RotateAround),
    TRANSFORM_CALL(INTERNAL_CALL_RotateAroundLocal),
    TRANSFORM_CALL(INTERNAL_CALL_LookAt),
    TRANSFORM_CALL(INTERNAL_CALL_TransformDirection),
    TRANSFORM_CALL(INTERNAL_CALL_InverseTransformDirection),
    TRANSFORM_CALL(INTERNAL_CALL_TransformPoint),
    TRANSFORM_CALL(INTERNAL_CALL_InverseTransformPoint),
    TRANSFORM_CALL(get_root),
    {"KorvoEngine.Transform::get_childCount", SCRIPTING_CALL(Transform_GetChildCount)},
    TRANSFORM_CALL(DetachChildren),
    TRANSFORM_CALL(Find),
    TRANSFORM_CALL(INTERNAL_get_lossyScale),
    TRANSFORM_CALL(IsChildOf),
    TRANSFORM_CALL(GetChild),
    TRANSFORM_CALL(GetChildCount),
};
#undef TRANSFORM_CALL

}  // namespace

// Hands out the Transform table built above.
InternalCallTable GetTransformBindings() { return MakeInternalCallTable(kTransformCalls); }
