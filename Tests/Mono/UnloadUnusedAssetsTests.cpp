// Unloading unused assets with the managed runtime: what script fields hold
// stays, and its wrappers still answer as alive afterwards; a scriptable
// object that nothing holds runs its disable handler and is unloaded.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Tests/Mono/MonoTestEnvironment.h"

namespace {

// The bundle holds the script asset 200 for Kept. TakeRecord at the end of SetUp clears whatever
// loading recorded, so each test's first TakeRecord shows only its own calls.
class UnloadScriptTest : public ScriptBundleTest {
 protected:
  void SetUp() override {
    ScriptBundleTest::SetUp();
    ASSERT_EQ(LoadManagers(Build("unload", ScriptJSON(200, "Kept"), {200})), "");
    LoadObjects({200});
    TakeRecord();
  }
  void TearDown() override {
    // Keeper drops what it holds before the base teardown unloads the bundle.
    CallTestScriptStatic("Keeper", "Drop", nullptr);
    ScriptBundleTest::TearDown();
  }

  // Gives 0 unless exactly one MonoBehaviour exists, so a second behaviour fails the test's
  // non-zero check.
  static int KeptBehaviourID() {
    std::vector<int> ids;
    Object::FindObjectIDsOfClass(ClassID(MonoBehaviour), &ids);
    return ids.size() == 1 ? ids[0] : 0;
  }
};

}  // namespace

TEST_F(UnloadScriptTest, AnAssetHeldByAScriptFieldStaysAndItsWrapperStaysAlive) {
  // The text asset is created directly. After Hold, the script field is its only holder, and the
  // unload must keep it.
  Object* text = Object::CreateInstance(ClassID(TextAsset));
  const int id = text->GetInstanceID();
  void* arguments[] = {ObjectToScriptingObject(text)};
  ASSERT_NE(arguments[0], nullptr);
  CallTestScriptStatic("Keeper", "Hold", arguments);

  GarbageCollectSharedAssets(true);
  ASSERT_EQ(IDToPointer(id), text);
  ASSERT_NE(text->GetManagedWrapper(), nullptr);
  EXPECT_TRUE(IsScriptingObjectAlive(text->GetManagedWrapper()));
  EXPECT_EQ(ScriptingObjectToObject(text->GetManagedWrapper()), text);
}

TEST_F(UnloadScriptTest, AScriptableObjectStaysWhileHeldAndRunsOnDisableBeforeItIsUnloaded) {
  CallTestScriptStatic("Keeper", "MakeKept", nullptr);
  const int id = KeptBehaviourID();
  ASSERT_NE(id, 0);
  EXPECT_EQ(TakeRecord(), "Kept.OnEnable");

  // While Keeper holds the object, the unload must keep it and its managed instance, and no
  // handler must run.
  GarbageCollectSharedAssets(true);
  MonoBehaviour* kept = dynamic_korvo_cast<MonoBehaviour>(IDToPointer(id));
  ASSERT_NE(kept, nullptr);
  EXPECT_TRUE(IsScriptingObjectAlive(kept->GetInstance()));
  EXPECT_EQ(TakeRecord(), "");
  MonoObject* alive = CallTestScriptStatic("Keeper", "HeldIsAlive", nullptr);
  ASSERT_NE(alive, nullptr);
  EXPECT_TRUE(*static_cast<bool*>(mono_object_unbox(alive)));

  // Let go: the disable handler runs before the object leaves memory.
  CallTestScriptStatic("Keeper", "Drop", nullptr);
  // Once dropped, PrepareForUnload succeeds and records the disable handler's call.
  EXPECT_TRUE(kept->PrepareForUnload());
  EXPECT_EQ(TakeRecord(), "Kept.OnDisable");
}
