#pragma once
// A named message that components receive, declared once as a static record
// with its parameter class. Message ids are assigned at start-up
// (MessageHandler::Initialize; notifications by the NotificationManager) and
// are -1 until then.
#include <map>
#include <string>
#include <vector>

class MessageIdentifier {
 public:
  enum Options {
    kNoOptions = 0,
    kSendToScripts = 1,           // a class with a default handler supports it
    kUseNotificationManager = 2,  // a notification; delivered by the NotificationManager
    kDontSendToDisabled = 4,      // not delivered to disabled script behaviours
  };

  // Appends the record to the global list of identifiers.
  MessageIdentifier(const char* name, int options = kNoOptions, int parameterClassID = 0,
                    const char* scriptParameterName = nullptr);
  // Copies are plain records; they do not join the global list.
  MessageIdentifier(const MessageIdentifier& other);
  MessageIdentifier& operator=(const MessageIdentifier& other);
  // An identifier in the global list leaves it.
  ~MessageIdentifier();

  const char* messageName;
  const char* scriptParameterName;  // managed type scripts receive instead, or null
  int messageID;
  int parameterClassID;
  int options;

  typedef std::map<std::string, MessageIdentifier> SortedMessages;
  // Every identifier of the global list whose notification bit equals the
  // flag, by name. A second identifier of a name already present is reported
  // when its definition conflicts, and the first one is kept.
  static SortedMessages GetRegisteredMessages(bool notification);
  // The global list, in declaration order.
  static const std::vector<MessageIdentifier*>& GetAllIdentifiers();

 private:
  friend class MessageHandler;
  struct Unlisted {};
  // A record that stays out of the global list.
  explicit MessageIdentifier(Unlisted);

  bool m_InGlobalList;
};
