#pragma once
// The queue of messages that native plug-ins send to scripts: each names a
// game object, a script method and a text argument. KorvoSendMessage may be
// called from any thread at any time; the player loop delivers the queue
// once a frame on the main thread. The queue is created on first use and
// never destroyed; its mutex is recursive, so a script method that sends a
// message during a delivery appends it to the delivery under way, which
// delivers it after the messages before it.
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Threads/Mutex.h"

extern "C" {
// Queues a copy of the three texts (null reads as ""). Returns nothing and
// never throws. Any thread.
void KorvoSendMessage(const char* objectName, const char* methodName, const char* message);
}

struct NativeMessage {
  std::string objectName;
  std::string methodName;
  std::string argument;
};

class NativeMessageQueue {
 public:
  using Receiver = std::function<void(const NativeMessage& message)>;
  // How many messages sent during one delivery it delivers: a script that
  // answers every message with another must not hold the frame forever.
  // Those beyond wait for the next delivery, with one warning.
  static constexpr size_t kMaxSentDuringDelivery = 10000;

  // Appends a copy. Any thread.
  void Send(const char* objectName, const char* methodName, const char* message);
  // Delivers every message in arrival order, including those sent during
  // the delivery (up to the bound above), to the named game object's
  // scripts, then empties the queue of what it delivered: "SendMessage: object %s not found!" when no active game object
  // has the name, "SendMessage: object %s does not have receiver for
  // function %s!" when none of its scripts has the method. Main thread.
  void Deliver();
  // The same walk with another receiver (tests of the queue itself).
  void DeliverTo(const Receiver& receiver);
  size_t GetQueuedCount();

 private:
  Mutex m_Mutex;
  std::vector<NativeMessage> m_Messages;
};

// The process's queue, created on first use.
NativeMessageQueue& GetNativeMessageQueue();
// One message to scripts, as Deliver hands each on.
void SendNativeMessageToScripts(const NativeMessage& message);
