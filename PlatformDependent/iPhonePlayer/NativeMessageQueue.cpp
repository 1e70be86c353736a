#include "PlatformDependent/iPhonePlayer/NativeMessageQueue.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/LogAssert.h"

void KorvoSendMessage(const char* objectName, const char* methodName, const char* message) {
  // Plug-ins call in from C and Objective-C: nothing may unwind into them.
  try {
    GetNativeMessageQueue().Send(objectName, methodName, message);
  } catch (...) {
    ConsolePrintf("SendMessage: the message to %s could not be queued\n", objectName ? objectName : "");
  }
}

void NativeMessageQueue::Send(const char* objectName, const char* methodName, const char* message) {
  NativeMessage copy{objectName ? objectName : "", methodName ? methodName : "", message ? message : ""};
  Mutex::AutoLock lock(m_Mutex);
  m_Messages.push_back(std::move(copy));
}

void NativeMessageQueue::DeliverTo(const Receiver& receiver) {
  Mutex::AutoLock lock(m_Mutex);
  // A receiver may append (the mutex is recursive): the count is read again
  // after every call and the message is copied out first, because appending
  // may move the array. Only this thread can append while the lock is held.
  const size_t limit = m_Messages.size() + kMaxSentDuringDelivery;
  size_t delivered = 0;
  for (; delivered < m_Messages.size() && delivered < limit; ++delivered) {
    const NativeMessage message = m_Messages[delivered];
    receiver(message);
  }
  if (delivered < m_Messages.size()) {
    ConsolePrintf("SendMessage: more than %zu messages were sent during one delivery; the other %zu wait for the "
                  "next frame\n",
                  kMaxSentDuringDelivery, m_Messages.size() - delivered);
    m_Messages.erase(m_Messages.begin(), m_Messages.begin() + static_cast<std::ptrdiff_t>(delivered));
  } else {
    m_Messages.clear();
  }
}

void NativeMessageQueue::Deliver() { DeliverTo(&SendNativeMessageToScripts); }

size_t NativeMessageQueue::GetQueuedCount() {
  Mutex::AutoLock lock(m_Mutex);
  return m_Messages.size();
}

NativeMessageQueue& GetNativeMessageQueue() {
  static NativeMessageQueue* const queue = new NativeMessageQueue;
  return *queue;
}

void SendNativeMessageToScripts(const NativeMessage& message) {
  Transform* transform = FindGameObjectByPath(message.objectName.c_str());
  if (!transform) {
    ConsolePrintf("SendMessage: object %s not found!\n", message.objectName.c_str());
    return;
  }
  MonoObject* argument = reinterpret_cast<MonoObject*>(CreateMonoStringOrEmpty(message.argument));
  if (!SendScriptMessage(transform->GetGameObject(), message.methodName.c_str(), argument))
    ConsolePrintf("SendMessage: object %s does not have receiver for function %s!\n", message.objectName.c_str(),
                  message.methodName.c_str());
}
