// Game objects and components made for scripts, and the download feed:
// the poll that waits for a download and the estimate of the time left.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Export/GameObjectExport.h"
#include "Runtime/Input/DelayedCallManager.h"
#include "Runtime/Misc/WebDownload.h"
#include "Runtime/Mono/DownloadFeed.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Tests/Mono/MonoTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

// Stands in for a real download: it has no data, IsDone reports the public done flag so a test can
// finish the download between frames, and the destructor increments the caller's counter so a test
// can see exactly when the object is deleted.
class FakeDownload : public WebDownload {
 public:
  explicit FakeDownload(int* deleted) : m_Deleted(deleted) {}
  ~FakeDownload() override { ++*m_Deleted; }
  const uint8_t* GetData() const override { return nullptr; }
  size_t GetSize() const override { return 0; }
  std::string GetURL() const override { return "http://localhost/fake"; }
  bool IsDone() const override { return done; }
  bool done = false;

 private:
  int* m_Deleted;
};

// Records what the poll did with its user data: how often the done callback ran, the owner it was
// given, and how often cleanup ran.
struct Waiter {
  int called = 0;
  int cleaned = 0;
  Object* owner = nullptr;
};
// Done callback handed to CallWhenDone; userData is the Waiter that was passed with it.
void OnDone(Object* owner, void* userData) {
  Waiter* waiter = static_cast<Waiter*>(userData);
  ++waiter->called;
  waiter->owner = owner;
}
// Cleanup callback; a test expects it once per poll, both after the done callback and when the
// poll ends without calling back.
void OnCleanup(void* userData) { ++static_cast<Waiter*>(userData)->cleaned; }

class ScriptExportTest : public ScriptBundleTest {
 protected:
  void SetUp() override {
    ScriptBundleTest::SetUp();
    // Each test needs the managers of the built "export" bundle; an empty string from LoadManagers
    // means they loaded.
    ASSERT_EQ(LoadManagers(Build("export", "", {})), "");
  }
};

TEST_F(ScriptExportTest, ScriptsMakeNamedGameObjectsWithATransform) {
  // With no name, the game object gets the default name and one component, its Transform.
  Korvo::GameObject* unnamed = CreateGameObjectFromScript(nullptr);
  ASSERT_NE(unnamed, nullptr);
  EXPECT_STREQ(unnamed->GetName(), "New Game Object");
  ASSERT_EQ(unnamed->GetComponentCount(), 1);
  EXPECT_EQ(unnamed->GetComponentClassIDAtIndex(0), ClassID(Transform));

  void* arguments[1] = {ManagedString("Made")};
  MonoObject* wrapper = CallTestScriptStatic("GameObjects", "Make", arguments);
  Korvo::GameObject* made = ScriptingObjectTo<Korvo::GameObject>(wrapper);
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->GetName(), "Made");
  EXPECT_EQ(made->GetManagedWrapper(), wrapper);
}

TEST_F(ScriptExportTest, AComponentByTypeOfAnUnknownScriptGetsANewScriptAsset) {
  ConsoleCapture console;
  Korvo::GameObject* gameObject = CreateGameObjectFromScript(nullptr);
  MonoClass* klass = GetMonoManager()->FindClassInImages("KorvoTests", "AddedByType");
  ASSERT_NE(klass, nullptr);
  // Before the add, no script asset exists for AddedByType; the add must create one.
  ASSERT_EQ(GetMonoManager()->FindScriptByClass(klass), nullptr);
  MonoObject* type = reinterpret_cast<MonoObject*>(mono_type_get_object(mono_domain_get(), mono_class_get_type(klass)));
  MonoObject* component = AddComponentWithType(*gameObject, type);
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(mono_object_get_class(component), klass);
  EXPECT_NE(GetMonoManager()->FindScriptByClass(klass), nullptr);
  // An engine class by type, and a type that names nothing.
  MonoClass* camera = GetMonoManager()->FindClassInImages("KorvoEngine", "Transform");
  MonoObject* transformType =
      reinterpret_cast<MonoObject*>(mono_type_get_object(mono_domain_get(), mono_class_get_type(camera)));
  EXPECT_EQ(AddComponentWithType(*gameObject, transformType), nullptr);  // one Transform only
  EXPECT_EQ(AddComponentWithType(*gameObject, nullptr), nullptr);
  EXPECT_EQ(AddComponentWithName(*gameObject, "NoSuchComponent"), nullptr);
  // Three adds above fail, but only two console reports carrying a filename are expected.
  EXPECT_EQ(console.Count("(Filename:"), 2) << console.Text();
}

TEST_F(ScriptExportTest, APollCallsBackOnceInTheFrameAfterTheDownloadIsDone) {
  Korvo::GameObject* owner = CreateGameObjectFromScript(nullptr);
  int deleted = 0;
  FakeDownload* download = new FakeDownload(&deleted);
  Waiter waiter;
  // Two frames with the download unfinished must not call back; the first frame after done is set
  // must call back exactly once and clean up, and later frames must not call again.
  CallWhenDone(download, &OnDone, owner, &waiter, &OnCleanup);
  Frame();
  Frame();
  EXPECT_EQ(waiter.called, 0);
  download->done = true;
  Frame();
  EXPECT_EQ(waiter.called, 1);
  EXPECT_EQ(waiter.owner, owner);
  EXPECT_EQ(waiter.cleaned, 1);
  Frame();
  EXPECT_EQ(waiter.called, 1);
  // The poll's share is back: the creator's release deletes the download.
  EXPECT_EQ(deleted, 0);
  download->Release();
  EXPECT_EQ(deleted, 1);
}

TEST_F(ScriptExportTest, ADoneDownloadResumesInTheNextFrameAndAGoneOwnerEndsThePoll) {
  Korvo::GameObject* owner = CreateGameObjectFromScript(nullptr);
  int deleted = 0;
  FakeDownload* download = new FakeDownload(&deleted);
  download->done = true;
  Waiter waiter;
  CallWhenDone(download, &OnDone, owner, &waiter, &OnCleanup);
  // Running the delayed calls in the same frame as CallWhenDone must not fire the callback even
  // though the download is already done; only the next Frame does.
  GetDelayedCallManager()->Update(DelayedCallManager::kRunDynamicFrameRate);
  EXPECT_EQ(waiter.called, 0);  // not in the frame of the call
  Frame();
  EXPECT_EQ(waiter.called, 1);

  // A second poll on the same download, whose owner is destroyed before the next frame: the
  // callback must not run but cleanup must, and the poll's share is still released, so the one
  // Release deletes the download.
  download->done = false;
  Waiter orphan;
  CallWhenDone(download, &OnDone, owner, &orphan, &OnCleanup);
  DestroyObjectImmediate(owner);
  Frame();
  EXPECT_EQ(orphan.called, 0);
  EXPECT_EQ(orphan.cleaned, 1);
  download->Release();
  EXPECT_EQ(deleted, 1);
}

// Each case feeds received bytes, expected bytes, start time and current time in seconds; the NaN
// check covers the zero-byte and zero-time cases, where a plain division would give 0/0.
TEST(DownloadTimeLeft, IsInfiniteUntilSomethingArrivesAndThenFollowsTheRate) {
  struct Case {
    size_t received, expected;
    double start, now;
    float seconds;
  };
  const float kInfinity = std::numeric_limits<float>::infinity();
  // Worked rows: 500 bytes in 5 s is 100 bytes a second, and 500 bytes remain, so 5 s. In the last
  // row no time has passed, so elapsed is taken as 0.1 s: 10 bytes in 0.1 s is 100 bytes a second,
  // and the remaining 10 bytes take 0.1 s.
  const Case cases[] = {
      {0, 0, 0.0, 5.0, kInfinity},     // nothing known at all
      {0, 1000, 0.0, 5.0, kInfinity},  // nothing received yet
      {0, 0, 5.0, 5.0, kInfinity},     // no time passed either
      {500, 1000, 0.0, 5.0, 5.0f},     // 100 bytes a second, 500 to go
      {1000, 1000, 0.0, 5.0, 0.0f},    // all there
      {2000, 1000, 0.0, 5.0, 0.0f},    // more than expected
      {10, 20, 5.0, 5.0, 0.1f},        // at least 0.1 s elapsed
  };
  for (const Case& c : cases) {
    const float seconds = EstimateDownloadTimeLeft(c.received, c.expected, c.start, c.now);
    EXPECT_FALSE(std::isnan(seconds)) << c.received << " of " << c.expected;
    EXPECT_FLOAT_EQ(seconds, c.seconds) << c.received << " of " << c.expected;
  }
}

}  // namespace
