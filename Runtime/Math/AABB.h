#pragma once
// Axis-aligned bounding boxes. AABB (centre and half size, serialized with
// the fields m_Center and m_Extent) and MinMaxAABB (corners, for
// accumulating points), and moving boxes between spaces: the result encloses
// the transformed box and is again axis-aligned.
#include "Runtime/Math/Vector3.h"

class Matrix3x3f;
class Matrix4x4f;
struct Quaternionf;

struct MinMaxAABB {
  Vector3f m_Min;
  Vector3f m_Max;

  // An empty box: min +inf, max -inf.
  MinMaxAABB() { Init(); }
  MinMaxAABB(const Vector3f& inMin, const Vector3f& inMax) : m_Min(inMin), m_Max(inMax) {}

  void Init();
  void Encapsulate(const Vector3f& point) {
    m_Min = Min(m_Min, point);
    m_Max = Max(m_Max, point);
  }
  const Vector3f& GetMin() const { return m_Min; }
  const Vector3f& GetMax() const { return m_Max; }
};

struct AABB {
  Vector3f m_Center;
  Vector3f m_Extent;  // half the size along each axis, never negative

  constexpr AABB() {}
  constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}
  explicit AABB(const MinMaxAABB& box) { FromMinMaxAABB(box); }

  Vector3f& GetCenter() { return m_Center; }
  const Vector3f& GetCenter() const { return m_Center; }
  Vector3f& GetExtent() { return m_Extent; }
  const Vector3f& GetExtent() const { return m_Extent; }
  Vector3f GetMin() const { return m_Center - m_Extent; }
  Vector3f GetMax() const { return m_Center + m_Extent; }

  void FromMinMaxAABB(const MinMaxAABB& box) {
    m_Center = (box.m_Max + box.m_Min) * 0.5f;
    m_Extent = (box.m_Max - box.m_Min) * 0.5f;
  }

  // Grows the box to include point.
  void Encapsulate(const Vector3f& point);

  bool operator==(const AABB& b) const { return m_Center == b.m_Center && m_Extent == b.m_Extent; }
  bool operator!=(const AABB& b) const { return !(*this == b); }

  static const AABB zero;
};

// center' = M (center, 1); extent'[i] = sum over j of |M(i,j)| extent[j].
void TransformAABB(const AABB& box, const Matrix4x4f& matrix, AABB& result);
void TransformAABB(const AABB& box, const Matrix3x3f& rotation, AABB& result);
// The box rotated and then moved by position.
void TransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& result);
// A world-space box taken into the local space of a transform with that
// position and rotation.
void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& result);
