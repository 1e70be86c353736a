// Internal calls of KorvoEngine.Quaternion, KorvoEngine.Matrix4x4 and
// KorvoEngine.Vector3: the value types' operations that need the engine's
// math. The managed and native layouts are the same, so values pass as the
// native structs (by reference in, by value out). None raises an exception.
#include <cmath>

#include "Runtime/Export/BindingRegistration.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingCallBarrier.h"
#include "Runtime/Utilities/LogAssert.h"

namespace {

// Values are copied as raw bytes across the boundary, so the native sizes must equal the managed
// structs: 3, 4 and 16 floats.
static_assert(sizeof(Vector3f) == 12 && sizeof(Quaternionf) == 16 && sizeof(Matrix4x4f) == 64,
              "managed value types are copied as raw memory");

// AngleAxis returns identity for an axis this short or shorter.
constexpr float kMinAxisLength = 0.000001f;
// FromToRotation and LookRotation treat vectors shorter than this as zero.
constexpr float kMinVectorLength = 0.00001f;

// Clamps to [0, 1]: 1.5 becomes 1 and -0.2 becomes 0; NaN fails both comparisons and passes
// through unchanged.
float ClampUnit(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

// The conjugate equals the inverse only for a unit quaternion; non-unit input is not rescaled.
Quaternionf Quaternion_INTERNAL_CALL_Inverse(const Quaternionf& q) { return Conjugate(q); }

Quaternionf Quaternion_INTERNAL_CALL_Lerp(const Quaternionf& a, const Quaternionf& b, float t) {
  return Lerp(a, b, ClampUnit(t));
}

Quaternionf Quaternion_INTERNAL_CALL_Slerp(const Quaternionf& a, const Quaternionf& b, float t) {
  return Slerp(a, b, ClampUnit(t));
}

Quaternionf Quaternion_INTERNAL_CALL_Internal_FromEulerRad(const Vector3f& euler) { return EulerToQuaternion(euler); }

Vector3f Quaternion_INTERNAL_CALL_Internal_ToEulerRad(const Quaternionf& q) {
  // Normalized first, so a quaternion that isn't unit length still converts to angles.
  return QuaternionToEuler(NormalizeSafe(q));
}

Quaternionf Quaternion_INTERNAL_CALL_AngleAxis(float angle, const Vector3f& axis) {
  // Degrees to radians in the order and precision scripts have always seen.
  const float turns = angle / 360.0f;
  const float halfTurns = turns * 2.0f;
  // Example: angle 90 gives turns 0.25, halfTurns 0.5 and radians 1.5707964.
  const float radians = halfTurns * 3.1415927f;
  const float length = Magnitude(axis);
  // A near-zero axis gives identity instead of a division by a tiny length.
  if (length <= kMinAxisLength) return Quaternionf::identity();
  // The axis is normalized, so its length doesn't scale the rotation.
  return AxisAngleToQuaternion(axis / length, radians);
}

Quaternionf Quaternion_INTERNAL_CALL_FromToRotation(const Vector3f& from, const Vector3f& to) {
  // If either vector is near zero there is no direction, and the answer is identity.
  if (Magnitude(from) < kMinVectorLength || Magnitude(to) < kMinVectorLength) return Quaternionf::identity();
  return FromToQuaternion(from, to);
}

Quaternionf Quaternion_INTERNAL_CALL_LookRotation(const Vector3f& forward, const Vector3f& upwards) {
  Quaternionf result = Quaternionf::identity();
  // The fallback below runs only when the direct conversion reports failure.
  if (LookRotationToQuaternion(forward, upwards, &result)) return result;
  const float length = Magnitude(forward);
  if (length > kMinVectorLength) {
    // Forward parallel to upwards: any rotation that faces forward will do.
    Matrix3x3f m;
    // Turns the z axis onto forward and ignores upwards entirely.
    m.SetFromToRotation(Vector3f::zAxis, forward / length);
    MatrixToQuaternion(m, result);
    return result;
  }
  // A zero forward vector is only logged; no exception is raised, and result is returned as it
  // stands.
  ReportLogMessageString("Look rotation viewing vector is zero", 0,
                         "Runtime/ExportGenerated/iPhonePlayer-armv6/KorvoEngineMath", 1084, kLog);
  return result;
}

Matrix4x4f Matrix4x4_INTERNAL_CALL_Inverse(const Matrix4x4f& m) {
  Matrix4x4f inverse;
  Matrix4x4f::Invert_Full(m, inverse);  // all zeros when singular
  return inverse;
}

Matrix4x4f Matrix4x4_INTERNAL_CALL_TRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale) {
  Matrix4x4f m;
  // Builds the matrix from position, rotation and scale in one call.
  m.SetTRS(position, rotation, scale);
  return m;
}

Vector3f Vector3_INTERNAL_CALL_Slerp(const Vector3f& a, const Vector3f& b, float t) {
  // t is clamped like the quaternion Slerp, so the result never goes past a or b.
  return Slerp(a, b, ClampUnit(t));
}

// Builds the name "KorvoEngine.<klass>::<member>" and the function name klass_member from the same
// two tokens.
#define KORVO_CALL(klass, member) {"KorvoEngine." #klass "::" #member, SCRIPTING_CALL(klass##_##member)}

const InternalCall kQuaternionCalls[] = {
    KORVO_CALL(Quaternion, INTERNAL_CALL_Inverse),
    KORVO_CALL(Quaternion, INTERNAL_CALL_Lerp),
    KORVO_CALL(Quaternion, INTERNAL_CALL_Slerp),
    KORVO_CALL(Quaternion, INTERNAL_CALL_Internal_FromEulerRad),
    KORVO_CALL(Quaternion, INTERNAL_CALL_Internal_ToEulerRad),
    KORVO_CALL(Quaternion, INTERNAL_CALL_AngleAxis),
    KORVO_CALL(Quaternion, INTERNAL_CALL_FromToRotation),
    KORVO_CALL(Quaternion, INTERNAL_CALL_LookRotation),
};

const InternalCall kMatrix4x4Calls[] = {
    KORVO_CALL(Matrix4x4, INTERNAL_CALL_Inverse),
    KORVO_CALL(Matrix4x4, INTERNAL_CALL_TRS),
};

const InternalCall kVector3Calls[] = {
    KORVO_CALL(Vector3, INTERNAL_CALL_Slerp),
};

#undef KORVO_CALL

}  // namespace

// Each managed value type gets its own table, so the three are registered separately.
InternalCallTable GetQuaternionBindings() { return MakeInternalCallTable(kQuaternionCalls); }
InternalCallTable GetMatrix4x4Bindings() { return MakeInternalCallTable(kMatrix4x4Calls); }
InternalCallTable GetVector3Bindings() { return MakeInternalCallTable(kVector3Calls); }
