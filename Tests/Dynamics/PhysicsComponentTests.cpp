// Rigid bodies, colliders, mesh colliders and cooking, hinges, character
// controllers and constant forces over the null kit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MemoryStream.h"
#include "Tests/Dynamics/PhysicsTestSupport.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

using physkit::NullActor;

// Casts the body's actor to the null kit's actor so tests can read what the kit recorded; it
// dereferences without a check, so use it only on bodies that have an actor.
NullActor& ActorOf(Rigidbody& body) { return *static_cast<NullActor*>(body.GetActor()); }

// Damaged data can give an active game object physics components and no
// transform: they make no actor, shape or controller, and nothing reads the
// missing transform.
TEST_F(PhysicsFixture, ComponentsOfAGameObjectWithoutATransformMakeNothing) {
  for (const char* className : {"Rigidbody", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider",
                                "CharacterController"}) {
    SCOPED_TRACE(className);
    Korvo::GameObject* gameObject = CreateGameObjectWithComponents("bare", nullptr, nullptr);
    ASSERT_NE(gameObject, nullptr);
    ASSERT_TRUE(gameObject->IsActive());
    // Calls are cleared after the game object exists, so the createActor count at the end covers
    // only what attaching the component caused.
    Kit().ClearCalls();
    Object* object = Object::CreateInstance(Object::StringToClassID(className));
    ASSERT_NE(object, nullptr);
    Korvo::Component* component = static_cast<Korvo::Component*>(object);
    component->Reset();
    gameObject->AddComponentInternal(component);
    // dynamic_cast picks the checks that apply: a body must have no actor and a collider no shape,
    // while a component that is neither gets only the createActor count.
    if (Rigidbody* body = dynamic_cast<Rigidbody*>(component)) {
      EXPECT_EQ(body->GetActor(), nullptr);
    }
    if (Collider* collider = dynamic_cast<Collider*>(component)) {
      EXPECT_EQ(collider->GetShape(), nullptr);
    }
    EXPECT_EQ(Calls("createActor"), 0);
    DestroyObjectImmediate(gameObject);
  }
}

TEST_F(PhysicsFixture, ConstraintsKeepOnlyTheFreezeBits) {
  Rigidbody& body = Get<Rigidbody>(Make("body", {"Rigidbody"}));
  // 0xFF in, 0x7E out: the lowest and highest bits of the byte are dropped, and neither may set
  // the kinematic or no-gravity flag on the actor.
  body.SetConstraints(0xFF);
  EXPECT_EQ(body.GetConstraints(), 0x7E);
  EXPECT_FALSE(ActorOf(body).ReadBodyFlag(physkit::kBodyKinematic));
  EXPECT_FALSE(ActorOf(body).ReadBodyFlag(physkit::kBodyDisableGravity));
  EXPECT_TRUE(ActorOf(body).ReadBodyFlag(physkit::kBodyFrozenRotationZ));
  // Gravity is switched off and on again, and the actor's wake-up counter and solver iteration
  // count are read only afterwards.
  body.SetUseGravity(false);
  body.SetUseGravity(true);
  EXPECT_EQ(ActorOf(body).GetWakeUpCounter(), 0.4f);
  EXPECT_EQ(ActorOf(body).GetSolverIterationCount(), 6);
}

// A kinematic body moved by physics-driven animation only gets the kit's
// move (it sweeps); other changes teleport it first.
TEST_F(PhysicsFixture, KinematicMovesSweepOnlyForAnimation) {
  Korvo::GameObject& gameObject = Make("body", {"Rigidbody"});
  Rigidbody& body = Get<Rigidbody>(gameObject);
  body.SetIsKinematic(true);
  Kit().ClearCalls();
  // With the animation flag in the mask the kit's move is the only call, with no teleport, and the
  // body counts as transform-driven.
  body.TransformChanged(kPositionChanged | kRotationChanged | kAnimationMovedPhysics);
  EXPECT_EQ(Calls("setGlobalPose"), 0);
  EXPECT_EQ(Calls("moveGlobalPose"), 1);
  EXPECT_TRUE(body.IsTransformDriven());
  Kit().ClearCalls();
  // Without that flag the same change gives exactly two calls, teleport then move; rfind(name, 0)
  // == 0 tests a prefix because recorded calls carry their arguments.
  body.TransformChanged(kPositionChanged | kRotationChanged);
  ASSERT_EQ(Kit().GetCalls().size(), 2u);
  EXPECT_EQ(Kit().GetCalls()[0].rfind("setGlobalPose", 0), 0u);
  EXPECT_EQ(Kit().GetCalls()[1].rfind("moveGlobalPose", 0), 0u);
  // A transform-driven body is skipped by the write-back.
  ActorOf(body).SetGlobalPosition({9, 9, 9});
  m_Physics->FixedUpdate();
  EXPECT_EQ(TransformOf(gameObject).GetPosition(), Vector3f(0, 0, 0));
}

TEST_F(PhysicsFixture, TriggerShapesLeaveTheMassAlone) {
  Korvo::GameObject& gameObject = Make("body", {"Rigidbody", "SphereCollider"});
  Rigidbody& body = Get<Rigidbody>(gameObject);
  // The mass is set before the collider becomes a trigger; the trigger must leave the mass at 3,
  // the centre of mass at the origin and the inertia at (1, 1, 1).
  body.SetMass(3.0f);
  Get<SphereCollider>(gameObject).SetIsTrigger(true);
  EXPECT_EQ(ActorOf(body).GetMass(), 3.0f);
  EXPECT_EQ(FromKit(ActorOf(body).GetCMassLocalPosition()), Vector3f(0, 0, 0));
  EXPECT_EQ(FromKit(ActorOf(body).GetMassSpaceInertiaTensor()), Vector3f(1, 1, 1));
}

TEST_F(PhysicsFixture, DeactivationKeepsTheVelocityThroughTheSecondScene) {
  Korvo::GameObject& gameObject = Make("body", {"Rigidbody", "BoxCollider"});
  Rigidbody& body = Get<Rigidbody>(gameObject);
  body.SetVelocity(Vector3f(1, 2, 3));
  // Deactivation moves the body out of the main scene and takes the collider's shape away;
  // activation must restore both, keep the velocity set before, and attach the collider to the
  // same body again.
  gameObject.Deactivate();
  EXPECT_FALSE(body.IsInMainScene());
  EXPECT_EQ(Get<BoxCollider>(gameObject).GetShape(), nullptr);
  gameObject.Activate();
  EXPECT_TRUE(body.IsInMainScene());
  EXPECT_EQ(body.GetVelocity(), Vector3f(1, 2, 3));
  ASSERT_NE(Get<BoxCollider>(gameObject).GetShape(), nullptr);
  EXPECT_EQ(Get<BoxCollider>(gameObject).GetAttachedRigidbody(), &body);
}

TEST_F(PhysicsFixture, CollidersAttachToTheNearestActiveBody) {
  Korvo::GameObject& parent = Make("parent", {"Rigidbody"});
  Korvo::GameObject& child = Make("child", {"BoxCollider"});
  Korvo::GameObject& still = Make("static", {});
  BoxCollider& box = Get<BoxCollider>(child);
  EXPECT_EQ(box.GetAttachedRigidbody(), nullptr);
  // Parenting alone re-attaches the collider: its shape moves onto the parent body's actor.
  TransformOf(child).SetParent(&TransformOf(parent));
  EXPECT_EQ(box.GetAttachedRigidbody(), &Get<Rigidbody>(parent));
  EXPECT_EQ(&box.GetShape()->GetActor(), Get<Rigidbody>(parent).GetActor());
  // Under a parent with no body the collider is detached again, and its shape sits on an actor
  // with no user data.
  TransformOf(child).SetParent(&TransformOf(still));
  EXPECT_EQ(box.GetAttachedRigidbody(), nullptr);
  EXPECT_EQ(box.GetShape()->GetActor().GetUserData(), nullptr);
  // A body on an inactive game object is skipped by the search.
  Korvo::GameObject& sleeper = Make("sleeper", {"Rigidbody"});
  Korvo::GameObject& grandchild = Make("grandchild", {"SphereCollider"});
  TransformOf(grandchild).SetParent(&TransformOf(sleeper));
  // While the sleeper is active, the search from the grandchild finds the sleeper's body.
  EXPECT_EQ(Get<SphereCollider>(grandchild).FindNewAttachedRigidbody(nullptr), &Get<Rigidbody>(sleeper));
  Get<Rigidbody>(sleeper).Deactivate(Korvo::Component::kNormalDeactivate);
  // The flag is cleared without running activation, so only the flag the search reads changes, and
  // the search then finds nothing.
  sleeper.SetActiveFlagWithoutActivating(false);
  EXPECT_EQ(Get<SphereCollider>(grandchild).FindNewAttachedRigidbody(nullptr), nullptr);
  // The flag is set back, again without activating.
  sleeper.SetActiveFlagWithoutActivating(true);
}

TEST_F(PhysicsFixture, PrimitiveDimensionsFollowTheLossyScale) {
  // kind is the class to add, scale the local scale set before adding, direction the capsule axis
  // (unused for spheres), and radius and height the values expected on the kit's shape; a height
  // of 0 skips the height check.
  struct Case {
    const char* kind;
    Vector3f scale;
    int direction;
    float radius, height;  // the kit's
  } cases[] = {
      {"CapsuleCollider", {1, 1, 1}, 1, 0.5f, 1e-5f},
      {"SphereCollider", {2, 3, 1}, 1, 1.5f, 0.0f},
      {"CapsuleCollider", {4, 1, 1}, 0, 2.0f, 1e-5f},
      {"CapsuleCollider", {1, 4, 1}, 1, 0.5f, 3.0f},
      {"SphereCollider", {0, 0, 0}, 1, 1e-5f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.scale.x) + "," + std::to_string(c.scale.y));
    Korvo::GameObject& gameObject = Make("shape", {});
    TransformOf(gameObject).SetLocalScale(c.scale);
    AddComponentByName(gameObject, c.kind);
    Collider& collider = *gameObject.QueryComponent<Collider>();
    // The direction is set only after the shape exists, so the checks read the shape as it stands
    // after that change.
    if (CapsuleCollider* capsule = dynamic_korvo_cast<CapsuleCollider>(&collider)) capsule->SetDirection(c.direction);
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_FLOAT_EQ(collider.GetShape()->GetRadius(), c.radius);
    if (c.height > 0.0f) {
      EXPECT_FLOAT_EQ(collider.GetShape()->GetHeight(), c.height);
    }
  }
  // Changing a capsule's radius alone leaves the kit's cylinder length.
  Korvo::GameObject& tall = Make("tall", {});
  TransformOf(tall).SetLocalScale(Vector3f(1, 4, 1));
  AddComponentByName(tall, "CapsuleCollider");
  // Only the radius changes: the height of 3, as in the (1, 4, 1) row, stays while the radius
  // drops to 0.25.
  Get<CapsuleCollider>(tall).SetRadius(0.25f);
  EXPECT_FLOAT_EQ(Get<CapsuleCollider>(tall).GetShape()->GetHeight(), 3.0f);
  EXPECT_FLOAT_EQ(Get<CapsuleCollider>(tall).GetShape()->GetRadius(), 0.25f);
}

TEST_F(PhysicsFixture, IllegalParametersLeaveTheColliderShapeless) {
  Korvo::GameObject& gameObject = Make("box", {"BoxCollider"});
  BoxCollider& box = Get<BoxCollider>(gameObject);
  ConsoleCapture console;
  // A NaN size component makes Recreate leave the collider with no shape and log the reset message
  // exactly once.
  box.SetSize(Vector3f(1, std::nanf(""), 1));
  box.Recreate();
  EXPECT_EQ(box.GetShape(), nullptr);
  EXPECT_EQ(console.Count("This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it."),
            1);
  // After a valid size, a disable and enable cycle gives the collider a shape again.
  box.SetSize(Vector3f(1, 1, 1));
  box.SetEnabled(false);
  box.SetEnabled(true);
  EXPECT_NE(box.GetShape(), nullptr);
}

// Mesh colliders and cooking.
class MeshColliderTest : public PhysicsFixture {
 protected:
  // Builds a quad of four vertices in the XZ plane; triangles picks one or two triangles from the
  // six indices, and the rebuild flag asks the mesh to build collision triangles. The ID is kept
  // so TearDown can destroy the mesh later.
  Mesh& NewMesh(int triangles) {
    Mesh* mesh = static_cast<Mesh*>(Object::CreateInstance(ClassID(Mesh)));
    mesh->Reset();
    const Vector3f positions[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 0, 1), Vector3f(0, 0, 1)};
    mesh->SetVertices(positions, 4);
    const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
    mesh->SetIndices(indices, triangles * 3, 0, Mesh::kRebuildCollisionTriangles);
    m_Meshes.push_back(mesh->GetInstanceID());
    return *mesh;
  }
  // Makes a game object with the given local scale, adds a mesh collider and points it at the mesh
  // by instance ID; the scale is in place before the collider exists.
  MeshCollider& Collide(Mesh& mesh, Vector3f scale = Vector3f(1, 1, 1)) {
    Korvo::GameObject& gameObject = Make("mesh", {});
    TransformOf(gameObject).SetLocalScale(scale);
    AddComponentByName(gameObject, "MeshCollider");
    MeshCollider& collider = Get<MeshCollider>(gameObject);
    collider.SetSharedMesh(mesh.GetInstanceID());
    return collider;
  }
  // Reads back what the kit cooked for the collider's shape; the shape must exist.
  const physkit::NullMesh& KitMesh(MeshCollider& collider) {
    return *static_cast<const physkit::NullMesh*>(collider.GetShape()->GetMesh());
  }
  void TearDown() override {
    // The fixture's teardown runs first, so the colliders are gone before their meshes;
    // IDToPointer gives null for meshes a test already destroyed.
    PhysicsFixture::TearDown();
    for (int id : m_Meshes)
      if (Object* mesh = IDToPointer(id)) DestroySingleObject(mesh);
  }
  std::vector<int> m_Meshes;
};

TEST_F(MeshColliderTest, UnscaledCollidersShareScaledOnesCookTheirOwn) {
  Mesh& mesh = NewMesh(2);
  MeshCollider& a = Collide(mesh);
  MeshCollider& b = Collide(mesh);
  ASSERT_NE(a.GetShape(), nullptr);
  // Two unscaled colliders on one mesh share one cooked mesh in the kit, and the Mesh records that
  // it has one.
  EXPECT_TRUE(a.SharesCookedMesh());
  EXPECT_EQ(a.GetShape()->GetMesh(), b.GetShape()->GetMesh());
  EXPECT_TRUE(mesh.HasCollisionMesh());
  EXPECT_EQ(Kit().GetMeshCount(), 1);
  // Destroying one sharer keeps the cooked mesh for the other; the kit still counts one.
  DestroyObjectImmediate(&a.GetGameObject());
  ASSERT_NE(b.GetShape(), nullptr);
  EXPECT_EQ(Kit().GetMeshCount(), 1);

  // Scale 2 cooks a second kit mesh with the scale baked into the points: vertex 2, at x = 1 in
  // the mesh, is cooked at x = 2.
  MeshCollider& scaled = Collide(mesh, Vector3f(2, 2, 2));
  EXPECT_FALSE(scaled.SharesCookedMesh());
  EXPECT_EQ(Kit().GetMeshCount(), 2);
  EXPECT_EQ(KitMesh(scaled).data.points[2].x, 2.0f);
  // A scale change cooks again.
  TransformOf(scaled.GetGameObject()).SetLocalScale(Vector3f(3, 3, 3));
  EXPECT_EQ(KitMesh(scaled).data.points[2].x, 3.0f);
  EXPECT_EQ(Kit().GetMeshCount(), 2);
  DestroyObjectImmediate(&scaled.GetGameObject());
  EXPECT_EQ(Kit().GetMeshCount(), 1);

  // Deleting the mesh asset takes the shape away.
  DestroySingleObject(&mesh);
  EXPECT_EQ(b.GetShape(), nullptr);
}

TEST_F(MeshColliderTest, CookingEdgeCases) {
  // One triangle goes to the kit twice; a negative scale flips the winding.
  Mesh& single = NewMesh(1);
  MeshCollider& one = Collide(single);
  ASSERT_NE(one.GetShape(), nullptr);
  EXPECT_EQ(KitMesh(one).data.indices, (std::vector<uint32_t>{0, 1, 2, 0, 1, 2}));
  Mesh& quad = NewMesh(2);
  // Scale (-1, 1, 1) sets the flip flag and reverses the winding: the first triangle's second
  // index, 1 in the mesh, is cooked as 2.
  MeshCollider& mirrored = Collide(quad, Vector3f(-1, 1, 1));
  ASSERT_NE(mirrored.GetShape(), nullptr);
  EXPECT_EQ(KitMesh(mirrored).data.flags & physkit::kCookFlipNormals, physkit::kCookFlipNormals);
  EXPECT_EQ(KitMesh(mirrored).data.indices[1], 2u);

  // A mesh shrunk after its collision data: nothing is cooked past its
  // positions, and no shape is made.
  Mesh& shrunk = NewMesh(2);
  const Vector3f three[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 0, 1)};
  const uint32_t indices[] = {0, 1, 2};
  // The indices are cut to one triangle and then the vertices to three, without the rebuild flag,
  // so the collision data still counts four vertices.
  shrunk.SetIndices(indices, 3, 0, 0);
  shrunk.SetVertices(three, 3);
  EXPECT_EQ(shrunk.GetCollisionVertexCount(), 4);
  MemoryStream stream;
  // Cooking then fails before a single byte is written to the stream, and a collider on that mesh
  // gets no shape.
  EXPECT_FALSE(shrunk.CookCollisionMesh(false, Matrix4x4f::identity, kNoScaleTransform, stream));
  EXPECT_EQ(stream.GetWritten(), 0u);
  MeshCollider& none = Collide(shrunk);
  EXPECT_EQ(none.GetShape(), nullptr);
}

TEST(MemoryStreamTest, GrowsByTheRuleAndReadsOnlyWhatWasWritten) {
  const struct {
    uint32_t write, capacity;
  } growth[] = {{5000, 10000}, {10, 4096}, {4096, 4096}};
  // Each row writes its number of bytes into a fresh stream: the 10-byte and 4096-byte writes both
  // give a capacity of 4096, and the 5000-byte write gives 10000.
  for (const auto& g : growth) {
    MemoryStream stream;
    std::vector<uint8_t> bytes(g.write, 7);
    stream.StoreBuffer(bytes.data(), g.write);
    EXPECT_EQ(stream.GetCapacity(), g.capacity) << g.write;
    EXPECT_EQ(stream.GetWritten(), g.write);
  }
  MemoryStream stream;
  stream.StoreDword(0x01020304u);
  // The dword read consumes all the written bytes, so the next one-byte read runs past them and
  // leaves the byte untouched.
  EXPECT_EQ(stream.ReadDword(), 0x01020304u);
  // Past the written bytes (the capacity is 4096): nothing, and it says so.
  uint8_t byte = 9;
  EXPECT_FALSE(stream.ReadBuffer(&byte, 1));
  EXPECT_TRUE(stream.HadShortRead());
  EXPECT_EQ(byte, 9);
  // A kit mesh from an empty or short stream fails.
  MemoryStream empty;
  physkit::NullSDK sdk;
  EXPECT_EQ(sdk.CreateTriangleMesh(empty), nullptr);
  const uint8_t header[8] = {'K', 'C', 'M', '1', 0, 0, 0, 0};
  // Eight header bytes with nothing after them are too short for the kit to build a mesh.
  MemoryStream cut(header, sizeof(header));
  EXPECT_EQ(sdk.CreateTriangleMesh(cut), nullptr);
}

// Hinges.
class HingeTest : public PhysicsFixture {
 protected:
  // The description the null kit's joint was created with; the hinge must already have a kit
  // joint.
  const physkit::RevoluteJointDesc& Desc(HingeJoint& hinge) {
    return static_cast<physkit::NullJoint*>(hinge.GetKitJoint())->GetDesc();
  }
};

TEST_F(HingeTest, LimitsAxisAndFrames) {
  Korvo::GameObject& door = Make("door", {"Rigidbody"});
  HingeJoint& hinge = *static_cast<HingeJoint*>(AddComponentByName(door, "HingeJoint"));
  // The limits are given with min above max and the axis is zero; Create must order the limits and
  // convert them to radians: 30 × π / 180 ≈ 0.5236, so low −0.5236 and high 0.5236.
  hinge.m_UseLimits = true;
  hinge.m_Limits.min = 30.0f;
  hinge.m_Limits.max = -30.0f;
  hinge.SetAxis(Vector3f(0, 0, 0));
  hinge.Create();
  ASSERT_NE(hinge.GetKitJoint(), nullptr);
  const float radians = 30.0f * 3.14159265f / 180.0f;
  EXPECT_NEAR(Desc(hinge).limitLow.value, -radians, 1e-6f);
  EXPECT_NEAR(Desc(hinge).limitHigh.value, radians, 1e-6f);
  EXPECT_EQ(Desc(hinge).flags, physkit::kRevoluteLimitEnabled);
  // A zero axis acts as X; the anchor at the origin lies on the axis, so the
  // normal is any unit vector perpendicular to it.
  const Vector3f axis = FromKit(Desc(hinge).localAxis[0]);
  const Vector3f normal = FromKit(Desc(hinge).localNormal[0]);
  EXPECT_EQ(axis, Vector3f(1, 0, 0));
  EXPECT_NEAR(Magnitude(normal), 1.0f, 1e-6f);
  EXPECT_NEAR(Dot(normal, axis), 0.0f, 1e-6f);
  // With no connected body the second actor is null.
  EXPECT_EQ(Desc(hinge).actors[1], nullptr);
  // The break force is the largest finite float.
  EXPECT_EQ(Desc(hinge).maxForce, 3.4028235e38f);
}

TEST_F(HingeTest, AConnectedBodyThatGoesLeavesTheHingeOnTheWorld) {
  Korvo::GameObject& door = Make("door", {"Rigidbody"});
  Korvo::GameObject& frame = Make("frame", {"Rigidbody"});
  TransformOf(frame).SetPosition(Vector3f(0, 2, 0));
  HingeJoint& hinge = *static_cast<HingeJoint*>(AddComponentByName(door, "HingeJoint"));
  hinge.SetConnectedBody(Get<Rigidbody>(frame).GetInstanceID());
  // The door is at the origin and the frame at (0, 2, 0), so the anchor (0, 1, 0) in the frame's
  // space is (0, 1, 0) − (0, 2, 0) = (0, −1, 0).
  hinge.SetAnchor(Vector3f(0, 1, 0));
  hinge.Create();
  ASSERT_NE(hinge.GetKitJoint(), nullptr);
  EXPECT_EQ(Desc(hinge).actors[1], Get<Rigidbody>(frame).GetActor());
  EXPECT_EQ(FromKit(Desc(hinge).localAnchor[1]), Vector3f(0, -1, 0));
  // Destroying the frame clears the second actor at once; after a fresh Create it stays null, and
  // the second anchor becomes the world point (0, 1, 0).
  DestroyObjectImmediate(&frame);
  EXPECT_EQ(Desc(hinge).actors[1], nullptr);
  hinge.Create();
  EXPECT_EQ(Desc(hinge).actors[1], nullptr);
  EXPECT_EQ(FromKit(Desc(hinge).localAnchor[1]), Vector3f(0, 1, 0));
}

TEST_F(PhysicsFixture, ControllerSlopeAndSnapBack) {
  Korvo::GameObject& gameObject = Make("player", {});
  CharacterController& controller = *static_cast<CharacterController*>(AddComponentByName(gameObject, "CharacterController"));
  controller.SetSlopeLimit(120.0f);
  controller.SetCenter(Vector3f(0, 1, 0));
  controller.Create(nullptr);
  ASSERT_NE(controller.GetController(), nullptr);
  EXPECT_EQ(controller.GetController()->GetSlopeLimit(), 0.0f);
  EXPECT_EQ(controller.GetShape()->GetUserData(), &controller);
  // Added without a renderer: height 2, radius 0.5, so the cylinder part is 1.
  EXPECT_FLOAT_EQ(controller.GetController()->GetRadius(), 0.5f);
  EXPECT_FLOAT_EQ(controller.GetController()->GetHeight(), 1.0f);
  // Moving the Transform moves the controller; the frame's update puts the
  // Transform where the controller is, offset by the centre.
  TransformOf(gameObject).SetPosition(Vector3f(5, 0, 0));
  double position[3];
  controller.GetController()->GetFilteredPosition(position);
  EXPECT_EQ(position[0], 5.0);
  EXPECT_EQ(position[1], 1.0);
  const double elsewhere[3] = {1.0, 3.0, 0.0};
  // The kit moves the controller to (1, 3, 0); after FrameUpdate the Transform is that minus the
  // centre, (1, 2, 0).
  controller.GetController()->SetPosition(elsewhere);
  m_Physics->FrameUpdate();
  EXPECT_EQ(TransformOf(gameObject).GetPosition(), Vector3f(1, 2, 0));
  DestroyObjectImmediate(&controller);
}

TEST_F(PhysicsFixture, ConstantForcesPushOnlyDynamicBodies) {
  Korvo::GameObject& gameObject = Make("rocket", {"Rigidbody", "ConstantForce"});
  ConstantForce& force = Get<ConstantForce>(gameObject);
  // Only a relative force is set, yet all four kit calls are made on each fixed update, the world
  // force among them with zero; the two force calls carry the wake argument.
  force.m_RelativeForce = Vector3f(0, 0, 1);
  Kit().ClearCalls();
  force.FixedUpdate();
  EXPECT_EQ(Calls("addForce (0, 0, 0) 0 wake"), 1);
  EXPECT_EQ(Calls("addLocalForce (0, 0, 1) 0 wake"), 1);
  EXPECT_EQ(Calls("addTorque"), 1);
  EXPECT_EQ(Calls("addLocalTorque"), 1);
  // Once the body is kinematic, no kit call starting with "add" is made, yet the component stays
  // in its manager until it is disabled.
  Get<Rigidbody>(gameObject).SetIsKinematic(true);
  Kit().ClearCalls();
  force.FixedUpdate();
  EXPECT_EQ(Calls("add"), 0);
  EXPECT_TRUE(force.IsAddedToManager());
  force.SetEnabled(false);
  EXPECT_FALSE(force.IsAddedToManager());
}

}  // namespace
