#pragma once
// The primitive colliders: BoxCollider, SphereCollider and CapsuleCollider
// turn a few parameters into a kit box, sphere or capsule whose dimensions
// follow the Transform's lossy world scale (never below 1e-5 for spheres and
// capsules) and whose pose follows the Transform and the collider's centre.
// They fit themselves to the game object's local bounds when reset in
// context, and give the kit a small closed mesh for continuous collision.
#include "Runtime/Dynamics/Collider.h"

class BoxCollider : public Collider {
  REGISTER_DERIVED_CLASS(BoxCollider, Collider)
  DECLARE_OBJECT_SERIALIZE(BoxCollider)
 public:
  BoxCollider(BaseAllocator* allocator, ObjectCreationMode mode);
  ~BoxCollider() override { Cleanup(); }
  void Reset() override;
  void ContextualReset() override;
  void PostLoad(int mode) override;

  const Vector3f& GetSize() const { return m_Size; }
  void SetSize(const Vector3f& size);
  const Vector3f& GetCenter() const { return m_Center; }
  void SetCenter(const Vector3f& center);
  Vector3f GetScaledHalfExtents() const;

  void Create(Rigidbody* ignoreRigidbody) override;
  void ScaleChanged() override;
  bool GetRelativeToParentPose(Transform& colliderTransform, Transform& bodyTransform, physkit::Pose& out) override;
  void TransformChanged(int mask) override;
  void SetGlobalPoseFromTransform() override;
  physkit::CCDSkeleton* CreateCCDSkeleton(float scale) override;

 private:
  Vector3f m_Size{1.0f, 1.0f, 1.0f};
  Vector3f m_Center;
};

class SphereCollider : public Collider {
  REGISTER_DERIVED_CLASS(SphereCollider, Collider)
  DECLARE_OBJECT_SERIALIZE(SphereCollider)
 public:
  SphereCollider(BaseAllocator* allocator, ObjectCreationMode mode);
  ~SphereCollider() override { Cleanup(); }
  void Reset() override;
  void ContextualReset() override;
  void PostLoad(int mode) override;

  float GetRadius() const { return m_Radius; }
  void SetRadius(float radius);
  const Vector3f& GetCenter() const { return m_Center; }
  void SetCenter(const Vector3f& center);
  float GetScaledRadius() const;

  AABB GetBounds() override;
  void Create(Rigidbody* ignoreRigidbody) override;
  void ScaleChanged() override;
  bool GetRelativeToParentPose(Transform& colliderTransform, Transform& bodyTransform, physkit::Pose& out) override;
  void TransformChanged(int mask) override;
  void SetGlobalPoseFromTransform() override;
  physkit::CCDSkeleton* CreateCCDSkeleton(float scale) override;

 private:
  float m_Radius = 0.5f;
  Vector3f m_Center;
};

class CapsuleCollider : public Collider {
  REGISTER_DERIVED_CLASS(CapsuleCollider, Collider)
  DECLARE_OBJECT_SERIALIZE(CapsuleCollider)
 public:
  CapsuleCollider(BaseAllocator* allocator, ObjectCreationMode mode);
  ~CapsuleCollider() override { Cleanup(); }
  void Reset() override;
  void ContextualReset() override;
  void PostLoad(int mode) override;

  float GetRadius() const { return m_Radius; }
  void SetRadius(float radius);
  float GetHeight() const { return m_Height; }
  void SetHeight(float height);
  int GetDirection() const { return m_Direction; }
  void SetDirection(int direction);
  const Vector3f& GetCenter() const { return m_Center; }
  void SetCenter(const Vector3f& center);
  // The kit's radius and cylinder length.
  float GetScaledRadius() const;
  float GetScaledHeight() const;
  // The turn from the kit capsule's Y axis to the collider's direction.
  Quaternionf GetDirectionRotation() const;

  AABB GetBounds() override;
  void Create(Rigidbody* ignoreRigidbody) override;
  void ScaleChanged() override;
  bool GetRelativeToParentPose(Transform& colliderTransform, Transform& bodyTransform, physkit::Pose& out) override;
  void TransformChanged(int mask) override;
  void SetGlobalPoseFromTransform() override;
  physkit::CCDSkeleton* CreateCCDSkeleton(float scale) override;

 private:
  float m_Radius = 0.5f;
  float m_Height = 1.0f;
  int32_t m_Direction = 1;
  Vector3f m_Center;
};

// The capsule's scaled kit dimensions (shared with the character
// controller): r = max(|s.x|, |s.z|) radius, h = max(|height s.y|, 1e-5);
// kit radius = max(r, 1e-5), kit height = max(h - 2r, 1e-5).
void ScaledCapsuleDimensions(const Vector3f& scale, float radius, float height, float& kitRadius, float& kitHeight);

template <class TransferFunction>
void BoxCollider::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Align();
  transfer.Transfer(m_Size, "m_Size", kMetaSetting);
  transfer.Transfer(m_Center, "m_Center");
}

template <class TransferFunction>
void SphereCollider::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Align();
  transfer.Transfer(m_Radius, "m_Radius", kMetaSetting);
  transfer.Transfer(m_Center, "m_Center");
}

template <class TransferFunction>
void CapsuleCollider::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Align();
  transfer.Transfer(m_Radius, "m_Radius", kMetaSetting);
  transfer.Transfer(m_Height, "m_Height", kMetaSetting);
  TransferIntField(transfer, m_Direction, "m_Direction");
  transfer.Transfer(m_Center, "m_Center");
}
