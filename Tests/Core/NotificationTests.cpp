/*
 * Checks that the notification manager calls the observers registered for a target, or for a null
 * target, when a notification is posted for it. Each test gets a new NotificationManager object,
 * installed in the manager context and destroyed in TearDown. Observers are Observer records
 * passed as user data to the Heard callback. Heard appends "name:instanceID" to a log that the
 * tests compare with strings built by Expect, and an observer may also remove another one from
 * inside the callback.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Tests/Core/BaseClassesTestClasses.h"
#include "Tests/Core/BaseClassesTestEnvironment.h"

namespace {

// User data for Heard. All observers of a test point at the same log, and manager is needed only
// when removeOnCall is set.
struct Observer {
  std::string name;
  std::vector<std::string>* log;
  NotificationManager* manager = nullptr;
  Observer* removeOnCall = nullptr;  // an observer this one unregisters when called
};

// Callback passed to AddObserver. It logs the observer's name with the target's instance id, 0 for
// a null target, and can then unregister another observer while the post is still running.
void Heard(Object* target, void* userData) {
  Observer* observer = static_cast<Observer*>(userData);
  observer->log->push_back(observer->name + ":" + std::to_string(target ? target->GetInstanceID() : 0));
  if (observer->removeOnCall) observer->manager->RemoveObserver(kDestroyedComponent, observer->removeOnCall);
}

class NotificationTest : public ::testing::Test {
 protected:
  // Installing the new manager in the context is what makes GetNotificationManager return it. It
  // is also the manager that a destroyed component posts to, as the destruction check shows.
  void SetUp() override {
    EnsureTestClassesRegistered();
    manager = NewTestObject<NotificationManager>();
    SetManagerPtrInContext(ManagerContext::kNotificationManager, manager);
  }
  void TearDown() override { DestroySingleObject(manager); }

  // Builds the same "name:id" string that Heard logs, so expectations and log entries match in
  // format.
  std::string Expect(const char* name, const Object* target) {
    return std::string(name) + ":" + std::to_string(target ? target->GetInstanceID() : 0);
  }

  NotificationManager* manager = nullptr;
  std::vector<std::string> log;
};

TEST_F(NotificationTest, TheNotificationGetsItsIdFromTheManager) {
  // The notification's id is 0 in the notification manager's own numbering, which is separate from
  // the message handler's ids.
  EXPECT_EQ(kDestroyedComponent.messageID, 0);
  EXPECT_EQ(GetNotificationManager(), manager);
}

TEST_F(NotificationTest, EveryObserverOfATargetHearsOfIt) {
  SiblingComponent* target = NewTestObject<SiblingComponent>();
  SiblingComponent* bystander = NewTestObject<SiblingComponent>();
  Observer first{"first", &log}, second{"second", &log}, third{"third", &log}, general{"general", &log};
  // Registration order is first, general, second, third; general watches a null target.
  manager->AddObserver(kDestroyedComponent, &Heard, &first, target);
  manager->AddObserver(kDestroyedComponent, &Heard, &general, nullptr);
  manager->AddObserver(kDestroyedComponent, &Heard, &second, target);
  manager->AddObserver(kDestroyedComponent, &Heard, &third, target);

  // Only the observers of this target are called, in the order they were added. general,
  // registered for null, is not called for a specific target.
  manager->PostNotification(kDestroyedComponent, target);
  EXPECT_EQ(log,
            (std::vector<std::string>{Expect("first", target), Expect("second", target), Expect("third", target)}));

  log.clear();
  // A target with no observers calls nobody, and posting for null reaches only general.
  manager->PostNotification(kDestroyedComponent, bystander);
  EXPECT_TRUE(log.empty());
  manager->PostNotification(kDestroyedComponent, nullptr);
  EXPECT_EQ(log, std::vector<std::string>{"general:0"});

  // Removal drops an observer under every target.
  manager->AddObserver(kDestroyedComponent, &Heard, &second, bystander);
  // The first removal reports true. The second reports false, because nothing is left to remove.
  EXPECT_TRUE(manager->RemoveObserver(kDestroyedComponent, &second));
  EXPECT_FALSE(manager->RemoveObserver(kDestroyedComponent, &second));
  log.clear();
  manager->PostNotification(kDestroyedComponent, target);
  manager->PostNotification(kDestroyedComponent, bystander);
  EXPECT_EQ(log, (std::vector<std::string>{Expect("first", target), Expect("third", target)}));

  log.clear();
  // The expectation is built before destruction, because Expect reads target's instance id and the
  // object is gone afterwards.
  const std::vector<std::string> expected{Expect("first", target), Expect("third", target)};
  DestroySingleObject(target);  // a component's destructor posts for itself
  EXPECT_EQ(log, expected);
  DestroySingleObject(bystander);
}

TEST_F(NotificationTest, AnObserverRemovedDuringAPostIsNotCalled) {
  SiblingComponent* target = NewTestObject<SiblingComponent>();
  Observer first{"first", &log}, second{"second", &log}, third{"third", &log};
  first.manager = manager;
  // first removes second from inside its own callback, so second must be skipped during the same
  // post while third is still called.
  first.removeOnCall = &second;
  manager->AddObserver(kDestroyedComponent, &Heard, &first, target);
  manager->AddObserver(kDestroyedComponent, &Heard, &second, target);
  manager->AddObserver(kDestroyedComponent, &Heard, &third, target);
  manager->PostNotification(kDestroyedComponent, target);
  EXPECT_EQ(log, (std::vector<std::string>{Expect("first", target), Expect("third", target)}));
  // The remaining observers are removed before the target is destroyed, so the destructor's post
  // calls none of them.
  manager->RemoveObserver(kDestroyedComponent, &first);
  manager->RemoveObserver(kDestroyedComponent, &third);
  DestroySingleObject(target);
}

}  // namespace
