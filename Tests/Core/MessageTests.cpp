/*
 * Exercises the message handler: how message identifiers get their ids, which classes answer which
 * messages, and how messages reach the components of a game object. Every test runs through
 * MessageTest, which registers the test classes and empties the shared event log, and each test
 * reads the process-wide handler from GetMessageHandler. Dispatch tests build a game object with
 * NewTestGameObject, attach components with AddComponentInternal, send MessageData payloads, and
 * destroy the object at the end. The last test creates extra identifiers in a nested scope to
 * check conflict reporting and to check that destroyed identifiers drop out of the global list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Tests/Core/BaseClassesTestClasses.h"
#include "Tests/Core/BaseClassesTestEnvironment.h"

using Korvo::GameObject;

namespace {

// SetUp registers the test classes and clears the shared TestEvents log, so events recorded by one
// test do not show up in the next one's checks.
class MessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureTestClassesRegistered();
    TestEvents().clear();
  }
  // This reference is bound when the fixture object is constructed, which is before SetUp runs.
  const MessageHandler& handler = GetMessageHandler();
};

TEST_F(MessageTest, IdsArePositionsInByteWiseNameOrder) {
  // Spot checks of known ids. The loop below then checks that every id equals the position of its
  // name after all handler messages are sorted.
  const struct {
    const MessageIdentifier& message;
    int id;
  } pinned[] = {{kForceRecreateCollider, 0}, {kApplicationFocus, 1},   {kApplicationPause, 2},  {kCollisionEnter, 6},
                {kDidAddComponent, 11},      {kLayersChanged, 21},     {kTransformChanged, 32}, {kWillRenderObject, 36},
                {kSetLightmapIndex, 37},     {kShiftLightmapIndex, 38}};
  for (const auto& p : pinned) EXPECT_EQ(p.message.messageID, p.id) << p.message.messageName;
  // The count of 39 leaves out identifiers that use the notification manager, which is why the
  // names below are filtered the same way.
  EXPECT_EQ(handler.GetMessageCount(), 39);

  std::vector<std::string> names;
  // GetAllIdentifiers also lists identifiers with kUseNotificationManager. Those are skipped here
  // because the handler gives them no id.
  for (const MessageIdentifier* identifier : MessageIdentifier::GetAllIdentifiers())
    if (!(identifier->options & MessageIdentifier::kUseNotificationManager)) names.push_back(identifier->messageName);
  // std::sort on std::string compares char by char, so uppercase letters sort before lowercase
  // ones. The handler's numbering must match this order exactly.
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 39u);
  // Ids map both ways: from id to name, and from name back to id.
  for (int id = 0; id < 39; ++id) {
    EXPECT_EQ(handler.MessageIDToName(id), names[id]);
    EXPECT_EQ(handler.MessageNameToIndex(names[id]), id);
  }
  // The notification gets no id from the message handler.
  EXPECT_EQ(handler.MessageNameToIndex("OnDestroyedComponent"), -1);
  // Each id also leads back to its identifier's parameter data: TransformChanged takes an int,
  // TriggerEnter a Collider, and DisconnectedFromServer carries the script parameter name
  // NetworkDisconnection.
  EXPECT_EQ(handler.MessageIDToParameter(kTransformChanged.messageID), kMessageParameterInt);
  EXPECT_EQ(handler.GetMessageIdentifier(kTriggerEnter.messageID).parameterClassID, ClassID(Collider));
  EXPECT_EQ(handler.GetMessageIdentifier(kDisconnectedFromServer.messageID).scriptParameterName,
            std::string("NetworkDisconnection"));
  // An id past the last one yields an identifier whose name is null, and the test goes on.
  EXPECT_EQ(handler.GetMessageIdentifier(99).messageName, nullptr);
}

TEST_F(MessageTest, ClassesHandleWhatTheirAbstractBasesRegister) {
  // TestAbstractComponent (195) lies above the largest concrete class id, so
  // its own table is dropped; its subclasses keep what it registered.
  std::vector<int> concrete;
  // The vector is filled with derived class ids, and the test treats its last entry as the
  // largest. The handler keeps one table row for each id from 0 up to that one.
  Object::FindAllDerivedClasses(ClassID(Object), concrete, true);
  EXPECT_EQ(handler.GetClassCount(), concrete.back() + 1);
  EXPECT_LT(handler.GetClassCount(), ClassID(TestAbstractComponent));

  // Each row states whether a class has a callback for a message. RecordingComponent and
  // SiblingComponent both get kLayersChanged, which shows that handlers registered by their
  // abstract base reach the subclasses. Only RecordingComponent gets kDidAddComponent, and
  // GameObject gets neither.
  const struct {
    int classID;
    const MessageIdentifier& message;
    bool supported;
  } cases[] = {
      {ClassID(RecordingComponent), kLayersChanged, true},
      {ClassID(SiblingComponent), kLayersChanged, true},
      {ClassID(RecordingComponent), kDidAddComponent, true},
      {ClassID(SiblingComponent), kDidAddComponent, false},
      {ClassID(RecordingComponent), kApplicationPause, false},
      {ClassID(TestAbstractComponent), kLayersChanged, false},  // outside the tables
      {ClassID(GameObject), kLayersChanged, false},
      // Script-like classes: every script message (option 0x1), nothing else.
      {ClassID(ScriptLikeComponent), kApplicationPause, true},
      {ClassID(ScriptLikeComponent), kWillRenderObject, true},
      {ClassID(ScriptLikeComponent), kTriggerEnter, true},
      {ClassID(ScriptLikeComponent), kTransformChanged, false},
      {ClassID(ScriptLikeComponent), kDidAddComponent, false},
      {ClassID(ScriptLikeComponent), kLayersChanged, false},
      {ClassID(ScriptLikeComponent), kDestroyedComponent, false},
  };
  // The streamed class id and message name show which row failed.
  for (const auto& c : cases)
    EXPECT_EQ(handler.HasMessageCallback(c.classID, c.message.messageID), c.supported)
        << c.classID << " " << c.message.messageName;
}

TEST_F(MessageTest, AHandlerWithTheWrongParameterClassIsReportedAndDropped) {
  // Looks for the mismatch report in the log collected while the test classes were registered. If
  // the report is missing, the whole log is printed.
  EXPECT_NE(GetTestRegistrySetupLog().find(
                "The message: OnTransformChanged in the class with classID: 186 uses a parameter type that is "
                "different from the message's parameter type: 100001 != 100000."),
            std::string::npos)
      << GetTestRegistrySetupLog();
  EXPECT_FALSE(handler.HasMessageCallback(ClassID(WrongParameterComponent), kTransformChanged.messageID));
  // The int handler of the same message is kept.
  EXPECT_TRUE(handler.HasMessageCallback(ClassID(RecordingComponent), kTransformChanged.messageID));

  // WrongParameterComponent and RecordingComponent both declare a TransformChanged handler, and
  // only the int one should run.
  GameObject* gameObject = NewTestGameObject("go");
  WrongParameterComponent* wrong = NewTestObject<WrongParameterComponent>();
  RecordingComponent* recording = NewTestObject<RecordingComponent>();
  gameObject->AddComponentInternal(wrong);
  gameObject->AddComponentInternal(recording);
  MessageData data;
  // The int 11 is the payload. RecordingComponent stores it as its transform mask, while the
  // dropped handler records no call.
  data.SetData(11);
  EXPECT_EQ(gameObject->SendMessageAny(kTransformChanged, data), 2);
  EXPECT_EQ(wrong->calls, 0);
  EXPECT_EQ(recording->lastTransformMask, 11);
  DestroyTestGameObject(gameObject);
}

TEST_F(MessageTest, ScriptMessagesGoThroughTheDefaultHandlerAndItsCheck) {
  GameObject* gameObject = NewTestGameObject("go");
  ScriptLikeComponent* script = NewTestObject<ScriptLikeComponent>();
  RecordingComponent* recording = NewTestObject<RecordingComponent>();
  gameObject->AddComponentInternal(script);
  gameObject->AddComponentInternal(recording);

  // ApplicationPause carries a bool and reaches the script-like component through the default
  // handler. LayersChanged is not a script message, so only RecordingComponent sees it, and it
  // logs "Layers ".
  MessageData pause;
  pause.SetData(true);
  gameObject->SendMessageAny(kApplicationPause, pause);
  MessageData none;
  gameObject->SendMessageAny(kLayersChanged, none);
  EXPECT_EQ(script->received, std::vector<int>{kApplicationPause.messageID});
  EXPECT_EQ(TestEvents().back(), "Layers ");

  // Own handlers answer without asking; the default handler asks the receiver.
  EXPECT_TRUE(handler.CanHandleMessage(recording, ClassID(RecordingComponent), kTransformChanged.messageID));
  // The receiver's handles list is still empty, so it answers false. The counter shows it was
  // asked exactly once.
  EXPECT_FALSE(handler.CanHandleMessage(script, ClassID(ScriptLikeComponent), kCollisionEnter.messageID));
  EXPECT_EQ(script->canHandleQuestions, 1);
  EXPECT_FALSE(handler.CanHandleMessage(script, ClassID(ScriptLikeComponent), kTransformChanged.messageID));
  EXPECT_EQ(script->canHandleQuestions, 1) << "not a script message: not asked";
  // Once the receiver lists CollisionEnter, the same question answers true.
  script->handles = {kCollisionEnter.messageID};
  EXPECT_TRUE(handler.CanHandleMessage(script, ClassID(ScriptLikeComponent), kCollisionEnter.messageID));

  // On this game object, CollisionEnter is taken by the script-like component and TransformChanged
  // by RecordingComponent. No component here handles CollisionExit or DidModifyMesh.
  EXPECT_TRUE(gameObject->WillHandleMessage(kCollisionEnter));
  EXPECT_FALSE(gameObject->WillHandleMessage(kCollisionExit));
  EXPECT_TRUE(gameObject->WillHandleMessage(kTransformChanged));
  EXPECT_FALSE(gameObject->WillHandleMessage(kDidModifyMesh));

  MessageData quit;
  // SendMessageToComponent targets one component. ApplicationQuit is delivered, but
  // DidAddComponent is not a script message and is dropped, so received holds pause and then quit.
  SendMessageToComponent(*script, kApplicationQuit, quit);
  SendMessageToComponent(*script, kDidAddComponent, quit);
  EXPECT_EQ(script->received.back(), kApplicationQuit.messageID);
  EXPECT_EQ(script->received.size(), 2u);
  DestroyTestGameObject(gameObject);
}

TEST_F(MessageTest, MessageDataHoldsAWholePointer) {
  MessageData data;
  // The value is masked to the platform's pointer width and has its low three bits cleared. This
  // makes the test pointer a multiple of 8, with high bits set on 64-bit builds.
  const uintptr_t high = static_cast<uintptr_t>(0x7F1234567890ull & UINTPTR_MAX);
  int* pointer = reinterpret_cast<int*>(high & ~static_cast<uintptr_t>(7));
  // Storing a pointer also records the class id passed with it as the data's type. The pointer
  // must come back with every bit intact.
  data.SetData(pointer, ClassID(Component));
  EXPECT_EQ(data.GetData<int*>(), pointer);
  EXPECT_EQ(data.type, ClassID(Component));
  // Each SetData overload replaces the stored value, and the int overload sets the type to
  // kMessageParameterInt.
  data.SetData(-5);
  EXPECT_EQ(data.GetData<int>(), -5);
  EXPECT_EQ(data.type, kMessageParameterInt);
  data.SetData(0.25f);
  EXPECT_EQ(data.GetData<float>(), 0.25f);
  data.SetData(false);
  EXPECT_FALSE(data.GetData<bool>());
  static_assert(sizeof(MessageData::data) == sizeof(void*), "a pointer must fit the word");
}

TEST_F(MessageTest, ConflictingDefinitionsOfAMessageAreReported) {
  {
    // While in scope, these identifiers sit in the global list next to the real ones. The first
    // disagrees on parameter type, the second on options, and the third passes its own parameter
    // type and script parameter name.
    MessageIdentifier otherParameter("OnTransformChanged", MessageIdentifier::kNoOptions, kMessageParameterBool);
    MessageIdentifier otherOptions("OnLayersChanged", MessageIdentifier::kSendToScripts);
    MessageIdentifier otherScriptType("OnPlayerConnected", MessageIdentifier::kSendToScripts, kMessageParameterInt,
                                      "NetworkViewID");
    ConsoleCapture capture;
    // Collecting the registered messages merges entries with the same name, so the count stays at
    // 39.
    const MessageIdentifier::SortedMessages sorted = MessageIdentifier::GetRegisteredMessages(false);
    EXPECT_EQ(sorted.size(), 39u);
    EXPECT_EQ(sorted.at("OnTransformChanged").parameterClassID, kMessageParameterInt) << "the first one is kept";
    const std::string& log = capture.Text();
    const char* const expected[] = {
        "There are conflicting definitions of the message: OnTransformChanged. The parameter of one message has to "
        "be the same across all definitions of that message.\n \n"
        "(Filename: Runtime/BaseClasses/MessageIdentifier Line: 55)",
        "There are conflicting options of the message: OnLayersChanged\n \n"
        "(Filename: Runtime/BaseClasses/MessageIdentifier Line: 70)",
        "There are conflicting definitions of the message: OnPlayerConnected. The parameter of one message has to "
        "be the same across all definitions of that message.\n \n"
        "(Filename: Runtime/BaseClasses/MessageIdentifier Line: 63)",
    };
    // Each report only has to appear somewhere in the captured text; their order is not checked.
    for (const char* text : expected) EXPECT_NE(log.find(text), std::string::npos) << text;
  }
  // This runs after the inner scope has destroyed the three extra identifiers. An empty capture
  // shows that no conflict is found any more.
  ConsoleCapture capture;
  MessageIdentifier::GetRegisteredMessages(false);
  EXPECT_EQ(capture.Text(), "") << "destroyed identifiers leave the global list";
}

}  // namespace
