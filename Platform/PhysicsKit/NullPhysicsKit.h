/*
 * Each engine interface (PhysicsKit, SDK, Scene, Actor, Shape, Joint, Controller and
 * ControllerManager) has a Null class here that stores the values it is given and returns them as
 * they were set. Ownership runs down a tree of unique_ptr vectors: NullSDK holds scenes, meshes,
 * CCD skeletons and controller managers; NullScene holds actors, joints and materials; NullActor
 * holds its shapes; the manager holds its controllers. Children keep plain references to their
 * parents (shape to actor, actor to scene, scene and manager to SDK). Because a parent owns each
 * such child, the reference stays valid for the child's whole life. Tests read the SDK call log,
 * the counters and the state the test-control setters leave.
 */
#pragma once
// The null physics kit: the default until a real one is installed. It keeps
// every object the engine creates with the state the engine gives it
// (poses, velocities, flags, dimensions, masses, joints, materials,
// parameters) but simulates nothing: a step moves no actor. It records each
// call with its arguments (the last kMaxCalls, as text), and delivers the
// contact, trigger and joint-break reports and the ray-cast hits a test
// scripts: scripted reports arrive in the next FetchResults, scripted hits
// answer every query (filtered by distance, groups, shape types and the
// shapes' disable-raycasting flag), so engine logic runs deterministically.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace physkit {

class NullSDK;
class NullScene;
class NullActor;

// A mesh the SDK owns in m_Meshes; users counts the shapes using it, through NullSDK::UseMesh and
// DropMesh.
class NullMesh : public Mesh {
 public:
  CookedMesh data;
  int users = 0;
  bool released = false;
};

class NullCCDSkeleton : public CCDSkeleton {
 public:
  std::vector<Vec3> vertices;
  std::vector<uint32_t> triangles;
};

// All shape state lives in the copied ShapeDesc: the inline getters read fields of m_Desc, and the
// setters are defined out of line. No global pose field exists, so GetGlobalPose and
// GetWorldBounds must be computed from stored state.
class NullShape : public Shape {
 public:
  NullShape(NullActor& actor, const ShapeDesc& desc);
  ~NullShape() override;
  ShapeKind GetKind() const override { return m_Desc.kind; }
  Actor& GetActor() const override;
  void* GetUserData() const override { return m_Desc.userData; }
  void SetUserData(void* data) override { m_Desc.userData = data; }
  void SetGroup(uint16_t group) override;
  uint16_t GetGroup() const override { return m_Desc.group; }
  void SetFlag(uint32_t flag, bool value) override;
  // True when any bit of flag is set: asking for 0x3 while the flags hold 0x1 answers true.
  bool GetFlag(uint32_t flag) const override { return (m_Desc.flags & flag) != 0; }
  void SetMaterial(uint16_t material) override;
  // Not an override, so this getter is reachable only through a NullShape, not through Shape.
  uint16_t GetMaterial() const { return m_Desc.material; }
  void SetLocalPose(const Pose& pose) override;
  Pose GetLocalPose() const override { return m_Desc.localPose; }
  void SetGlobalPose(const Pose& pose) override;
  Pose GetGlobalPose() const override;
  bool SetDimensions(const Vec3& halfExtents) override;
  bool SetRadius(float radius) override;
  bool SetHeight(float height) override;
  Vec3 GetDimensions() const override { return m_Desc.halfExtents; }
  float GetRadius() const override { return m_Desc.radius; }
  float GetHeight() const override { return m_Desc.height; }
  Mesh* GetMesh() const override { return m_Desc.mesh; }
  uint32_t GetMeshFlags() const override { return m_Desc.meshFlags; }
  CCDSkeleton* GetCCDSkeleton() const override { return m_Desc.ccdSkeleton; }
  Bounds GetWorldBounds() const override;
  bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
  const ShapeDesc& GetDesc() const { return m_Desc; }

 private:
  // A reference to the owning actor; the actor's m_Shapes owns this shape, so the reference cannot
  // dangle while the shape exists.
  NullActor& m_Actor;
  ShapeDesc m_Desc;
};

// An actor stores its pose, body values and group directly and simulates nothing. The id
// distinguishes actors within one scene.
class NullActor : public Actor {
 public:
  NullActor(NullScene& scene, const ActorDesc& desc, int id);
  ~NullActor() override;
  int GetID() const { return m_ID; }
  Scene& GetScene() const override;
  NullScene& GetNullScene() const { return m_Scene; }
  void* GetUserData() const override { return m_UserData; }
  bool IsDynamic() const override { return m_Dynamic; }
  int GetShapeCount() const override { return static_cast<int>(m_Shapes.size()); }
  // The index is not checked: it must lie in 0 to GetShapeCount() - 1, or vector indexing is
  // undefined.
  Shape* GetShape(int index) const override { return m_Shapes[index].get(); }
  Shape* CreateShape(const ShapeDesc& desc) override;
  void ReleaseShape(Shape& shape) override;
  void SetGroup(uint16_t group) override;
  uint16_t GetGroup() const override { return m_Group; }
  Pose GetGlobalPose() const override { return m_Pose; }
  void SetGlobalPose(const Pose& pose) override;
  void SetGlobalPosition(const Vec3& position) override;
  void SetGlobalOrientation(const Quat& rotation) override;
  void MoveGlobalPose(const Pose& pose) override;
  void MoveGlobalPosition(const Vec3& position) override;
  void MoveGlobalOrientation(const Quat& rotation) override;
  Vec3 GetLinearVelocity() const override { return m_Body.linearVelocity; }
  Vec3 GetAngularVelocity() const override { return m_Body.angularVelocity; }
  void SetLinearVelocity(const Vec3& velocity) override;
  void SetAngularVelocity(const Vec3& velocity) override;
  void AddForce(const Vec3& force, ForceMode mode, bool wakeUp) override;
  void AddLocalForce(const Vec3& force, ForceMode mode, bool wakeUp) override;
  void AddTorque(const Vec3& torque, ForceMode mode, bool wakeUp) override;
  void AddLocalTorque(const Vec3& torque, ForceMode mode, bool wakeUp) override;
  void RaiseBodyFlag(uint32_t flags) override;
  void ClearBodyFlag(uint32_t flags) override;
  // Same any-bit test as NullShape::GetFlag, applied to m_Body.flags.
  bool ReadBodyFlag(uint32_t flag) const override { return (m_Body.flags & flag) != 0; }
  void SetMass(float mass) override;
  float GetMass() const override { return m_Body.mass; }
  void SetCMassOffsetLocalPosition(const Vec3& offset) override;
  Vec3 GetCMassLocalPosition() const override { return m_CMass; }
  void SetMassSpaceInertiaTensor(const Vec3& inertia) override;
  Vec3 GetMassSpaceInertiaTensor() const override { return m_Body.massSpaceInertia; }
  void UpdateMassFromShapes(float density, float totalMass) override;
  void SetLinearDamping(float damping) override;
  void SetAngularDamping(float damping) override;
  float GetLinearDamping() const { return m_Body.linearDamping; }
  float GetAngularDamping() const { return m_Body.angularDamping; }
  void WakeUp(float wakeCounter) override;
  // Only SetSleeping changes what this answers; it starts false.
  bool IsSleeping() const override { return m_Sleeping; }
  void SaveBodyToDesc(BodyDesc& desc) const override;
  int GetSolverIterationCount() const { return m_Body.solverIterationCount; }
  float GetWakeUpCounter() const { return m_Body.wakeUpCounter; }

  // Test controls: the sleep state, and the pose a kinematic move asked for.
  void SetSleeping(bool sleeping) { m_Sleeping = sleeping; }
  // Const, yet it can still reach non-const state in the scene or SDK, because those are held by
  // reference.
  void Record(const std::string& call) const;

 private:
  NullScene& m_Scene;
  int m_ID;
  bool m_Dynamic;
  // One BodyDesc holds the velocities, flags, mass, inertia, damping, solver iteration count and
  // wake counter. SaveBodyToDesc and the getters read this single copy.
  BodyDesc m_Body;
  Pose m_Pose;
  // Kept apart from m_Body; GetCMassLocalPosition returns this field.
  Vec3 m_CMass;
  uint16_t m_Group;
  bool m_Sleeping = false;
  void* m_UserData;
  // Destroying the actor destroys its shapes; any Shape pointer handed out earlier becomes invalid
  // then, or after ReleaseShape.
  std::vector<std::unique_ptr<NullShape>> m_Shapes;
};

// Only revolute joints exist here, so IsRevolute is always true. SaveToDesc copies the whole
// stored descriptor back to the caller.
class NullJoint : public Joint {
 public:
  explicit NullJoint(const RevoluteJointDesc& desc) : m_Desc(desc) {}
  void* GetUserData() const override { return m_Desc.userData; }
  bool IsRevolute() const override { return true; }
  void SaveToDesc(RevoluteJointDesc& desc) const override { desc = m_Desc; }
  bool LoadFromDesc(const RevoluteJointDesc& desc) override;
  // Indexes m_Desc.actors without a bounds check.
  Actor* GetActor(int index) const override { return m_Desc.actors[index]; }
  const RevoluteJointDesc& GetDesc() const { return m_Desc; }
  void ForgetActor(Actor& actor);

 private:
  RevoluteJointDesc m_Desc;
};

// Owns its actors, joints and materials. Simulate, FetchResults and the ray casts are the points
// where scripted data reaches the engine.
class NullScene : public Scene {
 public:
  NullScene(NullSDK& sdk, const SceneDesc& desc);
  ~NullScene() override;
  Actor* CreateActor(const ActorDesc& desc) override;
  void ReleaseActor(Actor& actor) override;
  Joint* CreateJoint(const RevoluteJointDesc& desc) override;
  void ReleaseJoint(Joint& joint) override;
  int GetActorCount() const override { return static_cast<int>(m_Actors.size()); }
  int GetStaticShapeCount() const override;
  int GetJointCount() const override { return static_cast<int>(m_Joints.size()); }
  void SetGravity(const Vec3& gravity) override;
  Vec3 GetGravity() const override { return m_Gravity; }
  void SetTiming(float maxTimeStep, int maxIterations) override;
  void SetActorGroupPairFlags(uint16_t group0, uint16_t group1, uint32_t flags) override;
  uint32_t GetActorGroupPairFlags(uint16_t group0, uint16_t group1) const;
  void SetGroupCollisionFlag(uint16_t group0, uint16_t group1, bool collide) override;
  bool GetGroupCollisionFlag(uint16_t group0, uint16_t group1) const override;
  uint16_t CreateMaterial(const MaterialDesc& desc) override;
  void ReleaseMaterial(uint16_t index) override;
  void SetMaterial(uint16_t index, const MaterialDesc& desc) override;
  MaterialDesc GetMaterial(uint16_t index) const override;
  int GetMaterialCount() const { return static_cast<int>(m_Materials.size()); }
  void SetContactReport(ContactReport* report) override { m_Contact = report; }
  ContactReport* GetContactReport() const override { return m_Contact; }
  void SetTriggerReport(TriggerReport* report) override { m_Trigger = report; }
  TriggerReport* GetTriggerReport() const override { return m_Trigger; }
  void SetUserNotify(UserNotify* notify) override { m_Notify = notify; }
  UserNotify* GetUserNotify() const override { return m_Notify; }
  void Simulate(float elapsed) override;
  void FlushStream() override;
  void FetchResults() override;
  void FlushCaches() override;
  Shape* RaycastClosestShape(const Ray& ray, uint32_t shapeTypes, uint32_t groups, float maxDistance,
                             RaycastHit& hit) const override;
  void RaycastAllShapes(const Ray& ray, RaycastReport& report, uint32_t shapeTypes, uint32_t groups,
                        float maxDistance) const override;
  bool RaycastAnyShape(const Ray& ray, uint32_t shapeTypes, uint32_t groups, float maxDistance) const override;

  // Test scripting. Reports are delivered, in the order given, by the next
  // FetchResults; a scripted joint break then releases the joint when the
  // report answers true.
  void ScriptContact(const ContactPair& pair, uint32_t events);
  void ScriptTrigger(Shape& triggerShape, Shape& otherShape, uint32_t status);
  void ScriptJointBreak(Joint& joint, float impulse);
  // Hits every query answers (their shapes must live while scripted).
  void ScriptHits(const std::vector<RaycastHit>& hits) { m_Hits = hits; }
  int GetSimulateCount() const { return m_SimulateCount; }
  float GetLastElapsed() const { return m_LastElapsed; }
  // Returned by value: the list is a snapshot that later CreateActor or ReleaseActor calls do not
  // change.
  const std::vector<NullActor*> GetActors() const;
  // A shape of the scene by its user data (null when none).
  NullShape* FindShape(void* userData) const;
  void ForgetShape(Shape& shape);
  // The nearest scripted hit on that shape within the distance.
  bool ScriptedHitOn(const Shape& shape, float maxDistance, RaycastHit& hit) const;
  void Record(const std::string& call) const;
  NullSDK& GetSDK() const { return m_SDK; }

 private:
  bool Passes(const RaycastHit& hit, uint32_t shapeTypes, uint32_t groups, float maxDistance) const;

  NullSDK& m_SDK;
  Vec3 m_Gravity;
  std::vector<std::unique_ptr<NullActor>> m_Actors;
  std::vector<std::unique_ptr<NullJoint>> m_Joints;
  // A released material leaves a null slot, so later indices keep their meaning; GetMaterialCount
  // counts these slots too.
  std::vector<std::unique_ptr<MaterialDesc>> m_Materials;  // null: released
  // One flags word for each ordered pair of groups 0 to 7; all start at zero.
  uint32_t m_PairFlags[8][8] = {};
  // Zero-initialized, so every pair of groups 0 to 31 starts out colliding; for example, groups 3
  // and 5 stop colliding only when bit 5 of row 3 is set.
  uint32_t m_NoCollide[32] = {};  // row i, bit j set: groups i and j do not collide
  ContactReport* m_Contact = nullptr;
  TriggerReport* m_Trigger = nullptr;
  UserNotify* m_Notify = nullptr;
  // The pair is stored by value; the shapes or actors it points to must still live when
  // FetchResults delivers it.
  struct ScriptedContact {
    ContactPair pair;
    uint32_t events;
  };
  struct ScriptedTrigger {
    // Raw pointers, so both shapes must outlive delivery of the scripted trigger.
    Shape* trigger;
    Shape* other;
    uint32_t status;
  };
  struct ScriptedBreak {
    Joint* joint;
    float impulse;
  };
  std::vector<ScriptedContact> m_ScriptedContacts;
  std::vector<ScriptedTrigger> m_ScriptedTriggers;
  std::vector<ScriptedBreak> m_ScriptedBreaks;
  // ScriptHits assigns the whole vector, so each call replaces the earlier hits rather than adding
  // to them; an empty vector removes them all.
  std::vector<RaycastHit> m_Hits;
  int m_SimulateCount = 0;
  float m_LastElapsed = 0.0f;
  // Starts at 1, so the first actor a scene creates gets id 1.
  int m_NextActorID = 1;
};

// A capsule controller is a stored CapsuleControllerDesc plus a collision switch that starts
// enabled. Radius, height and slope limit read back from the descriptor.
class NullController : public Controller {
 public:
  NullController(NullActor& actor, const CapsuleControllerDesc& desc) : m_Actor(actor), m_Desc(desc) {}
  Actor& GetActor() const override { return m_Actor; }
  void* GetUserData() const override { return m_Desc.userData; }
  void SetPosition(const double position[3]) override;
  void GetFilteredPosition(double position[3]) const override;
  bool SetRadius(float radius) override;
  bool SetHeight(float height) override;
  float GetRadius() const override { return m_Desc.radius; }
  float GetHeight() const override { return m_Desc.height; }
  float GetSlopeLimit() const override { return m_Desc.slopeLimit; }
  void SetCollision(bool enabled) override { m_Collision = enabled; }
  bool GetCollision() const { return m_Collision; }
  const CapsuleControllerDesc& GetDesc() const { return m_Desc; }
  NullActor& GetNullActor() const { return m_Actor; }

 private:
  // Not owned by the controller: the actor must stay alive for as long as the controller does.
  NullActor& m_Actor;
  CapsuleControllerDesc m_Desc;
  bool m_Collision = true;
};

class NullControllerManager : public ControllerManager {
 public:
  explicit NullControllerManager(NullSDK& sdk) : m_SDK(sdk) {}
  Controller* CreateController(Scene& scene, const CapsuleControllerDesc& desc) override;
  void ReleaseController(Controller& controller) override;
  void UpdateControllers() override;
  int GetControllerCount() const override { return static_cast<int>(m_Controllers.size()); }
  int GetUpdateCount() const { return m_Updates; }

 private:
  NullSDK& m_SDK;
  std::vector<std::unique_ptr<NullController>> m_Controllers;
  // Starts at zero; GetUpdateCount reads it.
  int m_Updates = 0;
};

// Owns every scene, mesh, CCD skeleton and controller manager it creates. It also keeps the call
// log that Record appends to and Count searches.
class NullSDK : public SDK {
 public:
  // The bound on m_Calls. A deque lets the oldest entry be dropped from the front in constant time
  // once the log is full.
  static const size_t kMaxCalls = 4096;
  NullSDK();
  ~NullSDK() override;
  Scene* CreateScene(const SceneDesc& desc) override;
  void ReleaseScene(Scene& scene) override;
  void SetParameter(Parameter parameter, float value) override;
  float GetParameter(Parameter parameter) const override;
  Mesh* CreateTriangleMesh(Stream& stream) override;
  Mesh* CreateConvexMesh(Stream& stream) override;
  void ReleaseTriangleMesh(Mesh& mesh) override;
  void ReleaseConvexMesh(Mesh& mesh) override;
  int GetMeshCount() const override { return static_cast<int>(m_Meshes.size()); }
  CCDSkeleton* CreateCCDSkeleton(const Vec3* vertices, uint32_t vertexCount, const uint32_t* triangles,
                                 uint32_t triangleCount) override;
  void ReleaseCCDSkeleton(CCDSkeleton& skeleton) override;
  int GetCCDSkeletonCount() const { return static_cast<int>(m_Skeletons.size()); }
  ControllerManager* CreateControllerManager() override;
  void ReleaseControllerManager(ControllerManager& manager) override;

  // The calls made so far (oldest first, at most kMaxCalls), as
  // "name arguments" text; Count answers how many begin with prefix.
  const std::deque<std::string>& GetCalls() const { return m_Calls; }
  // A plain prefix match: with the name-then-arguments format, "Add" counts both AddForce and
  // AddTorque entries. A trailing space in the prefix limits the match to one exact name.
  int Count(const std::string& prefix) const;
  // Empties the log, so Count answers zero for every prefix until new calls arrive.
  void ClearCalls() { m_Calls.clear(); }
  void Record(const std::string& call);
  // Mesh bookkeeping for shapes.
  void UseMesh(Mesh* mesh);
  void DropMesh(Mesh* mesh);
  // Returned by value, like NullScene::GetActors.
  const std::vector<NullScene*> GetScenes() const;

 private:
  // One path for triangle and convex meshes; the flag tells which kind is being built.
  Mesh* CreateMesh(Stream& stream, bool convex);
  void ReleaseMesh(Mesh& mesh);

  // One value per Parameter, indexed by the enum; the array holds kParamCount entries.
  float m_Parameters[kParamCount];
  std::vector<std::unique_ptr<NullScene>> m_Scenes;
  std::vector<std::unique_ptr<NullMesh>> m_Meshes;
  std::vector<std::unique_ptr<NullCCDSkeleton>> m_Skeletons;
  std::vector<std::unique_ptr<NullControllerManager>> m_Managers;
  std::deque<std::string> m_Calls;
};

class NullPhysicsKit : public PhysicsKit {
 public:
  SDK* CreateSDK(const SDKDesc& desc, std::function<void(const std::string&)> reporter) override;
  void ReleaseSDK(SDK& sdk) override;
  // Test control: the next CreateSDK calls fail.
  void SetFailCreate(bool fail) { m_FailCreate = fail; }
  // The SDK made last (null when none lives).
  NullSDK* GetSDK() const { return m_SDK; }

 private:
  bool m_FailCreate = false;
  NullSDK* m_SDK = nullptr;
};

// Text forms used in the call record.
std::string ToText(const Vec3& v);
// Tests that compare call text, through GetCalls or Count, need the same number formatting these
// functions give.
std::string ToText(const Quat& q);

}  // namespace physkit
