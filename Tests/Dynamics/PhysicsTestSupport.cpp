/*
 * Supplies the physics tests' rig: a recorder component whose class registers one handler, Record,
 * for the trigger, collision and joint-break messages, and a fixture that builds fresh time and
 * physics managers for each test. Record turns each delivery into a PhysicsMessage, appends it to
 * one process-wide log and then runs the recorder's optional callback. SetUp clears the kit's call
 * record and the log before it creates the managers, so counts and logs start empty in every test.
 * TearDown destroys the game objects made by Make before the managers, then expects the main scene
 * to hold no actors or joints.
 */
#include "Tests/Dynamics/PhysicsTestSupport.h"

#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/EngineClassRegistration.h"
#include "Runtime/Serialize/ObjectSerialize.h"
#include "Tests/Support/TestStartUp.h"

IMPLEMENT_CLASS_HAS_INIT(PhysicsMessageRecorder)
IMPLEMENT_OBJECT_SERIALIZE(PhysicsMessageRecorder)

namespace {

// The receiver is cast to PhysicsMessageRecorder because InitializeClass registers this handler
// under that class's id.
void Record(Object* receiver, int messageID, MessageData& data) {
  PhysicsMessageRecorder& recorder = *static_cast<PhysicsMessageRecorder*>(receiver);
  PhysicsMessage message;
  message.message = GetMessageHandler().MessageIDToName(messageID);
  message.receiver = recorder.GetGameObject().GetName();
  // The parameter type given at registration decides which field is filled: collisions give the
  // flipped byte, triggers the other collider, joint breaks the impulse. Fields left unfilled keep
  // their defaults of flipped -1, other null and impulse 0.
  if (data.type == kMessageParameterCollision) message.flipped = data.GetData<Collision*>()->flipped;
  if (data.type == ClassID(Collider)) message.other = data.GetData<Collider*>();
  if (data.type == kMessageParameterFloat) message.impulse = data.GetData<float>();
  // The message is logged before the callback runs, so a callback that reads the log already finds
  // this message at its end.
  PhysicsMessageRecorder::Log().push_back(message);
  if (recorder.onMessage) recorder.onMessage(message);
}

void RegisterPhysicsTestClasses() { RegisterClass_PhysicsMessageRecorder(); }
KORVO_TEST_CLASS_REGISTRATION(RegisterPhysicsTestClasses);

}  // namespace

// A function-local static holds one log shared by every recorder and every test; only
// PhysicsFixture::SetUp clears it.
std::vector<PhysicsMessage>& PhysicsMessageRecorder::Log() {
  static std::vector<PhysicsMessage> log;
  return log;
}

void PhysicsMessageRecorder::InitializeClass() {
  // The three trigger messages carry a Collider, the three collision messages a Collision record
  // and the joint break a float, and Record reads the parameter by that type.
  const int id = GetClassIDStatic();
  for (const MessageIdentifier* m : {&kTriggerEnter, &kTriggerExit, &kTriggerStay})
    RegisterMessageHandler(id, *m, &Record, ClassID(Collider));
  for (const MessageIdentifier* m : {&kCollisionEnter, &kCollisionExit, &kCollisionStay})
    RegisterMessageHandler(id, *m, &Record, kMessageParameterCollision);
  RegisterMessageHandler(id, kJointBreak, &Record, kMessageParameterFloat);
}

void PhysicsFixture::SetUp() {
  RunTestStartUp(&RegisterEngineClasses);
  // The test stops here if no SDK is installed, since Kit and MainScene dereference it.
  ASSERT_NE(GetPhysicsSDK(), nullptr);
  Kit().ClearCalls();
  PhysicsMessageRecorder::Log().clear();
  m_Time = static_cast<TimeManager*>(Object::CreateInstance(ClassID(TimeManager)));
  m_Time->Reset();
  m_Time->PostLoad(0);
  SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
  m_Physics = static_cast<PhysicsManager*>(Object::CreateInstance(ClassID(PhysicsManager)));
  m_Physics->Reset();
  // Unlike the time manager, the physics manager is put in its context slot before its PostLoad
  // runs.
  SetManagerPtrInContext(ManagerContext::kPhysicsManager, m_Physics);
  m_Physics->PostLoad(0);
}

// Game objects are destroyed while both managers still exist, and the managers after them; the
// final checks expect those destructions to have removed every actor and joint from the main
// scene.
void PhysicsFixture::TearDown() {
  // By instance id: a test may have destroyed some of them.
  for (int id : m_Objects)
    if (Korvo::GameObject* live = dynamic_korvo_cast<Korvo::GameObject>(IDToPointer(id)))
      if (live->GetComponentCount() > 0) DestroyGameObjectHierarchy(*live);
  m_Objects.clear();
  DestroySingleObject(m_Physics);
  DestroySingleObject(m_Time);
  // Nothing of a test stays in the kit.
  EXPECT_EQ(MainScene().GetActorCount(), 0);
  EXPECT_EQ(MainScene().GetJointCount(), 0);
}

// Returns the installed SDK and the main scene as the null kit's types, from which tests read call
// counts and scene contents.
physkit::NullSDK& PhysicsFixture::Kit() const { return *static_cast<physkit::NullSDK*>(GetPhysicsSDK()); }
physkit::NullScene& PhysicsFixture::MainScene() const { return *static_cast<physkit::NullScene*>(GetMainPhysicsScene()); }

// Components are added in the given order after the Transform, and the instance id is kept so that
// TearDown can still look the object up after a test has destroyed it.
Korvo::GameObject& PhysicsFixture::Make(const char* name, std::vector<const char*> components) {
  Korvo::GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
  for (const char* component : components) AddComponentByName(*gameObject, component);
  m_Objects.push_back(gameObject->GetInstanceID());
  return *gameObject;
}

physkit::NullShape& PhysicsFixture::ShapeOf(Collider& collider) const {
  return *static_cast<physkit::NullShape*>(collider.GetShape());
}
