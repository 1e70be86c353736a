/*
 * Keeps one kit capsule controller per component. Create builds it from the serialized height,
 * radius, slope, step and skin values scaled by the Transform, and Cleanup releases it; setters
 * and TransformChanged push later changes into it. UpdateCharacterControllers runs the kit's
 * update, then writes each listed controller's filtered position back to its Transform. During
 * that write, transform-changed messages to this class are switched off.
 */
#include "Runtime/Dynamics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(CharacterController)
IMPLEMENT_OBJECT_SERIALIZE(CharacterController)

namespace {

// Every component with a kit controller.
List<CharacterController> gControllers;

// Recorded hits go nowhere: there is no move operation that would deliver
// them, so the report only answers.
class ControllerHitReport : public physkit::ControllerHitReport {
 public:
  void OnShapeHit(void*, const physkit::ControllerShapeHit&) override {}
};
ControllerHitReport gHitReport;

}  // namespace

CharacterController::CharacterController(BaseAllocator* allocator, ObjectCreationMode mode)
    : Collider(allocator, mode), m_ListNode(this) {}

CharacterController::~CharacterController() { CharacterController::Cleanup(); }

void CharacterController::Reset() {
  Super::Reset();
  m_MinMoveDistance = 0.0f;
  m_SkinWidth = 0.08f;
  m_SlopeLimit = 45.0f;
  m_StepOffset = 0.3f;
  m_Height = 2.0f;
  m_Radius = 0.3f;
  m_Center = Vector3f(0.0f, 0.0f, 0.0f);
}

// Fits the capsule to the object's local bounds: the radius is the larger of the x and z reach,
// the height twice the top. For centre (0,1,0) and extent (0.4,1,0.2) that gives radius 0.4 and
// height 4; without bounds it is 0.5 and 2.
void CharacterController::ContextualReset() {
  AABB bounds;
  if (GetGameObjectPtr() && CalculateLocalAABB(GetGameObject(), bounds)) {
    const Vector3f& c = bounds.GetCenter();
    const Vector3f& e = bounds.GetExtent();
    SetRadius(std::max(c.x + e.x, c.z + e.z));
    SetHeight(2.0f * (c.y + e.y));
  } else {
    SetRadius(0.5f);
    SetHeight(2.0f);
  }
}

Vector3f CharacterController::GetWorldCentre() const { return GetTransform().TransformPoint(m_Center); }

void CharacterController::Create(Rigidbody*) {
  physkit::ControllerManager* manager = GetControllerManager();
  physkit::Scene* scene = GetMainPhysicsScene();
  if (manager == nullptr || scene == nullptr || !HasTransform()) return;
  physkit::CapsuleControllerDesc desc;
  // The limit goes in as a cosine clamped at zero: 45 degrees gives about 0.707, and anything past
  // 90 degrees gives 0.
  const float slope = std::cos(m_SlopeLimit * 3.14159265358979f / 180.0f);
  desc.slopeLimit = slope < 0.0f ? 0.0f : slope;
  desc.skinWidth = m_SkinWidth;
  desc.stepOffset = m_StepOffset;
  ScaledCapsuleDimensions(GetTransform().GetLossyScale(), m_Radius, m_Height, desc.radius, desc.height);
  desc.interactionMode = 2;
  desc.userData = this;
  desc.hitReport = &gHitReport;
  const Vector3f centre = GetWorldCentre();
  desc.position[0] = centre.x;
  desc.position[1] = centre.y;
  desc.position[2] = centre.z;
  // Releases any earlier controller and unlinks the list node first, so creating again neither
  // leaks a controller nor links the node twice.
  CharacterController::Cleanup();
  m_Controller = manager->CreateController(*scene, desc);
  if (m_Controller == nullptr) return;
  physkit::Actor& actor = m_Controller->GetActor();
  m_Shape = actor.GetShapeCount() > 0 ? actor.GetShape(0) : nullptr;
  if (m_Shape) {
    m_Shape->SetUserData(this);
    m_Shape->SetGroup(static_cast<uint16_t>(GetGameObject().GetLayer()));
  }
  m_Controller->SetCollision(m_DetectCollisions);
  // The component joins the update list only once a controller exists; Cleanup takes it out again.
  gControllers.PushBack(m_ListNode);
}

void CharacterController::Cleanup() {
  if (m_Controller) {
    if (physkit::ControllerManager* manager = GetControllerManager()) manager->ReleaseController(*m_Controller);
    m_Controller = nullptr;
  }
  m_Shape = nullptr;
  m_ListNode.RemoveFromList();
}

// Without a controller the setters only store the value, and Create applies it later.
void CharacterController::ApplyScaledDimensions() {
  if (m_Controller == nullptr) return;
  float radius, height;
  ScaledCapsuleDimensions(GetTransform().GetLossyScale(), m_Radius, m_Height, radius, height);
  m_Controller->SetRadius(radius);
  m_Controller->SetHeight(height);
}

void CharacterController::SetHeight(float height) {
  m_Height = height;
  ApplyScaledDimensions();
}

void CharacterController::SetRadius(float radius) {
  m_Radius = radius;
  ApplyScaledDimensions();
}

void CharacterController::ScaleChanged() { ApplyScaledDimensions(); }

void CharacterController::TransformChanged(int mask) {
  Collider::TransformChanged(mask);
  if (m_Controller == nullptr) return;
  if (mask & kScaleChanged) ApplyScaledDimensions();
  if (mask & kPositionChanged) {
    const Vector3f centre = GetWorldCentre();
    const double position[3] = {centre.x, centre.y, centre.z};
    m_Controller->SetPosition(position);
  }
}

// The controller exists before Collider's PostLoad runs, and that PostLoad releases it again when
// the component is disabled.
void CharacterController::PostLoad(int mode) {
  if (IsActive()) Create(nullptr);
  Super::PostLoad(mode);
}

void UpdateCharacterControllers() {
  physkit::ControllerManager* manager = GetControllerManager();
  if (manager == nullptr) return;
  MessageHandler& handler = GetMessageHandler();
  // Setting the Transforms below would otherwise send TransformChanged, which moves the controller
  // back to the Transform's centre.
  handler.SetMessageEnabled(ClassID(CharacterController), kTransformChanged.messageID, false);
  manager->UpdateControllers();
  for (auto it = gControllers.begin(); it != gControllers.end();) {
    CharacterController& controller = *it;
    ++it;
    if (controller.GetController() == nullptr) continue;
    double filtered[3];
    controller.GetController()->GetFilteredPosition(filtered);
    Transform& transform = controller.GetTransform();
    // The offset from Transform to world centre is kept. With centre (0,1,0), no rotation or scale
    // and a filtered position of (5,1,2), the Transform goes to (5,0,2).
    const Vector3f offset = controller.GetWorldCentre() - transform.GetPosition();
    transform.SetPosition(Vector3f(static_cast<float>(filtered[0]), static_cast<float>(filtered[1]),
                                   static_cast<float>(filtered[2])) -
                          offset);
  }
  handler.SetMessageEnabled(ClassID(CharacterController), kTransformChanged.messageID, true);
}
