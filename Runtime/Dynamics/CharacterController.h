#pragma once
// CharacterController: an upright kit capsule controller in the main scene,
// sized from its height and radius with the Transform's scale and placed at
// the world point of its centre. Once a frame the physics manager lets the
// kit update all controllers and puts every controller's Transform where the
// controller is. Its kinematic shape is a collider like any other (user
// data: this component). There is no move operation, so recorded hits are
// never delivered.
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Dynamics/Collider.h"

class CharacterController : public Collider {
  REGISTER_DERIVED_CLASS(CharacterController, Collider)
  DECLARE_OBJECT_SERIALIZE(CharacterController)
 public:
  CharacterController(BaseAllocator* allocator, ObjectCreationMode mode);
  ~CharacterController() override;
  void Reset() override;
  void ContextualReset() override;
  void PostLoad(int mode) override;

  void Create(Rigidbody* ignoreRigidbody) override;
  void Cleanup() override;
  void ScaleChanged() override;
  void TransformChanged(int mask) override;

  float GetHeight() const { return m_Height; }
  void SetHeight(float height);
  float GetRadius() const { return m_Radius; }
  void SetRadius(float radius);
  float GetSlopeLimit() const { return m_SlopeLimit; }
  void SetSlopeLimit(float degrees) { m_SlopeLimit = degrees; }
  const Vector3f& GetCenter() const { return m_Center; }
  void SetCenter(const Vector3f& center) { m_Center = center; }
  physkit::Controller* GetController() const { return m_Controller; }
  // The world point of the centre.
  Vector3f GetWorldCentre() const;
  ListNode<CharacterController>& GetListNode() { return m_ListNode; }

 private:
  void ApplyScaledDimensions();

  physkit::Controller* m_Controller = nullptr;
  float m_MinMoveDistance = 0.0f;
  float m_SkinWidth = 0.08f;
  float m_SlopeLimit = 45.0f;
  float m_StepOffset = 0.3f;
  float m_Height = 2.0f;
  float m_Radius = 0.3f;
  Vector3f m_Center;
  bool m_DetectCollisions = true;
  ListNode<CharacterController> m_ListNode;
};

// The physics manager's once-a-frame controller update.
void UpdateCharacterControllers();

template <class TransferFunction>
void CharacterController::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Align();
  transfer.Transfer(m_Height, "m_Height", kMetaSetting);
  transfer.Transfer(m_Radius, "m_Radius", kMetaSetting);
  transfer.Transfer(m_SlopeLimit, "m_SlopeLimit", kMetaSetting);
  transfer.Transfer(m_StepOffset, "m_StepOffset", kMetaSetting);
  transfer.Transfer(m_SkinWidth, "m_SkinWidth", kMetaSetting);
  transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
  transfer.Transfer(m_Center, "m_Center");
}
