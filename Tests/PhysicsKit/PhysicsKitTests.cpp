// The physics kit's own rules (shape validity, cooking, joints and meshes
// outliving what they use) on the null kit and the Bullet kit, and real
// motion on the Bullet kit checked against the closed form of its
// semi-implicit Euler step: v += a dt, then x += v dt, so after N steps
// x = x0 + v0 N dt + a dt^2 N (N + 1) / 2.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "Platform/PhysicsKit/BulletPhysicsKit.h"
#include "Platform/PhysicsKit/NullPhysicsKit.h"

using namespace physkit;

namespace {

// An in-memory Stream. StoreBuffer appends to bytes and ReadBuffer consumes from the front through
// the read cursor, so cooking writes a stream that ReadCookedMesh or CreateTriangleMesh then reads
// back in the same order.
class VectorStream : public Stream {
 public:
  bool ReadBuffer(void* destination, uint32_t size) override {
    // Refuses any read longer than what remains and leaves both the cursor and the destination
    // untouched. For example, with 10 bytes and read at 8, a 4-byte read returns false. This is
    // how the cut and empty streams below fail instead of yielding a partial mesh.
    if (size > bytes.size() - read) return false;
    std::memcpy(destination, bytes.data() + read, size);
    read += size;
    return true;
  }
  void StoreBuffer(const void* source, uint32_t size) override {
    const uint8_t* p = static_cast<const uint8_t*>(source);
    bytes.insert(bytes.end(), p, p + size);
  }
  std::vector<uint8_t> bytes;
  // Index of the next unread byte. It only grows by sizes that passed the check above, so it never
  // passes bytes.size().
  size_t read = 0;
};

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Four corners of a unit square in the y = 0 plane, packed as x, y, z floats 12 bytes apart.
// kQuadTriangles splits the square into two triangles along the 0–2 diagonal.
const float kQuad[] = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1};
const uint32_t kQuadTriangles[] = {0, 1, 2, 0, 2, 3};

// Leaves pointStrideBytes and flags at their defaults; the refusal cases below change one or two
// fields of a fresh copy at a time.
MeshDesc QuadDesc() {
  MeshDesc desc;
  desc.numVertices = 4;
  desc.numTriangles = 2;
  desc.points = kQuad;
  desc.triangles = kQuadTriangles;
  return desc;
}

// The rows expect zero sizes to pass (an all-zero box, a capsule height of 1e-5) and every
// negative, NaN or infinite dimension to fail. A triangle-mesh description with only these fields
// set also fails.
TEST(PhysicsKitTest, ShapeValidityRefusesNegativeAndNonFiniteDimensions) {
  struct Case {
    ShapeKind kind;
    Vec3 extents;
    float radius, height;
    bool valid;
  } cases[] = {
      {ShapeKind::kBox, {1, 2, 3}, 0, 0, true},        {ShapeKind::kBox, {1, -2, 3}, 0, 0, false},
      {ShapeKind::kBox, {1, kNaN, 3}, 0, 0, false},    {ShapeKind::kBox, {kInf, 1, 1}, 0, 0, false},
      {ShapeKind::kBox, {0, 0, 0}, 0, 0, true},        {ShapeKind::kSphere, {}, 0.5f, 0, true},
      {ShapeKind::kSphere, {}, -0.5f, 0, false},       {ShapeKind::kSphere, {}, kInf, 0, false},
      {ShapeKind::kCapsule, {}, 0.5f, 1e-5f, true},    {ShapeKind::kCapsule, {}, 0.5f, -1, false},
      {ShapeKind::kCapsule, {}, kNaN, 1, false},       {ShapeKind::kTriangleMesh, {}, 0, 0, false},
  };
  for (const Case& c : cases) {
    ShapeDesc desc;
    desc.kind = c.kind;
    desc.halfExtents = c.extents;
    desc.radius = c.radius;
    desc.height = c.height;
    // The kind is printed as an int, plus y, radius and height, so a failing row can be told
    // apart. Only y of the extents is printed, so the row with infinite x shows 1.
    EXPECT_EQ(IsValid(desc), c.valid) << static_cast<int>(c.kind) << " " << c.extents.y << " " << c.radius << " " << c.height;
  }
}

TEST(PhysicsKitTest, CookingRoundTripsAndRefusesInconsistentDescriptions) {
  VectorStream stream;
  // ASSERT rather than EXPECT, because every read below depends on this stream.
  ASSERT_TRUE(CookTriangleMesh(QuadDesc(), stream));
  CookedMesh cooked;
  // With false the stream is read as a triangle mesh, and the four points and six indices come
  // back unchanged.
  ASSERT_TRUE(ReadCookedMesh(stream, false, cooked));
  EXPECT_EQ(cooked.points.size(), 4u);
  EXPECT_EQ(cooked.indices, std::vector<uint32_t>(kQuadTriangles, kQuadTriangles + 6));

  // A convex read of a triangle stream, and a stream cut short, give nothing.
  VectorStream again;
  // Copying only the bytes gives a cursor back at zero, since stream's own cursor already sits at
  // the end.
  again.bytes = stream.bytes;
  EXPECT_FALSE(ReadCookedMesh(again, true, cooked));
  VectorStream cut;
  // Dropping the last 4 bytes makes the triangle read fail as a whole rather than return what it
  // could read.
  cut.bytes.assign(stream.bytes.begin(), stream.bytes.end() - 4);
  EXPECT_FALSE(ReadCookedMesh(cut, false, cooked));
  VectorStream empty;
  EXPECT_FALSE(ReadCookedMesh(empty, false, cooked));

  const uint32_t outOfRange[] = {0, 1, 4};
  const float notFinite[] = {0, 0, 0, kNaN, 0, 0, 1, 0, 1};
  struct Case {
    const char* name;
    MeshDesc desc;
  };
  std::vector<Case> cases;
  MeshDesc d = QuadDesc();
  // The comma expressions set two fields in one statement. Index 4 equals numVertices, one past
  // the last valid vertex 3.
  d.triangles = outOfRange, d.numTriangles = 1;
  cases.push_back({"index at the vertex count", d});
  d = QuadDesc(), d.numVertices = 0;
  cases.push_back({"no vertices", d});
  // A stride of 8 is shorter than the three 4-byte floats of one point.
  d = QuadDesc(), d.pointStrideBytes = 8;
  cases.push_back({"point stride below 12", d});
  // numVertices drops to 3 so that one triangle 0, 1, 2 stays in range, and only the NaN x of the
  // second point makes the description bad.
  d = QuadDesc(), d.points = notFinite, d.numVertices = 3, d.numTriangles = 1;
  cases.push_back({"a point not finite", d});
  d = QuadDesc(), d.numTriangles = 0;
  cases.push_back({"no triangles", d});
  for (const Case& c : cases) {
    VectorStream out;
    EXPECT_FALSE(CookTriangleMesh(c.desc, out)) << c.name;
    // A refused description must write no bytes at all, not even a partial header.
    EXPECT_TRUE(out.bytes.empty()) << c.name;
  }
  // Flipping swaps the winding of every triangle.
  MeshDesc flipped = QuadDesc();
  flipped.flags = kCookFlipNormals;
  VectorStream flippedStream;
  ASSERT_TRUE(CookTriangleMesh(flipped, flippedStream));
  ASSERT_TRUE(ReadCookedMesh(flippedStream, false, cooked));
  // Each triangle (a, b, c) becomes (a, c, b): 0, 1, 2 turns into 0, 2, 1, and 0, 2, 3 turns into
  // 0, 3, 2.
  EXPECT_EQ(cooked.indices, (std::vector<uint32_t>{0, 2, 1, 0, 3, 2}));
}

// The rules every kit keeps, run on both.
class KitRulesTest : public ::testing::TestWithParam<bool> {
 protected:
  // The parameter picks the kit: true builds BulletPhysicsKit and false NullPhysicsKit. Both get
  // the same SDK and a scene with gravity −9.81 along y.
  void SetUp() override {
    if (GetParam())
      kit.reset(new BulletPhysicsKit());
    else
      kit.reset(new NullPhysicsKit());
    sdk = kit->CreateSDK(SDKDesc(), nullptr);
    ASSERT_NE(sdk, nullptr);
    SceneDesc desc;
    desc.gravity = {0, -9.81f, 0};
    scene = sdk->CreateScene(desc);
  }
  // Only the SDK is released here; actors, joints and meshes left by a test are not released one
  // by one.
  void TearDown() override { kit->ReleaseSDK(*sdk); }
  // A dynamic actor, since its description carries a BodyDesc, with one default-constructed shape
  // at the given position. The BodyDesc is a local that lives only through the CreateActor call.
  Actor* Body(const Vec3& position) {
    BodyDesc body;
    ActorDesc desc;
    desc.body = &body;
    desc.globalPose.position = position;
    ShapeDesc box;
    desc.shapes.push_back(box);
    return scene->CreateActor(desc);
  }

  std::unique_ptr<PhysicsKit> kit;
  SDK* sdk = nullptr;
  Scene* scene = nullptr;
};

// Refused setters must keep the old size: after the two failed calls y is still 1 from the first
// call. A refused CreateShape adds nothing, so the count stays 1.
TEST_P(KitRulesTest, LaterDimensionChangesAreCheckedToo) {
  Actor* actor = Body({0, 0, 0});
  ASSERT_NE(actor, nullptr);
  Shape* shape = actor->GetShape(0);
  EXPECT_TRUE(shape->SetDimensions({1, 1, 1}));
  EXPECT_FALSE(shape->SetDimensions({1, -1, 1}));
  EXPECT_FALSE(shape->SetDimensions({kNaN, 1, 1}));
  EXPECT_EQ(shape->GetDimensions().y, 1.0f);
  ShapeDesc bad;
  bad.halfExtents = {-1, 1, 1};
  EXPECT_EQ(actor->CreateShape(bad), nullptr);
  EXPECT_EQ(actor->GetShapeCount(), 1);
}

// Releasing an actor clears only its own slot of the joint. The joint stays counted on the scene
// until ReleaseJoint, even with both ends gone.
TEST_P(KitRulesTest, AnActorReleasedUnderAJointLeavesTheJointOnTheWorld) {
  Actor* a = Body({0, 0, 0});
  Actor* b = Body({2, 0, 0});
  RevoluteJointDesc desc;
  desc.actors[0] = a;
  desc.actors[1] = b;
  Joint* joint = scene->CreateJoint(desc);
  ASSERT_NE(joint, nullptr);
  scene->ReleaseActor(*b);
  EXPECT_EQ(joint->GetActor(0), a);
  EXPECT_EQ(joint->GetActor(1), nullptr);
  // A step with a one-ended joint must still run.
  scene->Simulate(0.02f);
  scene->FetchResults();
  scene->ReleaseActor(*a);
  EXPECT_EQ(joint->GetActor(0), nullptr);
  EXPECT_EQ(scene->GetJointCount(), 1);
  scene->ReleaseJoint(*joint);
  EXPECT_EQ(scene->GetJointCount(), 0);
}

// Two shapes share one mesh. ReleaseTriangleMesh while the mesh is in use keeps it counted.
// Dropping one shape still keeps it, and releasing the actor with the second shape brings the
// count to 0.
TEST_P(KitRulesTest, AMeshReleasedWhileInUseGoesWithItsLastShape) {
  VectorStream stream;
  ASSERT_TRUE(CookTriangleMesh(QuadDesc(), stream));
  Mesh* mesh = sdk->CreateTriangleMesh(stream);
  ASSERT_NE(mesh, nullptr);
  ShapeDesc shape;
  shape.kind = ShapeKind::kTriangleMesh;
  shape.mesh = mesh;
  ActorDesc desc;
  desc.shapes = {shape, shape};
  // No body is set here, unlike in Body().
  Actor* actor = scene->CreateActor(desc);
  ASSERT_NE(actor, nullptr);
  sdk->ReleaseTriangleMesh(*mesh);
  EXPECT_EQ(sdk->GetMeshCount(), 1);
  actor->ReleaseShape(*actor->GetShape(0));
  EXPECT_EQ(sdk->GetMeshCount(), 1);
  scene->ReleaseActor(*actor);
  EXPECT_EQ(sdk->GetMeshCount(), 0);
  // A short stream makes no mesh.
  VectorStream cut;
  // Only the first 10 bytes of a good stream; CreateTriangleMesh must return null and leave the
  // mesh count at 0.
  cut.bytes.assign(stream.bytes.begin(), stream.bytes.begin() + 10);
  EXPECT_EQ(sdk->CreateTriangleMesh(cut), nullptr);
  EXPECT_EQ(sdk->GetMeshCount(), 0);
}

// false runs every KitRulesTest on the null kit and true on the Bullet kit, matching the branch in
// SetUp.
INSTANTIATE_TEST_SUITE_P(NullAndBullet, KitRulesTest, ::testing::Values(false, true));

// Motion on the Bullet kit.
class BulletMotionTest : public ::testing::Test {
 protected:
  // Gravity −9.81 along y is the a that the closed-form checks below use.
  void SetUp() override {
    sdk = kit.CreateSDK(SDKDesc(), nullptr);
    SceneDesc desc;
    desc.gravity = {0, -9.81f, 0};
    scene = sdk->CreateScene(desc);
  }
  void TearDown() override { kit.ReleaseSDK(*sdk); }
  // flags go to the BodyDesc (kinematic, gravity off), and rotation goes into the global pose with
  // the position.
  Actor* Body(const Vec3& position, uint32_t flags = 0, const Quat& rotation = Quat()) {
    BodyDesc body;
    body.flags = flags;
    ActorDesc desc;
    desc.body = &body;
    desc.globalPose = {position, rotation};
    desc.shapes.push_back(ShapeDesc());
    return scene->CreateActor(desc);
  }
  // A static 100 × 1 × 100 box centred at y = −0.5, so its top face lies at y = 0. group puts its
  // shape in a collision group for the group and ray tests.
  Actor* Ground(uint16_t group = 0) {
    ActorDesc desc;
    ShapeDesc box;
    box.halfExtents = {50, 0.5f, 50};
    box.group = group;
    desc.shapes.push_back(box);
    desc.globalPose.position = {0, -0.5f, 0};
    return scene->CreateActor(desc);
  }
  // Each Simulate is paired with FetchResults before the next one, so poses read after Step
  // reflect all n steps.
  void Step(int n, float dt) {
    for (int i = 0; i < n; ++i) {
      scene->Simulate(dt);
      scene->FetchResults();
    }
  }

  BulletPhysicsKit kit;
  SDK* sdk = nullptr;
  Scene* scene = nullptr;
};

// Step k moves by (v0 + k a dt) dt, and summing k from 1 to n gives the a dt² n(n+1)/2 term. For
// example, with x0 = 100, a = −9.81, n = 50 and dt = 0.02: 100 − 0.003924 × 1275 = 94.9969.
double ClosedForm(double x0, double v0, double a, int n, double dt) { return x0 + v0 * n * dt + a * dt * dt * n * (n + 1) / 2.0; }

TEST_F(BulletMotionTest, DroppedThrownAndPushedBodiesFollowTheIntegrator) {
  const float dt = 0.02f;
  const int n = 50;
  Actor* dropped = Body({0, 100, 0});
  Actor* thrown = Body({10, 100, 0});
  thrown->SetLinearVelocity({3, 5, 0});
  // Turned a quarter about Y: its own forward axis is the world's +X.
  const float s = std::sqrt(0.5f);
  Actor* pushed = Body({20, 100, 0}, kBodyDisableGravity, Quat{0, s, 0, s});
  for (int i = 0; i < n; ++i) {
    // The force is added before each single step. The x check below uses an acceleration of 2 for
    // a force of 2, so it relies on the body's mass being 1.
    pushed->AddLocalForce({0, 0, 2}, ForceMode::kForce, true);
    Step(1, dt);
  }
  const Vec3 d = dropped->GetGlobalPose().position;
  // The stepped sum is about 94.9969, and a 1e-4 tolerance separates it from continuous free fall
  // (95.095).
  EXPECT_NEAR(d.y, ClosedForm(100, 0, -9.81, n, dt), 1e-4);
  EXPECT_NEAR(d.x, 0.0, 1e-6);
  const double t = n * dt;
  // Continuous fall over t = 1 s is 4.905, while the stepped sum is 5.0031; their gap a dt² n/2 =
  // 0.0981 fits within the allowed 9.81 dt t = 0.1962.
  EXPECT_NEAR(100.0 - d.y, 9.81 * t * t / 2.0, 9.81 * dt * t);
  const Vec3 th = thrown->GetGlobalPose().position;
  // With no gravity on x this is 10 + 3 × 1 = 13 exactly. y is 100 + 5 − 5.0031 = 99.9969.
  EXPECT_NEAR(th.x, ClosedForm(10, 3, 0, n, dt), 1e-4);
  EXPECT_NEAR(th.y, ClosedForm(100, 5, -9.81, n, dt), 1e-4);
  const Vec3 p = pushed->GetGlobalPose().position;
  // 20 + 2 × 0.0004 × 1275 = 21.02.
  EXPECT_NEAR(p.x, ClosedForm(20, 0, 2.0, n, dt), 1e-4);
  // Gravity is off for this body, and the force acts only along world x, so y and z must stay put.
  EXPECT_NEAR(p.y, 100.0, 1e-5);
  EXPECT_NEAR(p.z, 0.0, 1e-4);
}

// Body at 0.5 on a ground top at 0 means the default shape has half-height 0.5 and starts exactly
// resting. Over 500 steps (10 s), the worst drift of its centre from 0.5 must stay under the SDK's
// skin width.
TEST_F(BulletMotionTest, ABoxRestsOnThePlaneWithinTheSkinWidth) {
  Ground();
  Actor* box = Body({0, 0.5f, 0});
  const float skin = sdk->GetParameter(kParamSkinWidth);
  float worst = 0.0f;
  for (int i = 0; i < 500; ++i) {
    Step(1, 0.02f);
    worst = std::max(worst, std::fabs(box->GetGlobalPose().position.y - 0.5f));
  }
  EXPECT_LT(worst, skin);
}

// Keeps every contact event mask and trigger status in order of arrival, plus the last trigger
// shape reported.
class Recorder : public ContactReport, public TriggerReport {
 public:
  void OnContactNotify(const ContactPair& pair, uint32_t events) override {
    contacts.push_back(events);
    // Both emptiness checks guard the [0] indexing. Only the points of the first patch of the
    // first stream entry are counted.
    if (!pair.stream.empty() && !pair.stream[0].patches.empty()) points += pair.stream[0].patches[0].points.size();
  }
  void OnTrigger(Shape& triggerShape, Shape&, uint32_t status) override {
    triggers.push_back(status);
    lastTrigger = &triggerShape;
  }
  std::vector<uint32_t> contacts;
  std::vector<uint32_t> triggers;
  size_t points = 0;
  Shape* lastTrigger = nullptr;
};

TEST_F(BulletMotionTest, TouchStartStayAndEndComeFromStepToStepComparison) {
  Recorder recorder;
  scene->SetContactReport(&recorder);
  scene->SetTriggerReport(&recorder);
  // Ground() sets its shape's group to 0 here. Start, end and touch reports are turned on for
  // pairs of group 0 with group 0.
  scene->SetActorGroupPairFlags(0, 0, kContactStartTouch | kContactEndTouch | kContactTouch);
  Ground();
  // Starts 0.05 above the ground. Within 20 steps it lands, and the first report carries start
  // with touch while later ones carry touch alone.
  Actor* box = Body({0, 0.55f, 0});
  Step(20, 0.02f);
  ASSERT_FALSE(recorder.contacts.empty());
  EXPECT_EQ(recorder.contacts.front(), kContactStartTouch | kContactTouch);
  EXPECT_EQ(recorder.contacts.back(), static_cast<uint32_t>(kContactTouch));
  EXPECT_GT(recorder.points, 0u);
  recorder.contacts.clear();
  // Teleporting the box 10 up breaks the touch. The next step gives exactly one report, end alone,
  // because start and end come from comparing this step's contacts with the last step's.
  box->SetGlobalPosition({0, 10, 0});
  Step(1, 0.02f);
  ASSERT_EQ(recorder.contacts.size(), 1u);
  EXPECT_EQ(recorder.contacts[0], static_cast<uint32_t>(kContactEndTouch));

  // A trigger box around the origin: the falling box enters, stays, leaves.
  ActorDesc triggerDesc;
  ShapeDesc trigger;
  trigger.halfExtents = {1, 1, 1};
  trigger.flags = kShapeTrigger;
  triggerDesc.shapes.push_back(trigger);
  // The zone spans y from 4 to 6 and has no body. The box is teleported to its centre.
  triggerDesc.globalPose.position = {0, 5, 0};
  Actor* zone = scene->CreateActor(triggerDesc);
  box->SetGlobalPosition({0, 5, 0});
  // In two steps of 0.02 s the box falls only a few millimetres and stays inside, so enter comes
  // first and stay second.
  Step(2, 0.02f);
  ASSERT_GE(recorder.triggers.size(), 2u);
  EXPECT_EQ(recorder.triggers[0], static_cast<uint32_t>(kTriggerEnter));
  EXPECT_EQ(recorder.triggers[1], static_cast<uint32_t>(kTriggerStay));
  // OnTrigger's first argument is the trigger's own shape, so it must be the zone's single shape,
  // not the box.
  EXPECT_EQ(recorder.lastTrigger, zone->GetShape(0));
  // At y = 50 the box is far outside the zone, so the latest status is leave.
  box->SetGlobalPosition({0, 50, 0});
  Step(1, 0.02f);
  EXPECT_EQ(recorder.triggers.back(), static_cast<uint32_t>(kTriggerLeave));
}

TEST_F(BulletMotionTest, GroupsThatDoNotCollidePassThrough) {
  // The ground is in group 3 and the falling box in group 5.
  Ground(3);
  BodyDesc body;
  ActorDesc desc;
  desc.body = &body;
  ShapeDesc box;
  box.group = 5;
  desc.shapes.push_back(box);
  // The box bottom starts 0.1 above the ground top.
  desc.globalPose.position = {0, 0.6f, 0};
  Actor* falling = scene->CreateActor(desc);
  // Turned off after both actors exist. Within 30 steps (about 1.8 m of fall) the centre must drop
  // below the ground's top at 0.
  scene->SetGroupCollisionFlag(3, 5, false);
  Step(30, 0.02f);
  EXPECT_LT(falling->GetGlobalPose().position.y, 0.0f);
}

TEST_F(BulletMotionTest, RayQueriesHonourGroupsDistanceAndRaycastFlag) {
  Actor* ground = Ground(8);
  Body({0, 3, 0});
  const Ray down{{0, 10, 0}, {0, -1, 0}};
  RaycastHit hit;
  // An all-ones mask accepts every group, so the body's box, met first, is the closest hit.
  ASSERT_NE(scene->RaycastClosestShape(down, kShapesAll, 0xFFFFFFFFu, 1e30f, hit), nullptr);
  EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);  // the top of the body's box at 3.5
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
  // Mask 1 << 8 selects only group 8, the ground, and the hit lands on its top face at y = 0.
  ASSERT_EQ(scene->RaycastClosestShape(down, kShapesAll, 1u << 8, 1e30f, hit), ground->GetShape(0));
  EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
  // A zero mask selects no group, so nothing is hit even though the ray crosses both shapes.
  EXPECT_EQ(scene->RaycastClosestShape(down, kShapesAll, 0, 1e30f, hit), nullptr);
  // A maximum distance of 0, or 6.0, stops short of the first surface at 6.5, so no hit is
  // reported.
  EXPECT_FALSE(scene->RaycastAnyShape(down, kShapesAll, 0xFFFFFFFFu, 0.0f));
  EXPECT_FALSE(scene->RaycastAnyShape(down, kShapesAll, 0xFFFFFFFFu, 6.0f));
  // Records every hit. With OnHit returning true, both shapes the ray crosses are expected.
  struct All : RaycastReport {
    bool OnHit(const RaycastHit& h) override {
      hits.push_back(h);
      return true;
    }
    std::vector<RaycastHit> hits;
  } all;
  scene->RaycastAllShapes(down, all, kShapesAll, 0xFFFFFFFFu, 3.4028235e38f);
  EXPECT_EQ(all.hits.size(), 2u);
  // With raycasting turned off on the ground's shape, even its own group mask finds nothing.
  ground->GetShape(0)->SetFlag(kShapeDisableRaycasting, true);
  EXPECT_EQ(scene->RaycastClosestShape(down, kShapesAll, 1u << 8, 1e30f, hit), nullptr);
}

TEST_F(BulletMotionTest, AKinematicMoveSweepsWhileATeleportDoesNot) {
  // Both boxes are 1 wide along x: the pusher moving to 0.8 spans 0.3 to 1.3, overlapping other's
  // span of 1.0 to 2.0.
  Actor* pusher = Body({0, 0, 0}, kBodyKinematic | kBodyDisableGravity);
  Actor* other = Body({1.5f, 0, 0}, kBodyDisableGravity);
  pusher->MoveGlobalPosition({0.8f, 0, 0});
  Step(1, 0.02f);
  // A kinematic move reaches its target exactly after one step.
  EXPECT_NEAR(pusher->GetGlobalPose().position.x, 0.8f, 1e-5f);
  Step(1, 0.02f);
  // The move swept the pusher through other, so a step later other carries more than 1 along x.
  EXPECT_GT(other->GetLinearVelocity().x, 1.0f);
  Actor* still = Body({5, 0, 0}, kBodyDisableGravity);
  // The teleport to 4.2 leaves the pusher (3.7 to 4.7) overlapping still (4.5 to 5.5) by 0.2.
  // Because a teleport carries no motion, still must not be launched above 1.
  pusher->SetGlobalPosition({4.2f, 0, 0});
  Step(2, 0.02f);
  EXPECT_LT(std::fabs(still->GetLinearVelocity().x), 1.0f);
}

}  // namespace
