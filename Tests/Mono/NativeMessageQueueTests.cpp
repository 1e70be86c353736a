// Messages that native plug-ins queue for scripts: any thread may send, the
// main thread delivers in arrival order once a frame, to the named object's
// scripts, including messages sent during the delivery.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "PlatformDependent/iPhonePlayer/NativeMessageQueue.h"
#include "Tests/Mono/MonoTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

TEST(NativeMessageQueueTests, MessagesFromManyThreadsArriveOnceInOrderPerThread) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 1000;
  NativeMessageQueue& queue = GetNativeMessageQueue();
  queue.DeliverTo([](const NativeMessage&) {});

  // Per sending thread, the sequence numbers in the order they arrived.
  std::map<std::string, std::vector<int>> arrived;
  const auto receive = [&arrived](const NativeMessage& message) {
    arrived[message.objectName].push_back(std::stoi(message.argument));
  };
  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t) {
    senders.emplace_back([t] {
      const std::string name = "Sender" + std::to_string(t);
      for (int i = 0; i < kPerThread; ++i) KorvoSendMessage(name.c_str(), "Count", std::to_string(i).c_str());
    });
  }
  // Frames delivered while the senders are still at it.
  for (int frame = 0; frame < 50; ++frame) {
    queue.DeliverTo(receive);
    std::this_thread::yield();
  }
  for (std::thread& sender : senders) sender.join();
  queue.DeliverTo(receive);
  EXPECT_EQ(queue.GetQueuedCount(), 0u);

  ASSERT_EQ(arrived.size(), size_t(kThreads));
  for (const auto& entry : arrived) {
    const std::vector<int>& numbers = entry.second;
    ASSERT_EQ(numbers.size(), size_t(kPerThread)) << entry.first;
    for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(numbers[i], i) << entry.first;
  }
}

TEST(NativeMessageQueueTests, AMessageSentDuringDeliveryComesAfterTheQueuedOnesInTheSameDelivery) {
  NativeMessageQueue& queue = GetNativeMessageQueue();
  KorvoSendMessage("A", "First", "1");
  KorvoSendMessage("B", "Second", nullptr);
  KorvoSendMessage(nullptr, nullptr, "");
  std::vector<std::string> seen;
  queue.DeliverTo([&](const NativeMessage& message) {
    seen.push_back(message.objectName + "." + message.methodName + "(" + message.argument + ")");
    // The first message's receiver answers at once, twice.
    if (message.methodName == "First") {
      KorvoSendMessage("A", "Answer", "x");
      KorvoSendMessage("A", "Answer", "y");
    }
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"A.First(1)", "B.Second()", ".()", "A.Answer(x)", "A.Answer(y)"}));
  EXPECT_EQ(queue.GetQueuedCount(), 0u);
  // Nothing stays for the next frame.
  seen.clear();
  queue.DeliverTo([&](const NativeMessage& message) { seen.push_back(message.methodName); });
  EXPECT_TRUE(seen.empty());
}

// Receivers that answer every message with another would keep one delivery
// going forever: past the bound the answers wait for the next frame, with
// one warning, and keep their order.
TEST(NativeMessageQueueTests, MessagesSentDuringADeliveryBeyondTheBoundWaitForTheNext) {
  NativeMessageQueue& queue = GetNativeMessageQueue();
  queue.DeliverTo([](const NativeMessage&) {});
  KorvoSendMessage("A", "Ping", "0");
  size_t seen = 0;
  int last = -1;
  const auto answer = [&](const NativeMessage& message) {
    ++seen;
    last = std::stoi(message.argument);
    KorvoSendMessage("A", "Ping", std::to_string(last + 1).c_str());
  };
  ConsoleCapture console;
  queue.DeliverTo(answer);
  EXPECT_EQ(seen, NativeMessageQueue::kMaxSentDuringDelivery + 1);
  EXPECT_EQ(queue.GetQueuedCount(), 1u);
  EXPECT_EQ(console.Count("messages were sent during one delivery"), 1) << console.Text();
  // The next frame goes on where the last one stopped.
  seen = 0;
  queue.DeliverTo([&](const NativeMessage& message) {
    ++seen;
    EXPECT_EQ(std::stoi(message.argument), last + 1);
  });
  EXPECT_EQ(seen, 1u);
  EXPECT_EQ(queue.GetQueuedCount(), 0u);
}

class NativeMessageDeliveryTest : public ScriptBundleTest {
 protected:
  void SetUp() override {
    ScriptBundleTest::SetUp();
    // Two game objects, each with one script named as the object.
    std::string objects;
    const char* const classes[] = {"Receiver", "ImmediateAnswer"};
    std::vector<int> scripts;
    std::vector<int> ids;
    for (int i = 0; i < 2; ++i) {
      const int script = 200 + i;
      const int object = 1000 + 10 * i;
      objects += (objects.empty() ? "" : ", ") + ScriptJSON(script, classes[i]) + ", " +
                 GameObjectJSON(object, classes[i], {{4, object + 1}, {114, object + 2}}) + ", " +
                 TransformJSON(object + 1, object) + ", " + BehaviourJSON(object + 2, object, script);
      scripts.push_back(script);
      for (int id : {script, object, object + 1, object + 2}) ids.push_back(id);
    }
    ASSERT_EQ(LoadManagers(Build("native-messages", objects, scripts)), "");
    LoadObjects(ids);
    TakeRecord();
    GetNativeMessageQueue().DeliverTo([](const NativeMessage&) {});
  }
};

TEST_F(NativeMessageDeliveryTest, ScriptsReceiveTheTextAndMissingTargetsAreReported) {
  ConsoleCapture console;
  KorvoSendMessage("Receiver", "Ping", "hello");
  KorvoSendMessage("Receiver", "Ping", nullptr);
  KorvoSendMessage("Nobody", "Ping", "lost");
  KorvoSendMessage("Receiver", "NoSuchMethod", "lost");
  KorvoSendMessage("Receiver", "Ping", "\xff\xfe not text");
  GetNativeMessageQueue().Deliver();
  EXPECT_EQ(TakeRecord(), "Receiver.Ping:hello Receiver.Ping: Receiver.Ping:");
  EXPECT_EQ(console.Count("SendMessage: object Nobody not found!\n"), 1) << console.Text();
  EXPECT_EQ(console.Count("SendMessage: object Receiver does not have receiver for function NoSuchMethod!\n"), 1)
      << console.Text();
  EXPECT_EQ(GetNativeMessageQueue().GetQueuedCount(), 0u);
}

TEST_F(NativeMessageDeliveryTest, AScriptsImmediateAnswerIsDeliveredInTheSameFrame) {
  KorvoSendMessage("ImmediateAnswer", "Login", "ada");
  KorvoSendMessage("Receiver", "Ping", "queued before the answer");
  GetNativeMessageQueue().Deliver();
  EXPECT_EQ(TakeRecord(), "ImmediateAnswer.Login:ada Receiver.Ping:queued before the answer Receiver.Ping:logged in ada");
  EXPECT_EQ(GetNativeMessageQueue().GetQueuedCount(), 0u);
}

}  // namespace
