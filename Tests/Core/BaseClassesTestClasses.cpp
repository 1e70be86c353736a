/*
 * Implements the registration hooks and message handlers of the test classes. Each InitializeClass
 * binds message ids to member handlers, except ScriptLikeComponent, which routes every message
 * through ScriptDispatch and ScriptCanHandle. RegisterTestClasses is collected by
 * KORVO_TEST_CLASS_REGISTRATION for the shared test start-up. Handlers write into the TestEvents
 * log for tests to compare. The helpers create a named, reset game object and tear one down
 * component by component.
 */
#include "Tests/Core/BaseClassesTestClasses.h"

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Tests/Core/BaseClassesTestEnvironment.h"

IMPLEMENT_CLASS_HAS_INIT(TestAbstractComponent)
IMPLEMENT_CLASS_HAS_INIT(RecordingComponent)
IMPLEMENT_CLASS(SiblingComponent)
IMPLEMENT_CLASS_HAS_INIT(ScriptLikeComponent)
IMPLEMENT_CLASS_HAS_INIT(WrongParameterComponent)
IMPLEMENT_CLASS(TestLevelManager)

namespace {

// Records each delivered id in order and ignores the message data.
void ScriptDispatch(Object* receiver, int messageID, MessageData&) {
  static_cast<ScriptLikeComponent*>(receiver)->received.push_back(messageID);
}

// Counts every question so tests can see how often dispatch asked. It answers true only for ids
// listed in handles.
bool ScriptCanHandle(Object* receiver, int messageID, MessageData&) {
  ScriptLikeComponent* script = static_cast<ScriptLikeComponent*>(receiver);
  ++script->canHandleQuestions;
  for (int id : script->handles)
    if (id == messageID) return true;
  return false;
}

void RegisterTestClasses() {
  // Ascending order puts the derived classes before their abstract base.
  RegisterClass_RecordingComponent();
  RegisterClass_SiblingComponent();
  RegisterClass_ScriptLikeComponent();
  RegisterClass_WrongParameterComponent();
  RegisterClass_TestLevelManager();
  RegisterClass_TestAbstractComponent();
}
KORVO_TEST_CLASS_REGISTRATION(RegisterTestClasses);

}  // namespace

// A function-local static, built on first use and shared by every test in the process.
std::vector<std::string>& TestEvents() {
  static std::vector<std::string> events;
  return events;
}

void TestAbstractComponent::InitializeClass() {
  REGISTER_MESSAGE(TestAbstractComponent, kLayersChanged, OnLayersChanged);
}

void RecordingComponent::InitializeClass() {
  REGISTER_MESSAGE(RecordingComponent, kDidAddComponent, OnDidAddComponent);
  REGISTER_MESSAGE(RecordingComponent, kTransformChanged, OnTransformChanged);
}

// Components outside TestAbstractComponent have no label, so "?" stands in the log line.
void RecordingComponent::OnDidAddComponent(Korvo::Component* added) {
  const std::string addedLabel =
      added->IsDerivedFrom(ClassID(TestAbstractComponent)) ? static_cast<TestAbstractComponent*>(added)->label : "?";
  TestEvents().push_back("DidAdd(" + addedLabel + ") " + label);
}

void ScriptLikeComponent::InitializeClass() {
  RegisterAllMessagesHandler(ClassID(ScriptLikeComponent), &ScriptDispatch, &ScriptCanHandle);
}

// Binds a handler taking bool to a message whose data is an int.
void WrongParameterComponent::InitializeClass() {
  REGISTER_MESSAGE(WrongParameterComponent, kTransformChanged, OnTransformChanged);
}

Korvo::GameObject* NewTestGameObject(const char* name) {
  Korvo::GameObject* gameObject = NewTestObject<Korvo::GameObject>();
  // Reset runs before SetName, so the name is not cleared afterwards.
  gameObject->Reset();
  gameObject->SetName(name);
  return gameObject;
}

void DestroyTestGameObject(Korvo::GameObject* gameObject) {
  // Always takes index 0, since removing it shifts the rest down. Each component is detached
  // before it is destroyed.
  while (gameObject->GetComponentCount() > 0) {
    Korvo::Component* component = gameObject->GetComponentAtIndex(0);
    gameObject->RemoveComponentAtIndex(0);
    DestroySingleObject(component);
  }
  DestroySingleObject(gameObject);
}
