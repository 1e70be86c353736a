#pragma once
// PhysicsManager: the global manager (slot 10) that owns the physics kit.
// It creates the kit's SDK and two scenes when the class is initialised
// (the main scene, and a second one where the bodies of inactive game
// objects keep their state), keeps the project's physics settings, steps
// the main scene in the fixed-step loop, writes the simulated poses back to
// the Transforms parents first, turns the kit's reports into script
// messages (PhysicsReports.h), interpolates or extrapolates bodies between
// fixed steps, answers ray casts, and rebuilds the scenes when a level
// change left them empty. Five settings live in the kit: reading hands them
// to it, writing asks it; the manager keeps the last value read as well, so
// a file read and written without a kit (the tools) keeps them. Main thread
// only; without an SDK every hook and setter returns at once.
#include <cstdint>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Dynamics/PhysicsReports.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/ClassIDPPtr.h"
#include "Runtime/Serialize/TransferIntField.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

class Rigidbody;
class Collider;

// One body interpolated between fixed steps (owned by its Rigidbody).
struct RigidbodyInterpolationNode : public ListNode<RigidbodyInterpolationNode> {
  explicit RigidbodyInterpolationNode(Rigidbody* owner) : ListNode<RigidbodyInterpolationNode>(this), body(owner) {}
  Vector3f previousPosition;
  Quaternionf previousRotation = Quaternionf::identity();
  Rigidbody* body;
  // Set when the body was teleported this step: not interpolated until the
  // next fixed step.
  bool poseSetDirectly = true;
};

// The world ray-cast hit handed to callers (laid out as the scripts' record:
// point, normal, face, distance, barycentric u and v, then the collider).
struct RaycastHit {
  Vector3f point;
  Vector3f normal;
  uint32_t faceID = 0;
  float distance = 0.0f;
  float barycentricU = 0.0f, barycentricV = 0.0f;
  Collider* collider = nullptr;
};

struct Ray;

class PhysicsManager : public GlobalGameManager {
  REGISTER_DERIVED_CLASS(PhysicsManager, GlobalGameManager)
  DECLARE_OBJECT_SERIALIZE(PhysicsManager)

 public:
  enum { kNumLayers = 32, kDepthLists = 64 };

  PhysicsManager(BaseAllocator* allocator, ObjectCreationMode mode);
  ~PhysicsManager() override;

  static void InitializeClass();
  static void CleanupClass();

  void Reset() override;
  void PostLoad(int mode) override;

  // Game-manager hooks (the player loop's slot-10 calls).
  void FrameUpdate() override;       // the character controllers
  void BeginFixedSteps() override;   // ResetInterpolatedTransforms
  void FixedStep() override;         // FixedUpdate
  void AfterFixedSteps() override;   // InterpolatePoses
  void AfterSceneUnload() override;  // RecreateScenesIfEmpty
  bool RaycastTest(const Ray& ray, float maxDistance, int layerMask) override;  // RaycastAny
  void PausedUpdate() override;      // SimulateZeroStep

  void ResetInterpolatedTransforms();
  void FixedUpdate();
  void InterpolatePoses();
  // The interpolation at a time (seconds) after the last fixed step's.
  void InterpolatePosesAt(double now, double lastFixedStep, double fixedDelta);
  void RecreateScenesIfEmpty();
  void SimulateZeroStep();

  // Ray casts against the main scene. The direction must have unit length;
  // an infinite distance means the largest float. RaycastAll's result is
  // one vector that the next query overwrites.
  bool Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, RaycastHit& hit,
               uint32_t layerMask);
  const std::vector<RaycastHit>& RaycastAll(const Vector3f& origin, const Vector3f& direction, float maxDistance,
                                            uint32_t layerMask);
  bool RaycastAny(const Vector3f& origin, const Vector3f& direction, float maxDistance, uint32_t layerMask);

  // Settings.
  const Vector3f& GetGravity() const { return m_Gravity; }
  void SetGravity(const Vector3f& gravity);
  bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
  int GetSolverIterationCount() const { return m_SolverIterationCount; }
  // Clamped to 1..100.
  void SetSolverIterationCount(int count);
  // Row i, bit j: whether layer i collides with layer j (only the upper
  // triangle, j >= i, is applied).
  const std::vector<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
  void SetLayerCollisionMatrix(const std::vector<uint32_t>& matrix);
  bool IsTransformSyncEnabled() const { return m_TransformSyncEnabled; }

  // The settings held by the kit, as the file stores them.
  float GetBounceThreshold() const;
  void SetBounceThreshold(float value);
  float GetSleepVelocity() const;
  void SetSleepVelocity(float value);
  float GetSleepAngularVelocity() const;
  void SetSleepAngularVelocity(float value);
  float GetMaxAngularVelocity() const;
  void SetMaxAngularVelocity(float value);
  float GetMinPenetrationForPenalty() const;
  void SetMinPenetrationForPenalty(float value);

  void ResetDefaultMaterial();
  // Depth d: the number of ancestors of the body's Transform.
  void AddToDepthList(ListNode<Rigidbody>& node, int depth);
  List<RigidbodyInterpolationNode>& GetInterpolatedBodies() { return m_InterpolatedBodies; }

  // The records waiting for this step's processing (filled by the kit's
  // report callbacks).
  PhysicsReportQueues& GetReportQueues() { return m_Reports; }

 private:
  template <class TransferFunction>
  void TransferKitSetting(TransferFunction& transfer, const char* name, float (PhysicsManager::*get)() const,
                          void (PhysicsManager::*set)(float));
  void ApplyLayerCollisionMatrix();
  void EnableColliderTransformMessages(bool enabled);

  Vector3f m_Gravity{0.0f, -9.81f, 0.0f};
  bool m_RaycastsHitTriggers = true;
  bool m_TransformSyncEnabled = true;
  ClassIDPPtr<ClassID(PhysicMaterial)> m_DefaultMaterial;
  int32_t m_SolverIterationCount = 6;
  std::vector<int> m_ColliderClassIDs;
  List<RigidbodyInterpolationNode> m_InterpolatedBodies;
  List<Rigidbody> m_DepthLists[kDepthLists];
  std::vector<uint32_t> m_LayerCollisionMatrix;
  PhysicsReportQueues m_Reports;
  // The kit-held settings as last read, written back when there is no kit.
  float m_StoredKitSettings[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.01f};
};

// The manager of slot 10; null before the global managers are loaded.
PhysicsManager* GetPhysicsManager();
// The SDK and the two scenes (null when the kit did not start).
physkit::SDK* GetPhysicsSDK();
physkit::Scene* GetMainPhysicsScene();
physkit::Scene* GetSecondPhysicsScene();
physkit::ControllerManager* GetControllerManager();
// The conversions between the engine's and the kit's values.
inline physkit::Vec3 ToKit(const Vector3f& v) { return {v.x, v.y, v.z}; }
inline physkit::Quat ToKit(const Quaternionf& q) { return {q.x, q.y, q.z, q.w}; }
inline Vector3f FromKit(const physkit::Vec3& v) { return Vector3f(v.x, v.y, v.z); }
inline Quaternionf FromKit(const physkit::Quat& q) { return Quaternionf(q.x, q.y, q.z, q.w); }
inline physkit::Pose ToKitPose(const Vector3f& position, const Quaternionf& rotation) {
  return {ToKit(position), ToKit(rotation)};
}

template <class TransferFunction>
void PhysicsManager::TransferKitSetting(TransferFunction& transfer, const char* name,
                                        float (PhysicsManager::*get)() const, void (PhysicsManager::*set)(float)) {
  float value = (this->*get)();
  transfer.Transfer(value, name);
  if (transfer.IsReading()) (this->*set)(value);
}

template <class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
  transfer.Transfer(m_Gravity, "m_Gravity", kMetaSetting);
  transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial", kMetaSetting);
  TransferKitSetting(transfer, "m_BounceThreshold", &PhysicsManager::GetBounceThreshold,
                     &PhysicsManager::SetBounceThreshold);
  TransferKitSetting(transfer, "m_SleepVelocity", &PhysicsManager::GetSleepVelocity, &PhysicsManager::SetSleepVelocity);
  TransferKitSetting(transfer, "m_SleepAngularVelocity", &PhysicsManager::GetSleepAngularVelocity,
                     &PhysicsManager::SetSleepAngularVelocity);
  TransferKitSetting(transfer, "m_MaxAngularVelocity", &PhysicsManager::GetMaxAngularVelocity,
                     &PhysicsManager::SetMaxAngularVelocity);
  TransferKitSetting(transfer, "m_MinPenetrationForPenalty", &PhysicsManager::GetMinPenetrationForPenalty,
                     &PhysicsManager::SetMinPenetrationForPenalty);
  TransferIntField(transfer, m_SolverIterationCount, "m_SolverIterationCount");
  if (transfer.IsReading()) SetSolverIterationCount(m_SolverIterationCount);
  transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
  transfer.Align();
  transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", kHideInEditorMask);
}
