/*
 * Routes notifications about a target object to the callbacks registered under that object's
 * instance id. The constructor numbers the notification messages by their position in the
 * name-sorted registry and creates one multimap per message. TableFor maps a message id to its
 * table. AddObserver, RemoveObserver and PostNotification all go through TableFor, keying entries
 * by the target's instance id, or 0 when there is no target.
 */
#include "Runtime/BaseClasses/NotificationManager.h"

#include <iterator>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/ObjectSerialize.h"

IMPLEMENT_CLASS(NotificationManager)

NotificationManager::NotificationManager(BaseAllocator* allocator, ObjectCreationMode mode)
    : GlobalGameManager(allocator, mode) {
  // The registered messages come sorted by name; a message's distance from begin becomes its id,
  // so the third name gets id 2.
  const MessageIdentifier::SortedMessages notifications = MessageIdentifier::GetRegisteredMessages(true);
  m_Tables.resize(notifications.size());
  for (MessageIdentifier* identifier : MessageIdentifier::GetAllIdentifiers()) {
    // Only identifiers flagged for this manager receive an id here; the others are left as they
    // are.
    if (!(identifier->options & MessageIdentifier::kUseNotificationManager)) continue;
    auto it = notifications.find(identifier->messageName);
    if (it != notifications.end()) identifier->messageID = static_cast<int>(std::distance(notifications.begin(), it));
  }
}

NotificationManager::ObserverTable* NotificationManager::TableFor(const MessageIdentifier& message) {
  // The unsigned cast turns a negative id into a huge value, so one comparison rejects both
  // negative and too-large ids.
  if (static_cast<unsigned>(message.messageID) >= m_Tables.size()) return nullptr;
  return &m_Tables[message.messageID];
}

void NotificationManager::AddObserver(const MessageIdentifier& message, ObserverCallback callback, void* userData,
                                      Object* target) {
  ObserverTable* table = TableFor(message);
  if (table == nullptr) return;
  // A multimap inserts after the entries with an equal key.
  table->insert(std::make_pair(target ? target->GetInstanceID() : 0, Observer{userData, callback}));
}

bool NotificationManager::RemoveObserver(const MessageIdentifier& message, void* userData) {
  ObserverTable* table = TableFor(message);
  if (table == nullptr) return false;
  bool erased = false;
  for (auto it = table->begin(); it != table->end();) {
    if (it->second.userData == userData) {
      it = table->erase(it);
      erased = true;
    } else {
      ++it;
    }
  }
  return erased;
}

void NotificationManager::PostNotification(const MessageIdentifier& message, Object* target) {
  ObserverTable* table = TableFor(message);
  if (table == nullptr) return;
  const int key = target ? target->GetInstanceID() : 0;
  auto range = table->equal_range(key);
  if (range.first == range.second) return;
  // Every observer relies on hearing of its target; callbacks may add or
  // remove observers, so walk a snapshot and skip entries removed meanwhile.
  std::vector<Observer> observers;
  for (auto it = range.first; it != range.second; ++it) observers.push_back(it->second);
  for (size_t i = 0; i < observers.size(); ++i) {
    // The first snapshot entry was just read from the table; later ones run only if an entry with
    // the same user data and callback is still under the key.
    if (i > 0) {
      bool stillObserving = false;
      auto now = table->equal_range(key);
      for (auto it = now.first; it != now.second && !stillObserving; ++it)
        stillObserving = it->second.userData == observers[i].userData && it->second.callback == observers[i].callback;
      if (!stillObserving) continue;
    }
    observers[i].callback(target, observers[i].userData);
  }
}

NotificationManager* GetNotificationManager() {
  return static_cast<NotificationManager*>(GetManagerFromContext(ManagerContext::kNotificationManager));
}

IMPLEMENT_OBJECT_SERIALIZE(NotificationManager)
