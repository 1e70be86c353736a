#pragma once
// Per-class message dispatch. Each class states which messages it handles
// and with which function (from its initialize hook); a class also handles
// every message a base class registers. The MessageHandler then answers
// "does class C handle message M" with one bit test and calls the handler
// with two vector indexings. Built once at start-up on the main thread and
// read-only afterwards.
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Utilities/BitArray.h"

class Object;

// Receives the receiving object, the message id and the data.
typedef void (*MessageHandlerFunction)(Object* receiver, int messageID, MessageData& data);
// Asked for script messages whether this particular receiver handles them.
typedef bool (*CanHandleMessageFunction)(Object* receiver, int messageID, MessageData& data);

// The dispatch table of one class.
struct MessageHandlerTable {
  std::vector<MessageHandlerFunction> handlers;  // by message id; null where none
  std::vector<int> parameterClasses;             // declared parameter class by message id; 0 = not declared
  MessageHandlerFunction defaultHandler = nullptr;
  CanHandleMessageFunction canHandle = nullptr;
};

class MessageHandler {
 public:
  // Assigns the message ids: the position of each non-notification name in
  // byte-wise order, written into every identifier of the program.
  void Initialize();
  // Builds the per-class tables from what the classes registered (bases
  // merged in, nearest first) and the class-support bits. A handler declared
  // with a parameter class other than the message's is reported and dropped.
  void InitializeClassTables();
  // Frees the tables, the message list and what the class hooks registered
  // (engine clean-up); nothing is supported afterwards.
  void Cleanup();

  bool HasMessageCallback(int classID, int messageID) const {
    if (static_cast<unsigned>(classID) >= static_cast<unsigned>(m_ClassCount) ||
        static_cast<unsigned>(messageID) >= static_cast<unsigned>(m_MessageCount))
      return false;
    return m_SupportedMessages.Test(static_cast<size_t>(classID) + static_cast<size_t>(messageID) * m_ClassCount);
  }
  // Switches one class's support of a message off and back on (the physics
  // write-back keeps colliders from hearing the poses it writes); only a
  // message the class handles can be switched back on.
  void SetMessageEnabled(int classID, int messageID, bool enabled) {
    if (static_cast<unsigned>(classID) >= static_cast<unsigned>(m_ClassCount) ||
        static_cast<unsigned>(messageID) >= static_cast<unsigned>(m_MessageCount))
      return;
    const bool handles = static_cast<unsigned>(classID) < m_Tables.size() &&
                         static_cast<size_t>(messageID) < m_Tables[classID].handlers.size() &&
                         m_Tables[classID].handlers[messageID] != nullptr;
    m_SupportedMessages.Set(static_cast<size_t>(classID) + static_cast<size_t>(messageID) * m_ClassCount,
                            enabled && handles);
  }
  // Calls the class's handler for the message, or its default handler.
  void HandleMessage(Object* receiver, int classID, int messageID, MessageData& data) const {
    if (static_cast<unsigned>(classID) >= m_Tables.size() || messageID < 0) return;
    const MessageHandlerTable& table = m_Tables[classID];
    if (static_cast<size_t>(messageID) < table.handlers.size() && table.handlers[messageID] != nullptr)
      table.handlers[messageID](receiver, messageID, data);
    else if (table.defaultHandler != nullptr)
      table.defaultHandler(receiver, messageID, data);
  }
  // True when the class has its own handler; otherwise the class's can-handle
  // check for script messages of classes with a default handler.
  bool CanHandleMessage(Object* receiver, int classID, int messageID) const;

  // A copy of the record; a record with id -1 and no name for unknown ids.
  MessageIdentifier GetMessageIdentifier(int messageID) const;
  const char* MessageIDToName(int messageID) const;
  int MessageIDToParameter(int messageID) const;
  // -1 when no message has that name.
  int MessageNameToIndex(const std::string& name) const;
  int GetMessageCount() const { return m_MessageCount; }
  int GetClassCount() const { return m_ClassCount; }

 private:
  BitArray m_SupportedMessages;               // bit classID + messageID * class count
  std::vector<MessageHandlerTable> m_Tables;  // by class id
  int m_ClassCount = 0;
  int m_MessageCount = 0;
  std::vector<MessageIdentifier> m_Messages;  // by id
  std::map<std::string, int> m_MessageIndex;
};

MessageHandler& GetMessageHandler();

// Called from class initialize hooks, after the message ids were assigned.
void RegisterMessageHandler(int classID, const MessageIdentifier& message, MessageHandlerFunction handler,
                            int parameterClassID);
void RegisterAllMessagesHandler(int classID, MessageHandlerFunction defaultHandler, CanHandleMessageFunction canHandle);

// The parameter class a handler method declares through its argument type.
template <class P, class Enable = void>
struct MessageParameterClass;
template <>
struct MessageParameterClass<int> {
  static constexpr int value = kMessageParameterInt;
};
template <>
struct MessageParameterClass<bool> {
  static constexpr int value = kMessageParameterBool;
};
template <>
struct MessageParameterClass<float> {
  static constexpr int value = kMessageParameterFloat;
};
// Engine objects: their class id.
template <class T>
struct MessageParameterClass<T*, decltype(void(T::GetClassIDStatic()))> {
  static constexpr int value = T::GetClassIDStatic();
};

template <class Method>
struct MessageMethodTraits;
template <class T>
struct MessageMethodTraits<void (T::*)()> {
  typedef T Class;
  static constexpr int kParameterClass = 0;
  template <void (T::*Method)()>
  static void Call(Object* receiver, int, MessageData&) {
    (static_cast<T*>(receiver)->*Method)();
  }
};
template <class T, class P>
struct MessageMethodTraits<void (T::*)(P)> {
  typedef T Class;
  static constexpr int kParameterClass = MessageParameterClass<P>::value;
  template <void (T::*Method)(P)>
  static void Call(Object* receiver, int, MessageData& data) {
    (static_cast<T*>(receiver)->*Method)(data.GetData<P>());
  }
};

// Registers a member function of Class as its handler of message. A method
// without an argument declares no parameter class; one with an int, bool,
// float or object-pointer argument declares that class.
#define REGISTER_MESSAGE(Class, message, method)                                                        \
  RegisterMessageHandler(Class::GetClassIDStatic(), message,                                            \
                         &MessageMethodTraits<decltype(&Class::method)>::template Call<&Class::method>, \
                         MessageMethodTraits<decltype(&Class::method)>::kParameterClass)
