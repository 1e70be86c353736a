#pragma once
// Delivers notification messages: a notification about one object (its
// target) goes to the observers registered for exactly that object, in the
// order they were added. In this player the only notification is
// "OnDestroyedComponent", posted by every component's destructor. A global
// manager in slot 12. Main thread only.
#include <map>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"

class NotificationManager : public GlobalGameManager {
  REGISTER_DERIVED_CLASS(NotificationManager, GlobalGameManager)
  DECLARE_OBJECT_SERIALIZE(NotificationManager)

 public:
  typedef void (*ObserverCallback)(Object* target, void* userData);

  // Assigns the notification messages their ids (their position in name
  // order) and creates one observer table per notification.
  NotificationManager(BaseAllocator* allocator, ObjectCreationMode mode);

  // Adds an observer of the message for the target (null: observers of no
  // particular object), after those already added for it.
  void AddObserver(const MessageIdentifier& message, ObserverCallback callback, void* userData, Object* target);
  // Erases every entry of the message whose user data is userData, whatever
  // its target; true when one was erased.
  bool RemoveObserver(const MessageIdentifier& message, void* userData);
  // Calls every observer of the target (null: of no particular object), in
  // the order added. Observers removed by an earlier callback of the same
  // post are not called.
  void PostNotification(const MessageIdentifier& message, Object* target);

 private:
  struct Observer {
    void* userData;
    ObserverCallback callback;
  };
  typedef std::multimap<int, Observer> ObserverTable;  // by target instance id

  ObserverTable* TableFor(const MessageIdentifier& message);

  std::vector<ObserverTable> m_Tables;  // by notification message id
};

// The manager in slot 12, or null.
NotificationManager* GetNotificationManager();

// The observer tables live only at run time: the manager stores no fields.
template <class TransferFunction>
void NotificationManager::Transfer(TransferFunction& transfer) {
  Super::Transfer(transfer);
}
