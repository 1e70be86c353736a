/*
 * Collects per-class handler registrations into staging tables, then builds the dispatch state in
 * a fixed order: Initialize numbers the messages, the class initialize hooks call
 * RegisterMessageHandler and RegisterAllMessagesHandler with those ids, and InitializeClassTables
 * merges each class's bases into its table, moves the tables into the handler and fills the
 * support bits. The staging list and the handler are never-deleted singletons shared by these
 * calls; Cleanup empties both.
 */
#include "Runtime/BaseClasses/MessageHandler.h"

#include <algorithm>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace {

// What the class initialize hooks register, by class id; emptied once the
// handler has taken it over.
std::vector<MessageHandlerTable>& StagingTables() {
  static std::vector<MessageHandlerTable>* tables = new std::vector<MessageHandlerTable>;
  return *tables;
}

// Room for every component class (abstract ones included) and for classID.
MessageHandlerTable& StagingTableFor(int classID) {
  std::vector<MessageHandlerTable>& tables = StagingTables();
  std::vector<int> components;
  Object::FindAllDerivedClasses(ClassID(Component), components, false);
  // Takes the last component id found as the largest: with 120 last and classID 4 the list grows
  // to 121 entries; classID 200 makes it 201.
  size_t size = components.empty() ? 0 : static_cast<size_t>(components.back()) + 1;
  size = std::max(size, static_cast<size_t>(classID) + 1);
  if (tables.size() < size) tables.resize(size);
  return tables[classID];
}

// Fills the gaps of table with base's entries; the can-handle check stays
// the table's own.
void MergeBaseTable(MessageHandlerTable& table, const MessageHandlerTable& base) {
  // Only empty slots are filled and bases are merged nearest first, so a nearer base's handler
  // wins: table [A, null] with base [X, Y, Z] becomes [A, Y, Z]. The parameter class travels with
  // each copied handler.
  const size_t length = std::max(table.handlers.size(), base.handlers.size());
  table.handlers.resize(length, nullptr);
  table.parameterClasses.resize(std::max(length, base.parameterClasses.size()), 0);
  for (size_t i = 0; i < base.handlers.size(); ++i) {
    if (table.handlers[i] != nullptr || base.handlers[i] == nullptr) continue;
    table.handlers[i] = base.handlers[i];
    table.parameterClasses[i] = i < base.parameterClasses.size() ? base.parameterClasses[i] : 0;
  }
  // The default handler is inherited the same way; canHandle is not.
  if (table.defaultHandler == nullptr) table.defaultHandler = base.defaultHandler;
}

}  // namespace

MessageHandler& GetMessageHandler() {
  static MessageHandler* handler = new MessageHandler;
  return *handler;
}

void RegisterMessageHandler(int classID, const MessageIdentifier& message, MessageHandlerFunction handler,
                            int parameterClassID) {
  if (classID < 0 || message.messageID < 0) {
    // Ids are assigned by MessageHandler::Initialize, before the class hooks run.
    Assert(classID >= 0 && message.messageID >= 0);
    return;
  }
  MessageHandlerTable& table = StagingTableFor(classID);
  const size_t id = static_cast<size_t>(message.messageID);
  // Both lists grow to id + 1; a second registration of the same class and message replaces the
  // first.
  if (table.handlers.size() <= id) table.handlers.resize(id + 1, nullptr);
  if (table.parameterClasses.size() <= id) table.parameterClasses.resize(id + 1, 0);
  table.handlers[id] = handler;
  table.parameterClasses[id] = parameterClassID;
}

void RegisterAllMessagesHandler(int classID, MessageHandlerFunction defaultHandler,
                                CanHandleMessageFunction canHandle) {
  if (classID < 0) return;
  MessageHandlerTable& table = StagingTableFor(classID);
  table.defaultHandler = defaultHandler;
  table.canHandle = canHandle;
}

void MessageHandler::Initialize() {
  const MessageIdentifier::SortedMessages sorted = MessageIdentifier::GetRegisteredMessages(false);
  m_Messages.clear();
  m_MessageIndex.clear();
  // Ids are positions in the name-sorted map: names OnA and OnB get 0 and 1 regardless of
  // declaration order.
  int counter = 0;
  for (const auto& entry : sorted) {
    m_MessageIndex[entry.first] = counter;
    m_Messages.push_back(entry.second);
    m_Messages.back().messageID = counter;
    ++counter;
  }
  // Writes the id into every live identifier with that name, duplicates included; notification
  // identifiers are skipped so their ids stay as the NotificationManager sets them.
  for (MessageIdentifier* identifier : MessageIdentifier::GetAllIdentifiers()) {
    if (identifier->options & MessageIdentifier::kUseNotificationManager) continue;
    auto it = m_MessageIndex.find(identifier->messageName);
    if (it != m_MessageIndex.end()) identifier->messageID = it->second;
  }
}

void MessageHandler::Cleanup() {
  // Swapped with empty ones so that the memory is returned, not kept.
  std::vector<MessageHandlerTable>().swap(StagingTables());
  std::vector<MessageHandlerTable>().swap(m_Tables);
  std::vector<MessageIdentifier>().swap(m_Messages);
  m_MessageIndex.clear();
  m_SupportedMessages = BitArray();
  m_ClassCount = 0;
  m_MessageCount = 0;
}

void MessageHandler::InitializeClassTables() {
  std::vector<MessageHandlerTable>& staging = StagingTables();
  std::vector<int> concrete;
  Object::FindAllDerivedClasses(ClassID(Object), concrete, true);
  // Class ids run from 0 to the last concrete id found; a last id of 199 gives 200 tables.
  const size_t classCount = concrete.empty() ? 0 : static_cast<size_t>(concrete.back()) + 1;

  // Merge the bases in before dropping the tables above the last concrete
  // class: abstract bases with larger ids (the audio behaviours) still hold
  // handlers their subclasses inherit. A base without a table counts as empty.
  if (staging.size() < classCount) staging.resize(classCount);
  for (size_t i = 0; i < classCount; ++i) {
    // Ids without RTTI are skipped; for the rest the walk climbs super classes until id 0 is
    // returned.
    if (Object::GetRTTI(static_cast<int>(i)) == nullptr) continue;
    for (int b = Object::GetSuperClassID(static_cast<int>(i)); b != 0; b = Object::GetSuperClassID(b))
      if (static_cast<size_t>(b) < staging.size()) MergeBaseTable(staging[i], staging[b]);
  }
  staging.resize(classCount);

  // After the swap, staging holds the handler's previous tables, which clear() drops;
  // registrations made later go to staging and are unused unless this runs again.
  m_Tables.swap(staging);
  staging.clear();
  m_ClassCount = static_cast<int>(m_Tables.size());
  m_MessageCount = static_cast<int>(m_Messages.size());
  // One bit per class and message: with 200 classes, class 5 and message 3 use bit 5 + 3 * 200 =
  // 605.
  m_SupportedMessages.Init(static_cast<size_t>(m_ClassCount) * m_MessageCount);

  for (int c = 0; c < m_ClassCount; ++c) {
    const MessageHandlerTable& table = m_Tables[c];
    for (int j = 0; j < m_MessageCount; ++j) {
      const MessageIdentifier& message = m_Messages[j];
      const bool own = static_cast<size_t>(j) < table.handlers.size() && table.handlers[j] != nullptr;
      // A default handler only covers messages marked kSendToScripts; a declared parameter class
      // of 0 is accepted for any message.
      bool supported = own || (table.defaultHandler && (message.options & MessageIdentifier::kSendToScripts));
      const int declared = static_cast<size_t>(j) < table.parameterClasses.size() ? table.parameterClasses[j] : 0;
      if (supported && declared != 0 && declared != message.parameterClassID) {
        ReportLogMessageString(Format("The message: %s in the class with classID: %d uses a parameter type that is "
                                      "different from the message's parameter type: %d != %d.",
                                      message.messageName, c, declared, message.parameterClassID),
                               0, "Runtime/BaseClasses/MessageHandler", 153, kError);
        // Only the support bit stays unset, so HasMessageCallback answers false for this pair.
        supported = false;
      }
      if (supported) m_SupportedMessages.Set(static_cast<size_t>(c) + static_cast<size_t>(j) * m_ClassCount);
    }
  }
}

bool MessageHandler::CanHandleMessage(Object* receiver, int classID, int messageID) const {
  // The unsigned casts turn negative ids into huge values, so -1 fails the same bound test as an
  // id that is too large.
  if (static_cast<unsigned>(classID) >= m_Tables.size() || static_cast<unsigned>(messageID) >= m_Messages.size())
    return false;
  const MessageHandlerTable& table = m_Tables[classID];
  // Unlike HasMessageCallback this reads the tables, not the bits, so SetMessageEnabled does not
  // affect it.
  if (static_cast<size_t>(messageID) < table.handlers.size() && table.handlers[messageID] != nullptr) return true;
  if (table.defaultHandler == nullptr || !(m_Messages[messageID].options & MessageIdentifier::kSendToScripts))
    return false;
  if (table.canHandle == nullptr) return true;
  // The check receives a default MessageData: type 0 and data 0.
  MessageData empty;
  return table.canHandle(receiver, messageID, empty);
}

MessageIdentifier MessageHandler::GetMessageIdentifier(int messageID) const {
  if (static_cast<unsigned>(messageID) < m_Messages.size()) return m_Messages[messageID];
  // Unknown ids give a record that stays out of the global list.
  return MessageIdentifier(MessageIdentifier::Unlisted());
}

const char* MessageHandler::MessageIDToName(int messageID) const {
  return static_cast<unsigned>(messageID) < m_Messages.size() ? m_Messages[messageID].messageName : "";
}

int MessageHandler::MessageIDToParameter(int messageID) const {
  return static_cast<unsigned>(messageID) < m_Messages.size() ? m_Messages[messageID].parameterClassID : 0;
}

int MessageHandler::MessageNameToIndex(const std::string& name) const {
  auto it = m_MessageIndex.find(name);
  return it != m_MessageIndex.end() ? it->second : -1;
}
