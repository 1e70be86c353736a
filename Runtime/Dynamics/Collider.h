#pragma once
// Collider: the base of every component that gives its game object a kit
// shape. The shape (user data: this collider) lives on its own static actor
// when no Rigidbody is found, else on the actor of the first active body on
// the game object or its nearest ancestor. The derived classes build their
// shape descriptions and follow their Transform's pose and scale; this base
// holds attachment, the actor construction, triggers, material, enabling,
// layers, moves and the shape's release. Main thread only.
#include <cstdint>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/ClassIDPPtr.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

class Rigidbody;
class Transform;
struct RaycastHit;

// Bits of the colliders' own change mask (beside the Transform's 1, 2, 8, 0x20).
enum : int {
  kColliderParametersChanged = static_cast<int>(0x80000000u),
  kColliderCentreChanged = static_cast<int>(0x80000003u),
  kAnimationMovedPhysics = 0x10,
};

// Whether the component's game object has a real transform: one read from
// damaged data may have none, or an entry that names another class.
bool HasLoadedTransform(const Korvo::Component& component);

class Collider : public Korvo::Component {
  REGISTER_DERIVED_ABSTRACT_CLASS(Collider, Korvo::Component)
  DECLARE_OBJECT_SERIALIZE(Collider)
 public:
  Collider(BaseAllocator* allocator, ObjectCreationMode mode);
  // Derived destructors run Cleanup; this base's last as a safety net.
  ~Collider() override;
  static void InitializeClass();
  static void CleanupClass() {}

  void PostLoad(int mode) override;
  void Deactivate(int operation) override;
  void SupportedMessagesDidChange(uint32_t mask) override;

  virtual void SetEnabled(bool enabled);
  bool GetEnabled() const { return m_Enabled; }
  // The world bounds: the shape's, or the Transform's position without one.
  virtual AABB GetBounds();
  virtual void Create(Rigidbody* ignoreRigidbody) = 0;
  virtual void ScaleChanged() = 0;
  virtual void Cleanup();
  virtual void Recreate();
  // The collider's pose in the body's frame; false (reported) when not finite.
  virtual bool GetRelativeToParentPose(Transform& colliderTransform, Transform& bodyTransform, physkit::Pose& out);
  virtual void TransformChanged(int mask);
  virtual void SetGlobalPoseFromTransform();
  // A small closed mesh for continuous collision detection (null here).
  virtual physkit::CCDSkeleton* CreateCCDSkeleton(float scale);

  Rigidbody* FindNewAttachedRigidbody(Rigidbody* ignoreRigidbody);
  uint16_t GetMaterialIndex();
  void SetMaterial(PPtr<Object> material);
  bool GetIsTrigger() const { return m_IsTrigger; }
  void SetIsTrigger(bool trigger);
  void CreateIfNeeded();
  Rigidbody* GetAttachedRigidbody() const;
  physkit::Shape* GetShape() const { return m_Shape; }
  // The ray against this collider alone; false without a shape.
  bool Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, RaycastHit& hit);

  Transform& GetTransform() const;
  // A game object read from damaged data may have no transform: no shape is
  // made for it then.
  bool HasTransform() const;
  // Message handlers.
  void OnLayersChanged();
  void OnForceRecreate();
  void OnTransformChanged(int mask);

 protected:
  // Builds the shape and its actor from the description; false (reported)
  // when refused.
  bool CreateActor(physkit::ShapeDesc& desc, bool applyMaterial, Rigidbody* ignoreRigidbody);
  // The static actor's pose from a world position and rotation.
  void SetStaticShapePose(const Vector3f& position, const Quaternionf& rotation);
  // A body-attached shape: its local pose, and the body's mass update when
  // the body is elsewhere or the mask says so.
  void UpdateAttachedPose(int mask, bool updateMass);

  ClassIDPPtr<ClassID(PhysicMaterial)> m_Material;
  physkit::Shape* m_Shape = nullptr;
  bool m_IsTrigger = false;
  bool m_Enabled = true;
};

template <class TransferFunction>
void Collider::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Material, "m_Material", kMetaSetting);
  transfer.Transfer(m_IsTrigger, "m_IsTrigger", kMetaSetting);
  transfer.Transfer(m_Enabled, "m_Enabled", kMetaSwitch | kHideInEditorMask);
  transfer.Align();
}
