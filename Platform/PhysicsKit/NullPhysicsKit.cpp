/*
 * A physics kit that simulates nothing and logs most calls as text lines. Shape logs pass through
 * their actor, which appends "#id", then the scene, then the SDK's bounded log, which Count
 * searches by prefix. State lives in copied descs and fields, so setters change only what later
 * getters read back. Simulate only counts steps. FetchResults hands out triggers, contacts and
 * joint breaks queued earlier by the Script calls, and raycasts answer from the scene's scripted
 * hit list. Ownership runs SDK → scenes, meshes, skeletons, managers; scene → actors, joints,
 * materials; actor → shapes. Meshes are counted by the shapes that use them.
 */
#include "Platform/PhysicsKit/NullPhysicsKit.h"

#include <algorithm>
#include <cstdio>

#include "Platform/PhysicsKit/KitMath.h"

namespace physkit {

// Uses %g to give short text for log lines; 96 bytes is room for three formatted floats.
std::string ToText(const Vec3& v) {
  char text[96];
  std::snprintf(text, sizeof(text), "(%g, %g, %g)", v.x, v.y, v.z);
  return text;
}

std::string ToText(const Quat& q) {
  char text[128];
  std::snprintf(text, sizeof(text), "(%g, %g, %g, %g)", q.x, q.y, q.z, q.w);
  return text;
}

namespace {

std::string Num(double value) {
  char text[48];
  std::snprintf(text, sizeof(text), "%g", value);
  return text;
}

// Prints uppercase hex with a 0x prefix, so flag masks in the log read like 0x1A.
std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%X", value);
  return text;
}

// Logs the ForceMode as its enum integer, not its name.
std::string Mode(ForceMode mode) { return std::to_string(static_cast<int>(mode)); }

// Finds the owned object by address and removes it, which destroys it through its unique_ptr. An
// address not in the list leaves the list unchanged.
template <class T>
void Erase(std::vector<std::unique_ptr<T>>& list, const void* item) {
  list.erase(std::remove_if(list.begin(), list.end(), [item](const std::unique_ptr<T>& p) { return p.get() == item; }),
             list.end());
}

}  // namespace

// Shapes.

NullShape::NullShape(NullActor& actor, const ShapeDesc& desc) : m_Actor(actor), m_Desc(desc) {
  // Counts this shape as a user of its mesh; the destructor drops that count. A released mesh is
  // freed only once no shape holds it, and a null mesh is skipped.
  actor.GetNullScene().GetSDK().UseMesh(desc.mesh);
}

NullShape::~NullShape() { m_Actor.GetNullScene().GetSDK().DropMesh(m_Desc.mesh); }

Actor& NullShape::GetActor() const { return m_Actor; }

void NullShape::SetGroup(uint16_t group) {
  m_Actor.Record("shape.setGroup " + std::to_string(group));
  m_Desc.group = group;
}

void NullShape::SetFlag(uint32_t flag, bool value) {
  m_Actor.Record("shape.setFlag " + Hex(flag) + " " + (value ? "1" : "0"));
  if (value)
    m_Desc.flags |= flag;
  else
    m_Desc.flags &= ~flag;
}

void NullShape::SetMaterial(uint16_t material) {
  m_Actor.Record("shape.setMaterial " + std::to_string(material));
  m_Desc.material = material;
}

void NullShape::SetLocalPose(const Pose& pose) {
  m_Actor.Record("shape.setLocalPose " + ToText(pose.position) + " " + ToText(pose.rotation));
  m_Desc.localPose = pose;
}

// Logs under the shape's own name, then logs the actor's setGlobalPose. Example: target (1,2,0)
// with local pose (0,2,0) and no rotation puts the actor at (1,0,0).
void NullShape::SetGlobalPose(const Pose& pose) {
  m_Actor.Record("shape.setGlobalPose " + ToText(pose.position) + " " + ToText(pose.rotation));
  // The actor moves so that this shape lands on the pose.
  m_Actor.SetGlobalPose(pose * Inverse(m_Desc.localPose));
}

// Actor pose composed with local pose: an actor at (1,0,0) and a local (0,2,0) give (1,2,0).
Pose NullShape::GetGlobalPose() const { return m_Actor.GetGlobalPose() * m_Desc.localPose; }

// Validates a copy, so a rejected size leaves the desc untouched and returns false. The call is
// logged either way.
bool NullShape::SetDimensions(const Vec3& halfExtents) {
  m_Actor.Record("shape.setDimensions " + ToText(halfExtents));
  ShapeDesc probe = m_Desc;
  probe.halfExtents = halfExtents;
  if (!IsValid(probe)) return false;
  m_Desc.halfExtents = halfExtents;
  return true;
}

bool NullShape::SetRadius(float radius) {
  m_Actor.Record("shape.setRadius " + Num(radius));
  ShapeDesc probe = m_Desc;
  probe.radius = radius;
  if (!IsValid(probe)) return false;
  m_Desc.radius = radius;
  return true;
}

bool NullShape::SetHeight(float height) {
  m_Actor.Record("shape.setHeight " + Num(height));
  ShapeDesc probe = m_Desc;
  probe.height = height;
  if (!IsValid(probe)) return false;
  m_Desc.height = height;
  return true;
}

// Spheres use their radius on all axes. Capsules extend along local y by height/2 + radius: radius
// 0.5 and height 2 give (0.5,1.5,0.5).
Bounds NullShape::GetWorldBounds() const {
  const Pose pose = GetGlobalPose();
  Vec3 e = m_Desc.halfExtents;
  if (m_Desc.kind == ShapeKind::kSphere) e = {m_Desc.radius, m_Desc.radius, m_Desc.radius};
  if (m_Desc.kind == ShapeKind::kCapsule) {
    const float r = m_Desc.radius, h = m_Desc.height * 0.5f + m_Desc.radius;
    e = {r, h, r};
  }
  // The box of the rotated box.
  Vec3 extent;
  // Each half-extent axis is rotated and its absolute components are summed. Box (1,2,3) turned
  // 90° about z gives axes (0,1,0), (-2,0,0) and (0,0,3), so the extent is (2,1,3).
  const Vec3 axes[3] = {Rotate(pose.rotation, {e.x, 0, 0}), Rotate(pose.rotation, {0, e.y, 0}),
                        Rotate(pose.rotation, {0, 0, e.z})};
  extent.x = std::fabs(axes[0].x) + std::fabs(axes[1].x) + std::fabs(axes[2].x);
  extent.y = std::fabs(axes[0].y) + std::fabs(axes[1].y) + std::fabs(axes[2].y);
  extent.z = std::fabs(axes[0].z) + std::fabs(axes[1].z) + std::fabs(axes[2].z);
  return {pose.position - extent, pose.position + extent};
}

// The ray itself is only logged. The answer is the nearest scripted hit on this shape within
// maxDistance.
bool NullShape::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
  m_Actor.Record("shape.raycast " + ToText(ray.origin) + " " + ToText(ray.direction) + " " + Num(maxDistance));
  return m_Actor.GetNullScene().ScriptedHitOn(*this, maxDistance, hit);
}

// Actors.

NullActor::NullActor(NullScene& scene, const ActorDesc& desc, int id)
    : m_Scene(scene),
      m_ID(id),
      m_Dynamic(desc.body != nullptr),
      m_Body(desc.body ? *desc.body : BodyDesc()),
      m_Pose(desc.globalPose),
      m_Group(desc.group),
      m_UserData(desc.userData) {
  // Shapes are not checked here; NullScene::CreateActor validates every ShapeDesc before it
  // constructs the actor.
  for (const ShapeDesc& shape : desc.shapes) m_Shapes.emplace_back(new NullShape(*this, shape));
}

// Clears scripted references to each shape before the owned shapes are destroyed and drop their
// meshes.
NullActor::~NullActor() {
  for (const std::unique_ptr<NullShape>& shape : m_Shapes) m_Scene.ForgetShape(*shape);
}

Scene& NullActor::GetScene() const { return m_Scene; }

// Appends the actor's ID so that log lines from different actors, and from their shapes, can be
// told apart.
void NullActor::Record(const std::string& call) const { m_Scene.Record(call + " #" + std::to_string(m_ID)); }

// The call is logged before validation. An invalid desc returns null and adds no shape.
Shape* NullActor::CreateShape(const ShapeDesc& desc) {
  Record("createShape " + std::to_string(static_cast<int>(desc.kind)) + " flags " + Hex(desc.flags));
  if (!IsValid(desc)) return nullptr;
  m_Shapes.emplace_back(new NullShape(*this, desc));
  return m_Shapes.back().get();
}

// ForgetShape must run before Erase, because Erase destroys the shape and the scripted lists would
// otherwise hold its freed address.
void NullActor::ReleaseShape(Shape& shape) {
  Record("releaseShape");
  m_Scene.ForgetShape(shape);
  Erase(m_Shapes, &shape);
}

void NullActor::SetGroup(uint16_t group) {
  Record("setGroup " + std::to_string(group));
  m_Group = group;
}

void NullActor::SetGlobalPose(const Pose& pose) {
  Record("setGlobalPose " + ToText(pose.position) + " " + ToText(pose.rotation));
  m_Pose = pose;
}

void NullActor::SetGlobalPosition(const Vec3& position) {
  Record("setGlobalPosition " + ToText(position));
  m_Pose.position = position;
}

void NullActor::SetGlobalOrientation(const Quat& rotation) {
  Record("setGlobalOrientationQuat " + ToText(rotation));
  m_Pose.rotation = rotation;
}

// A move reaches its pose at once here: nothing is swept.
void NullActor::MoveGlobalPose(const Pose& pose) {
  Record("moveGlobalPose " + ToText(pose.position) + " " + ToText(pose.rotation));
  m_Pose = pose;
}

void NullActor::MoveGlobalPosition(const Vec3& position) {
  Record("moveGlobalPosition " + ToText(position));
  m_Pose.position = position;
}

void NullActor::MoveGlobalOrientation(const Quat& rotation) {
  Record("moveGlobalOrientationQuat " + ToText(rotation));
  m_Pose.rotation = rotation;
}

// On a static actor the call is logged but the stored velocity does not change.
void NullActor::SetLinearVelocity(const Vec3& velocity) {
  Record("setLinearVelocity " + ToText(velocity));
  if (m_Dynamic) m_Body.linearVelocity = velocity;
}

void NullActor::SetAngularVelocity(const Vec3& velocity) {
  Record("setAngularVelocity " + ToText(velocity));
  if (m_Dynamic) m_Body.angularVelocity = velocity;
}

// Forces and torques are only logged; no state changes.
void NullActor::AddForce(const Vec3& force, ForceMode mode, bool wakeUp) {
  Record("addForce " + ToText(force) + " " + Mode(mode) + (wakeUp ? " wake" : ""));
}
void NullActor::AddLocalForce(const Vec3& force, ForceMode mode, bool wakeUp) {
  Record("addLocalForce " + ToText(force) + " " + Mode(mode) + (wakeUp ? " wake" : ""));
}
void NullActor::AddTorque(const Vec3& torque, ForceMode mode, bool wakeUp) {
  Record("addTorque " + ToText(torque) + " " + Mode(mode) + (wakeUp ? " wake" : ""));
}
void NullActor::AddLocalTorque(const Vec3& torque, ForceMode mode, bool wakeUp) {
  Record("addLocalTorque " + ToText(torque) + " " + Mode(mode) + (wakeUp ? " wake" : ""));
}

void NullActor::RaiseBodyFlag(uint32_t flags) {
  Record("raiseBodyFlag " + Hex(flags));
  m_Body.flags |= flags;
}

void NullActor::ClearBodyFlag(uint32_t flags) {
  Record("clearBodyFlag " + Hex(flags));
  m_Body.flags &= ~flags;
}

void NullActor::SetMass(float mass) {
  Record("setMass " + Num(mass));
  m_Body.mass = mass;
}

void NullActor::SetCMassOffsetLocalPosition(const Vec3& offset) {
  Record("setCMassOffsetLocalPosition " + ToText(offset));
  // The mass centre is kept outside m_Body, so SaveBodyToDesc does not return it.
  m_CMass = offset;
}

void NullActor::SetMassSpaceInertiaTensor(const Vec3& inertia) {
  Record("setMassSpaceInertiaTensor " + ToText(inertia));
  m_Body.massSpaceInertia = inertia;
}

// The mass goes to the total; the centre is the mean of the solid shapes'
// local positions, and the inertia that of a unit sphere of the mass.
void NullActor::UpdateMassFromShapes(float density, float totalMass) {
  Record("updateMassFromShapes " + Num(density) + " " + Num(totalMass));
  Vec3 centre;
  int solid = 0;
  for (const std::unique_ptr<NullShape>& shape : m_Shapes) {
    // Trigger shapes do not count toward the centre. Density appears only in the log line.
    if (shape->GetFlag(kShapeTrigger)) continue;
    centre = centre + shape->GetLocalPose().position;
    ++solid;
  }
  // With no solid shapes, mass, centre and inertia all stay as they were.
  if (solid == 0) return;
  m_Body.mass = totalMass;
  m_CMass = centre * (1.0f / static_cast<float>(solid));
  // 0.4 × mass × 0.25 is the inertia of a solid sphere of radius 0.5: a mass of 10 gives 1 on each
  // axis.
  const float i = 0.4f * totalMass * 0.25f;
  m_Body.massSpaceInertia = {i, i, i};
}

void NullActor::SetLinearDamping(float damping) {
  Record("setLinearDamping " + Num(damping));
  m_Body.linearDamping = damping;
}

void NullActor::SetAngularDamping(float damping) {
  Record("setAngularDamping " + Num(damping));
  m_Body.angularDamping = damping;
}

void NullActor::WakeUp(float wakeCounter) {
  Record("wakeUp " + Num(wakeCounter));
  // Besides the counter, this clears the sleeping state.
  m_Body.wakeUpCounter = wakeCounter;
  m_Sleeping = false;
}

void NullActor::SaveBodyToDesc(BodyDesc& desc) const {
  Record("saveBodyToDesc");
  // The whole stored body is copied out, except solverIterationCount, which keeps the value the
  // caller passed in.
  const int iterations = desc.solverIterationCount;
  desc = m_Body;
  desc.solverIterationCount = iterations;
}

// Joints.

bool NullJoint::LoadFromDesc(const RevoluteJointDesc& desc) {
  // Every desc is accepted and replaces the stored one wholesale.
  m_Desc = desc;
  return true;
}

// A released actor is cleared from whichever slot holds it; the joint itself stays in the scene.
void NullJoint::ForgetActor(Actor& actor) {
  for (Actor*& a : m_Desc.actors)
    if (a == &actor) a = nullptr;
}

// Scenes.

NullScene::NullScene(NullSDK& sdk, const SceneDesc& desc) : m_SDK(sdk), m_Gravity(desc.gravity) {
  // Material 0 is the default. ReleaseMaterial never frees it, so index 0 always reads back a
  // stored desc.
  m_Materials.emplace_back(new MaterialDesc());
}

NullScene::~NullScene() = default;

void NullScene::Record(const std::string& call) const { m_SDK.Record(call); }

// The log line adds solver iterations and body flags for dynamic actors.
Actor* NullScene::CreateActor(const ActorDesc& desc) {
  Record(std::string("createActor ") + (desc.body ? "dynamic" : "static") + " shapes " +
         std::to_string(desc.shapes.size()) + (desc.body ? " iterations " + std::to_string(desc.body->solverIterationCount) +
                                                               " flags " + Hex(desc.body->flags)
                                                         : ""));
  // One invalid shape rejects the whole actor, and nothing is created. IDs come from a counter and
  // are never reused.
  for (const ShapeDesc& shape : desc.shapes)
    if (!IsValid(shape)) return nullptr;
  m_Actors.emplace_back(new NullActor(*this, desc, m_NextActorID++));
  return m_Actors.back().get();
}

void NullScene::ReleaseActor(Actor& actor) {
  // The cast assumes the actor came from this scene. Joints drop their pointer to it before Erase
  // destroys it.
  Record("releaseActor #" + std::to_string(static_cast<NullActor&>(actor).GetID()));
  for (const std::unique_ptr<NullJoint>& joint : m_Joints) joint->ForgetActor(actor);
  Erase(m_Actors, &actor);
}

Joint* NullScene::CreateJoint(const RevoluteJointDesc& desc) {
  Record("createJoint flags " + Hex(desc.flags));
  // Only a desc with both actors null is refused.
  if (desc.actors[0] == nullptr && desc.actors[1] == nullptr) return nullptr;
  m_Joints.emplace_back(new NullJoint(desc));
  return m_Joints.back().get();
}

void NullScene::ReleaseJoint(Joint& joint) {
  Record("releaseJoint");
  // Pending scripted breaks on this joint are nulled so that FetchResults skips them rather than
  // touching a freed joint.
  for (ScriptedBreak& broken : m_ScriptedBreaks)
    if (broken.joint == &joint) broken.joint = nullptr;
  Erase(m_Joints, &joint);
}

// Counts shapes on static actors only; dynamic actors' shapes are not included.
int NullScene::GetStaticShapeCount() const {
  int count = 0;
  for (const std::unique_ptr<NullActor>& actor : m_Actors)
    if (!actor->IsDynamic()) count += actor->GetShapeCount();
  return count;
}

void NullScene::SetGravity(const Vec3& gravity) {
  Record("setGravity " + ToText(gravity));
  m_Gravity = gravity;
}

// Timing is only logged; nothing stores it.
void NullScene::SetTiming(float maxTimeStep, int maxIterations) {
  Record("setTiming " + Num(maxTimeStep) + " " + std::to_string(maxIterations));
}

void NullScene::SetActorGroupPairFlags(uint16_t group0, uint16_t group1, uint32_t flags) {
  Record("setActorGroupPairFlags " + std::to_string(group0) + " " + std::to_string(group1) + " " + Hex(flags));
  // The 8×8 table is one-directional: setting (1,2) leaves (2,1) unchanged. Groups of 8 or more
  // are ignored here and read back as 0.
  if (group0 < 8 && group1 < 8) m_PairFlags[group0][group1] = flags;
}

uint32_t NullScene::GetActorGroupPairFlags(uint16_t group0, uint16_t group1) const {
  return group0 < 8 && group1 < 8 ? m_PairFlags[group0][group1] : 0;
}

// A set bit in m_NoCollide means "do not collide", so a zeroed table lets every pair collide. Both
// directions are written: (2,5,false) sets bit 5 of entry 2 and bit 2 of entry 5. Groups of 32 or
// more are ignored here, and GetGroupCollisionFlag reports false for them.
void NullScene::SetGroupCollisionFlag(uint16_t group0, uint16_t group1, bool collide) {
  if (group0 >= 32 || group1 >= 32) return;
  for (int k = 0; k < 2; ++k) {
    const uint16_t a = k ? group1 : group0, b = k ? group0 : group1;
    if (collide)
      m_NoCollide[a] &= ~(1u << b);
    else
      m_NoCollide[a] |= 1u << b;
  }
}

bool NullScene::GetGroupCollisionFlag(uint16_t group0, uint16_t group1) const {
  return group0 < 32 && group1 < 32 && (m_NoCollide[group0] & (1u << group1)) == 0;
}

// A material's index is its list position. Released slots stay as null entries, so indexes never
// shift and are never reused.
uint16_t NullScene::CreateMaterial(const MaterialDesc& desc) {
  Record("createMaterial flags " + Hex(desc.flags));
  m_Materials.emplace_back(new MaterialDesc(desc));
  return static_cast<uint16_t>(m_Materials.size() - 1);
}

void NullScene::ReleaseMaterial(uint16_t index) {
  Record("releaseMaterial " + std::to_string(index));
  // Index 0 and out-of-range indexes are ignored.
  if (index != 0 && index < m_Materials.size()) m_Materials[index].reset();
}

void NullScene::SetMaterial(uint16_t index, const MaterialDesc& desc) {
  Record("setMaterial " + std::to_string(index) + " " + Num(desc.dynamicFriction) + " " + Num(desc.staticFriction));
  // Writes into released slots are ignored, so a released index cannot come back to life.
  if (index < m_Materials.size() && m_Materials[index]) *m_Materials[index] = desc;
}

MaterialDesc NullScene::GetMaterial(uint16_t index) const {
  // Released or unknown indexes read as a default MaterialDesc.
  return index < m_Materials.size() && m_Materials[index] ? *m_Materials[index] : MaterialDesc();
}

// Nothing moves; the step count and the last elapsed time are kept for inspection.
void NullScene::Simulate(float elapsed) {
  Record("simulate " + Num(elapsed));
  ++m_SimulateCount;
  m_LastElapsed = elapsed;
}

void NullScene::FlushStream() { Record("flushStream"); }
void NullScene::FlushCaches() { Record("flushCaches"); }

void NullScene::FetchResults() {
  Record("fetchResults");
  // Each report sees its records in the order scripted; the lists are taken
  // first, so a report that scripts more gets them at the next step.
  std::vector<ScriptedTrigger> triggers;
  triggers.swap(m_ScriptedTriggers);
  std::vector<ScriptedContact> contacts;
  contacts.swap(m_ScriptedContacts);
  std::vector<ScriptedBreak> breaks;
  breaks.swap(m_ScriptedBreaks);
  // Triggers and contacts with no listener set are dropped for this step, because the lists were
  // already taken.
  if (m_Trigger)
    for (const ScriptedTrigger& t : triggers) m_Trigger->OnTrigger(*t.trigger, *t.other, t.status);
  if (m_Contact)
    for (const ScriptedContact& c : contacts) m_Contact->OnContactNotify(c.pair, c.events);
  // Breaks are dropped when no notify is set. A true return from OnJointBreak destroys the joint;
  // false keeps it.
  for (const ScriptedBreak& b : breaks) {
    if (b.joint == nullptr || m_Notify == nullptr) continue;
    if (m_Notify->OnJointBreak(b.impulse, *b.joint)) Erase(m_Joints, b.joint);
  }
}

// Queued entries wait for the next FetchResults, which delivers them in the order they were
// queued.
void NullScene::ScriptContact(const ContactPair& pair, uint32_t events) { m_ScriptedContacts.push_back({pair, events}); }
void NullScene::ScriptTrigger(Shape& triggerShape, Shape& otherShape, uint32_t status) {
  m_ScriptedTriggers.push_back({&triggerShape, &otherShape, status});
}
void NullScene::ScriptJointBreak(Joint& joint, float impulse) { m_ScriptedBreaks.push_back({&joint, impulse}); }

// Returns a snapshot of raw pointers; the scene keeps ownership.
const std::vector<NullActor*> NullScene::GetActors() const {
  std::vector<NullActor*> actors;
  for (const std::unique_ptr<NullActor>& actor : m_Actors) actors.push_back(actor.get());
  return actors;
}

// Searches actors and shapes in creation order and returns the first whose user data matches. A
// null argument matches the first shape whose user data is null.
NullShape* NullScene::FindShape(void* userData) const {
  for (const std::unique_ptr<NullActor>& actor : m_Actors)
    for (int i = 0; i < actor->GetShapeCount(); ++i)
      if (actor->GetShape(i)->GetUserData() == userData) return static_cast<NullShape*>(actor->GetShape(i));
  return nullptr;
}

// A released shape leaves the scripted hits and records, so nothing
// dangles.
void NullScene::ForgetShape(Shape& shape) {
  m_Hits.erase(std::remove_if(m_Hits.begin(), m_Hits.end(), [&shape](const RaycastHit& h) { return h.shape == &shape; }),
               m_Hits.end());
  m_ScriptedTriggers.erase(std::remove_if(m_ScriptedTriggers.begin(), m_ScriptedTriggers.end(),
                                          [&shape](const ScriptedTrigger& t) { return t.trigger == &shape || t.other == &shape; }),
                           m_ScriptedTriggers.end());
  // Contacts are kept but their pointers to this shape become null, since a pair can still name
  // other live shapes.
  for (ScriptedContact& contact : m_ScriptedContacts)
    for (ContactStreamPair& pair : contact.pair.stream)
      for (Shape*& s : pair.shapes)
        if (s == &shape) s = nullptr;
}

// Picks the nearest hit on this exact shape. Among equal distances the one scripted first wins.
bool NullScene::ScriptedHitOn(const Shape& shape, float maxDistance, RaycastHit& hit) const {
  const RaycastHit* best = nullptr;
  for (const RaycastHit& h : m_Hits)
    if (h.shape == &shape && h.distance <= maxDistance && (best == nullptr || h.distance < best->distance)) best = &h;
  if (best == nullptr) return false;
  hit = *best;
  return true;
}

// A hit passes when its shape exists, lies within range, has raycasting enabled, belongs to a
// group below 32 whose bit is set in groups, and is of a type (dynamic or static) selected in
// shapeTypes.
bool NullScene::Passes(const RaycastHit& hit, uint32_t shapeTypes, uint32_t groups, float maxDistance) const {
  if (hit.shape == nullptr || hit.distance > maxDistance) return false;
  if (hit.shape->GetFlag(kShapeDisableRaycasting)) return false;
  if (hit.shape->GetGroup() >= 32 || (groups & (1u << hit.shape->GetGroup())) == 0) return false;
  const uint32_t type = hit.shape->GetActor().IsDynamic() ? kShapesDynamic : kShapesStatic;
  return (shapeTypes & type) != 0;
}

Shape* NullScene::RaycastClosestShape(const Ray& ray, uint32_t shapeTypes, uint32_t groups, float maxDistance,
                                      RaycastHit& hit) const {
  Record("raycastClosestShape " + ToText(ray.origin) + " " + ToText(ray.direction) + " types " +
         std::to_string(shapeTypes) + " groups " + Hex(groups) + " distance " + Num(maxDistance));
  // Origin and direction only reach the log. The answer is the nearest scripted hit that passes
  // the filter.
  const RaycastHit* best = nullptr;
  for (const RaycastHit& h : m_Hits)
    if (Passes(h, shapeTypes, groups, maxDistance) && (best == nullptr || h.distance < best->distance)) best = &h;
  if (best == nullptr) return nullptr;
  hit = *best;
  return hit.shape;
}

void NullScene::RaycastAllShapes(const Ray& ray, RaycastReport& report, uint32_t shapeTypes, uint32_t groups,
                                 float maxDistance) const {
  Record("raycastAllShapes " + ToText(ray.origin) + " " + ToText(ray.direction) + " types " +
         std::to_string(shapeTypes) + " groups " + Hex(groups) + " distance " + Num(maxDistance));
  // A copy: the report may run engine code that changes the scripted hits.
  const std::vector<RaycastHit> hits = m_Hits;
  // Hits arrive in scripted order, not by distance. The report returns false to stop early.
  for (const RaycastHit& h : hits)
    if (Passes(h, shapeTypes, groups, maxDistance) && !report.OnHit(h)) break;
}

bool NullScene::RaycastAnyShape(const Ray& ray, uint32_t shapeTypes, uint32_t groups, float maxDistance) const {
  Record("raycastAnyShape " + ToText(ray.origin) + " " + ToText(ray.direction) + " types " +
         std::to_string(shapeTypes) + " groups " + Hex(groups) + " distance " + Num(maxDistance));
  // Any passing scripted hit is enough, whatever its distance order.
  for (const RaycastHit& h : m_Hits)
    if (Passes(h, shapeTypes, groups, maxDistance)) return true;
  return false;
}

// Controllers.

void NullController::SetPosition(const double position[3]) {
  // Controller calls are logged through the actor, so they carry its "#id".
  m_Actor.Record("controller.setPosition (" + Num(position[0]) + ", " + Num(position[1]) + ", " + Num(position[2]) + ")");
  std::copy(position, position + 3, m_Desc.position);
}

// There is no filtering: this returns exactly the last position set.
void NullController::GetFilteredPosition(double position[3]) const { std::copy(m_Desc.position, m_Desc.position + 3, position); }

// Only the controller's desc changes; the capsule shape on its actor keeps its old size.
bool NullController::SetRadius(float radius) {
  m_Actor.Record("controller.setRadius " + Num(radius));
  CapsuleControllerDesc probe = m_Desc;
  probe.radius = radius;
  if (!IsValid(probe)) return false;
  m_Desc.radius = radius;
  return true;
}

bool NullController::SetHeight(float height) {
  m_Actor.Record("controller.setHeight " + Num(height));
  CapsuleControllerDesc probe = m_Desc;
  probe.height = height;
  if (!IsValid(probe)) return false;
  m_Desc.height = height;
  return true;
}

Controller* NullControllerManager::CreateController(Scene& scene, const CapsuleControllerDesc& desc) {
  m_SDK.Record("createController radius " + Num(desc.radius) + " height " + Num(desc.height) + " slope " +
               Num(desc.slopeLimit));
  if (!IsValid(desc)) return nullptr;
  // Builds a kinematic body with one capsule at the desc position, narrowed from double to float.
  // The body lives on the stack only for the CreateActor call.
  BodyDesc body;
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
  // If the scene rejects the actor, no controller is created.
  if (actor == nullptr) return nullptr;
  m_Controllers.emplace_back(new NullController(static_cast<NullActor&>(*actor), desc));
  return m_Controllers.back().get();
}

void NullControllerManager::ReleaseController(Controller& controller) {
  m_SDK.Record("releaseController");
  // The actor is read before Erase destroys the controller, then released from its scene.
  NullActor& actor = static_cast<NullController&>(controller).GetNullActor();
  Erase(m_Controllers, &controller);
  actor.GetScene().ReleaseActor(actor);
}

void NullControllerManager::UpdateControllers() {
  m_SDK.Record("updateControllers");
  // Only counts updates; controllers are not moved.
  ++m_Updates;
}

// The SDK.

NullSDK::NullSDK() {
  // Every parameter starts at 0, then a few get nonzero defaults.
  std::fill(m_Parameters, m_Parameters + kParamCount, 0.0f);
  m_Parameters[kParamSkinWidth] = 0.025f;
  m_Parameters[kParamSleepLinearVelocitySquared] = 0.15f * 0.15f;
  m_Parameters[kParamSleepAngularVelocitySquared] = 0.14f * 0.14f;
  m_Parameters[kParamBounceThreshold] = -2.0f;
  m_Parameters[kParamMaxAngularVelocity] = 7.0f;
}

NullSDK::~NullSDK() {
  // Managers go first, so their controllers are destroyed while the actors they refer to, owned by
  // scenes, still exist.
  m_Managers.clear();
  m_Scenes.clear();
}

void NullSDK::Record(const std::string& call) {
  // Once kMaxCalls lines are held, the oldest is dropped. Count then covers only the lines that
  // remain.
  if (m_Calls.size() >= kMaxCalls) m_Calls.pop_front();
  m_Calls.push_back(call);
}

int NullSDK::Count(const std::string& prefix) const {
  int count = 0;
  for (const std::string& call : m_Calls)
    if (call.compare(0, prefix.size(), prefix) == 0) ++count;
  return count;
}

Scene* NullSDK::CreateScene(const SceneDesc& desc) {
  Record("createScene");
  m_Scenes.emplace_back(new NullScene(*this, desc));
  return m_Scenes.back().get();
}

void NullSDK::ReleaseScene(Scene& scene) {
  Record("releaseScene");
  Erase(m_Scenes, &scene);
}

const std::vector<NullScene*> NullSDK::GetScenes() const {
  std::vector<NullScene*> scenes;
  for (const std::unique_ptr<NullScene>& scene : m_Scenes) scenes.push_back(scene.get());
  return scenes;
}

void NullSDK::SetParameter(Parameter parameter, float value) {
  Record("setParameter " + std::to_string(static_cast<int>(parameter)) + " " + Num(value));
  // Out-of-range parameters are logged but not stored, and GetParameter reads them as 0.
  if (parameter >= 0 && parameter < kParamCount) m_Parameters[parameter] = value;
}

float NullSDK::GetParameter(Parameter parameter) const {
  return parameter >= 0 && parameter < kParamCount ? m_Parameters[parameter] : 0.0f;
}

Mesh* NullSDK::CreateMesh(Stream& stream, bool convex) {
  Record(convex ? "createConvexMesh" : "createTriangleMesh");
  std::unique_ptr<NullMesh> mesh(new NullMesh());
  // If ReadCookedMesh fails, this returns null and the half-built mesh is destroyed.
  if (!ReadCookedMesh(stream, convex, mesh->data)) return nullptr;
  m_Meshes.push_back(std::move(mesh));
  return m_Meshes.back().get();
}

Mesh* NullSDK::CreateTriangleMesh(Stream& stream) { return CreateMesh(stream, false); }
Mesh* NullSDK::CreateConvexMesh(Stream& stream) { return CreateMesh(stream, true); }

void NullSDK::ReleaseMesh(Mesh& mesh) {
  NullMesh& null = static_cast<NullMesh&>(mesh);
  null.released = true;
  // A mesh still used by shapes is only marked. DropMesh frees it when the last such shape goes:
  // with two users it survives release until both shapes are destroyed.
  if (null.users == 0) Erase(m_Meshes, &mesh);
}

void NullSDK::ReleaseTriangleMesh(Mesh& mesh) {
  Record("releaseTriangleMesh");
  ReleaseMesh(mesh);
}

void NullSDK::ReleaseConvexMesh(Mesh& mesh) {
  Record("releaseConvexMesh");
  ReleaseMesh(mesh);
}

void NullSDK::UseMesh(Mesh* mesh) {
  if (mesh) ++static_cast<NullMesh*>(mesh)->users;
}

void NullSDK::DropMesh(Mesh* mesh) {
  if (mesh == nullptr) return;
  NullMesh* null = static_cast<NullMesh*>(mesh);
  // The mesh is freed only when the count reaches zero and the mesh was already released; an
  // unreleased mesh with no users stays.
  if (--null->users == 0 && null->released) Erase(m_Meshes, mesh);
}

CCDSkeleton* NullSDK::CreateCCDSkeleton(const Vec3* vertices, uint32_t vertexCount, const uint32_t* triangles,
                                        uint32_t triangleCount) {
  Record("createCCDSkeleton " + std::to_string(vertexCount) + " " + std::to_string(triangleCount));
  std::unique_ptr<NullCCDSkeleton> skeleton(new NullCCDSkeleton());
  skeleton->vertices.assign(vertices, vertices + vertexCount);
  // Triangles are read as three indices each, so triangleCount × 3 values are copied.
  skeleton->triangles.assign(triangles, triangles + triangleCount * 3);
  m_Skeletons.push_back(std::move(skeleton));
  return m_Skeletons.back().get();
}

void NullSDK::ReleaseCCDSkeleton(CCDSkeleton& skeleton) {
  Record("releaseCCDSkeleton");
  Erase(m_Skeletons, &skeleton);
}

ControllerManager* NullSDK::CreateControllerManager() {
  Record("createControllerManager");
  m_Managers.emplace_back(new NullControllerManager(*this));
  return m_Managers.back().get();
}

void NullSDK::ReleaseControllerManager(ControllerManager& manager) {
  Record("releaseControllerManager");
  Erase(m_Managers, &manager);
}

SDK* NullPhysicsKit::CreateSDK(const SDKDesc&, std::function<void(const std::string&)>) {
  // m_FailCreate forces failure. The desc and reporter are not used.
  if (m_FailCreate) return nullptr;
  m_SDK = new NullSDK();
  return m_SDK;
}

void NullPhysicsKit::ReleaseSDK(SDK& sdk) {
  // Forgets the remembered SDK only if it is this one; any SDK passed in is deleted.
  if (&sdk == m_SDK) m_SDK = nullptr;
  delete &sdk;
}

}  // namespace physkit
