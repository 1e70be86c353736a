// Calls into scripts by name and by message: SendMessage with and without a
// receiver, argument matching, engine messages with value parameters,
// invokes, and managed exceptions in the log.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Mono/MonoTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

class ScriptCallTest : public ScriptBundleTest {
 protected:
  // One game object per script class, named after it, in this order.
  void LoadScripts(const std::vector<std::string>& classes) {
    std::string objects;
    std::vector<int> scripts;
    std::vector<int> ids;
    for (size_t i = 0; i < classes.size(); ++i) {
      const int script = 200 + int(i);
      const int object = 1000 + 10 * int(i);
      objects += (objects.empty() ? "" : ", ") + ScriptJSON(script, classes[i]) + ", " +
                 GameObjectJSON(object, classes[i], {{4, object + 1}, {114, object + 2}}) + ", " +
                 TransformJSON(object + 1, object) + ", " + BehaviourJSON(object + 2, object, script);
      scripts.push_back(script);
      for (int id : {script, object, object + 1, object + 2}) ids.push_back(id);
    }
    ASSERT_EQ(LoadManagers(Build("calls", objects, scripts)), "");
    LoadObjects(ids);
  }
  Korvo::GameObject& Object(size_t index) { return *static_cast<Korvo::GameObject*>(Find(1000 + 10 * int(index))); }
  MonoBehaviour* Script(size_t index) { return Behaviour(1000 + 10 * int(index) + 2); }
};

TEST_F(ScriptCallTest, SendMessageReachesTheReceiverAndReportsWhetherThereWasOne) {
  LoadScripts({"Receiver", "Lifecycle"});
  TakeRecord();
  EXPECT_TRUE(SendScriptMessage(Object(0), "Ping", ManagedString("hello")));
  EXPECT_EQ(TakeRecord(), "Receiver.Ping:hello");
  // No script of the object has the method: no receiver, no call.
  EXPECT_FALSE(SendScriptMessage(Object(1), "Ping", ManagedString("hello")));
  EXPECT_FALSE(SendScriptMessage(Object(0), "Missing", nullptr));
  // Disabled scripts still receive; inactive objects do not.
  Script(0)->SetEnabled(false);
  EXPECT_TRUE(SendScriptMessage(Object(0), "Ping", ManagedString("disabled")));
  Object(0).Deactivate();
  EXPECT_FALSE(SendScriptMessage(Object(0), "Ping", ManagedString("inactive")));
  EXPECT_EQ(TakeRecord(), "Receiver.Ping:disabled");
}

TEST_F(ScriptCallTest, ArgumentsAreConvertedOrPassedThroughReflection) {
  LoadScripts({"Receiver"});
  ConsoleCapture console;
  // An int for a float parameter is converted; a string goes through
  // reflection, which finds no method taking it and raises.
  SendScriptMessage(Object(0), "Count", BoxInt(7));
  EXPECT_EQ(TakeRecord(), "Receiver.Count:7");
  SendScriptMessage(Object(0), "Count", nullptr);
  EXPECT_EQ(console.Count("Failed to call function Count of class Receiver\n"
                          "Calling function Count with no parameters but the function requires 1."),
            1)
      << console.Text();
  SendScriptMessage(Object(0), "Count", ManagedString("seven"));
  EXPECT_EQ(TakeRecord(), "");
  EXPECT_EQ(console.Count("MissingMethodException"), 1) << console.Text();
  // The managed side sends to its own game object.
  SendScriptMessage(Object(0), "SendToSelf", nullptr);
  EXPECT_EQ(TakeRecord(), "Receiver.Ping:self");
}

TEST_F(ScriptCallTest, ValueMessagesToObjectParametersArriveBoxed) {
  LoadScripts({"Receiver"});
  TakeRecord();
  MessageData paused;
  paused.SetData(true);
  Object(0).SendMessageAny(kApplicationPause, paused);
  MessageData force;
  force.SetData(2.5f);
  Object(0).SendMessageAny(kJointBreak, force);
  MessageData level;
  level.SetData(3);
  Object(0).SendMessageAny(kLevelWasLoaded, level);
  EXPECT_EQ(TakeRecord(), "Receiver.Pause:Boolean=True Receiver.Break:Single=2.5 Receiver.Level:3");
}

TEST_F(ScriptCallTest, InvokeRunsInALaterPassAndCancelInvokeRemovesItsCalls) {
  LoadScripts({"Invoker", "Invoker"});
  Frame();
  TakeRecord();
  SendScriptMessage(Object(0), "InvokeFireNow", nullptr);
  EXPECT_EQ(TakeRecord(), "");
  Frame();
  EXPECT_EQ(TakeRecord(), "Invoker.Fire");
  // Not before its delay; cancelled by name for this behaviour only.
  SendScriptMessage(Object(0), "InvokeFireLater", nullptr);
  SendScriptMessage(Object(1), "InvokeFireLater", nullptr);
  Frame();
  EXPECT_EQ(TakeRecord(), "");
  SendScriptMessage(Object(0), "CancelFire", nullptr);
  Frame();
  Frame();
  EXPECT_EQ(TakeRecord(), "Invoker.Fire");
  // Repeating every frame's worth of time until cancelled.
  SendScriptMessage(Object(0), "RepeatTick", nullptr);
  Frame();
  Frame();
  SendScriptMessage(Object(0), "CancelTick", nullptr);
  Frame();
  const std::string ticks = TakeRecord();
  EXPECT_GE(ticks.size(), std::string("Invoker.Tick Invoker.Tick").size()) << ticks;
  EXPECT_EQ(ticks.find_first_not_of("Invoker.Tick "), std::string::npos) << ticks;
  // A method that takes a parameter is not found and nothing happens.
  SendScriptMessage(Object(0), "InvokeParameterMethod", nullptr);
  Frame();
  EXPECT_EQ(TakeRecord(), "");
}

TEST_F(ScriptCallTest, RepeatRatesAtTheLimitAreRefused) {
  LoadScripts({"Invoker"});
  TakeRecord();
  SendScriptMessage(Object(0), "RepeatAtLimit", nullptr);
  SendScriptMessage(Object(0), "RepeatNegative", nullptr);
  SendScriptMessage(Object(0), "RepeatAboveLimit", nullptr);
  EXPECT_EQ(TakeRecord(),
            "raised:Invoke repeat rate has to be larger than 0.00001F) "
            "raised:Invoke repeat rate has to be larger than 0.00001F) accepted");
}

struct LoggedEntry {
  std::string message;
  std::string trace;
  int type = -1;
};

LoggedEntry& LastEntry() {
  static LoggedEntry entry;
  return entry;
}

void RecordEntry(const std::string& message, const std::string& trace, int type) {
  if (type == LogType_Exception) LastEntry() = LoggedEntry{message, trace, type};
}

TEST_F(ScriptCallTest, AnExceptionInUpdateIsLoggedWithItsScriptFrameAndTheNextBehaviourStillRuns) {
  LoadScripts({"Thrower", "Lifecycle"});
  Frame();
  TakeRecord();
  ConsoleCapture console;
  SetLogCallback(&RecordEntry, false);
  Frame();
  SetLogCallback(nullptr, false);
  EXPECT_EQ(TakeRecord(), "Lifecycle.FixedUpdate Lifecycle.Update Lifecycle.LateUpdate");
  EXPECT_EQ(LastEntry().message, "InvalidOperationException: update failed 3");
  // Each frame: the method, then its location "(at file:line)".
  const std::string& trace = LastEntry().trace;
  const std::string frame = "KorvoTests.Thrower.Update () (at ";
  const size_t at = trace.find(frame);
  ASSERT_NE(at, std::string::npos) << trace;
  const size_t colon = trace.find(':', at + frame.size());
  ASSERT_NE(colon, std::string::npos) << trace;
  const std::string file = trace.substr(at + frame.size(), colon - at - frame.size());
  EXPECT_NE(file.find("Tests/Mono/Scripts/LifecycleScripts.cs"), std::string::npos) << trace;
  const int line = std::atoi(trace.c_str() + colon + 1);
  EXPECT_GT(line, 0) << trace;
  // The entry points at the throwing frame's file and line.
  EXPECT_EQ(console.Count("(Filename: " + file + " Line: " + std::to_string(line) + ")"), 1) << console.Text();
}

}  // namespace
