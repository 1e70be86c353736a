// The physics manager over the null kit: its settings (with and without a
// kit), the layer matrix, the parent-first write-back, interpolation and
// extrapolation, ray casts and the delivery of the kit's reports.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Camera/PhysicsRaycastHost.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Dynamics/PhysicsTestSupport.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

using physkit::NullActor;

TEST_F(PhysicsFixture, SolverIterationCountIsClamped) {
  const struct {
    int given, kept;
  } cases[] = {{0, 1}, {-5, 1}, {1, 1}, {6, 6}, {100, 100}, {101, 100}};
  for (const auto& c : cases) {
    m_Physics->SetSolverIterationCount(c.given);
    EXPECT_EQ(m_Physics->GetSolverIterationCount(), c.kept) << c.given;
  }
  // Read from a file the same way.
  m_Physics->SetSolverIterationCount(101);
  std::vector<uint8_t> bytes;
  WriteObjectToVector(*m_Physics, &bytes);
  PhysicsManager* other = static_cast<PhysicsManager*>(Object::CreateInstance(ClassID(PhysicsManager)));
  ASSERT_TRUE(ReadObjectFromVector(other, bytes));
  EXPECT_EQ(other->GetSolverIterationCount(), 100);
  DestroySingleObject(other);
}

// The five kit-held settings come back byte for byte, through the kit and,
// when the kit did not start (the tools), through the manager's own copy.
TEST_F(PhysicsFixture, KitHeldSettingsAreWrittenBackWithAndWithoutAKit) {
  m_Physics->SetBounceThreshold(1.25f);
  m_Physics->SetSleepVelocity(0.5f);
  m_Physics->SetSleepAngularVelocity(0.75f);
  m_Physics->SetMaxAngularVelocity(9.0f);
  m_Physics->SetMinPenetrationForPenalty(0.03f);
  m_Physics->SetSolverIterationCount(12);
  EXPECT_EQ(Kit().GetParameter(physkit::kParamBounceThreshold), -1.25f);
  EXPECT_EQ(Kit().GetParameter(physkit::kParamSleepLinearVelocitySquared), 0.25f);
  std::vector<uint8_t> withKit;
  WriteObjectToVector(*m_Physics, &withKit);
  PhysicsManager* copy = static_cast<PhysicsManager*>(Object::CreateInstance(ClassID(PhysicsManager)));
  ASSERT_TRUE(ReadObjectFromVector(copy, withKit));
  std::vector<uint8_t> again;
  WriteObjectToVector(*copy, &again);
  EXPECT_EQ(again, withKit);
  DestroySingleObject(copy);

  // Without a kit.
  SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
  DestroySingleObject(m_Physics);
  PhysicsManager::CleanupClass();
  ASSERT_EQ(GetPhysicsSDK(), nullptr);
  PhysicsManager* toolCopy = static_cast<PhysicsManager*>(Object::CreateInstance(ClassID(PhysicsManager)));
  ASSERT_TRUE(ReadObjectFromVector(toolCopy, withKit));
  std::vector<uint8_t> noKit;
  WriteObjectToVector(*toolCopy, &noKit);
  EXPECT_EQ(noKit, withKit);
  EXPECT_EQ(toolCopy->GetSolverIterationCount(), 12);
  DestroySingleObject(toolCopy);
  PhysicsManager::InitializeClass();
  ASSERT_NE(GetPhysicsSDK(), nullptr);
  m_Physics = static_cast<PhysicsManager*>(Object::CreateInstance(ClassID(PhysicsManager)));
  m_Physics->Reset();
  SetManagerPtrInContext(ManagerContext::kPhysicsManager, m_Physics);
}

TEST_F(PhysicsFixture, OnlyTheUpperTriangleOfTheLayerMatrixIsRead) {
  std::vector<uint32_t> matrix(32, 0xFFFFFFFFu);
  matrix[3] &= ~(1u << 5);
  matrix[5] |= 1u << 3;  // row 5 says they collide; it is never read
  m_Physics->SetLayerCollisionMatrix(matrix);
  EXPECT_FALSE(MainScene().GetGroupCollisionFlag(3, 5));
  EXPECT_FALSE(MainScene().GetGroupCollisionFlag(5, 3));
  EXPECT_TRUE(MainScene().GetGroupCollisionFlag(3, 4));
  EXPECT_TRUE(MainScene().GetGroupCollisionFlag(5, 5));
  std::vector<uint32_t> lower(32, 0xFFFFFFFFu);
  lower[5] &= ~(1u << 3);  // below the diagonal: no effect
  m_Physics->SetLayerCollisionMatrix(lower);
  EXPECT_TRUE(MainScene().GetGroupCollisionFlag(3, 5));
}

// A body 70 levels down is listed last (with the message); each body's
// world pose is what the kit says, so the parent was written first.
TEST_F(PhysicsFixture, WriteBackGoesParentsFirst) {
  Korvo::GameObject& root = Make("root", {"Rigidbody"});
  Transform* parent = &TransformOf(root);
  for (int i = 0; i < 69; ++i) {
    Korvo::GameObject& link = Make("link", {});
    TransformOf(link).SetParent(parent);
    parent = &TransformOf(link);
  }
  ConsoleCapture console;
  Korvo::GameObject& deep = Make("deep", {"Rigidbody"});
  TransformOf(deep).SetParent(parent);
  // Reloaded, as its depth is taken when it joins.
  Get<Rigidbody>(deep).PostLoad(0);
  EXPECT_EQ(TransformOf(deep).GetDepth(), 70);
  EXPECT_EQ(console.Count("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange"), 1);
  // The deep body was added first, the root last; the root must still be
  // written before it.
  Get<Rigidbody>(root).PostLoad(0);
  Get<Rigidbody>(deep).GetActor()->SetGlobalPosition({7, 8, 9});
  Get<Rigidbody>(root).GetActor()->SetGlobalPosition({1, 2, 3});
  m_Physics->FixedUpdate();
  EXPECT_EQ(TransformOf(root).GetPosition(), Vector3f(1, 2, 3));
  const Vector3f deepPosition = TransformOf(deep).GetPosition();
  EXPECT_NEAR(deepPosition.x, 7.0f, 1e-4f);
  EXPECT_NEAR(deepPosition.y, 8.0f, 1e-4f);
  EXPECT_NEAR(deepPosition.z, 9.0f, 1e-4f);
}

class InterpolationTest : public PhysicsFixture {
 protected:
  Rigidbody& Body(int mode) {
    Korvo::GameObject& gameObject = Make("body", {"Rigidbody"});
    Rigidbody& body = Get<Rigidbody>(gameObject);
    body.SetInterpolation(mode);
    return body;
  }
};

TEST_F(InterpolationTest, InterpolatesExtrapolatesAndSkipsTeleportedBodies) {
  Rigidbody& interpolated = Body(Rigidbody::kInterpolate);
  Rigidbody& extrapolated = Body(Rigidbody::kExtrapolate);
  Rigidbody& teleported = Body(Rigidbody::kInterpolate);
  const double step = 0.02;
  m_Physics->FixedUpdate();  // previous poses at the origin
  interpolated.GetActor()->SetGlobalPosition({2, 0, 0});
  extrapolated.GetActor()->SetGlobalPosition({0, 1, 0});
  extrapolated.GetActor()->SetLinearVelocity({0, 0, 10});
  teleported.SetPosition(Vector3f(5, 0, 0));
  const Vector3f before = TransformOf(teleported.GetGameObject()).GetPosition();
  // Half a step after the last fixed step, at 65536 s of run time, where
  // single floats lie 7.8 ms apart.
  const double last = 65536.0;
  m_Physics->InterpolatePosesAt(last + step * 0.5, last, step);
  EXPECT_NEAR(TransformOf(interpolated.GetGameObject()).GetPosition().x, 1.0f, 1e-3f);
  EXPECT_EQ(TransformOf(teleported.GetGameObject()).GetPosition(), before);
  // Extrapolation takes the raw elapsed time: 1.5 steps late moves 1.5
  // steps' worth of velocity; interpolation stops at the actor.
  m_Physics->InterpolatePosesAt(last + step * 1.5, last, step);
  EXPECT_NEAR(TransformOf(extrapolated.GetGameObject()).GetPosition().z, 10.0f * 0.03f, 1e-4f);
  EXPECT_NEAR(TransformOf(extrapolated.GetGameObject()).GetPosition().y, 1.0f, 1e-6f);
  EXPECT_NEAR(TransformOf(interpolated.GetGameObject()).GetPosition().x, 2.0f, 1e-6f);
}

TEST_F(PhysicsFixture, RayCastsPassDistanceMaskAndTriggerRules) {
  Korvo::GameObject& wall = Make("wall", {"BoxCollider"});
  wall.SetLayer(8);
  Korvo::GameObject& other = Make("other", {"BoxCollider"});
  Collider& wallCollider = Get<BoxCollider>(wall);
  Collider& otherCollider = Get<BoxCollider>(other);
  physkit::RaycastHit a, b;
  a.shape = wallCollider.GetShape();
  a.distance = 5.0f;
  a.point = {0, 0, 5};
  b.shape = otherCollider.GetShape();
  b.distance = 2.0f;
  MainScene().ScriptHits({a, b});
  const Vector3f origin(0, 0, 0), forward(0, 0, 1);
  const float inf = std::numeric_limits<float>::infinity();
  RaycastHit hit;
  ASSERT_TRUE(m_Physics->Raycast(origin, forward, inf, hit, 0xFFFFFFFFu));
  EXPECT_EQ(hit.collider, &otherCollider);
  EXPECT_EQ(Kit().GetCalls().back(),
            "raycastClosestShape (0, 0, 0) (0, 0, 1) types 3 groups 0xFFFFFFFF distance 3.40282e+38");
  ASSERT_TRUE(m_Physics->Raycast(origin, forward, inf, hit, 1u << 8));
  EXPECT_EQ(hit.collider, &wallCollider);
  EXPECT_EQ(hit.point, Vector3f(0, 0, 5));
  EXPECT_FALSE(m_Physics->Raycast(origin, forward, inf, hit, 0));
  EXPECT_FALSE(m_Physics->Raycast(origin, forward, 0.0f, hit, 0xFFFFFFFFu));
  EXPECT_FALSE(m_Physics->RaycastAny(origin, forward, 1.0f, 0xFFFFFFFFu));
  EXPECT_TRUE(m_Physics->RaycastAny(origin, forward, 3.0f, 0xFFFFFFFFu));
  // The flares' ray test is the manager's: a box between flare and camera
  // hides the flare, one beyond the flare does not.
  EXPECT_TRUE(GetPhysicsRaycastHost().RaycastTest(origin, forward, 3.0f, 0xFFFFFFFFu));
  EXPECT_FALSE(GetPhysicsRaycastHost().RaycastTest(origin, forward, 1.0f, 0xFFFFFFFFu));

  // Two all-hits queries in a row: the second's result replaces the first's.
  const std::vector<RaycastHit>& all = m_Physics->RaycastAll(origin, forward, inf, 0xFFFFFFFFu);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].collider, &wallCollider);
  m_Physics->RaycastAll(origin, forward, inf, 1u << 8);
  EXPECT_EQ(all.size(), 1u);

  // Triggers made while ray casts do not hit triggers are not hit.
  std::vector<uint8_t> bytes;
  WriteObjectToVector(*m_Physics, &bytes);
  Get<BoxCollider>(other).SetIsTrigger(true);
  EXPECT_FALSE(ShapeOf(otherCollider).GetFlag(physkit::kShapeDisableRaycasting));
  EXPECT_TRUE(ShapeOf(otherCollider).GetFlag(physkit::kShapeTrigger));
}

class ReportTest : public PhysicsFixture {
 protected:
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const PhysicsMessage& m : PhysicsMessageRecorder::Log())
      out.push_back(m.message + " " + m.receiver + (m.flipped >= 0 ? " " + std::to_string(m.flipped) : ""));
    return out;
  }
  physkit::ContactPair Pair(Rigidbody* body0, Collider& collider0, Collider& collider1) {
    physkit::ContactPair pair;
    pair.actors[0] = body0 ? body0->GetActor() : &collider0.GetShape()->GetActor();
    pair.actors[1] = &collider1.GetShape()->GetActor();
    physkit::ContactStreamPair stream;
    stream.shapes[0] = collider0.GetShape();
    stream.shapes[1] = collider1.GetShape();
    stream.patches.push_back({{0, 1, 0}, {{1, 2, 3}}});
    pair.stream.push_back(stream);
    return pair;
  }
};

// A static floor and a body whose collider sits on a child: the floor's
// message goes to the floor's game object, the body's to the body's.
TEST_F(ReportTest, ContactEventsGoToBothSidesEnterBeforeStay) {
  Korvo::GameObject& floor = Make("floor", {"BoxCollider", "PhysicsMessageRecorder"});
  Korvo::GameObject& body = Make("body", {"Rigidbody", "PhysicsMessageRecorder"});
  Korvo::GameObject& child = Make("child", {"SphereCollider"});
  TransformOf(child).SetParent(&TransformOf(body));
  Collider& sphere = Get<SphereCollider>(child);
  ASSERT_EQ(sphere.GetAttachedRigidbody(), &Get<Rigidbody>(body));
  physkit::ContactPair pair = Pair(nullptr, Get<BoxCollider>(floor), sphere);
  pair.actors[1] = Get<Rigidbody>(body).GetActor();
  MainScene().ScriptContact(pair, physkit::kContactStartTouch | physkit::kContactTouch);
  m_Physics->FixedUpdate();
  EXPECT_EQ(Messages(), (std::vector<std::string>{"OnCollisionEnter floor 0", "OnCollisionEnter body 1",
                                                  "OnCollisionStay floor 0", "OnCollisionStay body 1"}));
  EXPECT_TRUE(m_Physics->GetReportQueues().contacts.empty());
}

TEST_F(ReportTest, TriggersReachBothSidesAndImmediateDestroyIsRefused) {
  Korvo::GameObject& zone = Make("zone", {"BoxCollider", "PhysicsMessageRecorder"});
  Korvo::GameObject& body = Make("body", {"Rigidbody", "PhysicsMessageRecorder"});
  Korvo::GameObject& child = Make("child", {"SphereCollider"});
  Korvo::GameObject& second = Make("second", {"SphereCollider", "PhysicsMessageRecorder"});
  TransformOf(child).SetParent(&TransformOf(body));
  Get<BoxCollider>(zone).SetIsTrigger(true);
  Collider& zoneCollider = Get<BoxCollider>(zone);
  Collider& childCollider = Get<SphereCollider>(child);
  MainScene().ScriptTrigger(*zoneCollider.GetShape(), *childCollider.GetShape(), physkit::kTriggerEnter);
  MainScene().ScriptTrigger(*zoneCollider.GetShape(), *Get<SphereCollider>(second).GetShape(), physkit::kTriggerStay);
  // The zone's script destroys the body at once inside the callback: refused.
  Get<PhysicsMessageRecorder>(zone).onMessage = [&](const PhysicsMessage& m) {
    if (m.message == "OnTriggerEnter") DestroyObjectImmediate(&body);
  };
  ConsoleCapture console;
  m_Physics->FixedUpdate();
  EXPECT_EQ(console.Count("Destroying object immediately is not permitted during physics trigger and contact "
                          "callbacks. You must use Destroy instead."),
            1);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"OnTriggerEnter zone", "OnTriggerEnter body", "OnTriggerStay zone",
                                                  "OnTriggerStay second"}));
  EXPECT_EQ(PhysicsMessageRecorder::Log()[0].other, &childCollider);
  EXPECT_EQ(PhysicsMessageRecorder::Log()[1].other, &zoneCollider);
  // Outside the callbacks it works again.
  Get<PhysicsMessageRecorder>(zone).onMessage = nullptr;
  EXPECT_FALSE(GetDisableImmediateDestruction());
}

// A receiver that destroys the other side (after its own message) does not
// stop the later records; a record naming a destroyed collider is skipped.
TEST_F(ReportTest, ADestroyedColliderEndsOnlyItsOwnRecords) {
  Korvo::GameObject& zone = Make("zone", {"BoxCollider", "PhysicsMessageRecorder"});
  Korvo::GameObject& a = Make("a", {"SphereCollider", "PhysicsMessageRecorder"});
  Korvo::GameObject& b = Make("b", {"SphereCollider", "PhysicsMessageRecorder"});
  Get<BoxCollider>(zone).SetIsTrigger(true);
  physkit::Shape& zoneShape = *Get<BoxCollider>(zone).GetShape();
  MainScene().ScriptTrigger(zoneShape, *Get<SphereCollider>(a).GetShape(), physkit::kTriggerEnter);
  MainScene().ScriptTrigger(zoneShape, *Get<SphereCollider>(a).GetShape(), physkit::kTriggerStay);
  MainScene().ScriptTrigger(zoneShape, *Get<SphereCollider>(b).GetShape(), physkit::kTriggerEnter);
  Korvo::GameObject* doomed = &a;
  Get<PhysicsMessageRecorder>(a).onMessage = [&](const PhysicsMessage&) {
    SetDisableImmediateDestruction(false);
    DestroyObjectImmediate(&Get<SphereCollider>(*doomed));
    SetDisableImmediateDestruction(true);
  };
  m_Physics->FixedUpdate();
  EXPECT_EQ(Messages(), (std::vector<std::string>{"OnTriggerEnter zone", "OnTriggerEnter a", "OnTriggerEnter zone",
                                                  "OnTriggerEnter b"}));
}

TEST_F(ReportTest, BrokenJointsGetTheirMessageOnlyWhenActive) {
  Korvo::GameObject& hinge = Make("hinge", {"Rigidbody", "HingeJoint", "PhysicsMessageRecorder"});
  Korvo::GameObject& idle = Make("idle", {"Rigidbody", "HingeJoint", "PhysicsMessageRecorder"});
  HingeJoint& active = Get<HingeJoint>(hinge);
  ASSERT_NE(active.GetKitJoint(), nullptr);
  const int activeID = active.GetInstanceID(), inactiveID = Get<HingeJoint>(idle).GetInstanceID();
  MainScene().ScriptJointBreak(*active.GetKitJoint(), 12.5f);
  m_Physics->FixedUpdate();
  ASSERT_EQ(PhysicsMessageRecorder::Log().size(), 1u);
  EXPECT_EQ(PhysicsMessageRecorder::Log()[0].message, "OnJointBreak");
  EXPECT_EQ(PhysicsMessageRecorder::Log()[0].receiver, "hinge");
  EXPECT_EQ(PhysicsMessageRecorder::Log()[0].impulse, 12.5f);
  EXPECT_EQ(IDToPointer(activeID), nullptr);
  EXPECT_EQ(MainScene().GetJointCount(), 1);

  // A break recorded for a joint whose game object went inactive before
  // the records were processed: destroyed without the message. A record
  // of a joint already gone is skipped.
  idle.Deactivate();
  PhysicsReportQueues& queues = m_Physics->GetReportQueues();
  queues.breaks.push_back({3.0f, inactiveID});
  queues.breaks.push_back({1.0f, activeID});
  ProcessPhysicsReports(queues);
  EXPECT_EQ(PhysicsMessageRecorder::Log().size(), 1u);
  EXPECT_EQ(IDToPointer(inactiveID), nullptr);
  EXPECT_TRUE(queues.breaks.empty());
}

}  // namespace
