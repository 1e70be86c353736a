// Level files the player did not write: each is built by korvo-bundle, its
// game object is read through the persistent manager (consistency repairs,
// then PostLoad) and destroyed with its hierarchy. Nothing may crash, the
// repair is reported, and what is left is a sound scene.
#include <gtest/gtest.h>

#include <memory>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/ObjectLookup.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Tests/Persistent/PersistentTestEnvironment.h"
#include "Tests/Support/ConsoleCapture.h"

namespace {

// One row of the parameterized test: a name for the test and its bundle file, a list of level
// objects to splice into the bundle, and a substring that the console output captured during the
// read must contain.
struct HostileLevel {
  // Passed to gtest as the parameter name by the lambda in INSTANTIATE_TEST_SUITE_P, so it must be
  // a valid gtest name (letters, digits and underscores only) and unique within the table.
  const char* name;
  // The level's objects; path id 101 is the game object that is read (the
  // global managers hold the first path ids of mainData).
  const char* objects;
  // A report the repair must give.
  const char* report;
};

// A game object (path id 101) with its transform (path id 102) and whatever else
// the row needs.
const HostileLevel kHostileLevels[] = {
    {"ComponentEntryNamesATextAsset",
     R"({"class": "GameObject", "pathID": 101, "fields": {"m_Name": "G", "m_Component": [
          {"first": 4, "second": {"m_PathID": 102}}, {"first": 114, "second": {"m_PathID": 103}}]}},
        {"class": "Transform", "pathID": 102, "fields": {"m_GameObject": {"m_PathID": 101}}},
        {"class": "TextAsset", "pathID": 103, "fields": {"m_Name": "notes"}})",
     "Failed to load component"},
    {"TransformEntryIsAnotherGameObject",
     R"({"class": "GameObject", "pathID": 101, "fields": {"m_Name": "G", "m_Component": [
          {"first": 4, "second": {"m_PathID": 103}}]}},
        {"class": "Transform", "pathID": 102, "fields": {"m_GameObject": {"m_PathID": 101}}},
        {"class": "GameObject", "pathID": 103, "fields": {"m_Name": "Other"}})",
     "Failed to load component"},
    {"FatherIsATextAsset",
     R"({"class": "GameObject", "pathID": 101, "fields": {"m_Name": "G", "m_Component": [
          {"first": 4, "second": {"m_PathID": 102}}]}},
        {"class": "Transform", "pathID": 102, "fields": {"m_GameObject": {"m_PathID": 101}, "m_Father": {"m_PathID": 103}}},
        {"class": "TextAsset", "pathID": 103, "fields": {"m_Name": "notes"}})",
     "CheckConsistency: Transform father is not a Transform"},
    {"TransformIsItsOwnFather",
     R"({"class": "GameObject", "pathID": 101, "fields": {"m_Name": "G", "m_Component": [
          {"first": 4, "second": {"m_PathID": 102}}]}},
        {"class": "Transform", "pathID": 102, "fields": {"m_GameObject": {"m_PathID": 101}, "m_Father": {"m_PathID": 102},
          "m_Children": [{"m_PathID": 102}]}})",
     "CheckConsistency: Transform is its own ancestor. Removing its father!"},
    {"TwoTransformsAreEachOthersFather",
     R"({"class": "GameObject", "pathID": 101, "fields": {"m_Name": "G", "m_Component": [
          {"first": 4, "second": {"m_PathID": 102}}]}},
        {"class": "Transform", "pathID": 102, "fields": {"m_GameObject": {"m_PathID": 101}, "m_Father": {"m_PathID": 104},
          "m_Children": [{"m_PathID": 104}]}},
        {"class": "GameObject", "pathID": 103, "fields": {"m_Name": "H", "m_Component": [
          {"first": 4, "second": {"m_PathID": 104}}]}},
        {"class": "Transform", "pathID": 104, "fields": {"m_GameObject": {"m_PathID": 103}, "m_Father": {"m_PathID": 102},
          "m_Children": [{"m_PathID": 102}]}})",
     "CheckConsistency: Transform is its own ancestor. Removing its father!"},
    {"ComponentListedTwice",
     R"({"class": "GameObject", "pathID": 101, "fields": {"m_Name": "G", "m_Component": [
          {"first": 4, "second": {"m_PathID": 102}}, {"first": 4, "second": {"m_PathID": 102}}]}},
        {"class": "Transform", "pathID": 102, "fields": {"m_GameObject": {"m_PathID": 101}}})",
     "is listed twice on the game object. Removing the second entry!"},
    {"ChildListedTwice",
     R"({"class": "GameObject", "pathID": 101, "fields": {"m_Name": "G", "m_Component": [
          {"first": 4, "second": {"m_PathID": 102}}]}},
        {"class": "Transform", "pathID": 102, "fields": {"m_GameObject": {"m_PathID": 101},
          "m_Children": [{"m_PathID": 104}, {"m_PathID": 104}]}},
        {"class": "GameObject", "pathID": 103, "fields": {"m_Name": "Child", "m_Component": [
          {"first": 4, "second": {"m_PathID": 104}}]}},
        {"class": "Transform", "pathID": 104, "fields": {"m_GameObject": {"m_PathID": 103}, "m_Father": {"m_PathID": 102}}})",
     "CheckConsistency: Transform child is listed twice"},
    // The loop lies in the child's list: only the child's own check breaks it.
    {"ChildListsItsFatherAsItsChild",
     R"({"class": "GameObject", "pathID": 101, "fields": {"m_Name": "G", "m_Component": [
          {"first": 4, "second": {"m_PathID": 102}}]}},
        {"class": "Transform", "pathID": 102, "fields": {"m_GameObject": {"m_PathID": 101},
          "m_Children": [{"m_PathID": 104}]}},
        {"class": "GameObject", "pathID": 103, "fields": {"m_Name": "Child", "m_Component": [
          {"first": 4, "second": {"m_PathID": 104}}]}},
        {"class": "Transform", "pathID": 104, "fields": {"m_GameObject": {"m_PathID": 103}, "m_Father": {"m_PathID": 102},
          "m_Children": [{"m_PathID": 102}]}})",
     "CheckConsistency: Transform child has another parent"},
    {"ChildDoesNotResolve",
     R"({"class": "GameObject", "pathID": 101, "fields": {"m_Name": "G", "m_Component": [
          {"first": 4, "second": {"m_PathID": 102}}]}},
        {"class": "Transform", "pathID": 102, "fields": {"m_GameObject": {"m_PathID": 101},
          "m_Children": [{"m_PathID": 199}]}})",
     "CheckConsistency: Transform child can't be loaded"},
    {"LayerOutOfRange",
     R"({"class": "GameObject", "pathID": 101, "fields": {"m_Name": "G", "m_Layer": 40, "m_Component": [
          {"first": 4, "second": {"m_PathID": 102}}]}},
        {"class": "Transform", "pathID": 102, "fields": {"m_GameObject": {"m_PathID": 101}}})",
     "A game object can only be in one layer. The layer needs to be in the range [0...31]"},
};

// Each test gets its own PathNamePersistentManager, created after the test classes are registered
// and destroyed in TearDown.
class HostileLevelTest : public ::testing::TestWithParam<HostileLevel> {
 protected:
  void SetUp() override {
    EnsurePersistentTestClassesRegistered();
    m_Manager.reset(new PathNamePersistentManager(2));
  }
  // Every object is deleted while the manager still exists, and only then is the manager dropped.
  void TearDown() override {
    DeleteAllObjects();
    m_Manager.reset();
  }

  std::unique_ptr<PathNamePersistentManager> m_Manager;
};

}  // namespace

TEST_P(HostileLevelTest, IsRepairedOnLoadAndDestroyedWithoutHarm) {
  const HostileLevel& level = GetParam();
  // level.objects is a comma-separated run of JSON objects with no brackets, so the code wraps it
  // in the levels array: "[" before it and "]}]}" after it. The returned string is the bundle's
  // path prefix, which is why "/mainData" is appended to it below.
  const std::string data = WriteTestBundle(*m_Manager, std::string("hostile-") + level.name,
                                           std::string(R"({"globalManagers": [{"class": "PlayerSettings"}],
                                              "levels": [{"objects": [)") +
                                               level.objects + "]}]}");
  // This only maps the (file, path id) pair to an instance id. The object is not read yet, so a
  // nonzero id says nothing about whether the level's data is usable.
  const int id = m_Manager->GetInstanceIDFromPathAndPathID(data + "/mainData", 101);
  ASSERT_NE(id, 0);

  // The capture must start before InstanceIDToObject, because the repair messages are printed
  // while the object is read.
  ConsoleCapture capture;
  // The read happens here, on demand. It runs the consistency repairs and then PostLoad.
  Object* object = InstanceIDToObject(id);
  ASSERT_NE(object, nullptr);
  // The class is checked first because the static_cast on the next line would be unchecked.
  ASSERT_TRUE(object->IsDerivedFrom(ClassID(GameObject)));
  Korvo::GameObject& gameObject = *static_cast<Korvo::GameObject*>(object);
  EXPECT_NE(capture.Text().find(level.report), std::string::npos) << capture.Text();

  // What is left is sound: a transform that is the game object's own, a layer
  // in range, a father chain without the transform itself.
  EXPECT_LT(gameObject.GetLayer(), 32u);
  // This is an ASSERT and not an EXPECT because the lines that follow dereference the transform.
  Transform* transform = gameObject.QueryComponent<Transform>();
  ASSERT_NE(transform, nullptr);
  // The transform must point back at this game object. In TransformEntryIsAnotherGameObject, for
  // example, the listed component is a second GameObject, and the row only passes if what remains
  // is the game object's own transform.
  EXPECT_EQ(&transform->GetGameObject(), &gameObject);
  // The walk is capped at 8 steps, so a loop that survives the repair ends the walk instead of
  // hanging it. For TwoTransformsAreEachOthersFather left unrepaired, the chain 102→104→102 would
  // meet the transform itself at the second step and then run into the cap.
  int depth = 0;
  for (Transform* father = transform->GetParent(); father && depth < 8; father = father->GetParent(), ++depth)
    EXPECT_NE(father, transform);
  // No row builds a chain deeper than two, so reaching 8 can only come from a cycle that does not
  // include the transform itself.
  EXPECT_LT(depth, 8);

  // This destroys the game object together with its hierarchy.
  DestroyObjectImmediate(&gameObject);
  // IDToPointer only looks at memory. InstanceIDToObject would read the object again from the
  // bundle, so it could not show that the destroy left nothing behind.
  EXPECT_EQ(IDToPointer(id), nullptr);
}

// Each row of kHostileLevels becomes one test instance, named after its name field.
INSTANTIATE_TEST_SUITE_P(Files, HostileLevelTest, ::testing::ValuesIn(kHostileLevels),
                         [](const ::testing::TestParamInfo<HostileLevel>& info) { return info.param.name; });
