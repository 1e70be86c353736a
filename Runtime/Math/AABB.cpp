/*
 * Implements the bounding-box operations. Each transform maps the centre as a point and builds
 * each new half size as a sum of absolute matrix entries times the old half sizes, so the result
 * encloses the moved box. Encapsulate works through corner form and converts back.
 */
#include "Runtime/Math/AABB.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

const AABB AABB::zero(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));

namespace {
// Example: a 90 degree turn about z, with rows (0,-1,0), (1,0,0), (0,0,1), takes extent (1,2,3) to
// (2,1,3).
Vector3f AbsRowsTimesExtent(const Matrix3x3f& m, const Vector3f& extent) {
  Vector3f result;
  for (int i = 0; i < 3; ++i)
    result[i] = Abs(m.Get(i, 0)) * extent.x + Abs(m.Get(i, 1)) * extent.y + Abs(m.Get(i, 2)) * extent.z;
  return result;
}
}  // namespace

void MinMaxAABB::Init() {
  m_Min = Vector3f::infinityVec;
  m_Max = -Vector3f::infinityVec;
}

void AABB::Encapsulate(const Vector3f& point) {
  // Example: AABB::zero grown by (2,0,0) has centre (1,0,0) and extent (1,0,0).
  MinMaxAABB box(GetMin(), GetMax());
  box.Encapsulate(point);
  FromMinMaxAABB(box);
}

void TransformAABB(const AABB& box, const Matrix4x4f& matrix, AABB& result) {
  // Both the extent and the centre are read from box before result is written, so result may be
  // the same object as box.
  const Vector3f extent = box.m_Extent;
  Vector3f newExtent;
  for (int i = 0; i < 3; ++i)
    newExtent[i] = Abs(matrix.Get(i, 0)) * extent.x + Abs(matrix.Get(i, 1)) * extent.y +
                   Abs(matrix.Get(i, 2)) * extent.z;
  result.m_Center = matrix.MultiplyPoint3(box.m_Center);
  result.m_Extent = newExtent;
}

void TransformAABB(const AABB& box, const Matrix3x3f& rotation, AABB& result) {
  const Vector3f newExtent = AbsRowsTimesExtent(rotation, box.m_Extent);
  result.m_Center = rotation.MultiplyPoint3(box.m_Center);
  result.m_Extent = newExtent;
}

void TransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& result) {
  Matrix3x3f m;
  QuaternionToMatrix(rotation, m);
  const Vector3f newExtent = AbsRowsTimesExtent(m, box.m_Extent);
  // The box is rotated first and then moved by position.
  result.m_Center = m.MultiplyPoint3(box.m_Center) + position;
  result.m_Extent = newExtent;
}

void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& result) {
  Matrix3x3f m;
  // The conjugate undoes the rotation only for a unit quaternion. Position is subtracted before
  // rotating, which reverses the forward order.
  QuaternionToMatrix(Conjugate(rotation), m);
  const Vector3f newExtent = AbsRowsTimesExtent(m, box.m_Extent);
  result.m_Center = m.MultiplyPoint3(box.m_Center - position);
  result.m_Extent = newExtent;
}
