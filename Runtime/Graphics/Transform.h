#pragma once
// Transform: a game object's place in the scene. It holds a local position,
// rotation and scale relative to its father and the ordered children that
// make the scene a forest of hierarchies. Every change through the setters
// sends "OnTransformChanged" down the hierarchy with a mask of what changed
// and invalidates the cached world matrices below it; world matrices are
// rebuilt lazily from the nearest valid ancestor. Main thread only.
#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferMetaFlags.h"
#include "Runtime/Utilities/LabelAllocator.h"

// Classification of a scale, as bits.
enum TransformType {
  kNoScaleTransform = 1,           // (1, 1, 1) within 1e-4
  kUniformScaleTransform = 2,      // equal components, positive, not 1
  kNonUniformScaleTransform = 4,   // differing components, or equal and not positive
  kOddNegativeScaleTransform = 8,  // an odd number of negative axes
};

// What a change notification says changed (the "OnTransformChanged" mask).
enum TransformChangedMask {
  kPositionChanged = 1,
  kRotationChanged = 2,
  kScaleChanged = 8,
  kParentingChanged = 32,
  // Set by a change of parent that does not keep the world values.
  kParentChangedLocalKept = 43,
  kLocalTRSChanged = 11,
};

class Transform : public Korvo::Component {
  REGISTER_DERIVED_CLASS(Transform, Korvo::Component)
  DECLARE_OBJECT_SERIALIZE(Transform)
 public:
  typedef std::vector<ImmediatePtr<Transform>, LabelAllocator<ImmediatePtr<Transform>>> TransformComList;
  typedef TransformComList::iterator iterator;

  // SetParent flag: keep the world position, rotation and scale.
  enum { kWorldPositionStays = 1 };

  // Children storage comes from the given allocator. Rotation, position and
  // scale stay unset until Reset or a read.
  Transform(BaseAllocator* allocator, ObjectCreationMode mode);
  // Frees the children storage; the children themselves are not touched.
  ~Transform() override;

  // Caches invalidated; outside loads from a file (mode bit 0 clear) the
  // subtree is told with mask 11.
  void PostLoad(int mode) override;
  // Non-finite values become 0, the rotation is normalised, and broken
  // father and child links are repaired (each removal reported).
  void CheckConsistency() override;
  // Identity rotation, zero position, unit scale; sends nothing.
  void Reset() override;
  // 8 when a component of the game object handles "OnTransformChanged".
  uint32_t GetSupportedMessages() override;

  // Local values.
  const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
  const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
  const Vector3f& GetLocalScale() const { return m_LocalScale; }
  void SetLocalPosition(const Vector3f& position);
  // Stores the rotation normalised (about zero length gives the identity).
  void SetLocalRotation(const Quaternionf& rotation);
  void SetLocalRotationUnnormalized(const Quaternionf& rotation);
  void SetLocalScale(const Vector3f& scale);
  void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
  // Euler angles in degrees.
  Vector3f GetLocalEulerAngles() const;
  void SetLocalEulerAngles(const Vector3f& eulerDegrees);
  // Rotates about an axis of the parent's space (angle in radians). A
  // degenerate axis (squared length <= 1e-5) does nothing.
  void RotateAroundLocal(const Vector3f& localAxis, float angle);
  // Rotates about a world-space axis (angle in radians); a degenerate axis
  // does nothing.
  void RotateAround(const Vector3f& worldAxis, float angle);

  // World values.
  Vector3f GetPosition() const;
  Quaternionf GetRotation() const;
  void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
  void SetPosition(const Vector3f& position);
  void SetRotation(const Quaternionf& rotation);
  void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
  // The same values, without notification and without invalidating caches.
  void SetPositionAndRotationSilently(const Vector3f& position, const Quaternionf& rotation);
  Vector3f TransformPoint(const Vector3f& point) const;
  Vector3f InverseTransformPoint(const Vector3f& point) const;
  Vector3f TransformDirection(const Vector3f& direction) const;
  Vector3f InverseTransformDirection(const Vector3f& direction) const;
  Vector3f GetLossyScale() const;
  Matrix3x3f GetWorldScale() const;
  Matrix3x3f GetWorldRotationAndScale() const;
  // Changes only the local scale, so that the world rotation-and-scale gets
  // as close to the matrix as the local rotation allows.
  void SetWorldRotationAndScale(const Matrix3x3f& worldRotationAndScale);

  // Matrices. Each returns the TransformType bits it describes.
  int GetLocalMatrix(Matrix4x4f& out) const;
  // Through the world-matrix cache; also fills the caches of the ancestors
  // it had to rebuild.
  int CalculateWorldMatrix(Matrix4x4f& out) const;
  // Fills only this transform's cache; used above the fixed walk depth.
  int CalculateWorldMatrixUncached(Matrix4x4f& out) const;
  Matrix4x4f GetLocalToWorldMatrix() const;
  // Computed by recursion, never cached.
  Matrix4x4f GetWorldToLocalMatrix() const;
  Matrix4x4f GetLocalToWorldMatrixNoScale() const;
  Matrix4x4f GetWorldToLocalMatrixNoScale() const;
  int GetWorldMatrixNoScaleWithType(Matrix4x4f& out) const;
  // The world matrix and a uniform scale factor; with a non-uniform scale in
  // the chain the matrix has no scale and the factor is 1.
  int GetWorldMatrixAndUniformScale(Matrix4x4f& out, float& uniformScale) const;
  int GetWorldScaleMatrix(Matrix4x4f& out) const;
  int GetWorldScaleMatrixIncludingUniform(Matrix4x4f& out) const;

  // Hierarchy.
  Transform* GetParent() const { return m_Father.Resolve(); }
  int GetChildrenCount() const { return static_cast<int>(m_Children.size()); }
  // The child at index; null when its entry does not resolve (loaded data).
  Transform* GetChild(int index) const { return m_Children[index].Resolve(); }
  const TransformComList& GetChildrenInternal() const { return m_Children; }
  iterator begin() { return m_Children.begin(); }
  iterator end() { return m_Children.end(); }
  // Returns false, changing nothing, when newParent is this transform or
  // one of its descendants. The transform always moves to the end of its
  // new father's children.
  bool SetParent(Transform* newParent, int flags = kWorldPositionStays);
  // True when other is this transform or one of its ancestors.
  bool IsChildOf(const Transform& other) const;
  Transform& GetRoot();
  int GetDepth() const;
  // The child's position among the children, or end().
  iterator FindChild(const Transform* child);
  // Takes this transform out of its father's children without changing the
  // father field or sending anything (hierarchy destruction only).
  void RemoveFromParent();
  // A descendant by path ("a/b", "..", "../x"; a leading "/" searches the
  // active game objects); null when none. Deeper than 2000 nested calls
  // gives null.
  Transform* Find(const char* path) const;
  // GameObject::SendMessageAny on this transform's game object (when it has
  // one), then on every descendant's, depth first in child order.
  void SendMessageToHierarchy(const MessageIdentifier& message, MessageData& data);

  // Change notification: clears the caches down the subtree and tells
  // every game object in it that handles "OnTransformChanged" (children get
  // the mask with the position bit added).
  void SendTransformChanged(int mask);
  void InvalidateWorldMatrixCache();

  // Classifies the local scale (a TransformType) into the local type.
  void RecalculateTransformType();
  int GetLocalTransformType() const { return m_LocalTransformType; }
  // Combines the OR of the types of this transform's chain: a non-uniform
  // scale wins over a uniform one, and the odd-negative bit is kept only
  // when the lossy scale has an odd number of negative axes.
  int CombineTransformType(int type) const;
  bool HasValidWorldMatrixCache() const { return m_HasCachedWorldMatrix; }

 private:
  // Stores a rotation that is already normalised and notifies.
  void StoreLocalRotationAndNotify(const Quaternionf& rotation, int mask);
  // The local position for a world position, through the father.
  Vector3f WorldToLocalPosition(const Vector3f& position) const;
  Quaternionf WorldToLocalRotation(const Quaternionf& rotation) const;

  Quaternionf m_LocalRotation;
  Vector3f m_LocalPosition;
  Vector3f m_LocalScale;
  int m_LocalTransformType = kNoScaleTransform;
  TransformComList m_Children;
  ImmediatePtr<Transform> m_Father;
  mutable Matrix4x4f m_CachedWorldMatrix;
  mutable int m_CachedWorldType = kNoScaleTransform;
  mutable bool m_HasCachedWorldMatrix = false;
};

// The transform of an active game object named by path: a bare name finds
// any active game object whose name begins the path, "/" before the name
// only roots; the rest of the path is searched below it. Null when none.
Transform* FindGameObjectByPath(const char* path);

template <class TransferFunction>
void Transform::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_LocalRotation, "m_LocalRotation", kMetaSetting);
  transfer.Transfer(m_LocalPosition, "m_LocalPosition", kMetaSetting);
  transfer.Transfer(m_LocalScale, "m_LocalScale", kMetaSetting);
  // Children are strong references (0x40); the father is internal (0x80),
  // so a copied root loses its parent.
  transfer.Transfer(m_Children, "m_Children", kMetaHierarchyReference);
  transfer.Transfer(m_Father, "m_Father", kMetaFatherReference);
  RecalculateTransformType();
}
