/*
 * Owns the process-wide physics kit state and drives it for the PhysicsManager. The class hooks
 * create and release the SDK, the two scenes and the controller manager, which every instance then
 * shares through gKit. Each fixed step records previous poses, steps the main scene, writes awake
 * bodies' poses to their Transforms depth list by depth with collider transform messages muted,
 * then hands the queued kit reports to ProcessPhysicsReports. The report objects always feed the
 * queues of the manager that last bound them. Ray casts, settings and hooks all return early or
 * fall back to stored values when the SDK failed to start.
 */
#include "Runtime/Dynamics/PhysicsManager.h"

#include <cmath>
#include <limits>
#include <memory>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/PhysicsRaycastHost.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/Mesh/MeshPhysicsSDK.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_CLASS_HAS_INIT(PhysicsManager)
IMPLEMENT_OBJECT_SERIALIZE(PhysicsManager)

namespace {

// The process-wide kit state, owned by the class hooks.
struct PhysicsKitState {
  // Null when the kit failed to start; every hook checks it before touching the scenes.
  physkit::SDK* sdk = nullptr;
  physkit::Scene* mainScene = nullptr;
  physkit::Scene* secondScene = nullptr;
  physkit::ControllerManager* controllers = nullptr;
  // Owned here so that the kit never outlives them; RemoveReports detaches them from the scene
  // before they are destroyed.
  std::unique_ptr<ContactMessage> contactReport;
  std::unique_ptr<TriggerMessage> triggerReport;
  std::unique_ptr<BrokenJointMessage> notify;
  // The one result vector that RaycastAll hands out by reference, so each call overwrites the
  // previous call's hits.
  std::vector<RaycastHit> raycastHits;
};
PhysicsKitState gKit;

const float kLargestFloat = 3.4028235e38f;
// Maps only positive infinity to the largest finite float; finite and negative values pass through
// unchanged.
float KitDistance(float distance) {
  return distance == std::numeric_limits<float>::infinity() ? kLargestFloat : distance;
}

void CreateScenes() {
  physkit::SceneDesc desc;
  // The second scene is made only once, so a later rebuild of the main scene after a level change
  // keeps it and the state of the bodies held there.
  if (gKit.secondScene == nullptr) gKit.secondScene = gKit.sdk->CreateScene(desc);
  gKit.mainScene = gKit.sdk->CreateScene(desc);
  physkit::Scene& scene = *gKit.mainScene;
  scene.SetGravity({0.0f, -9.81f, 0.0f});
  // Any earlier main scene pointer is simply overwritten, so callers must release or null it
  // before calling this.
  scene.SetTiming(1.0f, 8);
  // Actor groups 0, 1, 2: no reports, start and end of touch, and touch as well.
  const uint32_t flags[3] = {0, physkit::kContactStartTouch | physkit::kContactEndTouch,
                             physkit::kContactStartTouch | physkit::kContactEndTouch | physkit::kContactTouch};
  // A pair's flags are the OR of both groups' flags: group 0 with group 0 reports nothing, group 1
  // with group 2 gets start, end and touch, group 1 with group 1 start and end only.
  for (uint16_t a = 0; a < 3; ++a)
    for (uint16_t b = 0; b < 3; ++b) scene.SetActorGroupPairFlags(a, b, flags[a] | flags[b]);
  // The second material reuses the first description with friction disabled added, so the two
  // differ only in that flag.
  physkit::MaterialDesc material;
  scene.CreateMaterial(material);
  material.flags |= physkit::kMaterialDisableFriction;
  scene.CreateMaterial(material);
}

// Detaches the reports from the scene before destroying them, so the scene is never left pointing
// at freed report objects; safe to call with no scene.
void RemoveReports() {
  if (gKit.mainScene) {
    gKit.mainScene->SetTriggerReport(nullptr);
    gKit.mainScene->SetContactReport(nullptr);
    gKit.mainScene->SetUserNotify(nullptr);
  }
  gKit.contactReport.reset();
  gKit.triggerReport.reset();
  gKit.notify.reset();
}

// Answers ray tests through whichever manager is registered at the time of the call, and false
// when none is loaded.
class ManagerRaycastHost : public PhysicsRaycastHost {
 public:
  bool RaycastTest(const Vector3f& origin, const Vector3f& direction, float distance, uint32_t layerMask) override {
    PhysicsManager* manager = GetPhysicsManager();
    return manager && manager->RaycastAny(origin, direction, distance, layerMask);
  }
};
ManagerRaycastHost gRaycastHost;

// Collects all-hits results into the shared vector.
class RaycastCollector : public physkit::RaycastReport {
 public:
  bool OnHit(const physkit::RaycastHit& hit) override;
};

// The collider comes from the shape's user data; a hit without a shape gets a null collider.
RaycastHit ConvertHit(const physkit::RaycastHit& hit) {
  RaycastHit out;
  out.point = FromKit(hit.point);
  out.normal = FromKit(hit.normal);
  out.faceID = hit.faceID;
  out.distance = hit.distance;
  out.barycentricU = hit.u;
  out.barycentricV = hit.v;
  out.collider = hit.shape ? static_cast<Collider*>(hit.shape->GetUserData()) : nullptr;
  return out;
}

bool RaycastCollector::OnHit(const physkit::RaycastHit& hit) {
  // Converted at once, so each hit keeps only engine values and no kit pointers.
  gKit.raycastHits.push_back(ConvertHit(hit));
  return true;
}

}  // namespace

physkit::SDK* GetPhysicsSDK() { return gKit.sdk; }
physkit::Scene* GetMainPhysicsScene() { return gKit.mainScene; }
physkit::Scene* GetSecondPhysicsScene() { return gKit.secondScene; }
physkit::ControllerManager* GetControllerManager() { return gKit.controllers; }

// The class hooks own gKit, so instances never create or release the kit themselves.
void PhysicsManager::InitializeClass() {
  // A second class initialisation (a player start-up after the tests' own)
  // keeps the kit it started.
  if (gKit.sdk != nullptr) return;
  physkit::SDKDesc desc;
  const uint32_t words[7] = {65536, 256, 2048, 0, 0x80000000u, 128, 0xFFFFFFFFu};
  std::copy(words, words + 7, desc.words);
  // The kit's error messages are forwarded to the engine's error log.
  gKit.sdk = GetPhysicsKit().CreateSDK(desc, [](const std::string& message) { ErrorString(message.c_str()); });
  if (gKit.sdk == nullptr) {
    // The SDK stays null after this report, so every hook and setter then returns at once.
    ReportLogMessage("Couldn't load physics", 0, "Runtime/Dynamics/PhysicsManager", 0, kFatal | kError | kReportBug);
    return;
  }
  gKit.sdk->SetParameter(physkit::kParamVisualization, 0.0f);
  CreateScenes();
  gKit.controllers = gKit.sdk->CreateControllerManager();
  // Mesh cooking and the ray-test host are wired up only after the scenes exist.
  SetMeshPhysicsSDK(gKit.sdk);
  SetPhysicsRaycastHost(&gRaycastHost);
}

void PhysicsManager::CleanupClass() {
  // These two are cleared even when the kit never started, so no stale host or SDK pointer
  // remains.
  SetPhysicsRaycastHost(nullptr);
  SetMeshPhysicsSDK(nullptr);
  if (gKit.sdk == nullptr) return;
  // Controllers go before the scenes, and reports are detached before the main scene is released;
  // the SDK is released last.
  if (gKit.controllers) gKit.sdk->ReleaseControllerManager(*gKit.controllers);
  RemoveReports();
  if (gKit.mainScene) gKit.sdk->ReleaseScene(*gKit.mainScene);
  if (gKit.secondScene) gKit.sdk->ReleaseScene(*gKit.secondScene);
  GetPhysicsKit().ReleaseSDK(*gKit.sdk);
  // All pointers are nulled so that a later InitializeClass starts a fresh kit instead of
  // returning early.
  gKit.sdk = nullptr;
  gKit.mainScene = gKit.secondScene = nullptr;
  gKit.controllers = nullptr;
  gKit.raycastHits.clear();
}

PhysicsManager::PhysicsManager(BaseAllocator* allocator, ObjectCreationMode mode)
    : GlobalGameManager(allocator, mode), m_LayerCollisionMatrix(kNumLayers, 0xFFFFFFFFu) {
  // Called before the SDK check so the stored slot holds 0.01 even without a kit.
  SetMinPenetrationForPenalty(0.01f);
  if (gKit.sdk == nullptr) return;
  ResetDefaultMaterial();
  // Any reports bound to an earlier manager are dropped; the newest manager receives all later
  // reports in its own queues.
  RemoveReports();
  gKit.triggerReport.reset(new TriggerMessage(m_Reports.triggers));
  gKit.contactReport.reset(new ContactMessage(m_Reports.contacts));
  gKit.notify.reset(new BrokenJointMessage(m_Reports.breaks));
  gKit.mainScene->SetTriggerReport(gKit.triggerReport.get());
  gKit.mainScene->SetContactReport(gKit.contactReport.get());
  gKit.mainScene->SetUserNotify(gKit.notify.get());
  // Only collider classes registered in this player are kept, so EnableColliderTransformMessages
  // touches only known class IDs.
  for (int classID : {ClassID(BoxCollider), ClassID(SphereCollider), ClassID(CapsuleCollider), ClassID(MeshCollider),
                      ClassID(CharacterController)})
    if (Object::GetRTTI(classID)) m_ColliderClassIDs.push_back(classID);
}

// The reports bound to this manager's queues leave with it.
PhysicsManager::~PhysicsManager() {
  // Reports exist only when a manager with a kit bound them.
  if (gKit.contactReport) RemoveReports();
}

void PhysicsManager::Reset() {
  Super::Reset();
  // Reset only changes the fields; the gravity and matrix reach the scene on the next PostLoad or
  // setter call.
  m_Gravity = Vector3f(0.0f, -9.81f, 0.0f);
  m_LayerCollisionMatrix.assign(kNumLayers, 0xFFFFFFFFu);
  m_SolverIterationCount = 6;
  // The skin width goes straight to the kit as well as to the stored slot.
  SetMinPenetrationForPenalty(0.01f);
}

void PhysicsManager::PostLoad(int mode) {
  Super::PostLoad(mode);
  if (gKit.sdk == nullptr) return;
  // Pushes the loaded gravity and layer matrix to the live scene, since reading the file only set
  // the fields.
  gKit.mainScene->SetGravity(ToKit(m_Gravity));
  ApplyLayerCollisionMatrix();
  // The default material is reset only by the manager registered in the context, not by another
  // loaded copy.
  if (GetManagerFromContext(ManagerContext::kPhysicsManager) == this) ResetDefaultMaterial();
}

void PhysicsManager::SetGravity(const Vector3f& gravity) {
  m_Gravity = gravity;
  if (gKit.mainScene) gKit.mainScene->SetGravity(ToKit(gravity));
}

void PhysicsManager::SetSolverIterationCount(int count) {
  // Example: 0 becomes 1, 250 becomes 100, 6 stays 6. Only the field changes here; nothing is sent
  // to the kit.
  m_SolverIterationCount = count < 1 ? 1 : (count > 100 ? 100 : count);
}

void PhysicsManager::SetLayerCollisionMatrix(const std::vector<uint32_t>& matrix) {
  m_LayerCollisionMatrix = matrix;
  ApplyLayerCollisionMatrix();
}

// Only the upper triangle is read: bit j of row i for j >= i. A stored
// matrix of another length counts missing rows as all ones.
void PhysicsManager::ApplyLayerCollisionMatrix() {
  if (gKit.mainScene == nullptr) return;
  for (int i = 0; i < kNumLayers; ++i) {
    // Example: row 3 equal to 0xFFFFFFF7 has bit 3 clear, so layer 3 does not collide with itself;
    // the pair of layers 2 and 5 is decided only by bit 5 of row 2.
    const uint32_t row = static_cast<size_t>(i) < m_LayerCollisionMatrix.size() ? m_LayerCollisionMatrix[i] : 0xFFFFFFFFu;
    for (int j = i; j < kNumLayers; ++j)
      gKit.mainScene->SetGroupCollisionFlag(static_cast<uint16_t>(i), static_cast<uint16_t>(j), (row >> j) & 1u);
  }
}

// Kit-held settings. Slots of m_StoredKitSettings: bounce threshold, sleep
// velocity, sleep angular velocity, maximum angular velocity, minimum
// penetration.
float PhysicsManager::GetBounceThreshold() const {
  // The kit holds the threshold negated: setting 2 writes -2, and reading gives -(-2) = 2.
  return gKit.sdk ? -gKit.sdk->GetParameter(physkit::kParamBounceThreshold) : m_StoredKitSettings[0];
}
void PhysicsManager::SetBounceThreshold(float value) {
  m_StoredKitSettings[0] = value;
  if (gKit.sdk) gKit.sdk->SetParameter(physkit::kParamBounceThreshold, -value);
}
float PhysicsManager::GetSleepVelocity() const {
  // The kit holds the square: setting 0.15 writes 0.0225 and reading gives 0.15 back; a negative
  // value comes back positive.
  return gKit.sdk ? std::sqrt(gKit.sdk->GetParameter(physkit::kParamSleepLinearVelocitySquared)) : m_StoredKitSettings[1];
}
void PhysicsManager::SetSleepVelocity(float value) {
  m_StoredKitSettings[1] = value;
  if (gKit.sdk) gKit.sdk->SetParameter(physkit::kParamSleepLinearVelocitySquared, value * value);
}
float PhysicsManager::GetSleepAngularVelocity() const {
  return gKit.sdk ? std::sqrt(gKit.sdk->GetParameter(physkit::kParamSleepAngularVelocitySquared))
                  : m_StoredKitSettings[2];
}
void PhysicsManager::SetSleepAngularVelocity(float value) {
  m_StoredKitSettings[2] = value;
  if (gKit.sdk) gKit.sdk->SetParameter(physkit::kParamSleepAngularVelocitySquared, value * value);
}
float PhysicsManager::GetMaxAngularVelocity() const {
  return gKit.sdk ? gKit.sdk->GetParameter(physkit::kParamMaxAngularVelocity) : m_StoredKitSettings[3];
}
void PhysicsManager::SetMaxAngularVelocity(float value) {
  m_StoredKitSettings[3] = value;
  if (gKit.sdk) gKit.sdk->SetParameter(physkit::kParamMaxAngularVelocity, value);
}
float PhysicsManager::GetMinPenetrationForPenalty() const {
  return gKit.sdk ? gKit.sdk->GetParameter(physkit::kParamSkinWidth) : m_StoredKitSettings[4];
}
void PhysicsManager::SetMinPenetrationForPenalty(float value) {
  m_StoredKitSettings[4] = value;
  if (gKit.sdk) gKit.sdk->SetParameter(physkit::kParamSkinWidth, value);
}

// The physic material class is not part of this player, so its references
// never resolve: material 0 gets the 0.6 frictions.
void PhysicsManager::ResetDefaultMaterial() {
  // Material 0 of the main scene is overwritten in place with these values.
  if (gKit.mainScene == nullptr) return;
  physkit::MaterialDesc desc;
  desc.dynamicFriction = 0.6f;
  desc.staticFriction = 0.6f;
  desc.restitution = 0.0f;
  gKit.mainScene->SetMaterial(0, desc);
}

void PhysicsManager::AddToDepthList(ListNode<Rigidbody>& node, int depth) {
  // Removing first lets a body change depth without appearing in two lists.
  node.RemoveFromList();
  // Depths above 62 report an error and share the last list, where the parent-first order among
  // those bodies is not kept; example: depth 63 or 70 goes to list 63, a negative depth to list 0.
  if (depth > kDepthLists - 2) {
    ErrorString("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange");
    depth = kDepthLists - 1;
  }
  m_DepthLists[depth < 0 ? 0 : depth].PushBack(node);
}

void PhysicsManager::EnableColliderTransformMessages(bool enabled) {
  MessageHandler& handler = GetMessageHandler();
  // Turns the transform-changed message on or off for every collider class, so pose writes from
  // the simulation do not reach the colliders' handlers.
  for (int classID : m_ColliderClassIDs) handler.SetMessageEnabled(classID, kTransformChanged.messageID, enabled);
  m_TransformSyncEnabled = enabled;
}

void PhysicsManager::FrameUpdate() { UpdateCharacterControllers(); }

void PhysicsManager::BeginFixedSteps() { ResetInterpolatedTransforms(); }
void PhysicsManager::FixedStep() { FixedUpdate(); }
void PhysicsManager::AfterFixedSteps() { InterpolatePoses(); }
void PhysicsManager::AfterSceneUnload() { RecreateScenesIfEmpty(); }
// A zero-length step runs the simulate, flush and fetch cycle without advancing time.
void PhysicsManager::PausedUpdate() { SimulateZeroStep(); }

bool PhysicsManager::RaycastTest(const Ray& ray, float maxDistance, int layerMask) {
  return RaycastAny(ray.origin, ray.direction, maxDistance, static_cast<uint32_t>(layerMask));
}

// Puts each awake interpolated body's Transform back at its real kit pose before the fixed steps,
// without sending change messages, so last frame's blended pose does not feed the step.
void PhysicsManager::ResetInterpolatedTransforms() {
  if (gKit.sdk == nullptr) return;
  for (RigidbodyInterpolationNode& node : m_InterpolatedBodies) {
    physkit::Actor* actor = node.body->GetActor();
    if (actor == nullptr || actor->IsSleeping()) continue;
    const physkit::Pose pose = actor->GetGlobalPose();
    node.body->GetTransform().SetPositionAndRotationSilently(FromKit(pose.position), FromKit(pose.rotation));
  }
}

// The flush and fetch follow the simulate call in the same order as in FixedUpdate.
void PhysicsManager::SimulateZeroStep() {
  if (gKit.sdk == nullptr) return;
  gKit.mainScene->Simulate(0.0f);
  gKit.mainScene->FlushStream();
  gKit.mainScene->FetchResults();
}

void PhysicsManager::FixedUpdate() {
  if (gKit.sdk == nullptr) return;
  for (RigidbodyInterpolationNode& node : m_InterpolatedBodies) {
    // Clearing the flag here lets a body teleported during the last step be interpolated again
    // after this one.
    node.poseSetDirectly = false;
    physkit::Actor* actor = node.body->GetActor();
    // The pose before the step becomes the start of the blend that InterpolatePosesAt draws toward
    // the new pose.
    if (actor && node.body->GetInterpolation() == Rigidbody::kInterpolate) {
      const physkit::Pose pose = actor->GetGlobalPose();
      node.previousPosition = FromKit(pose.position);
      node.previousRotation = FromKit(pose.rotation);
    }
  }
  gKit.secondScene->FlushCaches();
  TimeManager* time = GetTimeManager();
  // Falls back to a 0.02 second step when there is no time manager.
  gKit.mainScene->Simulate(time ? time->GetFixedDeltaTime() : 0.02f);
  gKit.mainScene->FlushStream();
  gKit.mainScene->FetchResults();

  // Parents first: a child's pose is not disturbed by a later write of its
  // parent. A write may destroy bodies (a script in "OnTransformChanged"),
  // so the next node is taken before each write.
  EnableColliderTransformMessages(false);
  for (List<Rigidbody>& list : m_DepthLists) {
    for (auto it = list.begin(); it != list.end();) {
      Rigidbody& body = *it;
      ++it;
      physkit::Actor* actor = body.GetActor();
      // Sleeping bodies keep their Transforms, and bodies whose Transform drives them are never
      // written from the kit.
      if (actor == nullptr || actor->IsSleeping() || body.IsTransformDriven()) continue;
      const physkit::Pose pose = actor->GetGlobalPose();
      body.GetTransform().SetPositionAndRotation(FromKit(pose.position), FromKit(pose.rotation));
    }
  }
  // Reports are delivered only after every pose is written and collider messages are back on.
  EnableColliderTransformMessages(true);
  ProcessPhysicsReports(m_Reports);
}

void PhysicsManager::InterpolatePoses() {
  if (gKit.sdk == nullptr) return;
  TimeManager* time = GetTimeManager();
  // Without a time manager no blend factor can be derived, so poses stay as last written.
  if (time == nullptr) return;
  InterpolatePosesAt(time->GetCurTime(), time->GetFixedTime().currentTime, time->GetFixedDeltaTime());
}

void PhysicsManager::InterpolatePosesAt(double now, double lastFixedStep, double fixedDelta) {
  if (gKit.sdk == nullptr) return;
  // In double: at hours of run time two single floats of the clock lie
  // milliseconds apart, a large part of a fixed step.
  const double elapsed = now - lastFixedStep;
  // Example: now 10.05, last step 10.04, delta 0.02 gives t = 0.5; a zero or negative delta gives
  // t = 1, the full new pose.
  float t = fixedDelta > 0.0 ? static_cast<float>(elapsed / fixedDelta) : 1.0f;
  // Clamped to 0..1, so frames after a late or missing step never overshoot the simulated pose.
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  EnableColliderTransformMessages(false);
  for (auto it = m_InterpolatedBodies.begin(); it != m_InterpolatedBodies.end();) {
    RigidbodyInterpolationNode& node = *it;
    // The next node is taken before the write, for the same reason as in FixedUpdate.
    ++it;
    physkit::Actor* actor = node.body->GetActor();
    // A teleported body keeps its set pose until the next fixed step clears the flag.
    if (node.poseSetDirectly || actor == nullptr || actor->IsSleeping()) continue;
    const physkit::Pose pose = actor->GetGlobalPose();
    const Vector3f position = FromKit(pose.position);
    const Quaternionf rotation = FromKit(pose.rotation);
    if (node.body->GetInterpolation() == Rigidbody::kInterpolate) {
      node.body->GetTransform().SetPositionAndRotation(node.previousPosition + (position - node.previousPosition) * t,
                                                       Slerp(node.previousRotation, rotation, t));
    } else if (node.body->GetInterpolation() == Rigidbody::kExtrapolate) {
      // Extrapolation projects past the simulated pose by the elapsed time at the current
      // velocities.
      const float e = static_cast<float>(elapsed);
      const Vector3f omega = FromKit(actor->GetAngularVelocity());
      const float speed = Magnitude(omega);
      Quaternionf q = Quaternionf::identity();
      // Rotates by speed times elapsed time about the angular velocity axis; example: omega (0, 2,
      // 0) and 0.01 s give 0.02 radians about y. Near-zero speeds keep the identity and skip
      // dividing by a tiny magnitude.
      if (speed > 1e-5f) q = AxisAngleToQuaternion(omega / speed, speed * e);
      node.body->GetTransform().SetPositionAndRotation(position + FromKit(actor->GetLinearVelocity()) * e,
                                                       Normalize(q * rotation));
    }
  }
  EnableColliderTransformMessages(true);
}

void PhysicsManager::RecreateScenesIfEmpty() {
  if (gKit.sdk == nullptr) return;
  physkit::Scene& scene = *gKit.mainScene;
  // Only a main scene with no actors, static shapes or joints is rebuilt; anything left in it
  // keeps the old scene.
  if (scene.GetActorCount() != 0 || scene.GetStaticShapeCount() != 0 || scene.GetJointCount() != 0) return;
  // No physic material objects exist in this player: nothing to carry over.
  RemoveReports();
  gKit.sdk->ReleaseScene(scene);
  // Nulled before CreateScenes, which overwrites the pointer; the second scene is kept because
  // CreateScenes only makes it when null.
  gKit.mainScene = nullptr;
  CreateScenes();
  // The rebuilt scene gets new reports bound to this manager's queues.
  gKit.triggerReport.reset(new TriggerMessage(m_Reports.triggers));
  gKit.contactReport.reset(new ContactMessage(m_Reports.contacts));
  gKit.notify.reset(new BrokenJointMessage(m_Reports.breaks));
  gKit.mainScene->SetTriggerReport(gKit.triggerReport.get());
  gKit.mainScene->SetContactReport(gKit.contactReport.get());
  gKit.mainScene->SetUserNotify(gKit.notify.get());
  // The registered manager's PostLoad reapplies gravity, the layer matrix and the default material
  // to the new scene.
  if (PhysicsManager* registered = GetPhysicsManager()) registered->PostLoad(kPostLoadDefault);
}

bool PhysicsManager::Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, RaycastHit& hit,
                             uint32_t layerMask) {
  if (gKit.mainScene == nullptr) return false;
  physkit::RaycastHit kitHit;
  const physkit::Ray ray{ToKit(origin), ToKit(direction)};
  // A null shape means no hit, and the caller's hit is then left untouched.
  if (gKit.mainScene->RaycastClosestShape(ray, physkit::kShapesAll, layerMask, KitDistance(maxDistance), kitHit) ==
      nullptr)
    return false;
  hit = ConvertHit(kitHit);
  return true;
}

const std::vector<RaycastHit>& PhysicsManager::RaycastAll(const Vector3f& origin, const Vector3f& direction,
                                                          float maxDistance, uint32_t layerMask) {
  // Cleared first, so a call without a scene returns an empty vector rather than old hits.
  gKit.raycastHits.clear();
  if (gKit.mainScene == nullptr) return gKit.raycastHits;
  RaycastCollector collector;
  const physkit::Ray ray{ToKit(origin), ToKit(direction)};
  gKit.mainScene->RaycastAllShapes(ray, collector, physkit::kShapesAll, layerMask, KitDistance(maxDistance));
  return gKit.raycastHits;
}

bool PhysicsManager::RaycastAny(const Vector3f& origin, const Vector3f& direction, float maxDistance,
                                uint32_t layerMask) {
  if (gKit.mainScene == nullptr) return false;
  const physkit::Ray ray{ToKit(origin), ToKit(direction)};
  return gKit.mainScene->RaycastAnyShape(ray, physkit::kShapesAll, layerMask, KitDistance(maxDistance));
}

PhysicsManager* GetPhysicsManager() {
  // A plain cast of whatever the context holds in the physics slot; null before the managers are
  // loaded.
  return static_cast<PhysicsManager*>(GetManagerFromContext(ManagerContext::kPhysicsManager));
}
