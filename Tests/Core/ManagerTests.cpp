/*
 * Tests the manager context, a table of slots that each record a manager class id and hold a
 * pointer to that manager. Each slot's class id must match what the registry resolves from the
 * class name, and out-of-range slots give null. Destroying an object clears every slot it was
 * stored in, even when one object fills several. The fixture registers the test classes first.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Tests/Core/BaseClassesTestClasses.h"
#include "Tests/Core/BaseClassesTestEnvironment.h"

namespace {

class ManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureTestClassesRegistered(); }
};

TEST_F(ManagerTest, SlotClassesResolveThroughTheRegistry) {
  const ManagerContext& context = GetManagerContext();
  const struct {
    int slot;
    const char* name;
  } slots[] = {{ManagerContext::kPlayerSettings, "PlayerSettings"},
               {ManagerContext::kPhysicsManager, "PhysicsManager"},
               {ManagerContext::kNotificationManager, "NotificationManager"},
               {ManagerContext::kMasterServerInterface, "MasterServerInterface"},
               {ManagerContext::kScene, "Scene"},
               {ManagerContext::kLightmapSettings, "LightmapSettings"}};
  // A class this program does not register leaves -1 (StringToClassID's answer).
  for (const auto& s : slots) EXPECT_EQ(context.m_ManagerClassIDs[s.slot], Object::StringToClassID(s.name)) << s.name;
  // In this program NotificationManager is registered with class id 52.
  EXPECT_EQ(context.m_ManagerClassIDs[ManagerContext::kNotificationManager], 52);
  // Both kManagerCount and -1 lie outside the slots and give null.
  EXPECT_EQ(GetManagerFromContext(ManagerContext::kManagerCount), nullptr);
  EXPECT_EQ(GetManagerFromContext(-1), nullptr);
}

TEST_F(ManagerTest, ADestroyedManagerLeavesEverySlotThatHeldIt) {
  TestLevelManager* level = NewTestObject<TestLevelManager>();
  SetManagerPtrInContext(ManagerContext::kScene, level);
  // The same object now fills two slots.
  SetManagerPtrInContext(ManagerContext::kHaloManager, level);
  EXPECT_EQ(GetManagerFromContext(ManagerContext::kScene), level);
  EXPECT_STREQ(level->GetName(), "TestLevelManager");
  // Destroying the object must empty both slots.
  DestroySingleObject(level);
  EXPECT_EQ(GetManagerFromContext(ManagerContext::kScene), nullptr);
  EXPECT_EQ(GetManagerFromContext(ManagerContext::kHaloManager), nullptr);
}

}  // namespace
