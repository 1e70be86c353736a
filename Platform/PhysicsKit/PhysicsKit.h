#pragma once
// The physics kit: rigid-body simulation behind an interface of our own,
// shaped after the calls the engine's physics layer makes. An SDK holds
// global parameters, scenes, cooked meshes, CCD skeletons and the character
// controller manager; a scene holds actors (static, or with a body), joints
// and materials, steps on the calling thread inside Simulate/FetchResults and
// calls the installed report objects from inside FetchResults. Actors own
// their shapes; the kit never owns the user data the engine links to its
// objects (shape, actor, joint and controller user data).
//
// Rules every implementation keeps:
// - A shape description with a negative or non-finite dimension is refused
//   (IsValid), at creation and at every later dimension change.
// - Releasing an actor that a joint uses leaves the joint attached to the
//   world on that side; no joint keeps a link to a released actor.
// - A kit mesh released while shapes use it goes away with its last shape.
// - Cooking (CookTriangleMesh, CookConvexMesh) is a pure function of its
//   input: it runs on any thread and touches no kit object.
// Everything else is main-thread only. Problems go to the SDK's reporter.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace physkit {

struct Vec3 {
  float x = 0.0f, y = 0.0f, z = 0.0f;
};
struct Quat {
  float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};
struct Pose {
  Vec3 position;
  Quat rotation;
};
struct Bounds {
  Vec3 min, max;
};

// Shape flags.
enum : uint32_t {
  kShapeTriggerOnEnter = 1,
  kShapeTriggerOnLeave = 2,
  kShapeTriggerOnStay = 4,
  kShapeTrigger = 7,
  kShapeDisableRaycasting = 64,
  kShapeDynamicDynamicCCD = 0x2000,
};
// Body flags.
enum : uint32_t {
  kBodyDisableGravity = 1,
  kBodyFrozenPositionX = 2,
  kBodyFrozenPositionY = 4,
  kBodyFrozenPositionZ = 8,
  kBodyFrozenRotationX = 0x10,
  kBodyFrozenRotationY = 0x20,
  kBodyFrozenRotationZ = 0x40,
  kBodyFrozen = 0x7E,
  kBodyKinematic = 128,
};
// Mesh shape flags.
enum : uint32_t { kMeshSmoothSphereCollisions = 1 };
// Cooking description flags.
enum : uint32_t { kCookFlipNormals = 1, kCookComputeConvex = 4 };
// Contact-pair events and trigger statuses.
enum : uint32_t { kContactStartTouch = 2, kContactEndTouch = 4, kContactTouch = 8 };
enum : uint32_t { kTriggerEnter = 1, kTriggerLeave = 2, kTriggerStay = 4 };
// Material flags.
enum : uint32_t { kMaterialDisableFriction = 0x10 };
// Joint flags of a revolute joint.
enum : uint32_t { kRevoluteLimitEnabled = 1, kRevoluteMotorEnabled = 2, kRevoluteSpringEnabled = 4 };

enum class ForceMode { kForce = 0, kImpulse = 1, kVelocityChange = 2, kAcceleration = 5 };
enum class ShapeKind { kBox, kSphere, kCapsule, kConvex, kTriangleMesh };

// Global parameters of the SDK (the numbers the engine passes).
enum Parameter : int {
  kParamSkinWidth = 1,
  kParamSleepLinearVelocitySquared = 2,
  kParamSleepAngularVelocitySquared = 3,
  kParamBounceThreshold = 4,
  kParamMaxAngularVelocity = 7,
  kParamContinuousCD = 8,
  kParamCCDEpsilon = 73,
  kParamVisualization = 98,
  kParamCount = 128,
};

class Actor;
class Shape;
class Joint;
class Scene;
class ControllerManager;

// A cooked mesh made by the SDK (convex or triangle), and a CCD skeleton:
// opaque to the engine.
class Mesh {
 public:
  virtual ~Mesh() = default;
};
class CCDSkeleton {
 public:
  virtual ~CCDSkeleton() = default;
};

// What the kit reads and writes through: the engine's memory stream.
class Stream {
 public:
  virtual ~Stream() = default;
  // Copies size bytes; false (nothing copied) when fewer are left.
  virtual bool ReadBuffer(void* destination, uint32_t size) = 0;
  virtual void StoreBuffer(const void* source, uint32_t size) = 0;
};

struct ShapeDesc {
  ShapeKind kind = ShapeKind::kBox;
  Vec3 halfExtents{0.5f, 0.5f, 0.5f};  // box
  float radius = 0.5f;                 // sphere, capsule
  float height = 1.0f;                 // capsule: length of the cylinder part
  Mesh* mesh = nullptr;                // convex or triangle mesh
  uint32_t flags = 0;
  uint32_t meshFlags = 0;
  uint16_t material = 0;
  uint16_t group = 0;
  Pose localPose;
  float skinWidth = -1.0f;  // negative: the SDK's skin-width parameter
  CCDSkeleton* ccdSkeleton = nullptr;
  void* userData = nullptr;
};
// Dimensions finite and not negative; a mesh shape has a mesh of its kind.
bool IsValid(const ShapeDesc& desc);

struct BodyDesc {
  float mass = 1.0f;
  Vec3 massSpaceInertia{1.0f, 1.0f, 1.0f};
  float linearDamping = 0.0f;
  float angularDamping = 0.05f;
  uint32_t flags = 0;
  int solverIterationCount = 4;
  Vec3 linearVelocity;
  Vec3 angularVelocity;
  float wakeUpCounter = 0.4f;
};

struct ActorDesc {
  const BodyDesc* body = nullptr;  // null: a static actor
  std::vector<ShapeDesc> shapes;
  Pose globalPose;
  uint16_t group = 0;  // contact-report actor group
  void* userData = nullptr;
};

struct MaterialDesc {
  float dynamicFriction = 0.5f;
  float staticFriction = 0.5f;
  float restitution = 0.0f;
  uint32_t flags = 0;
};

struct JointLimit {
  float value = 0.0f;  // radians
  float restitution = 0.0f;
  float hardness = 1.0f;
};
struct RevoluteJointDesc {
  Actor* actors[2] = {nullptr, nullptr};  // null: the world
  Vec3 localAnchor[2];
  Vec3 localAxis[2] = {{0, 0, 1}, {0, 0, 1}};
  Vec3 localNormal[2] = {{1, 0, 0}, {1, 0, 0}};
  float maxForce = 3.4028235e38f;
  float maxTorque = 3.4028235e38f;
  JointLimit limitLow, limitHigh;
  float spring = 0.0f, damper = 0.0f, springTarget = 0.0f;
  float motorVelocity = 0.0f, motorForce = 0.0f;
  bool motorFreeSpin = false;
  uint32_t flags = 0;
  void* userData = nullptr;
};

struct SceneDesc {
  Vec3 gravity{0.0f, 0.0f, 0.0f};
};

// Cooking input: points of three floats, triangles of three UInt32 indices.
struct MeshDesc {
  uint32_t numVertices = 0;
  uint32_t numTriangles = 0;
  uint32_t pointStrideBytes = 12;
  uint32_t triangleStrideBytes = 12;
  const void* points = nullptr;
  const void* triangles = nullptr;
  uint32_t flags = 0;
};
// Cook into the stream; false (nothing written) for an empty or
// inconsistent description (an index at or past the vertex count, a stride
// below 12, counts too large).
bool CookTriangleMesh(const MeshDesc& desc, Stream& stream);
bool CookConvexMesh(const MeshDesc& desc, Stream& stream);
// What a cooked stream holds, read back by the kits (false: short, corrupt
// or of the other kind).
struct CookedMesh {
  bool convex = false;
  uint32_t flags = 0;
  std::vector<Vec3> points;
  std::vector<uint32_t> indices;
};
bool ReadCookedMesh(Stream& stream, bool convex, CookedMesh& out);

struct RaycastHit {
  Shape* shape = nullptr;
  Vec3 point;
  Vec3 normal;
  uint32_t faceID = 0;
  float distance = 0.0f;
  float u = 0.0f, v = 0.0f;
};
struct Ray {
  Vec3 origin;
  Vec3 direction;  // unit length
};
enum : uint32_t { kShapesStatic = 1, kShapesDynamic = 2, kShapesAll = 3 };

// One pair of shapes of a contact, with its patches of points.
struct ContactStreamPair {
  Shape* shapes[2] = {nullptr, nullptr};  // null: the shape was deleted
  struct Patch {
    Vec3 normal;
    std::vector<Vec3> points;
  };
  std::vector<Patch> patches;
};
struct ContactPair {
  Actor* actors[2] = {nullptr, nullptr};
  Vec3 sumNormalForce;
  Vec3 sumFrictionForce;
  std::vector<ContactStreamPair> stream;
};

// Report objects (not owned by the scene).
class ContactReport {
 public:
  virtual ~ContactReport() = default;
  virtual void OnContactNotify(const ContactPair& pair, uint32_t events) = 0;
};
class TriggerReport {
 public:
  virtual ~TriggerReport() = default;
  virtual void OnTrigger(Shape& triggerShape, Shape& otherShape, uint32_t status) = 0;
};
class UserNotify {
 public:
  virtual ~UserNotify() = default;
  // True: the kit releases the joint itself after the call.
  virtual bool OnJointBreak(float breakingImpulse, Joint& joint) = 0;
};
class RaycastReport {
 public:
  virtual ~RaycastReport() = default;
  // False stops the query.
  virtual bool OnHit(const RaycastHit& hit) = 0;
};

class Shape {
 public:
  virtual ~Shape() = default;
  virtual ShapeKind GetKind() const = 0;
  virtual Actor& GetActor() const = 0;
  virtual void* GetUserData() const = 0;
  virtual void SetUserData(void* data) = 0;
  virtual void SetGroup(uint16_t group) = 0;
  virtual uint16_t GetGroup() const = 0;
  virtual void SetFlag(uint32_t flag, bool value) = 0;
  virtual bool GetFlag(uint32_t flag) const = 0;
  virtual void SetMaterial(uint16_t material) = 0;
  virtual void SetLocalPose(const Pose& pose) = 0;
  virtual Pose GetLocalPose() const = 0;
  virtual void SetGlobalPose(const Pose& pose) = 0;
  virtual Pose GetGlobalPose() const = 0;
  // Dimension changes; a refused value (negative, non-finite) leaves the
  // shape as it was and answers false.
  virtual bool SetDimensions(const Vec3& halfExtents) = 0;
  virtual bool SetRadius(float radius) = 0;
  virtual bool SetHeight(float height) = 0;
  virtual Vec3 GetDimensions() const = 0;
  virtual float GetRadius() const = 0;
  virtual float GetHeight() const = 0;
  virtual Mesh* GetMesh() const = 0;
  virtual uint32_t GetMeshFlags() const = 0;
  virtual CCDSkeleton* GetCCDSkeleton() const = 0;
  virtual Bounds GetWorldBounds() const = 0;
  virtual bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const = 0;
};

class Actor {
 public:
  virtual ~Actor() = default;
  virtual Scene& GetScene() const = 0;
  virtual void* GetUserData() const = 0;
  virtual bool IsDynamic() const = 0;
  virtual int GetShapeCount() const = 0;
  virtual Shape* GetShape(int index) const = 0;
  // Null when the description is refused.
  virtual Shape* CreateShape(const ShapeDesc& desc) = 0;
  virtual void ReleaseShape(Shape& shape) = 0;
  virtual void SetGroup(uint16_t group) = 0;
  virtual uint16_t GetGroup() const = 0;

  virtual Pose GetGlobalPose() const = 0;
  virtual void SetGlobalPose(const Pose& pose) = 0;
  virtual void SetGlobalPosition(const Vec3& position) = 0;
  virtual void SetGlobalOrientation(const Quat& rotation) = 0;
  // Kinematic moves: reached at the next step, sweeping what is in the way.
  virtual void MoveGlobalPose(const Pose& pose) = 0;
  virtual void MoveGlobalPosition(const Vec3& position) = 0;
  virtual void MoveGlobalOrientation(const Quat& rotation) = 0;

  // Body operations (nothing, or neutral answers, on a static actor).
  virtual Vec3 GetLinearVelocity() const = 0;
  virtual Vec3 GetAngularVelocity() const = 0;
  virtual void SetLinearVelocity(const Vec3& velocity) = 0;
  virtual void SetAngularVelocity(const Vec3& velocity) = 0;
  virtual void AddForce(const Vec3& force, ForceMode mode, bool wakeUp) = 0;
  virtual void AddLocalForce(const Vec3& force, ForceMode mode, bool wakeUp) = 0;
  virtual void AddTorque(const Vec3& torque, ForceMode mode, bool wakeUp) = 0;
  virtual void AddLocalTorque(const Vec3& torque, ForceMode mode, bool wakeUp) = 0;
  virtual void RaiseBodyFlag(uint32_t flags) = 0;
  virtual void ClearBodyFlag(uint32_t flags) = 0;
  virtual bool ReadBodyFlag(uint32_t flag) const = 0;
  virtual void SetMass(float mass) = 0;
  virtual float GetMass() const = 0;
  virtual void SetCMassOffsetLocalPosition(const Vec3& offset) = 0;
  virtual Vec3 GetCMassLocalPosition() const = 0;
  virtual void SetMassSpaceInertiaTensor(const Vec3& inertia) = 0;
  virtual Vec3 GetMassSpaceInertiaTensor() const = 0;
  // Mass and inertia from the non-trigger shapes at the total mass.
  virtual void UpdateMassFromShapes(float density, float totalMass) = 0;
  virtual void SetLinearDamping(float damping) = 0;
  virtual void SetAngularDamping(float damping) = 0;
  virtual void WakeUp(float wakeCounter) = 0;
  virtual bool IsSleeping() const = 0;
  // Velocities, mass, inertia, damping and flags into the description.
  virtual void SaveBodyToDesc(BodyDesc& desc) const = 0;
};

class Joint {
 public:
  virtual ~Joint() = default;
  virtual void* GetUserData() const = 0;
  virtual bool IsRevolute() const = 0;
  virtual void SaveToDesc(RevoluteJointDesc& desc) const = 0;
  // False when refused (the joint keeps its state).
  virtual bool LoadFromDesc(const RevoluteJointDesc& desc) = 0;
  virtual Actor* GetActor(int index) const = 0;
};

class Scene {
 public:
  virtual ~Scene() = default;
  virtual Actor* CreateActor(const ActorDesc& desc) = 0;
  virtual void ReleaseActor(Actor& actor) = 0;
  virtual Joint* CreateJoint(const RevoluteJointDesc& desc) = 0;
  virtual void ReleaseJoint(Joint& joint) = 0;
  virtual int GetActorCount() const = 0;
  virtual int GetStaticShapeCount() const = 0;
  virtual int GetJointCount() const = 0;

  virtual void SetGravity(const Vec3& gravity) = 0;
  virtual Vec3 GetGravity() const = 0;
  // Fixed sub-steps of at most maxTimeStep each.
  virtual void SetTiming(float maxTimeStep, int maxIterations) = 0;
  virtual void SetActorGroupPairFlags(uint16_t group0, uint16_t group1, uint32_t flags) = 0;
  virtual void SetGroupCollisionFlag(uint16_t group0, uint16_t group1, bool collide) = 0;
  virtual bool GetGroupCollisionFlag(uint16_t group0, uint16_t group1) const = 0;

  // Materials by index; index 0 is the default and always exists.
  virtual uint16_t CreateMaterial(const MaterialDesc& desc) = 0;
  virtual void ReleaseMaterial(uint16_t index) = 0;
  virtual void SetMaterial(uint16_t index, const MaterialDesc& desc) = 0;
  virtual MaterialDesc GetMaterial(uint16_t index) const = 0;

  virtual void SetContactReport(ContactReport* report) = 0;
  virtual ContactReport* GetContactReport() const = 0;
  virtual void SetTriggerReport(TriggerReport* report) = 0;
  virtual TriggerReport* GetTriggerReport() const = 0;
  virtual void SetUserNotify(UserNotify* notify) = 0;
  virtual UserNotify* GetUserNotify() const = 0;

  virtual void Simulate(float elapsed) = 0;
  virtual void FlushStream() = 0;
  // Ends the step; the reports are called from here.
  virtual void FetchResults() = 0;
  virtual void FlushCaches() = 0;

  // groups: bit n selects shapes of group n.
  virtual Shape* RaycastClosestShape(const Ray& ray, uint32_t shapeTypes, uint32_t groups, float maxDistance,
                                     RaycastHit& hit) const = 0;
  virtual void RaycastAllShapes(const Ray& ray, RaycastReport& report, uint32_t shapeTypes, uint32_t groups,
                                float maxDistance) const = 0;
  virtual bool RaycastAnyShape(const Ray& ray, uint32_t shapeTypes, uint32_t groups, float maxDistance) const = 0;
};

// Character controllers: kinematic capsules moved by the engine.
struct ControllerShapeHit {
  Shape* shape = nullptr;
  double worldPosition[3] = {0, 0, 0};
  Vec3 worldNormal;
  Vec3 direction;
  float length = 0.0f;
};
class ControllerHitReport {
 public:
  virtual ~ControllerHitReport() = default;
  virtual void OnShapeHit(void* controllerUserData, const ControllerShapeHit& hit) = 0;
};
struct CapsuleControllerDesc {
  double position[3] = {0, 0, 0};
  float radius = 0.5f;
  float height = 1.0f;  // cylinder part
  float slopeLimit = 0.707f;  // cosine
  float skinWidth = 0.1f;
  float stepOffset = 0.5f;
  int interactionMode = 0;
  ControllerHitReport* hitReport = nullptr;
  void* userData = nullptr;
};
// True when the kit accepts it: slope, skin and step not negative, radius
// and height above zero, all finite.
bool IsValid(const CapsuleControllerDesc& desc);
class Controller {
 public:
  virtual ~Controller() = default;
  virtual Actor& GetActor() const = 0;
  virtual void* GetUserData() const = 0;
  virtual void SetPosition(const double position[3]) = 0;
  virtual void GetFilteredPosition(double position[3]) const = 0;
  virtual bool SetRadius(float radius) = 0;
  virtual bool SetHeight(float height) = 0;
  virtual float GetRadius() const = 0;
  virtual float GetHeight() const = 0;
  virtual float GetSlopeLimit() const = 0;
  virtual void SetCollision(bool enabled) = 0;
};
class ControllerManager {
 public:
  virtual ~ControllerManager() = default;
  // Null when the description is refused.
  virtual Controller* CreateController(Scene& scene, const CapsuleControllerDesc& desc) = 0;
  virtual void ReleaseController(Controller& controller) = 0;
  virtual void UpdateControllers() = 0;
  virtual int GetControllerCount() const = 0;
};

struct SDKDesc {
  uint32_t words[7] = {0, 0, 0, 0, 0, 0, 0};
};

class SDK {
 public:
  virtual ~SDK() = default;
  virtual Scene* CreateScene(const SceneDesc& desc) = 0;
  virtual void ReleaseScene(Scene& scene) = 0;
  virtual void SetParameter(Parameter parameter, float value) = 0;
  virtual float GetParameter(Parameter parameter) const = 0;
  // Null for a short, empty or corrupt stream.
  virtual Mesh* CreateTriangleMesh(Stream& stream) = 0;
  virtual Mesh* CreateConvexMesh(Stream& stream) = 0;
  // Released at once, or with the last shape that uses it.
  virtual void ReleaseTriangleMesh(Mesh& mesh) = 0;
  virtual void ReleaseConvexMesh(Mesh& mesh) = 0;
  virtual int GetMeshCount() const = 0;
  virtual CCDSkeleton* CreateCCDSkeleton(const Vec3* vertices, uint32_t vertexCount, const uint32_t* triangles,
                                         uint32_t triangleCount) = 0;
  virtual void ReleaseCCDSkeleton(CCDSkeleton& skeleton) = 0;
  virtual ControllerManager* CreateControllerManager() = 0;
  virtual void ReleaseControllerManager(ControllerManager& manager) = 0;
};

// The factory of SDKs that the engine asks at start-up.
class PhysicsKit {
 public:
  virtual ~PhysicsKit() = default;
  // Null when the kit cannot start. The reporter receives the kit's
  // problems (it may be empty).
  virtual SDK* CreateSDK(const SDKDesc& desc, std::function<void(const std::string&)> reporter) = 0;
  virtual void ReleaseSDK(SDK& sdk) = 0;
};

}  // namespace physkit

// The installed kit (never null: the null kit when none is installed).
physkit::PhysicsKit& GetPhysicsKit();
// Installs the kit (not owned; it must outlive its installation); null
// restores the null kit. Main thread, at start-up.
void InstallPhysicsKit(physkit::PhysicsKit* kit);
