// Script assets: classification of their classes, the lifecycle slots and
// the message slots with their signature errors, and the script lookups.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScript.h"
#include "Tests/Mono/MonoTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

class ScriptTableTest : public ScriptBundleTest {
 protected:
  // Script assets for the classes, path ids 200 on, loaded in order.
  void LoadScripts(const std::vector<std::string>& classes) {
    std::string objects;
    std::vector<int> ids;
    for (size_t i = 0; i < classes.size(); ++i) {
      objects += (objects.empty() ? "" : ", ") + ScriptJSON(200 + int(i), classes[i]);
      ids.push_back(200 + int(i));
    }
    ASSERT_EQ(LoadManagers(Build("scripts", objects, ids)), "");
    LoadObjects(ids);
  }
  // index is the position in the LoadScripts list, so Script(0) is the asset at path id 200.
  MonoScript& Script(int index) { return *static_cast<MonoScript*>(Find(200 + index)); }
  // Message slots come after MonoScript::kMessageSlotBase, one per message id.
  static int MessageSlot(const MessageIdentifier& message) { return MonoScript::kMessageSlotBase + message.messageID; }
};

TEST_F(ScriptTableTest, BadSignaturesAreReportedAndLeaveOnlyTheirSlotEmpty) {
  ConsoleCapture console;
  LoadScripts({"BadSignatures"});
  MonoScript& script = Script(0);
  EXPECT_EQ(script.GetScriptKind(), MonoScript::kBehaviourScript);
  // Each signature error must be reported exactly once.
  for (const char* error :
       {"Script error: Update() can not be a coroutine.", "Script error: Awake() can not take parameters.",
        "Script error: OnTriggerEnter\nThis message parameter has to be of type: Collider\nThe message will be ignored.",
        "Script error: OnBecameVisible\nThe message may not have any parameters.\nThe message will be ignored.",
        "Script error: OnApplicationFocus\nThe message must have 0 or 1 parameters.\nThe message will be ignored.",
        "Script error: OnRenderImage.\nThe function must have exactly 2 parameters.\nThe function will be ignored."})
    EXPECT_EQ(console.Count(error), 1) << error << "\n" << console.Text();
  // Every rejected method leaves its slot empty, and Start's slot stays empty as well, because the
  // script's Start is a coroutine.
  for (int slot : {int(MonoScript::kUpdate), int(MonoScript::kAwake), int(MonoScript::kRenderImage),
                   int(MonoScript::kStart), MessageSlot(kTriggerEnter), MessageSlot(kBecameVisible),
                   MessageSlot(kApplicationFocus)})
    EXPECT_EQ(script.GetMethod(slot), nullptr) << slot;
  // A coroutine Start fills only the coroutine slot.
  EXPECT_NE(script.GetMethod(MonoScript::kCoroutineStart), nullptr);
}

TEST_F(ScriptTableTest, GoodSignaturesFillTheirSlots) {
  ConsoleCapture console;
  LoadScripts({"GoodSignatures"});
  MonoScript& script = Script(0);
  for (int slot : {int(MonoScript::kStart), int(MonoScript::kCoroutineStart), int(MonoScript::kRenderImage),
                   MessageSlot(kTriggerEnter), MessageSlot(kApplicationPause), MessageSlot(kCollisionStay),
                   MessageSlot(kCollisionEnter)})
    EXPECT_NE(script.GetMethod(slot), nullptr) << slot;
  // The entry table holds the same Start as the method slot.
  EXPECT_NE(script.GetEntries()[MonoScript::kStart], nullptr);
  EXPECT_EQ(console.Count("Script error"), 0) << console.Text();
}

TEST_F(ScriptTableTest, ClassesAreClassifiedAndDerivedMethodsHideBaseOnes) {
  // NoSuchClass names no class, so its asset is classified as class not found rather than failing
  // to load.
  LoadScripts({"DerivedScript", "AbstractScript", "NotAScript", "NoSuchClass", "Settings"});
  EXPECT_EQ(Script(0).GetScriptKind(), MonoScript::kBehaviourScript);
  EXPECT_EQ(Script(1).GetScriptKind(), MonoScript::kAbstractClass);
  EXPECT_EQ(Script(2).GetScriptKind(), MonoScript::kNotAScriptClass);
  EXPECT_EQ(Script(3).GetScriptKind(), MonoScript::kClassNotFound);
  EXPECT_EQ(Script(4).GetScriptKind(), MonoScript::kScriptableObjectScript);
  // DerivedScript's own Shared must be found rather than the base's, while a method that only the
  // base defines is still found through the derived class.
  MonoMethod* shared = Script(0).FindMethod("Shared");
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(mono_class_get_name(mono_method_get_class(shared)), std::string("DerivedScript"));
  EXPECT_NE(Script(0).FindMethod("OnlyInBase"), nullptr);
  // Editor scripts are no script components.
  Script(0).SetEditorScript(true);
  // Init with the same class now fails and reclassifies the asset.
  EXPECT_FALSE(Script(0).Init(Script(0).GetClass()));
  EXPECT_EQ(Script(0).GetScriptKind(), MonoScript::kNotAScriptClass);
}

TEST_F(ScriptTableTest, LookupsFindScriptsByClassAndDropStaleReferences) {
  LoadScripts({"Lifecycle", "Receiver"});
  MonoManager* manager = GetMonoManager();
  EXPECT_EQ(manager->FindScriptByClassName("Receiver"), &Script(1));
  EXPECT_EQ(manager->FindScriptByClass(Script(0).GetClass()), &Script(0));
  // After the asset is destroyed, its name lookup returns null and the manager's script list
  // shrinks from two to one.
  DestroySingleObject(&Script(0));
  EXPECT_EQ(manager->FindScriptByClassName("Lifecycle"), nullptr);
  EXPECT_EQ(manager->GetScripts().size(), 1u);
}

TEST_F(ScriptTableTest, AScriptableObjectMadeWithNewGetsItsNativeSideOnEnableThenAwake) {
  LoadScripts({"Settings"});
  ConsoleCapture console;
  // Clears the call record, so the record taken next holds only what Make caused.
  TakeRecord();
  CallTestScriptStatic("SettingsMaker", "Make", nullptr);
  EXPECT_EQ(TakeRecord(), "Settings.OnEnable Settings.Awake made:True");
  EXPECT_EQ(console.Count("KorvoTests.Settings must be instantiated using the ScriptableObject.CreateInstance method "
                          "instead of new Settings."),
            1)
      << console.Text();
  // The object made with new still gets a native object: exactly one exists afterwards.
  EXPECT_EQ(Object::FindObjectsOfClass(ClassID(MonoBehaviour), nullptr), 1);
}

}  // namespace
