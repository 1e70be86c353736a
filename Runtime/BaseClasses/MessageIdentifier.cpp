/*
 * Keeps a global list of every constructed message identifier and builds the name-sorted view the
 * MessageHandler numbers. Constructing a named identifier adds it to the list and destroying it
 * removes it, while copies and unlisted records never join; GetRegisteredMessages keeps the first
 * record per name and reports later ones whose definition differs.
 */
#include "Runtime/BaseClasses/MessageIdentifier.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Utilities/LogAssert.h"

namespace {

// Never destroyed: identifiers are static records whose destructors may run
// after this unit's statics.
std::vector<MessageIdentifier*>& GlobalIdentifiers() {
  // Built on first use, so identifiers constructed during static initialization of other files
  // find it ready.
  static std::vector<MessageIdentifier*>* identifiers = new std::vector<MessageIdentifier*>;
  return *identifiers;
}

// The engine's fixed source name and lines for the conflict reports.
void ReportConflict(const std::string& message, int line) {
  ReportLogMessageString(message, 0, "Runtime/BaseClasses/MessageIdentifier", line, kError);
}

bool SameScriptParameter(const char* a, const char* b) {
  // Two null names match; one null and one set name differ.
  if (a == nullptr || b == nullptr) return a == b;
  return std::strcmp(a, b) == 0;
}

}  // namespace

MessageIdentifier::MessageIdentifier(const char* name, int messageOptions, int parameterClass,
                                     const char* scriptParameter)
    : messageName(name),
      scriptParameterName(scriptParameter),
      messageID(-1),
      parameterClassID(parameterClass),
      options(messageOptions),
      m_InGlobalList(true) {
  GlobalIdentifiers().push_back(this);
}

MessageIdentifier::MessageIdentifier(Unlisted)
    : messageName(nullptr),
      scriptParameterName(nullptr),
      messageID(-1),
      parameterClassID(0),
      options(kNoOptions),
      m_InGlobalList(false) {}

MessageIdentifier::MessageIdentifier(const MessageIdentifier& other)
    : messageName(other.messageName),
      scriptParameterName(other.scriptParameterName),
      messageID(other.messageID),
      parameterClassID(other.parameterClassID),
      options(other.options),
      m_InGlobalList(false) {}

// m_InGlobalList is left as it was: a listed record stays listed after assignment.
MessageIdentifier& MessageIdentifier::operator=(const MessageIdentifier& other) {
  messageName = other.messageName;
  scriptParameterName = other.scriptParameterName;
  messageID = other.messageID;
  parameterClassID = other.parameterClassID;
  options = other.options;
  return *this;
}

MessageIdentifier::~MessageIdentifier() {
  if (!m_InGlobalList) return;
  std::vector<MessageIdentifier*>& identifiers = GlobalIdentifiers();
  // Removes every entry equal to this pointer.
  identifiers.erase(std::remove(identifiers.begin(), identifiers.end(), this), identifiers.end());
}

const std::vector<MessageIdentifier*>& MessageIdentifier::GetAllIdentifiers() { return GlobalIdentifiers(); }

MessageIdentifier::SortedMessages MessageIdentifier::GetRegisteredMessages(bool notification) {
  SortedMessages sorted;
  for (const MessageIdentifier* identifier : GlobalIdentifiers()) {
    if (((identifier->options & kUseNotificationManager) != 0) != notification) continue;
    // emplace copies the record only when the name is new; otherwise inserted.first points at the
    // record already kept.
    auto inserted = sorted.emplace(identifier->messageName, *identifier);
    if (inserted.second) continue;
    const MessageIdentifier& first = inserted.first->second;
    const std::string conflict = std::string("There are conflicting definitions of the message: ") +
                                 identifier->messageName +
                                 ". The parameter of one message has to be the same across all definitions of "
                                 "that message.";
    // Each differing field is reported on its own: two OnFoo records declaring int and bool give
    // one report, and the first record stays.
    if (first.parameterClassID != identifier->parameterClassID) ReportConflict(conflict, 55);
    if (!SameScriptParameter(first.scriptParameterName, identifier->scriptParameterName)) ReportConflict(conflict, 63);
    if (first.options != identifier->options)
      ReportConflict(std::string("There are conflicting options of the message: ") + identifier->messageName, 70);
  }
  return sorted;
}
