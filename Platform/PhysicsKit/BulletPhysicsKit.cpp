/*
 * Implements the physics kit's SDK, scene, actor, shape, joint and controller interfaces on top of
 * Bullet. Each actor owns one btRigidBody whose collision shape is a compound of its solid shapes,
 * placed in the body's centre-of-mass frame. Each trigger shape instead gets its own collision
 * object tagged with user index 1, and both kinds of object carry the actor as their user pointer.
 * Shape and mass changes mostly go through RebuildCompound. Simulate steps the world and queues
 * contact, trigger and joint-break events, which FetchResults then delivers. The SDK owns scenes,
 * meshes, skeletons and managers, and the shapes using a mesh keep a count on it.
 */
#include "Platform/PhysicsKit/BulletPhysicsKit.h"

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "Platform/PhysicsKit/KitMath.h"

namespace physkit {

namespace {

btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
// A pose becomes a Bullet transform with its rotation as the basis and its position as the origin.
btTransform ToBt(const Pose& p) { return btTransform(ToBt(p.rotation), ToBt(p.position)); }
Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
Pose FromBt(const btTransform& t) { return {FromBt(t.getOrigin()), FromBt(t.getRotation())}; }

// Upper bound for box and hull margins, lowered further by the skin width in Build.
const float kDefaultMargin = 0.04f;

class BulletSDK;
class BulletScene;
class BulletActor;

// A cooked mesh, plus the Bullet vertex array and BVH shape over it for triangle meshes. users
// counts the shapes referring to the mesh, and released records the SDK's release request; the
// mesh is freed when both hold.
class BulletMesh : public Mesh {
 public:
  CookedMesh data;
  std::unique_ptr<btTriangleIndexVertexArray> vertices;
  std::unique_ptr<btBvhTriangleMeshShape> triangleShape;
  // An int copy of the cooked indices, which the vertex array reads with a stride of three ints
  // per triangle.
  std::vector<int> indices32;
  int users = 0;
  bool released = false;
};

class BulletSkeleton : public CCDSkeleton {
 public:
  float radius = 0.0f;  // the swept sphere's radius for continuous collision
};

// One shape of an actor: its description and the Bullet shape built from it. A solid shape's
// Bullet shape becomes a child of the actor's compound. A trigger's is wrapped in its own
// one-child compound and collision object, which PlaceTrigger creates, moves or removes.
class BulletShape : public Shape {
 public:
  BulletShape(BulletActor& actor, const ShapeDesc& desc);
  ~BulletShape() override;
  ShapeKind GetKind() const override { return m_Desc.kind; }
  Actor& GetActor() const override;
  void* GetUserData() const override { return m_Desc.userData; }
  void SetUserData(void* data) override { m_Desc.userData = data; }
  void SetGroup(uint16_t group) override { m_Desc.group = group; }
  uint16_t GetGroup() const override { return m_Desc.group; }
  void SetFlag(uint32_t flag, bool value) override;
  bool GetFlag(uint32_t flag) const override { return (m_Desc.flags & flag) != 0; }
  void SetMaterial(uint16_t material) override;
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

  bool IsTrigger() const { return (m_Desc.flags & kShapeTrigger) != 0; }
  btCollisionShape* GetBtShape() const { return m_Shape.get(); }
  btCollisionObject* GetTriggerObject() const { return m_Trigger.get(); }
  const ShapeDesc& GetDesc() const { return m_Desc; }
  // Builds the Bullet shape from the description (false: refused).
  bool Build();
  void PlaceTrigger();
  bool RayTest(const btVector3& from, const btVector3& to, RaycastHit& hit) const;

 private:
  bool Change(const ShapeDesc& desc);

  BulletActor& m_Actor;
  ShapeDesc m_Desc;
  // Owned here. The actor's compound and the trigger compound only point at this shape, so after
  // it is rebuilt the actor's compound must be rebuilt too.
  std::unique_ptr<btCollisionShape> m_Shape;
  std::unique_ptr<btCompoundShape> m_TriggerCompound;
  // Exists only while the shape is a trigger and has been placed; its user index 1 marks it as a
  // trigger for the filters and for contact gathering.
  std::unique_ptr<btCollisionObject> m_Trigger;
};

class BulletJoint;

// An actor backed by one rigid body. Static actors keep the static flag and ignore velocities,
// forces and body flags; kinematic ones are dynamic actors with the kinematic flag.
class BulletActor : public Actor {
 public:
  BulletActor(BulletScene& scene, const ActorDesc& desc);
  ~BulletActor() override;
  Scene& GetScene() const override;
  BulletScene& GetBulletScene() const { return m_Scene; }
  void* GetUserData() const override { return m_UserData; }
  bool IsDynamic() const override { return m_Dynamic; }
  int GetShapeCount() const override { return static_cast<int>(m_Shapes.size()); }
  Shape* GetShape(int index) const override { return m_Shapes[index].get(); }
  Shape* CreateShape(const ShapeDesc& desc) override;
  void ReleaseShape(Shape& shape) override;
  void SetGroup(uint16_t group) override { m_Group = group; }
  uint16_t GetGroup() const override { return m_Group; }
  // The body sits at the centre of mass, so the actor's pose is the body transform times the
  // inverse centre-of-mass offset.
  Pose GetGlobalPose() const override { return FromBt(m_Body->getWorldTransform() * m_CMass.inverse()); }
  void SetGlobalPose(const Pose& pose) override;
  void SetGlobalPosition(const Vec3& position) override;
  void SetGlobalOrientation(const Quat& rotation) override;
  void MoveGlobalPose(const Pose& pose) override;
  void MoveGlobalPosition(const Vec3& position) override;
  void MoveGlobalOrientation(const Quat& rotation) override;
  // Static actors report zero velocity because they have no moving body.
  Vec3 GetLinearVelocity() const override { return m_Dynamic ? FromBt(m_Body->getLinearVelocity()) : Vec3(); }
  Vec3 GetAngularVelocity() const override { return m_Dynamic ? FromBt(m_Body->getAngularVelocity()) : Vec3(); }
  void SetLinearVelocity(const Vec3& velocity) override;
  void SetAngularVelocity(const Vec3& velocity) override;
  void AddForce(const Vec3& force, ForceMode mode, bool wakeUp) override;
  void AddLocalForce(const Vec3& force, ForceMode mode, bool wakeUp) override;
  void AddTorque(const Vec3& torque, ForceMode mode, bool wakeUp) override;
  void AddLocalTorque(const Vec3& torque, ForceMode mode, bool wakeUp) override;
  void RaiseBodyFlag(uint32_t flags) override { SetFlags(m_Flags | flags); }
  void ClearBodyFlag(uint32_t flags) override { SetFlags(m_Flags & ~flags); }
  bool ReadBodyFlag(uint32_t flag) const override { return (m_Flags & flag) != 0; }
  void SetMass(float mass) override;
  float GetMass() const override { return m_Mass; }
  void SetCMassOffsetLocalPosition(const Vec3& offset) override;
  Vec3 GetCMassLocalPosition() const override { return FromBt(m_CMass.getOrigin()); }
  void SetMassSpaceInertiaTensor(const Vec3& inertia) override;
  Vec3 GetMassSpaceInertiaTensor() const override { return FromBt(m_Inertia); }
  void UpdateMassFromShapes(float density, float totalMass) override;
  void SetLinearDamping(float damping) override;
  void SetAngularDamping(float damping) override;
  void WakeUp(float wakeCounter) override;
  bool IsSleeping() const override;
  void SaveBodyToDesc(BodyDesc& desc) const override;

  btRigidBody* GetBody() const { return m_Body.get(); }
  // The body's frame (centre of mass) from the actor's frame.
  const btTransform& GetCMass() const { return m_CMass; }
  void RebuildCompound();
  void PlaceTriggers();
  void ApplyPendingMove(float dt);
  float GetSkinWidth() const;

 private:
  void SetFlags(uint32_t flags);
  void ApplyMassProperties();
  void Teleport(const btTransform& actorPose);
  void AddToWorld();
  void RemoveFromWorld();
  bool IsKinematic() const { return m_Dynamic && (m_Flags & kBodyKinematic) != 0; }

  BulletScene& m_Scene;
  bool m_Dynamic;
  // Body flags as last set. Only dynamic actors store them, because SetFlags returns early for
  // static ones.
  uint32_t m_Flags = 0;
  float m_Mass = 0.0f;
  // The requested inertia. Components at or below zero are replaced by 1 when the mass properties
  // are applied.
  btVector3 m_Inertia{1, 1, 1};
  btTransform m_CMass = btTransform::getIdentity();
  uint16_t m_Group;
  void* m_UserData;
  std::unique_ptr<btCompoundShape> m_Compound;
  std::unique_ptr<btRigidBody> m_Body;
  std::vector<std::unique_ptr<BulletShape>> m_Shapes;
  // A kinematic target pose waiting for the next sub-step. It is cleared when applied or when a
  // teleport overrides it.
  bool m_HasMove = false;
  btTransform m_Move;
  // Tracks membership in the world, so adding and removing are no-ops when repeated.
  bool m_InWorld = false;
};

class BulletJoint : public Joint {
 public:
  // A revolute joint kept as its description and rebuilt into a btHingeConstraint whenever the
  // description or its actors change.
  BulletJoint(BulletScene& scene, const RevoluteJointDesc& desc) : m_Scene(scene), m_Desc(desc) {}
  ~BulletJoint() override;
  void* GetUserData() const override { return m_Desc.userData; }
  bool IsRevolute() const override { return true; }
  void SaveToDesc(RevoluteJointDesc& desc) const override { desc = m_Desc; }
  bool LoadFromDesc(const RevoluteJointDesc& desc) override;
  Actor* GetActor(int index) const override { return m_Desc.actors[index]; }
  bool Build(float dt);
  void ForgetActor(Actor& actor);
  btHingeConstraint* GetConstraint() const { return m_Constraint.get(); }
  // Bullet disables a constraint once its breaking impulse is exceeded, and such a constraint
  // counts as broken.
  bool IsBroken() const { return m_Constraint && !m_Constraint->isEnabled(); }

 private:
  void Drop();
  BulletScene& m_Scene;
  RevoluteJointDesc m_Desc;
  std::unique_ptr<btHingeConstraint> m_Constraint;
};

// An ordered pointer pair used as a key. For contacts the lower actor address comes first; for
// triggers the trigger shape comes first.
struct PairKey {
  const void* a;
  const void* b;
  bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
};

// A Bullet world with its collision components, the actors and joints created in it, materials,
// group filters and the event bookkeeping that compares each step with the previous one.
class BulletScene : public Scene {
 public:
  BulletScene(BulletSDK& sdk, const SceneDesc& desc);
  ~BulletScene() override;
  Actor* CreateActor(const ActorDesc& desc) override;
  void ReleaseActor(Actor& actor) override;
  Joint* CreateJoint(const RevoluteJointDesc& desc) override;
  void ReleaseJoint(Joint& joint) override;
  int GetActorCount() const override { return static_cast<int>(m_Actors.size()); }
  int GetStaticShapeCount() const override;
  int GetJointCount() const override { return static_cast<int>(m_Joints.size()); }
  void SetGravity(const Vec3& gravity) override { m_World->setGravity(ToBt(gravity)); }
  Vec3 GetGravity() const override { return FromBt(m_World->getGravity()); }
  void SetTiming(float maxTimeStep, int maxIterations) override;
  void SetActorGroupPairFlags(uint16_t group0, uint16_t group1, uint32_t flags) override;
  void SetGroupCollisionFlag(uint16_t group0, uint16_t group1, bool collide) override;
  bool GetGroupCollisionFlag(uint16_t group0, uint16_t group1) const override;
  uint16_t CreateMaterial(const MaterialDesc& desc) override;
  void ReleaseMaterial(uint16_t index) override;
  void SetMaterial(uint16_t index, const MaterialDesc& desc) override;
  MaterialDesc GetMaterial(uint16_t index) const override;
  void SetContactReport(ContactReport* report) override { m_Contact = report; }
  ContactReport* GetContactReport() const override { return m_Contact; }
  void SetTriggerReport(TriggerReport* report) override { m_Trigger = report; }
  TriggerReport* GetTriggerReport() const override { return m_Trigger; }
  void SetUserNotify(UserNotify* notify) override { m_Notify = notify; }
  UserNotify* GetUserNotify() const override { return m_Notify; }
  void Simulate(float elapsed) override;
  void FlushStream() override {}
  void FetchResults() override;
  void FlushCaches() override {}
  Shape* RaycastClosestShape(const Ray& ray, uint32_t shapeTypes, uint32_t groups, float maxDistance,
                             RaycastHit& hit) const override;
  void RaycastAllShapes(const Ray& ray, RaycastReport& report, uint32_t shapeTypes, uint32_t groups,
                        float maxDistance) const override;
  bool RaycastAnyShape(const Ray& ray, uint32_t shapeTypes, uint32_t groups, float maxDistance) const override;

  btDiscreteDynamicsWorld& GetWorld() const { return *m_World; }
  BulletSDK& GetSDK() const { return m_SDK; }
  // Groups past 31 always collide, except the no-collision group 0xFFFF.
  bool Collide(uint16_t a, uint16_t b) const {
    if (a == 0xFFFF || b == 0xFFFF) return false;
    // Bit b of m_NoCollide[a] set means groups a and b do not collide. After
    // SetGroupCollisionFlag(2, 5, false), bit 5 of row 2 and bit 2 of row 5 are both set, so
    // Collide(2, 5) and Collide(5, 2) are false.
    return a >= 32 || b >= 32 || (m_NoCollide[a] & (1u << b)) == 0;
  }
  void ShapeGone(BulletShape& shape);
  const MaterialDesc& Material(uint16_t index) const;
  float GetLastStep() const { return m_LastStep; }

 private:
  // Every hit along the ray that passes the filters, in object order.
  template <class Visit>
  void Query(const Ray& ray, uint32_t shapeTypes, uint32_t groups, float maxDistance, Visit visit) const;
  void GatherContacts();

  BulletSDK& m_SDK;
  std::unique_ptr<btDefaultCollisionConfiguration> m_Configuration;
  std::unique_ptr<btCollisionDispatcher> m_Dispatcher;
  std::unique_ptr<btBroadphaseInterface> m_Broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> m_Solver;
  std::unique_ptr<btDiscreteDynamicsWorld> m_World;
  std::unique_ptr<btOverlapFilterCallback> m_Filter;
  std::vector<std::unique_ptr<BulletActor>> m_Actors;
  std::vector<std::unique_ptr<BulletJoint>> m_Joints;
  std::vector<std::unique_ptr<MaterialDesc>> m_Materials;
  // For each group below 32, a mask of the groups it does not collide with. SetGroupCollisionFlag
  // keeps it symmetric.
  uint32_t m_NoCollide[32] = {};
  // Contact report flags for actor group pairs below 8. GatherContacts clamps groups above 7 to 7,
  // so they share that row and column.
  uint32_t m_PairFlags[8][8] = {};
  float m_MaxTimeStep = 1.0f;
  int m_MaxIterations = 8;
  // Length of the latest sub-step, used to turn impulses into forces and to scale joint impulses.
  // Before the first step it is 1/60 s.
  float m_LastStep = 1.0f / 60.0f;
  ContactReport* m_Contact = nullptr;
  TriggerReport* m_Trigger = nullptr;
  UserNotify* m_Notify = nullptr;

  // Touching actor pairs and overlapping trigger pairs of the last step.
  std::map<PairKey, ContactPair> m_Touching;
  std::set<PairKey> m_Overlapping;
  struct PendingContact {
    ContactPair pair;
    uint32_t events;
  };
  struct PendingTrigger {
    BulletShape* trigger;
    BulletShape* other;
    uint32_t status;
  };
  // Events queued by Simulate, then handed out and cleared by FetchResults.
  std::vector<PendingContact> m_PendingContacts;
  std::vector<PendingTrigger> m_PendingTriggers;
  std::vector<std::pair<BulletJoint*, float>> m_PendingBreaks;
};

class BulletController;

// Creates controllers as kinematic capsule actors in a scene and releases the controller together
// with its actor.
class BulletControllerManager : public ControllerManager {
 public:
  Controller* CreateController(Scene& scene, const CapsuleControllerDesc& desc) override;
  void ReleaseController(Controller& controller) override;
  void UpdateControllers() override {}
  int GetControllerCount() const override { return static_cast<int>(m_Controllers.size()); }

 private:
  std::vector<std::unique_ptr<BulletController>> m_Controllers;
};

// A capsule controller: a kinematic actor with one capsule shape at index 0, plus the description.
// The position is kept in doubles in the description and pushed to the actor as floats.
class BulletController : public Controller {
 public:
  BulletController(BulletActor& actor, const CapsuleControllerDesc& desc) : m_Actor(actor), m_Desc(desc) {}
  Actor& GetActor() const override { return m_Actor; }
  BulletActor& GetBulletActor() const { return m_Actor; }
  void* GetUserData() const override { return m_Desc.userData; }
  void SetPosition(const double position[3]) override {
    std::copy(position, position + 3, m_Desc.position);
    m_Actor.SetGlobalPosition({static_cast<float>(position[0]), static_cast<float>(position[1]),
                               static_cast<float>(position[2])});
  }
  // Returns the stored double-precision position, not the actor's current pose.
  void GetFilteredPosition(double position[3]) const override { std::copy(m_Desc.position, m_Desc.position + 3, position); }
  bool SetRadius(float radius) override {
    CapsuleControllerDesc probe = m_Desc;
    probe.radius = radius;
    // The probe validates the whole description with the new radius before the shape changes, so a
    // refused value leaves both the shape and the description as they were.
    if (!IsValid(probe) || !m_Actor.GetShape(0)->SetRadius(radius)) return false;
    m_Desc.radius = radius;
    return true;
  }
  bool SetHeight(float height) override {
    CapsuleControllerDesc probe = m_Desc;
    probe.height = height;
    // The height follows the same rule as the radius: the description changes only when both the
    // probe and the shape accept it.
    if (!IsValid(probe) || !m_Actor.GetShape(0)->SetHeight(height)) return false;
    m_Desc.height = height;
    return true;
  }
  float GetRadius() const override { return m_Desc.radius; }
  float GetHeight() const override { return m_Desc.height; }
  float GetSlopeLimit() const override { return m_Desc.slopeLimit; }
  // Without collisions the capsule's shape collides with no group.
  void SetCollision(bool enabled) override { m_Actor.GetShape(0)->SetGroup(enabled ? m_Group : kNoGroup); }

 private:
  static const uint16_t kNoGroup = 0xFFFF;
  BulletActor& m_Actor;
  CapsuleControllerDesc m_Desc;
  // The group restored when collisions are turned back on.
  uint16_t m_Group = 0;
};

// The root object. It owns scenes, meshes, CCD skeletons and controller managers in owning lists,
// stores the tuning parameters and forwards text to the reporter.
class BulletSDK : public SDK {
 public:
  explicit BulletSDK(std::function<void(const std::string&)> reporter);
  ~BulletSDK() override;
  Scene* CreateScene(const SceneDesc& desc) override;
  void ReleaseScene(Scene& scene) override;
  void SetParameter(Parameter parameter, float value) override;
  float GetParameter(Parameter parameter) const override;
  Mesh* CreateTriangleMesh(Stream& stream) override { return CreateMesh(stream, false); }
  Mesh* CreateConvexMesh(Stream& stream) override { return CreateMesh(stream, true); }
  void ReleaseTriangleMesh(Mesh& mesh) override { ReleaseMesh(mesh); }
  void ReleaseConvexMesh(Mesh& mesh) override { ReleaseMesh(mesh); }
  int GetMeshCount() const override { return static_cast<int>(m_Meshes.size()); }
  CCDSkeleton* CreateCCDSkeleton(const Vec3* vertices, uint32_t vertexCount, const uint32_t* triangles,
                                 uint32_t triangleCount) override;
  void ReleaseCCDSkeleton(CCDSkeleton& skeleton) override;
  ControllerManager* CreateControllerManager() override;
  void ReleaseControllerManager(ControllerManager& manager) override;

  // Counts one more shape using the mesh. The shape's destructor balances it with DropMesh.
  void UseMesh(Mesh* mesh) {
    if (mesh) ++static_cast<BulletMesh*>(mesh)->users;
  }
  void DropMesh(Mesh* mesh);
  void Report(const std::string& text) const {
    if (m_Reporter) m_Reporter(text);
  }

 private:
  Mesh* CreateMesh(Stream& stream, bool convex);
  void ReleaseMesh(Mesh& mesh);

  std::function<void(const std::string&)> m_Reporter;
  // Indexed by Parameter. Reads and writes outside 0..kParamCount-1 are ignored.
  float m_Parameters[kParamCount];
  std::vector<std::unique_ptr<BulletScene>> m_Scenes;
  std::vector<std::unique_ptr<BulletMesh>> m_Meshes;
  std::vector<std::unique_ptr<BulletSkeleton>> m_Skeletons;
  std::vector<std::unique_ptr<BulletControllerManager>> m_Managers;
};

// Destroys the element owning item, if there is one. An unknown pointer leaves the list unchanged.
template <class T>
void EraseOwned(std::vector<std::unique_ptr<T>>& list, const void* item) {
  list.erase(std::remove_if(list.begin(), list.end(), [item](const std::unique_ptr<T>& p) { return p.get() == item; }),
             list.end());
}

// Children of two compounds collide when their shapes' groups do, and
// never with a trigger (triggers are separate objects).
bool ChildPairFilter(const btCollisionShape* a, const btCollisionShape* b) {
  // Child shapes carry their BulletShape as user pointer, set in BulletShape::Build.
  const BulletShape* sa = static_cast<const BulletShape*>(a->getUserPointer());
  const BulletShape* sb = static_cast<const BulletShape*>(b->getUserPointer());
  // Children without a shape pointer are not filtered.
  if (sa == nullptr || sb == nullptr) return true;
  return static_cast<BulletActor&>(sa->GetActor()).GetBulletScene().Collide(sa->GetGroup(), sb->GetGroup());
}

// Object pairs: never two parts of one actor, never two static actors.
class ActorPairFilter : public btOverlapFilterCallback {
 public:
  // The user pointers here are the owning actors, for bodies and trigger objects alike.
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const btCollisionObject* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const btCollisionObject* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    // The same user pointer means the same actor, so a body never pairs with its own trigger
    // objects.
    if (a->getUserPointer() == b->getUserPointer()) return false;
    // User index 0 marks a body, so only static bodies count here. A static actor's trigger object
    // has index 1 and still pairs with static bodies.
    const bool staticA = a->isStaticObject() && a->getUserIndex() == 0;
    const bool staticB = b->isStaticObject() && b->getUserIndex() == 0;
    if (staticA && staticB) return false;
    // Two triggers, or a trigger and a static solid, still overlap.
    return true;
  }
};

// BulletShape.

BulletShape::BulletShape(BulletActor& actor, const ShapeDesc& desc) : m_Actor(actor), m_Desc(desc) {
  // Counts the shape as a user of its mesh; the destructor's DropMesh balances it.
  actor.GetBulletScene().GetSDK().UseMesh(desc.mesh);
}

BulletShape::~BulletShape() {
  // The trigger object leaves the world before the member pointers destroy it.
  if (m_Trigger) m_Actor.GetBulletScene().GetWorld().removeCollisionObject(m_Trigger.get());
  m_Actor.GetBulletScene().GetSDK().DropMesh(m_Desc.mesh);
}

Actor& BulletShape::GetActor() const { return m_Actor; }

bool BulletShape::Build() {
  if (!IsValid(m_Desc)) return false;
  std::unique_ptr<btCollisionShape> shape;
  // A negative skin width in the description means the SDK's skin width parameter is used instead.
  const float skin = m_Desc.skinWidth >= 0.0f ? m_Desc.skinWidth : m_Actor.GetSkinWidth();
  switch (m_Desc.kind) {
    case ShapeKind::kBox: {
      const Vec3& e = m_Desc.halfExtents;
      btBoxShape* box = new btBoxShape(btVector3(e.x, e.y, e.z));
      // The margin lies inside the box; keep it no thicker than the box.
      const float thinnest = std::min(e.x, std::min(e.y, e.z));
      // The margin is the smallest of the default, four skin widths and the thinnest half extent,
      // and never negative. Skin 0.005 gives min(0.04, 0.02) = 0.02; a box with a 0.01 half extent
      // gets 0.01.
      box->setMargin(std::max(0.0f, std::min(std::min(kDefaultMargin, skin * 4.0f), thinnest)));
      shape.reset(box);
      break;
    }
    case ShapeKind::kSphere:
      shape.reset(new btSphereShape(m_Desc.radius));
      break;
    case ShapeKind::kCapsule:
      shape.reset(new btCapsuleShape(m_Desc.radius, m_Desc.height));
      break;
    case ShapeKind::kConvex: {
      BulletMesh* mesh = static_cast<BulletMesh*>(m_Desc.mesh);
      // Hull points are read straight from the cooked Vec3 array with a sizeof(Vec3) stride.
      btConvexHullShape* hull = new btConvexHullShape(&mesh->data.points[0].x, static_cast<int>(mesh->data.points.size()),
                                                      sizeof(Vec3));
      hull->setMargin(std::min(kDefaultMargin, skin));
      shape.reset(hull);
      break;
    }
    case ShapeKind::kTriangleMesh: {
      BulletMesh* mesh = static_cast<BulletMesh*>(m_Desc.mesh);
      // A convex mesh has no BVH shape, so a triangle-mesh shape over one is refused. Otherwise
      // the mesh's BVH is shared through a unit-scale wrapper, so many shapes can use one BVH.
      if (!mesh->triangleShape) return false;
      shape.reset(new btScaledBvhTriangleMeshShape(mesh->triangleShape.get(), btVector3(1, 1, 1)));
      break;
    }
  }
  // The user pointer lets the filters, contact gathering and ray queries get from a Bullet child
  // back to this shape.
  shape->setUserPointer(this);
  m_Shape = std::move(shape);
  return true;
}

bool BulletShape::Change(const ShapeDesc& desc) {
  // The new description is validated before it replaces the old one, so a refused change leaves
  // the shape as it was.
  if (!IsValid(desc)) return false;
  m_Desc = desc;
  Build();
  // The compound and any trigger compound point at the Bullet shape, so the actor rebuilds them;
  // this also re-places the triggers.
  m_Actor.RebuildCompound();
  return true;
}

void BulletShape::PlaceTrigger() {
  btDiscreteDynamicsWorld& world = m_Actor.GetBulletScene().GetWorld();
  if (IsTrigger()) {
    // The first placement as a trigger creates the compound and object and adds them to the world.
    if (!m_Trigger) {
      m_TriggerCompound.reset(new btCompoundShape());
      m_Trigger.reset(new btCollisionObject());
      // No contact response, so the object detects overlaps but pushes nothing. A static actor's
      // trigger is marked static as well.
      m_Trigger->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                   (m_Actor.IsDynamic() ? 0 : btCollisionObject::CF_STATIC_OBJECT));
      m_Trigger->setUserPointer(&m_Actor);
      // User index 1 marks a trigger object for ActorPairFilter and GatherContacts.
      m_Trigger->setUserIndex(1);
      m_TriggerCompound->addChildShape(btTransform::getIdentity(), m_Shape.get());
      m_Trigger->setCollisionShape(m_TriggerCompound.get());
      world.addCollisionObject(m_Trigger.get());
    } else if (m_TriggerCompound->getNumChildShapes() == 0 || m_TriggerCompound->getChildShape(0) != m_Shape.get()) {
      while (m_TriggerCompound->getNumChildShapes() > 0) m_TriggerCompound->removeChildShapeByIndex(0);
      // After a rebuild the child may point at a replaced Bullet shape, so it is swapped for the
      // current one.
      m_TriggerCompound->addChildShape(btTransform::getIdentity(), m_Shape.get());
    }
    // The object sits at the shape's world pose with its single child at identity.
    m_Trigger->setWorldTransform(ToBt(GetGlobalPose()));
    // The AABB is refreshed at once, so the broadphase sees the new pose before the next step.
    world.updateSingleAabb(m_Trigger.get());
  } else if (m_Trigger) {
    // A shape that stopped being a trigger loses its object, and it becomes a compound child again
    // through RebuildCompound.
    world.removeCollisionObject(m_Trigger.get());
    m_Trigger.reset();
    m_TriggerCompound.reset();
  }
}

void BulletShape::SetFlag(uint32_t flag, bool value) {
  const bool wasTrigger = IsTrigger();
  if (value)
    m_Desc.flags |= flag;
  else
    m_Desc.flags &= ~flag;
  // Only a change in trigger status moves the shape between the compound and its own object; other
  // flags need no rebuild.
  if (wasTrigger != IsTrigger()) m_Actor.RebuildCompound();
}

void BulletShape::SetMaterial(uint16_t material) {
  m_Desc.material = material;
  m_Actor.RebuildCompound();
}

void BulletShape::SetLocalPose(const Pose& pose) {
  m_Desc.localPose = pose;
  m_Actor.RebuildCompound();
}

// The actor pose that puts this shape at the given world pose is pose × inverse(localPose).
void BulletShape::SetGlobalPose(const Pose& pose) { m_Actor.SetGlobalPose(pose * Inverse(m_Desc.localPose)); }

Pose BulletShape::GetGlobalPose() const { return m_Actor.GetGlobalPose() * m_Desc.localPose; }

bool BulletShape::SetDimensions(const Vec3& halfExtents) {
  ShapeDesc desc = m_Desc;
  desc.halfExtents = halfExtents;
  return Change(desc);
}

bool BulletShape::SetRadius(float radius) {
  ShapeDesc desc = m_Desc;
  desc.radius = radius;
  return Change(desc);
}

bool BulletShape::SetHeight(float height) {
  ShapeDesc desc = m_Desc;
  desc.height = height;
  return Change(desc);
}

Bounds BulletShape::GetWorldBounds() const {
  btVector3 lo, hi;
  m_Shape->getAabb(ToBt(GetGlobalPose()), lo, hi);
  return {FromBt(lo), FromBt(hi)};
}

// The ray against this shape alone, in world space.
bool BulletShape::RayTest(const btVector3& from, const btVector3& to, RaycastHit& hit) const {
  // Keeps the nearest hit: a result with a larger fraction than the closest one so far is ignored.
  struct Closest : btCollisionWorld::RayResultCallback {
    btVector3 normal;
    int triangle = -1;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      (void)normalInWorldSpace;
      if (r.m_hitFraction > m_closestHitFraction) return m_closestHitFraction;
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      // Only the first hit's local normal is kept. Below, it is rotated to world space for meshes
      // and used as is otherwise.
      normal = r.m_hitNormalLocal;
      triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      return r.m_hitFraction;
    }
  } result;
  // A temporary object, so the single-shape ray test can run without touching the world.
  btCollisionObject probe;
  probe.setCollisionShape(m_Shape.get());
  const btTransform pose = ToBt(GetGlobalPose());
  probe.setWorldTransform(pose);
  btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to),
                                  &probe, m_Shape.get(), pose, result);
  if (!result.hasHit()) return false;
  // The hit point is interpolated along the segment; the distance below is measured from it.
  const btVector3 point = from.lerp(to, result.m_closestHitFraction);
  // Mesh hits come with their normal in the shape's space.
  btVector3 normal = result.normal;
  if (m_Desc.kind == ShapeKind::kTriangleMesh) normal = pose.getBasis() * normal;
  hit = RaycastHit();
  hit.shape = const_cast<BulletShape*>(this);
  hit.point = FromBt(point);
  hit.normal = FromBt(normal.safeNormalize());
  hit.distance = (point - from).length();
  // For triangle meshes the face index and barycentric coordinates come from the cooked indices.
  if (m_Desc.kind == ShapeKind::kTriangleMesh && result.triangle >= 0) {
    const BulletMesh* mesh = static_cast<const BulletMesh*>(m_Desc.mesh);
    hit.faceID = static_cast<uint32_t>(result.triangle);
    const size_t t = static_cast<size_t>(result.triangle) * 3;
    // Indices past the cooked arrays are skipped, which leaves u and v unset.
    if (t + 2 < mesh->data.indices.size()) {
      const btVector3 a = pose * ToBt(mesh->data.points[mesh->data.indices[t]]);
      const btVector3 b = pose * ToBt(mesh->data.points[mesh->data.indices[t + 1]]);
      const btVector3 c = pose * ToBt(mesh->data.points[mesh->data.indices[t + 2]]);
      const btVector3 v0 = b - a, v1 = c - a, v2 = point - a;
      const btScalar d00 = v0.dot(v0), d01 = v0.dot(v1), d11 = v1.dot(v1), d20 = v2.dot(v0), d21 = v2.dot(v1);
      const btScalar denominator = d00 * d11 - d01 * d01;
      // Degenerate triangles with zero area are skipped, which leaves u and v at their defaults.
      if (std::fabs(denominator) > 1e-20f) {
        // u and v weight vertices b and c: a hit exactly on b gives u=1, v=0, and one on a gives
        // u=v=0.
        hit.u = (d11 * d20 - d01 * d21) / denominator;
        hit.v = (d00 * d21 - d01 * d20) / denominator;
      }
    }
  }
  return true;
}

bool BulletShape::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  const btVector3 from = ToBt(ray.origin);
  // The reach is capped, so an infinite maxDistance still gives a finite end point.
  const double reach = std::min<double>(maxDistance, 1e12);
  const btVector3 to = from + ToBt(ray.direction) * static_cast<btScalar>(reach);
  // The final check uses the caller's maxDistance itself.
  return RayTest(from, to, hit) && hit.distance <= maxDistance;
}

// BulletActor.

BulletActor::BulletActor(BulletScene& scene, const ActorDesc& desc)
    : m_Scene(scene), m_Dynamic(desc.body != nullptr), m_Group(desc.group), m_UserData(desc.userData) {
  // The body starts with zero mass and an empty compound; the real mass is applied later by
  // RebuildCompound and SetFlags.
  m_Compound.reset(new btCompoundShape());
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, m_Compound.get());
  m_Body.reset(new btRigidBody(info));
  m_Body->setUserPointer(this);
  // User index 0 marks the body, as opposed to index 1 for trigger objects.
  m_Body->setUserIndex(0);
  m_Body->setWorldTransform(ToBt(desc.globalPose));
  m_Body->setInterpolationWorldTransform(m_Body->getWorldTransform());
  for (const ShapeDesc& shapeDesc : desc.shapes) {
    std::unique_ptr<BulletShape> shape(new BulletShape(*this, shapeDesc));
    // The Build result is not checked here; CreateActor has already run IsValid on each
    // description.
    shape->Build();
    m_Shapes.push_back(std::move(shape));
  }
  if (m_Dynamic) {
    const BodyDesc& body = *desc.body;
    m_Mass = body.mass;
    m_Inertia = ToBt(body.massSpaceInertia);
    m_Body->setDamping(body.linearDamping, body.angularDamping);
    m_Body->setLinearVelocity(ToBt(body.linearVelocity));
    m_Body->setAngularVelocity(ToBt(body.angularVelocity));
    // The SDK stores squared sleep speeds, while Bullet takes speeds, so square roots are taken
    // and negatives count as 0. The defaults 0.15² and 0.14² give 0.15 and 0.14.
    const float linear = std::sqrt(std::max(0.0f, scene.GetSDK().GetParameter(kParamSleepLinearVelocitySquared)));
    const float angular = std::sqrt(std::max(0.0f, scene.GetSDK().GetParameter(kParamSleepAngularVelocitySquared)));
    m_Body->setSleepingThresholds(linear, angular);
  } else {
    // Static actors get the static flag and never receive mass in ApplyMassProperties.
    m_Body->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
  }
  RebuildCompound();
  // From no flags, so a kinematic body gets its collision flags.
  if (desc.body) SetFlags(desc.body->flags);
}

BulletActor::~BulletActor() {
  // The body leaves the world before its shapes go; each shape is then removed from the scene's
  // pairs and pending reports.
  RemoveFromWorld();
  for (const std::unique_ptr<BulletShape>& shape : m_Shapes) m_Scene.ShapeGone(*shape);
  m_Shapes.clear();
}

Scene& BulletActor::GetScene() const { return m_Scene; }

float BulletActor::GetSkinWidth() const { return m_Scene.GetSDK().GetParameter(kParamSkinWidth); }

void BulletActor::AddToWorld() {
  if (m_InWorld) return;
  m_Scene.GetWorld().addRigidBody(m_Body.get());
  m_InWorld = true;
}

void BulletActor::RemoveFromWorld() {
  if (!m_InWorld) return;
  m_Scene.GetWorld().removeRigidBody(m_Body.get());
  m_InWorld = false;
}

// The compound holds the solid shapes at their poses in the body's frame;
// friction and restitution are the first solid shape's material.
void BulletActor::RebuildCompound() {
  // Children may only change while the body is out of the world; AddToWorld at the end puts it
  // back.
  RemoveFromWorld();
  while (m_Compound->getNumChildShapes() > 0) m_Compound->removeChildShapeByIndex(m_Compound->getNumChildShapes() - 1);
  // Child poses are expressed in the body's frame. With the centre of mass at (0,1,0), a shape at
  // local (0,1,0) sits at the body origin.
  const btTransform toBody = m_CMass.inverse();
  bool material = false;
  for (const std::unique_ptr<BulletShape>& shape : m_Shapes) {
    if (shape->IsTrigger()) continue;
    m_Compound->addChildShape(toBody * ToBt(shape->GetDesc().localPose), shape->GetBtShape());
    if (!material) {
      const MaterialDesc& m = m_Scene.Material(shape->GetDesc().material);
      // The disable-friction flag forces friction to 0.
      m_Body->setFriction((m.flags & kMaterialDisableFriction) ? 0.0f : m.dynamicFriction);
      m_Body->setRestitution(m.restitution);
      material = true;
    }
  }
  m_Compound->recalculateLocalAabb();
  // A CCD skeleton turns on Bullet's swept-sphere test for fast bodies.
  float sweep = 0.0f;
  for (const std::unique_ptr<BulletShape>& shape : m_Shapes)
    if (shape->GetDesc().ccdSkeleton) sweep = std::max(sweep, static_cast<BulletSkeleton*>(shape->GetDesc().ccdSkeleton)->radius);
  m_Body->setCcdMotionThreshold(sweep);
  m_Body->setCcdSweptSphereRadius(sweep);
  // Mass is applied while the body is out of the world, and triggers are placed last so they
  // follow the body's current pose.
  ApplyMassProperties();
  AddToWorld();
  PlaceTriggers();
}

void BulletActor::PlaceTriggers() {
  for (const std::unique_ptr<BulletShape>& shape : m_Shapes) shape->PlaceTrigger();
}

void BulletActor::ApplyMassProperties() {
  if (!m_Dynamic) return;
  // A kinematic body gets zero mass and inertia, which Bullet treats as immovable by contacts.
  if (IsKinematic()) {
    m_Body->setMassProps(0.0f, btVector3(0, 0, 0));
  } else {
    // Non-positive inertia components and mass are replaced by 1, so a dynamic body always has
    // finite inverse mass.
    const btVector3 inertia(m_Inertia.x() > 0 ? m_Inertia.x() : 1.0f, m_Inertia.y() > 0 ? m_Inertia.y() : 1.0f,
                            m_Inertia.z() > 0 ? m_Inertia.z() : 1.0f);
    m_Body->setMassProps(m_Mass > 0.0f ? m_Mass : 1.0f, inertia);
  }
  m_Body->updateInertiaTensor();
}

void BulletActor::SetFlags(uint32_t flags) {
  // Static actors ignore body flags entirely.
  if (!m_Dynamic) return;
  const bool wasKinematic = IsKinematic();
  m_Flags = flags;
  // Frozen axes become zero factors, so the solver leaves those components unchanged.
  m_Body->setLinearFactor(btVector3((flags & kBodyFrozenPositionX) ? 0 : 1, (flags & kBodyFrozenPositionY) ? 0 : 1,
                                    (flags & kBodyFrozenPositionZ) ? 0 : 1));
  m_Body->setAngularFactor(btVector3((flags & kBodyFrozenRotationX) ? 0 : 1, (flags & kBodyFrozenRotationY) ? 0 : 1,
                                     (flags & kBodyFrozenRotationZ) ? 0 : 1));
  // Collision flags and mass can only change with the body out of the world. This path runs when
  // kinematic status flips, or when the body is not in the world yet, as after construction.
  if (wasKinematic != IsKinematic() || !m_InWorld) {
    RemoveFromWorld();
    int collision = m_Body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (IsKinematic()) collision |= btCollisionObject::CF_KINEMATIC_OBJECT;
    m_Body->setCollisionFlags(collision);
    // Kinematic bodies are kept active so they never fall asleep while being moved.
    m_Body->setActivationState(IsKinematic() ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    if (IsKinematic()) {
      m_Body->setLinearVelocity(btVector3(0, 0, 0));
      m_Body->setAngularVelocity(btVector3(0, 0, 0));
    }
    ApplyMassProperties();
    AddToWorld();
  }
  // Gravity per body follows the flag; the world's gravity is read at each step.
  m_Body->setFlags((flags & kBodyDisableGravity) ? BT_DISABLE_WORLD_GRAVITY : 0);
  // A gravity-enabled body copies the world's current gravity; a gravity-disabled one gets zero.
  m_Body->setGravity((flags & kBodyDisableGravity) ? btVector3(0, 0, 0) : m_Scene.GetWorld().getGravity());
}

void BulletActor::Teleport(const btTransform& actorPose) {
  // The body transform is the actor pose times the centre-of-mass offset.
  const btTransform body = actorPose * m_CMass;
  m_Body->setWorldTransform(body);
  m_Body->setInterpolationWorldTransform(body);
  m_Body->setCenterOfMassTransform(body);
  // A teleport cancels any pending kinematic target.
  m_HasMove = false;
  // The AABB is refreshed only while the body is in the world.
  if (m_InWorld) m_Scene.GetWorld().updateSingleAabb(m_Body.get());
  PlaceTriggers();
}

void BulletActor::SetGlobalPose(const Pose& pose) { Teleport(ToBt(pose)); }

void BulletActor::SetGlobalPosition(const Vec3& position) {
  Pose pose = GetGlobalPose();
  pose.position = position;
  Teleport(ToBt(pose));
}

void BulletActor::SetGlobalOrientation(const Quat& rotation) {
  Pose pose = GetGlobalPose();
  pose.rotation = rotation;
  Teleport(ToBt(pose));
}

void BulletActor::MoveGlobalPose(const Pose& pose) {
  // Only kinematic actors accept targets; others ignore the call.
  if (!IsKinematic()) return;
  m_Move = ToBt(pose);
  m_HasMove = true;
}

void BulletActor::MoveGlobalPosition(const Vec3& position) {
  // The call builds on a pending target if there is one, so a position call followed by an
  // orientation call combine into one target.
  Pose pose = m_HasMove ? FromBt(m_Move) : GetGlobalPose();
  pose.position = position;
  MoveGlobalPose(pose);
}

void BulletActor::MoveGlobalOrientation(const Quat& rotation) {
  Pose pose = m_HasMove ? FromBt(m_Move) : GetGlobalPose();
  pose.rotation = rotation;
  MoveGlobalPose(pose);
}

// A kinematic move reaches its pose during the step: the body's velocity
// is the one that covers the distance in dt, so it pushes what it meets.
void BulletActor::ApplyPendingMove(float dt) {
  if (!IsKinematic()) return;
  // Without a pending target the kinematic body is held still, and the interpolation transform
  // matches the current one.
  if (!m_HasMove) {
    m_Body->setLinearVelocity(btVector3(0, 0, 0));
    m_Body->setAngularVelocity(btVector3(0, 0, 0));
    m_Body->setInterpolationWorldTransform(m_Body->getWorldTransform());
    return;
  }
  // The previous transform is kept as the interpolation transform, then the body jumps to the
  // target times the centre-of-mass offset.
  m_Body->setInterpolationWorldTransform(m_Body->getWorldTransform());
  m_Body->setWorldTransform(m_Move * m_CMass);
  m_HasMove = false;
  (void)dt;
}

void BulletActor::SetLinearVelocity(const Vec3& velocity) {
  // Static and kinematic actors ignore velocity changes.
  if (!m_Dynamic || IsKinematic()) return;
  m_Body->setLinearVelocity(ToBt(velocity));
  m_Body->activate(true);
}

void BulletActor::SetAngularVelocity(const Vec3& velocity) {
  if (!m_Dynamic || IsKinematic()) return;
  m_Body->setAngularVelocity(ToBt(velocity));
  m_Body->activate(true);
}

void BulletActor::AddForce(const Vec3& force, ForceMode mode, bool wakeUp) {
  if (!m_Dynamic || IsKinematic()) return;
  const btVector3 f = ToBt(force);
  switch (mode) {
    case ForceMode::kForce:
      m_Body->applyCentralForce(f);
      break;
    case ForceMode::kImpulse:
      m_Body->applyCentralImpulse(f);
      break;
    case ForceMode::kVelocityChange:
      // A velocity change is masked by the linear factor, so frozen axes do not change.
      m_Body->setLinearVelocity(m_Body->getLinearVelocity() + f * m_Body->getLinearFactor());
      break;
    case ForceMode::kAcceleration:
      // Acceleration times mass gives the force. The raw mass is used, so a mass of 0 adds nothing
      // even though the body moves with mass 1.
      m_Body->applyCentralForce(f * m_Mass);
      break;
  }
  if (wakeUp) m_Body->activate(true);
}

void BulletActor::AddLocalForce(const Vec3& force, ForceMode mode, bool wakeUp) {
  // A local force is rotated into world space by the body's basis, then handled like AddForce.
  AddForce(FromBt(m_Body->getWorldTransform().getBasis() * ToBt(force)), mode, wakeUp);
}

void BulletActor::AddTorque(const Vec3& torque, ForceMode mode, bool wakeUp) {
  if (!m_Dynamic || IsKinematic()) return;
  const btVector3 t = ToBt(torque);
  switch (mode) {
    case ForceMode::kForce:
      m_Body->applyTorque(t);
      break;
    case ForceMode::kImpulse:
      m_Body->applyTorqueImpulse(t);
      break;
    case ForceMode::kVelocityChange:
      m_Body->setAngularVelocity(m_Body->getAngularVelocity() + t * m_Body->getAngularFactor());
      break;
    case ForceMode::kAcceleration:
      // The torque is the world inertia tensor times the angular acceleration, recovered by
      // inverting the inverse tensor Bullet stores.
      m_Body->applyTorque(m_Body->getInvInertiaTensorWorld().inverse() * t);
      break;
  }
  if (wakeUp) m_Body->activate(true);
}

void BulletActor::AddLocalTorque(const Vec3& torque, ForceMode mode, bool wakeUp) {
  AddTorque(FromBt(m_Body->getWorldTransform().getBasis() * ToBt(torque)), mode, wakeUp);
}

void BulletActor::SetMass(float mass) {
  m_Mass = mass;
  // The mass is stored as given; ApplyMassProperties substitutes 1 for values at or below zero.
  ApplyMassProperties();
}

void BulletActor::SetCMassOffsetLocalPosition(const Vec3& offset) {
  // The actor pose is read before the offset changes, so the actor stays put while the body moves
  // to the new centre.
  const btTransform pose = ToBt(GetGlobalPose());
  m_CMass = btTransform(btQuaternion::getIdentity(), ToBt(offset));
  m_Body->setCenterOfMassTransform(pose * m_CMass);
  m_Body->setInterpolationWorldTransform(m_Body->getWorldTransform());
  RebuildCompound();
}

void BulletActor::SetMassSpaceInertiaTensor(const Vec3& inertia) {
  m_Inertia = ToBt(inertia);
  ApplyMassProperties();
}

// Mass spread over the solid shapes by volume; the centre of mass at their
// volume-weighted centre; the inertia that of the compound at that mass.
void BulletActor::UpdateMassFromShapes(float density, float totalMass) {
  (void)density;
  // Density is ignored; only totalMass is used.
  if (!m_Dynamic) return;
  btVector3 centre(0, 0, 0);
  btScalar volume = 0;
  for (const std::unique_ptr<BulletShape>& shape : m_Shapes) {
    if (shape->IsTrigger()) continue;
    btVector3 lo, hi;
    // Each solid shape is weighted by the volume of its own AABB at identity.
    shape->GetBtShape()->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 size = hi - lo;
    // Flat shapes get a tiny floor instead of zero weight; a 1×1×0 plane counts as 1e-9.
    const btScalar v = std::max<btScalar>(size.x() * size.y() * size.z(), 1e-9f);
    centre += ToBt(shape->GetDesc().localPose.position) * v;
    volume += v;
  }
  // With no solid shapes nothing changes.
  if (volume <= 0) return;
  m_Mass = totalMass;
  const btTransform pose = ToBt(GetGlobalPose());
  // The centre of mass is the volume-weighted mean of the local positions: volumes 1 and 3 at x=0
  // and x=4 give x=3.
  m_CMass = btTransform(btQuaternion::getIdentity(), centre / volume);
  m_Body->setCenterOfMassTransform(pose * m_CMass);
  m_Body->setInterpolationWorldTransform(m_Body->getWorldTransform());
  RebuildCompound();
  btVector3 inertia;
  // The inertia comes from the compound as rebuilt around the new centre, at the total mass.
  m_Compound->calculateLocalInertia(totalMass, inertia);
  m_Inertia = inertia;
  ApplyMassProperties();
}

void BulletActor::SetLinearDamping(float damping) { m_Body->setDamping(damping, m_Body->getAngularDamping()); }
void BulletActor::SetAngularDamping(float damping) { m_Body->setDamping(m_Body->getLinearDamping(), damping); }

void BulletActor::WakeUp(float wakeCounter) {
  (void)wakeCounter;
  if (m_Dynamic) m_Body->activate(true);
}

// Static actors never report sleeping.
bool BulletActor::IsSleeping() const { return m_Dynamic && m_Body->getActivationState() == ISLAND_SLEEPING; }

void BulletActor::SaveBodyToDesc(BodyDesc& desc) const {
  desc.mass = m_Mass;
  desc.massSpaceInertia = FromBt(m_Inertia);
  desc.linearDamping = m_Body->getLinearDamping();
  desc.angularDamping = m_Body->getAngularDamping();
  desc.flags = m_Flags;
  desc.linearVelocity = GetLinearVelocity();
  desc.angularVelocity = GetAngularVelocity();
}

Shape* BulletActor::CreateShape(const ShapeDesc& desc) {
  // An invalid or unbuildable shape returns null and is never added, so the actor stays unchanged.
  if (!IsValid(desc)) return nullptr;
  std::unique_ptr<BulletShape> shape(new BulletShape(*this, desc));
  if (!shape->Build()) return nullptr;
  m_Shapes.push_back(std::move(shape));
  RebuildCompound();
  return m_Shapes.back().get();
}

void BulletActor::ReleaseShape(Shape& shape) {
  for (size_t i = 0; i < m_Shapes.size(); ++i) {
    if (m_Shapes[i].get() != &shape) continue;
    // The shape is kept alive past the rebuild, so ShapeGone can still compare against its
    // address; it is destroyed when this scope ends.
    std::unique_ptr<BulletShape> gone = std::move(m_Shapes[i]);
    m_Shapes.erase(m_Shapes.begin() + static_cast<long>(i));
    RebuildCompound();
    m_Scene.ShapeGone(*gone);
    return;
  }
}

// BulletJoint.

BulletJoint::~BulletJoint() { Drop(); }

void BulletJoint::Drop() {
  // The constraint leaves the world before it is destroyed.
  if (m_Constraint) m_Scene.GetWorld().removeConstraint(m_Constraint.get());
  m_Constraint.reset();
}

bool BulletJoint::LoadFromDesc(const RevoluteJointDesc& desc) {
  const RevoluteJointDesc before = m_Desc;
  m_Desc = desc;
  // If the new description does not build, the previous one is restored and rebuilt.
  if (!Build(m_Scene.GetLastStep())) {
    m_Desc = before;
    Build(m_Scene.GetLastStep());
    return false;
  }
  return true;
}

void BulletJoint::ForgetActor(Actor& actor) {
  bool changed = false;
  // Sides referring to the released actor are cleared, and the joint is rebuilt so the constraint
  // no longer refers to that actor's body.
  for (Actor*& a : m_Desc.actors)
    if (a == &actor) a = nullptr, changed = true;
  if (changed) Build(m_Scene.GetLastStep());
}

bool BulletJoint::Build(float dt) {
  Drop();
  BulletActor* a = static_cast<BulletActor*>(m_Desc.actors[0]);
  BulletActor* b = static_cast<BulletActor*>(m_Desc.actors[1]);
  int ia = 0, ib = 1;
  // When only side 1 remains it becomes Bullet's body A, and ia/ib record the swap so the limits
  // and motor can be mirrored.
  if (a == nullptr) std::swap(a, b), std::swap(ia, ib);
  if (a == nullptr) return true;  // both sides gone: the joint holds nothing
  // Frames in each body's centre-of-mass space; the world side uses the
  // world values as they are.
  auto frame = [this](BulletActor* actor, int side) {
    btVector3 anchor = ToBt(m_Desc.localAnchor[side]), axis = ToBt(m_Desc.localAxis[side]);
    if (actor) {
      // The anchor is moved into the centre-of-mass frame, because the body's transform sits at
      // the centre of mass.
      anchor = actor->GetCMass().inverse() * anchor;
    }
    return std::make_pair(anchor, axis.safeNormalize());
  };
  const auto fa = frame(a, ia);
  const auto fb = frame(b, ib);
  btRigidBody& bodyA = *a->GetBody();
  // A missing side is attached to Bullet's fixed body, so the joint holds to the world.
  btRigidBody& bodyB = b ? *b->GetBody() : btTypedConstraint::getFixedBody();
  m_Constraint.reset(new btHingeConstraint(bodyA, bodyB, fa.first, fb.first, fa.second, fb.second));
  if (m_Desc.flags & kRevoluteLimitEnabled) {
    // With the sides swapped the limit range is mirrored: limits [-0.5, 1] become [-1, 0.5].
    const float low = ia == 0 ? m_Desc.limitLow.value : -m_Desc.limitHigh.value;
    const float high = ia == 0 ? m_Desc.limitHigh.value : -m_Desc.limitLow.value;
    m_Constraint->setLimit(low, high);
  }
  if (m_Desc.flags & kRevoluteMotorEnabled)
    m_Constraint->enableAngularMotor(true, ia == 0 ? m_Desc.motorVelocity : -m_Desc.motorVelocity,
                                     m_Desc.motorForce * std::max(dt, 1e-4f));
  const float largest = 3.0e38f;
  const float impulse = std::min(m_Desc.maxForce, m_Desc.maxTorque);
  // Limits at or above 3.0e38 count as unbreakable. Otherwise the smaller of the force and torque
  // limits times dt is the breaking impulse: 1000 at dt 0.02 gives 20.
  m_Constraint->setBreakingImpulseThreshold(impulse >= largest ? SIMD_INFINITY : impulse * std::max(dt, 1e-4f));
  // true turns off collisions between the two linked bodies.
  m_Scene.GetWorld().addConstraint(m_Constraint.get(), true);
  bodyA.activate(true);
  if (b) bodyB.activate(true);
  return true;
}

// BulletScene.

BulletScene::BulletScene(BulletSDK& sdk, const SceneDesc& desc) : m_SDK(sdk) {
  // Members are destroyed in reverse order, so the filter and world go before the solver,
  // broadphase, dispatcher and configuration they use.
  m_Configuration.reset(new btDefaultCollisionConfiguration());
  m_Dispatcher.reset(new btCollisionDispatcher(m_Configuration.get()));
  m_Broadphase.reset(new btDbvtBroadphase());
  m_Solver.reset(new btSequentialImpulseConstraintSolver());
  m_World.reset(new btDiscreteDynamicsWorld(m_Dispatcher.get(), m_Broadphase.get(), m_Solver.get(), m_Configuration.get()));
  m_World->setGravity(ToBt(desc.gravity));
  m_Filter.reset(new ActorPairFilter());
  m_World->getPairCache()->setOverlapFilterCallback(m_Filter.get());
  // These callbacks are process-wide Bullet globals, shared by every scene.
  gCompoundCompoundChildShapePairCallback = &ChildPairFilter;
  gCompoundChildShapePairCallback = &ChildPairFilter;
  // Material 0 is the default. It can never be released and is the fallback for unknown indices.
  m_Materials.emplace_back(new MaterialDesc());
}

BulletScene::~BulletScene() {
  // Joints go first because their constraints refer to actors' bodies.
  m_Joints.clear();
  m_Actors.clear();
}

const MaterialDesc& BulletScene::Material(uint16_t index) const {
  static const MaterialDesc fallback;
  // An index that is out of range or released falls back to material 0, then to a static default.
  return index < m_Materials.size() && m_Materials[index] ? *m_Materials[index] : (m_Materials[0] ? *m_Materials[0] : fallback);
}

Actor* BulletScene::CreateActor(const ActorDesc& desc) {
  for (const ShapeDesc& shape : desc.shapes)
    if (!IsValid(shape)) return nullptr;
  // A body's mass must be finite and not negative; NaN fails this test.
  if (desc.body && !(std::isfinite(desc.body->mass) && desc.body->mass >= 0.0f)) return nullptr;
  m_Actors.emplace_back(new BulletActor(*this, desc));
  return m_Actors.back().get();
}

void BulletScene::ReleaseActor(Actor& actor) {
  // Joints drop the actor before it is destroyed, and its touching pairs are removed, so no
  // end-touch is reported for it.
  for (const std::unique_ptr<BulletJoint>& joint : m_Joints) joint->ForgetActor(actor);
  for (auto it = m_Touching.begin(); it != m_Touching.end();)
    it = (it->first.a == &actor || it->first.b == &actor) ? m_Touching.erase(it) : std::next(it);
  EraseOwned(m_Actors, &actor);
}

// A released shape leaves every pair it was in, and pending reports.
void BulletScene::ShapeGone(BulletShape& shape) {
  // Removing its overlap pairs means no leave event is reported for a released shape.
  for (auto it = m_Overlapping.begin(); it != m_Overlapping.end();)
    it = (it->a == &shape || it->b == &shape) ? m_Overlapping.erase(it) : std::next(it);
  m_PendingTriggers.erase(std::remove_if(m_PendingTriggers.begin(), m_PendingTriggers.end(),
                                         [&shape](const PendingTrigger& t) { return t.trigger == &shape || t.other == &shape; }),
                          m_PendingTriggers.end());
  // Contact pairs keep their entries, but references to the shape become null.
  for (auto& entry : m_Touching)
    for (ContactStreamPair& pair : entry.second.stream)
      for (Shape*& s : pair.shapes)
        if (s == &shape) s = nullptr;
  for (PendingContact& contact : m_PendingContacts)
    for (ContactStreamPair& pair : contact.pair.stream)
      for (Shape*& s : pair.shapes)
        if (s == &shape) s = nullptr;
}

Joint* BulletScene::CreateJoint(const RevoluteJointDesc& desc) {
  // A joint needs at least one actor.
  if (desc.actors[0] == nullptr && desc.actors[1] == nullptr) return nullptr;
  std::unique_ptr<BulletJoint> joint(new BulletJoint(*this, desc));
  if (!joint->Build(m_LastStep)) return nullptr;
  m_Joints.push_back(std::move(joint));
  return m_Joints.back().get();
}

void BulletScene::ReleaseJoint(Joint& joint) {
  // Pending breaks for the joint are dropped, so FetchResults never reports or deletes it.
  m_PendingBreaks.erase(std::remove_if(m_PendingBreaks.begin(), m_PendingBreaks.end(),
                                       [&joint](const std::pair<BulletJoint*, float>& b) { return b.first == &joint; }),
                        m_PendingBreaks.end());
  EraseOwned(m_Joints, &joint);
}

int BulletScene::GetStaticShapeCount() const {
  int count = 0;
  for (const std::unique_ptr<BulletActor>& actor : m_Actors)
    if (!actor->IsDynamic()) count += actor->GetShapeCount();
  return count;
}

void BulletScene::SetTiming(float maxTimeStep, int maxIterations) {
  // Non-positive values fall back to a 1-second step and 1 iteration.
  m_MaxTimeStep = maxTimeStep > 0 ? maxTimeStep : 1.0f;
  m_MaxIterations = maxIterations > 0 ? maxIterations : 1;
}

void BulletScene::SetActorGroupPairFlags(uint16_t group0, uint16_t group1, uint32_t flags) {
  // Groups 8 and above are ignored here.
  if (group0 < 8 && group1 < 8) m_PairFlags[group0][group1] = flags;
}

void BulletScene::SetGroupCollisionFlag(uint16_t group0, uint16_t group1, bool collide) {
  if (group0 >= 32 || group1 >= 32) return;
  // Both directions are written, so the mask stays symmetric.
  for (int k = 0; k < 2; ++k) {
    const uint16_t a = k ? group1 : group0, b = k ? group0 : group1;
    if (collide)
      m_NoCollide[a] &= ~(1u << b);
    else
      m_NoCollide[a] |= 1u << b;
  }
}

bool BulletScene::GetGroupCollisionFlag(uint16_t group0, uint16_t group1) const {
  // Groups at or above 32 report false here, although Collide treats them as colliding.
  return group0 < 32 && group1 < 32 && Collide(group0, group1);
}

uint16_t BulletScene::CreateMaterial(const MaterialDesc& desc) {
  m_Materials.emplace_back(new MaterialDesc(desc));
  // The index is the vector position; released slots are not reused.
  return static_cast<uint16_t>(m_Materials.size() - 1);
}

void BulletScene::ReleaseMaterial(uint16_t index) {
  // A released slot becomes null, and Material() then falls back to material 0.
  if (index != 0 && index < m_Materials.size()) m_Materials[index].reset();
}

void BulletScene::SetMaterial(uint16_t index, const MaterialDesc& desc) {
  if (index < m_Materials.size() && m_Materials[index]) *m_Materials[index] = desc;
  // Every actor is rebuilt, because a body's friction and restitution are copied from its first
  // solid shape's material.
  for (const std::unique_ptr<BulletActor>& actor : m_Actors) actor->RebuildCompound();
}

MaterialDesc BulletScene::GetMaterial(uint16_t index) const { return Material(index); }

// One Bullet step of the elapsed time (in pieces of at most the timing's
// maximum), then the step's contacts compared with the last step's.
void BulletScene::Simulate(float elapsed) {
  // NaN fails elapsed > 0, so zero, negative and non-finite times all take this path.
  if (!(elapsed > 0.0f) || !std::isfinite(elapsed)) {
    // A zero step only brings new and moved objects into the broadphase.
    m_World->updateAabbs();
    m_World->getBroadphase()->calculateOverlappingPairs(m_Dispatcher.get());
    return;
  }
  // Sub-step count: 0.05 s with a 0.02 s maximum gives ceil(2.5) = 3 steps of about 0.0167 s. The
  // count is capped at maxIterations, so larger gaps give longer sub-steps.
  int pieces = static_cast<int>(std::ceil(elapsed / m_MaxTimeStep));
  pieces = std::max(1, std::min(pieces, m_MaxIterations));
  const float dt = elapsed / static_cast<float>(pieces);
  m_LastStep = dt;
  for (int i = 0; i < pieces; ++i) {
    for (const std::unique_ptr<BulletActor>& actor : m_Actors) actor->ApplyPendingMove(dt);
    // A max sub-step count of 0 makes Bullet step exactly dt, with no internal subdivision.
    m_World->stepSimulation(dt, 0, dt);
    // Trigger objects follow their bodies after every sub-step.
    for (const std::unique_ptr<BulletActor>& actor : m_Actors) actor->PlaceTriggers();
  }
  // A joint that stays broken, because the notify declined to release it, is queued again on each
  // later call.
  for (const std::unique_ptr<BulletJoint>& joint : m_Joints)
    if (joint->IsBroken()) {
      const btHingeConstraint* c = joint->GetConstraint();
      m_PendingBreaks.push_back({joint.get(), c->getAppliedImpulse()});
    }
  GatherContacts();
}

void BulletScene::GatherContacts() {
  std::map<PairKey, ContactPair> touching;
  std::set<PairKey> overlapping;
  std::map<PairKey, std::pair<BulletShape*, BulletShape*>> triggerShapes;
  // Bullet keeps manifolds for pairs that are close but not touching; those with no points are
  // skipped.
  const int manifolds = m_Dispatcher->getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    btPersistentManifold* manifold = m_Dispatcher->getManifoldByIndexInternal(m);
    if (manifold->getNumContacts() == 0) continue;
    const btCollisionObject* o0 = manifold->getBody0();
    const btCollisionObject* o1 = manifold->getBody1();
    BulletActor* a0 = static_cast<BulletActor*>(o0->getUserPointer());
    BulletActor* a1 = static_cast<BulletActor*>(o1->getUserPointer());
    // Objects without an actor, and pairs within one actor, are skipped.
    if (a0 == nullptr || a1 == nullptr || a0 == a1) continue;
    bool anyPenetration = false;
    // A pair counts only if some point lies within the sum of the two actors' skin widths.
    for (int p = 0; p < manifold->getNumContacts(); ++p)
      if (manifold->getContactPoint(p).getDistance() <= a0->GetSkinWidth() + a1->GetSkinWidth()) anyPenetration = true;
    if (!anyPenetration) continue;
    // User index 1 marks a trigger object; such pairs go to the overlap set rather than to
    // contacts.
    const bool trigger0 = o0->getUserIndex() == 1, trigger1 = o1->getUserIndex() == 1;
    if (trigger0 || trigger1) {
      auto shapeOf = [](const btCollisionObject* object, const btManifoldPoint& point, bool first) -> BulletShape* {
        const btCompoundShape* compound = static_cast<const btCompoundShape*>(object->getCollisionShape());
        const int index = first ? point.m_index0 : point.m_index1;
        if (compound->getNumChildShapes() == 0) return nullptr;
        // An out-of-range child index falls back to child 0; a trigger compound has only that one
        // child.
        const int child = (index >= 0 && index < compound->getNumChildShapes()) ? index : 0;
        return static_cast<BulletShape*>(compound->getChildShape(child)->getUserPointer());
      };
      const btManifoldPoint& point = manifold->getContactPoint(0);
      BulletShape* s0 = shapeOf(o0, point, true);
      BulletShape* s1 = shapeOf(o1, point, false);
      if (s0 == nullptr || s1 == nullptr || !Collide(s0->GetGroup(), s1->GetGroup())) continue;
      // Each trigger side reports its own pair.
      if (trigger0) {
        // Trigger pairs use the shapes as their key, with the trigger shape first.
        const PairKey key{s0, s1};
        overlapping.insert(key);
        triggerShapes[key] = {s0, s1};
      }
      if (trigger1) {
        const PairKey key{s1, s0};
        overlapping.insert(key);
        triggerShapes[key] = {s1, s0};
      }
      continue;
    }
    // Ordering the actors by address gives each pair a single key, whichever order Bullet reports
    // them in.
    const bool swap = a1 < a0;
    const PairKey key{swap ? a1 : a0, swap ? a0 : a1};
    ContactPair& pair = touching[key];
    pair.actors[0] = swap ? a1 : a0;
    pair.actors[1] = swap ? a0 : a1;
    const btCompoundShape* c0 = static_cast<const btCompoundShape*>(o0->getCollisionShape());
    const btCompoundShape* c1 = static_cast<const btCompoundShape*>(o1->getCollisionShape());
    // Impulses are divided by the last sub-step to turn them into forces.
    const float dt = m_LastStep > 0 ? m_LastStep : 1.0f;
    for (int p = 0; p < manifold->getNumContacts(); ++p) {
      const btManifoldPoint& point = manifold->getContactPoint(p);
      auto child = [](const btCompoundShape* compound, int index) -> BulletShape* {
        if (compound->getNumChildShapes() == 0) return nullptr;
        const int i = (index >= 0 && index < compound->getNumChildShapes()) ? index : 0;
        return static_cast<BulletShape*>(compound->getChildShape(i)->getUserPointer());
      };
      BulletShape* s0 = child(c0, point.m_index0);
      BulletShape* s1 = child(c1, point.m_index1);
      if (swap) std::swap(s0, s1);
      // Bullet's normal points from body 1 to body 0; ours from actor 1 to actor 0.
      const btVector3 normal = swap ? -point.m_normalWorldOnB : point.m_normalWorldOnB;
      ContactStreamPair* streamPair = nullptr;
      // Points are grouped by shape pair, with one patch per pair that takes the normal of its
      // first point.
      for (ContactStreamPair& existing : pair.stream)
        if (existing.shapes[0] == s0 && existing.shapes[1] == s1) streamPair = &existing;
      if (streamPair == nullptr) {
        pair.stream.emplace_back();
        streamPair = &pair.stream.back();
        streamPair->shapes[0] = s0;
        streamPair->shapes[1] = s1;
        streamPair->patches.emplace_back();
        streamPair->patches.back().normal = FromBt(normal);
      }
      const btVector3 at = swap ? point.getPositionWorldOnA() : point.getPositionWorldOnB();
      streamPair->patches.back().points.push_back(FromBt(at));
      // Impulse divided by dt gives force: an impulse of 0.5 at dt 1/50 adds 25.
      pair.sumNormalForce = pair.sumNormalForce + FromBt(normal * (point.getAppliedImpulse() / dt));
      pair.sumFrictionForce =
          pair.sumFrictionForce + FromBt((point.m_lateralFrictionDir1 * point.m_appliedImpulseLateral1 +
                                          point.m_lateralFrictionDir2 * point.m_appliedImpulseLateral2) /
                                         dt);
    }
  }
  // Reports where the pair's actor groups ask for them.
  auto wanted = [this](const ContactPair& pair) {
    // Groups above 7 are clamped to 7 to index the flag table.
    const uint16_t g0 = std::min<uint16_t>(pair.actors[0]->GetGroup(), 7);
    const uint16_t g1 = std::min<uint16_t>(pair.actors[1]->GetGroup(), 7);
    return m_PairFlags[g0][g1];
  };
  for (auto& entry : touching) {
    const uint32_t flags = wanted(entry.second);
    uint32_t events = 0;
    // Start-touch is set only when the key was absent from last step's map, and touch is set every
    // step; both are masked by the group flags.
    if (m_Touching.find(entry.first) == m_Touching.end()) events |= kContactStartTouch;
    events |= kContactTouch;
    events &= flags;
    if (events) m_PendingContacts.push_back({entry.second, events});
  }
  // Pairs from the last step that are missing now get end-touch, with their forces zeroed.
  for (auto& entry : m_Touching)
    if (touching.find(entry.first) == touching.end()) {
      const uint32_t events = kContactEndTouch & wanted(entry.second);
      if (events) {
        ContactPair ended = entry.second;
        ended.sumNormalForce = Vec3();
        ended.sumFrictionForce = Vec3();
        m_PendingContacts.push_back({ended, events});
      }
    }
  // This step's map becomes the baseline for the next comparison.
  m_Touching.swap(touching);
  for (const PairKey& key : overlapping) {
    // Stay or enter depends on last step's set, and the trigger shape's own flags decide whether
    // it is reported.
    const auto shapes = triggerShapes[key];
    const bool was = m_Overlapping.count(key) != 0;
    const uint32_t status = was ? kTriggerStay : kTriggerEnter;
    if (shapes.first->GetFlag(status)) m_PendingTriggers.push_back({shapes.first, shapes.second, status});
  }
  for (const PairKey& key : m_Overlapping)
    if (overlapping.count(key) == 0) {
      // key.a is always the trigger shape and key.b the other shape.
      BulletShape* trigger = const_cast<BulletShape*>(static_cast<const BulletShape*>(key.a));
      BulletShape* other = const_cast<BulletShape*>(static_cast<const BulletShape*>(key.b));
      if (trigger->GetFlag(kTriggerLeave)) m_PendingTriggers.push_back({trigger, other, kTriggerLeave});
    }
  m_Overlapping.swap(overlapping);
}

void BulletScene::FetchResults() {
  // The lists are swapped out before any callback runs, so callbacks that release objects or step
  // again see empty lists.
  std::vector<PendingTrigger> triggers;
  triggers.swap(m_PendingTriggers);
  std::vector<PendingContact> contacts;
  contacts.swap(m_PendingContacts);
  std::vector<std::pair<BulletJoint*, float>> breaks;
  breaks.swap(m_PendingBreaks);
  if (m_Trigger)
    for (const PendingTrigger& t : triggers) m_Trigger->OnTrigger(*t.trigger, *t.other, t.status);
  if (m_Contact)
    for (const PendingContact& c : contacts) m_Contact->OnContactNotify(c.pair, c.events);
  for (const auto& broken : breaks) {
    // Without a notify the broken joint is released; with one, the notify's answer decides.
    const bool release = m_Notify == nullptr || m_Notify->OnJointBreak(broken.second, *broken.first);
    if (release) EraseOwned(m_Joints, broken.first);
  }
}

template <class Visit>
void BulletScene::Query(const Ray& ray, uint32_t shapeTypes, uint32_t groups, float maxDistance, Visit visit) const {
  // Zero, negative and NaN distances give no hits.
  if (!(maxDistance > 0.0f)) return;
  const btVector3 from = ToBt(ray.origin);
  const double reach = std::min<double>(maxDistance, 1e12);
  const btVector3 to = from + ToBt(ray.direction) * static_cast<btScalar>(reach);
  struct Collect : btBroadphaseRayCallback {
    std::vector<const btCollisionObject*> objects;
    bool process(const btBroadphaseProxy* proxy) override {
      objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
      return true;
    }
  } collect;
  btVector3 direction = (to - from);
  direction.normalize();
  // Inverse directions feed the broadphase slab test; a zero component gets a large value instead
  // of a division by zero.
  collect.m_rayDirectionInverse[0] = direction[0] == 0.0 ? BT_LARGE_FLOAT : 1.0f / direction[0];
  collect.m_rayDirectionInverse[1] = direction[1] == 0.0 ? BT_LARGE_FLOAT : 1.0f / direction[1];
  collect.m_rayDirectionInverse[2] = direction[2] == 0.0 ? BT_LARGE_FLOAT : 1.0f / direction[2];
  collect.m_signs[0] = collect.m_rayDirectionInverse[0] < 0.0;
  collect.m_signs[1] = collect.m_rayDirectionInverse[1] < 0.0;
  collect.m_signs[2] = collect.m_rayDirectionInverse[2] < 0.0;
  // lambda_max is the segment length, along the normalized direction.
  collect.m_lambda_max = direction.dot(to - from);
  m_World->getBroadphase()->rayTest(from, to, collect);
  // Each shape once: a trigger object stands for its one shape, a body for
  // its solid shapes.
  for (const btCollisionObject* object : collect.objects) {
    // Every object is visited once; trigger objects and bodies both point back to their actor.
    const BulletActor* actor = static_cast<const BulletActor*>(object->getUserPointer());
    if (actor == nullptr) continue;
    const uint32_t type = actor->IsDynamic() ? kShapesDynamic : kShapesStatic;
    if ((shapeTypes & type) == 0) continue;
    const btCompoundShape* compound = static_cast<const btCompoundShape*>(object->getCollisionShape());
    // A trigger compound holds its one shape and a body compound holds its solid shapes, so each
    // shape is tested once.
    for (int i = 0; i < compound->getNumChildShapes(); ++i) {
      const BulletShape* shape = static_cast<const BulletShape*>(compound->getChildShape(i)->getUserPointer());
      if (shape == nullptr || shape->GetFlag(kShapeDisableRaycasting)) continue;
      // Shapes in groups at or above 32 never match the group mask.
      if (shape->GetGroup() >= 32 || (groups & (1u << shape->GetGroup())) == 0) continue;
      RaycastHit hit;
      if (!shape->RayTest(from, to, hit) || hit.distance > maxDistance) continue;
      // A visitor that returns false stops the whole query.
      if (!visit(hit)) return;
    }
  }
}

Shape* BulletScene::RaycastClosestShape(const Ray& ray, uint32_t shapeTypes, uint32_t groups, float maxDistance,
                                        RaycastHit& hit) const {
  RaycastHit best;
  bool found = false;
  Query(ray, shapeTypes, groups, maxDistance, [&](const RaycastHit& h) {
    // Keeps the nearest accepted hit.
    if (!found || h.distance < best.distance) best = h, found = true;
    return true;
  });
  if (!found) return nullptr;
  hit = best;
  return hit.shape;
}

void BulletScene::RaycastAllShapes(const Ray& ray, RaycastReport& report, uint32_t shapeTypes, uint32_t groups,
                                   float maxDistance) const {
  std::vector<RaycastHit> hits;
  // Hits are collected first, then reported in object order rather than by distance; the report
  // can stop early by returning false.
  Query(ray, shapeTypes, groups, maxDistance, [&](const RaycastHit& h) {
    hits.push_back(h);
    return true;
  });
  for (const RaycastHit& h : hits)
    if (!report.OnHit(h)) break;
}

bool BulletScene::RaycastAnyShape(const Ray& ray, uint32_t shapeTypes, uint32_t groups, float maxDistance) const {
  bool found = false;
  Query(ray, shapeTypes, groups, maxDistance, [&](const RaycastHit&) {
    found = true;
    // Returning false stops at the first hit.
    return false;
  });
  return found;
}

// Controllers: kinematic capsules placed where the engine puts them.

Controller* BulletControllerManager::CreateController(Scene& scene, const CapsuleControllerDesc& desc) {
  if (!IsValid(desc)) return nullptr;
  BodyDesc body;
  // A controller's actor is a kinematic body with one capsule shape, so it moves only where it is
  // placed.
  body.flags = kBodyKinematic;
  ActorDesc actorDesc;
  actorDesc.body = &body;
  ShapeDesc shape;
  shape.kind = ShapeKind::kCapsule;
  shape.radius = desc.radius;
  shape.height = desc.height;
  actorDesc.shapes.push_back(shape);
  actorDesc.globalPose.position = {static_cast<float>(desc.position[0]), static_cast<float>(desc.position[1]),
                                   static_cast<float>(desc.position[2])};
  Actor* actor = scene.CreateActor(actorDesc);
  if (actor == nullptr) return nullptr;
  m_Controllers.emplace_back(new BulletController(static_cast<BulletActor&>(*actor), desc));
  return m_Controllers.back().get();
}

void BulletControllerManager::ReleaseController(Controller& controller) {
  BulletActor& actor = static_cast<BulletController&>(controller).GetBulletActor();
  // The controller is erased first, then its actor is released from the scene.
  EraseOwned(m_Controllers, &controller);
  actor.GetScene().ReleaseActor(actor);
}

// The SDK.

BulletSDK::BulletSDK(std::function<void(const std::string&)> reporter) : m_Reporter(std::move(reporter)) {
  std::fill(m_Parameters, m_Parameters + kParamCount, 0.0f);
  // Default skin width; the sleep speeds are stored squared and turned into speeds in the actor
  // constructor.
  m_Parameters[kParamSkinWidth] = 0.025f;
  m_Parameters[kParamSleepLinearVelocitySquared] = 0.15f * 0.15f;
  m_Parameters[kParamSleepAngularVelocitySquared] = 0.14f * 0.14f;
  m_Parameters[kParamBounceThreshold] = -2.0f;
  m_Parameters[kParamMaxAngularVelocity] = 7.0f;
}

BulletSDK::~BulletSDK() {
  // Managers go first, then scenes, so shapes drop their meshes before the meshes themselves are
  // freed.
  m_Managers.clear();
  m_Scenes.clear();
  m_Meshes.clear();
}

Scene* BulletSDK::CreateScene(const SceneDesc& desc) {
  m_Scenes.emplace_back(new BulletScene(*this, desc));
  return m_Scenes.back().get();
}

void BulletSDK::ReleaseScene(Scene& scene) { EraseOwned(m_Scenes, &scene); }

void BulletSDK::SetParameter(Parameter parameter, float value) {
  // Out-of-range parameters are ignored.
  if (parameter >= 0 && parameter < kParamCount) m_Parameters[parameter] = value;
}

float BulletSDK::GetParameter(Parameter parameter) const {
  return parameter >= 0 && parameter < kParamCount ? m_Parameters[parameter] : 0.0f;
}

Mesh* BulletSDK::CreateMesh(Stream& stream, bool convex) {
  std::unique_ptr<BulletMesh> mesh(new BulletMesh());
  // A mesh that fails to read is reported and never added to the list.
  if (!ReadCookedMesh(stream, convex, mesh->data)) {
    Report(convex ? "Could not read a cooked convex mesh" : "Could not read a cooked triangle mesh");
    return nullptr;
  }
  if (!convex) {
    mesh->indices32.assign(mesh->data.indices.begin(), mesh->data.indices.end());
    // The triangle count is the index count divided by 3; the points are read with a sizeof(Vec3)
    // stride.
    mesh->vertices.reset(new btTriangleIndexVertexArray(static_cast<int>(mesh->indices32.size() / 3), mesh->indices32.data(),
                                                        3 * sizeof(int), static_cast<int>(mesh->data.points.size()),
                                                        &mesh->data.points[0].x, sizeof(Vec3)));
    // true asks Bullet to build the BVH with quantized AABB compression.
    mesh->triangleShape.reset(new btBvhTriangleMeshShape(mesh->vertices.get(), true));
  }
  m_Meshes.push_back(std::move(mesh));
  return m_Meshes.back().get();
}

void BulletSDK::ReleaseMesh(Mesh& mesh) {
  BulletMesh& bullet = static_cast<BulletMesh&>(mesh);
  bullet.released = true;
  // A mesh still used by shapes stays alive until the last user calls DropMesh.
  if (bullet.users == 0) EraseOwned(m_Meshes, &mesh);
}

void BulletSDK::DropMesh(Mesh* mesh) {
  if (mesh == nullptr) return;
  BulletMesh* bullet = static_cast<BulletMesh*>(mesh);
  // The mesh is freed only when its last user goes and the SDK has already been asked to release
  // it.
  if (--bullet->users == 0 && bullet->released) EraseOwned(m_Meshes, mesh);
}

CCDSkeleton* BulletSDK::CreateCCDSkeleton(const Vec3* vertices, uint32_t vertexCount, const uint32_t*, uint32_t) {
  std::unique_ptr<BulletSkeleton> skeleton(new BulletSkeleton());
  for (uint32_t i = 0; i < vertexCount; ++i)
    skeleton->radius = std::max(skeleton->radius, std::sqrt(Dot(vertices[i], vertices[i])));
  m_Skeletons.push_back(std::move(skeleton));
  return m_Skeletons.back().get();
}

void BulletSDK::ReleaseCCDSkeleton(CCDSkeleton& skeleton) { EraseOwned(m_Skeletons, &skeleton); }

ControllerManager* BulletSDK::CreateControllerManager() {
  m_Managers.emplace_back(new BulletControllerManager());
  return m_Managers.back().get();
}

void BulletSDK::ReleaseControllerManager(ControllerManager& manager) { EraseOwned(m_Managers, &manager); }

}  // namespace

SDK* BulletPhysicsKit::CreateSDK(const SDKDesc&, std::function<void(const std::string&)> reporter) {
  // The SDK description is ignored; only the reporter is passed on.
  return new BulletSDK(std::move(reporter));
}

// The SDK is deleted directly, which runs BulletSDK's destructor and frees everything it owns.
void BulletPhysicsKit::ReleaseSDK(SDK& sdk) { delete &sdk; }

}  // namespace physkit
