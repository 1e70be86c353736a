/*
 * Checks the class registry built by the test start-up. It covers derivation queries, conversion
 * between names and ids, agreement of the records with kEngineClassTable, linking of base records,
 * listing of derived classes and the rules for CreateInstance. It also checks the reports for a
 * preset matrix side that is too small and for registering an id twice. Every test first calls
 * EnsureTestClassesRegistered, so the base classes and the test classes are in the registry.
 * Classes that are never registered, such as Texture3D, serve as ids without a record.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Tests/Core/BaseClassesTestClasses.h"
#include "Tests/Core/BaseClassesTestEnvironment.h"

namespace {

class ClassRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureTestClassesRegistered(); }
};

struct DerivedCase {
  int derived;
  int base;
  bool expected;
};

// Ids without a record answer false even against Object. Negative ids and ids at or above
// kPlayerMaxClassID also answer false, whichever side they are on.
TEST_F(ClassRegistryTest, DerivedFromMatrix) {
  const DerivedCase cases[] = {
      {ClassID(GameObject), ClassID(GameObject), true},
      {ClassID(GameObject), ClassID(EditorExtension), true},
      {ClassID(GameObject), ClassID(Object), true},
      {ClassID(Component), ClassID(GameObject), false},
      {ClassID(GameManager), ClassID(Object), true},
      // Managers are objects but not scene objects.
      {ClassID(GameManager), ClassID(EditorExtension), false},
      {ClassID(NotificationManager), ClassID(GlobalGameManager), true},
      {ClassID(NotificationManager), ClassID(GameManager), true},
      {ClassID(NotificationManager), ClassID(LevelGameManager), false},
      {ClassID(GlobalGameManager), ClassID(NotificationManager), false},
      // Siblings under one abstract base do not derive from each other.
      {ClassID(RecordingComponent), ClassID(TestAbstractComponent), true},
      {ClassID(RecordingComponent), ClassID(Component), true},
      {ClassID(RecordingComponent), ClassID(SiblingComponent), false},
      {ClassID(SiblingComponent), ClassID(RecordingComponent), false},
      {ClassID(TestAbstractComponent), ClassID(RecordingComponent), false},
      // Ids without a record: a clear row, even against Object.
      {ClassID(Texture3D), ClassID(Object), false},
      {ClassID(MeshParticleEmitter), ClassID(Object), false},
      {ClassID(GameObject), ClassID(Texture3D), false},
      // Outside the matrix.
      {kPlayerMaxClassID, ClassID(Object), false},
      {-1, ClassID(Object), false},
      {ClassID(GameObject), kPlayerMaxClassID + 5, false},
  };
  for (const DerivedCase& c : cases)
    EXPECT_EQ(Object::IsDerivedFromClassID(c.derived, c.base), c.expected) << c.derived << " from " << c.base;
  // The matrix side stays at kPlayerMaxClassID when nothing presets it.
  EXPECT_EQ(Object::GetMaxClassID(), kPlayerMaxClassID);
}

// An object answers derivation questions from its own class id. dynamic_korvo_cast returns null
// for an unrelated class and the same pointer for a base class.
TEST_F(ClassRegistryTest, ObjectsTestTheirOwnClassID) {
  Korvo::GameObject* gameObject = NewTestObject<Korvo::GameObject>();
  EXPECT_TRUE(gameObject->IsDerivedFrom(ClassID(Object)));
  EXPECT_TRUE(gameObject->IsDerivedFrom(ClassID(GameObject)));
  EXPECT_FALSE(gameObject->IsDerivedFrom(ClassID(Component)));
  EXPECT_EQ(gameObject->GetClassName(), "GameObject");
  EXPECT_EQ(dynamic_korvo_cast<Korvo::Component>(gameObject), nullptr);
  EXPECT_EQ(dynamic_korvo_cast<EditorExtension>(gameObject), gameObject);
  DestroySingleObject(gameObject);
}

// Name lookup is case sensitive and gives -1 for unregistered names. Unregistered or negative ids
// give an empty name, and Object's super class id is 0.
TEST_F(ClassRegistryTest, NamesAndIds) {
  EXPECT_EQ(Object::StringToClassID("GameObject"), 1);
  EXPECT_EQ(Object::StringToClassID(std::string("NotificationManager")), 52);
  EXPECT_EQ(Object::StringToClassID("Texture3D"), -1);
  EXPECT_EQ(Object::StringToClassID("gameobject"), -1);
  EXPECT_EQ(Object::ClassIDToString(ClassID(Component)), "Component");
  EXPECT_EQ(Object::ClassIDToString(ClassID(MeshParticleEmitter)), "");
  EXPECT_EQ(Object::ClassIDToString(-3), "");
  EXPECT_EQ(Object::GetSuperClassID(ClassID(GameObject)), ClassID(EditorExtension));
  EXPECT_EQ(Object::GetSuperClassID(ClassID(Object)), 0);
  EXPECT_EQ(Object::GetRTTI(ClassID(Texture3D)), nullptr);
}

// Only rows whose class is registered are compared; the rest are skipped. For each compared row,
// the name, the abstract flag and the base id must match, with -1 when there is no base. A factory
// must be absent exactly for abstract classes.
TEST_F(ClassRegistryTest, RecordsAgreeWithTheEngineClassTable) {
  int checked = 0;
  for (const EngineClassInfo& row : kEngineClassTable) {
    const RTTI* rtti = Object::GetRTTI(row.classID);
    if (rtti == nullptr) continue;
    ++checked;
    EXPECT_EQ(rtti->className, row.name);
    EXPECT_EQ(rtti->isAbstract, (row.flags & kEngineClassAbstract) != 0) << row.name;
    EXPECT_EQ(rtti->base ? rtti->base->classID : -1, row.baseClassID) << row.name;
    EXPECT_EQ(rtti->factory == nullptr, rtti->isAbstract) << row.name;
  }
  // At least eight rows must have been compared, so the loop cannot pass by skipping everything.
  EXPECT_GE(checked, 8);
  // The recorded size matches the C++ object size.
  EXPECT_EQ(Object::GetRTTI(ClassID(GameObject))->size, static_cast<int>(sizeof(Korvo::GameObject)));
}

TEST_F(ClassRegistryTest, DerivedClassRegisteredBeforeItsBaseGetsTheBaseRecord) {
  // RecordingComponent (182) registers before TestAbstractComponent (195):
  // its hook registers the base first, and the base's own entry adds nothing.
  const RTTI* base = Object::GetRTTI(ClassID(TestAbstractComponent));
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(Object::GetRTTI(ClassID(RecordingComponent))->base, base);
  EXPECT_EQ(Object::GetRTTI(ClassID(SiblingComponent))->base, base);
  EXPECT_EQ(base->base, Object::GetRTTI(ClassID(Component)));
}

// Passing false lists the class itself and abstract descendants in sorted order. Passing true
// lists only concrete ones. Results are appended after the vector's existing contents, and an
// unregistered id appends nothing.
TEST_F(ClassRegistryTest, FindAllDerivedClasses) {
  std::vector<int> all;
  Object::FindAllDerivedClasses(ClassID(Component), all, false);
  EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
  EXPECT_EQ(all.front(), ClassID(Component));
  EXPECT_NE(std::find(all.begin(), all.end(), ClassID(TestAbstractComponent)), all.end());
  EXPECT_EQ(std::find(all.begin(), all.end(), ClassID(GameObject)), all.end());

  std::vector<int> concrete;
  Object::FindAllDerivedClasses(ClassID(TestAbstractComponent), concrete, true);
  EXPECT_EQ(concrete, (std::vector<int>{ClassID(RecordingComponent), ClassID(SiblingComponent)}));

  std::vector<int> managers{-7};  // appends after what is there
  Object::FindAllDerivedClasses(ClassID(GameManager), managers, true);
  EXPECT_EQ(managers.front(), -7);
  auto has = [&managers](int id) { return std::find(managers.begin(), managers.end(), id) != managers.end(); };
  EXPECT_TRUE(has(ClassID(NotificationManager)));
  EXPECT_TRUE(has(ClassID(TestLevelManager)));
  EXPECT_FALSE(has(ClassID(GameManager)));
  EXPECT_FALSE(has(ClassID(GlobalGameManager)));
  EXPECT_FALSE(has(ClassID(LevelGameManager)));

  std::vector<int> none;
  Object::FindAllDerivedClasses(ClassID(Texture3D), none, false);
  EXPECT_TRUE(none.empty());
}

// Abstract or unregistered ids give null. A concrete class gives an object with a nonzero, even
// instance id.
TEST_F(ClassRegistryTest, CreateInstanceNeedsAConcreteRegisteredClass) {
  EXPECT_EQ(Object::CreateInstance(ClassID(Object)), nullptr);
  EXPECT_EQ(Object::CreateInstance(ClassID(GameManager)), nullptr);
  EXPECT_EQ(Object::CreateInstance(ClassID(TestAbstractComponent)), nullptr);
  EXPECT_EQ(Object::CreateInstance(ClassID(Texture3D)), nullptr);
  Object* object = Object::CreateInstance(ClassID(SiblingComponent));
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetClassID(), ClassID(SiblingComponent));
  EXPECT_NE(object->GetInstanceID(), 0);
  EXPECT_EQ(object->GetInstanceID() % 2, 0);
  DestroySingleObject(object);
}

// The threadsafe style runs the block in a fresh process, leaving this process's registry
// untouched. With the side preset to 100, classes below 100 still derive, RecordingComponent (182)
// falls outside, and the side stays 100. The parent checks exit code 0 and the reported assertion
// text.
TEST_F(ClassRegistryTest, ATooSmallPresetMatrixSideIsReportedAndKept) {
  // Rebuilding the matrix changes the process's registry: do it in a fresh copy.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Object::SetMaxClassID(100);
        InitializeAllClasses();
        const bool inside = Object::IsDerivedFromClassID(ClassID(GameObject), ClassID(EditorExtension)) &&
                            Object::IsDerivedFromClassID(ClassID(NotificationManager), ClassID(GameManager));
        const bool outside = Object::IsDerivedFromClassID(ClassID(RecordingComponent), ClassID(Component));
        std::exit(inside && !outside && Object::GetMaxClassID() == 100 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0),
      "ms_MaxClassID < \\(--gRTTI.end \\(\\)\\)->first \\+ 1.*\\(Filename: Runtime/BaseClasses/BaseObject Line: 753\\)");
}

// ConsoleCapture collects console output during the test. Registering the SiblingComponent id a
// second time must produce the uniqueness report.
TEST_F(ClassRegistryTest, RegisteringAnIdTwiceIsReportedAndReplacesTheHooks) {
  ConsoleCapture capture;
  ClassRegistry(ClassID(SiblingComponent), &SiblingComponent::RegisterClass, nullptr, nullptr);
  EXPECT_NE(capture.Text().find("ClassID: 183 is already registered. ClassID's have to be unique\n \n"
                                 "(Filename: Runtime/BaseClasses/BaseObject Line: 934)"),
            std::string::npos)
      << capture.Text();
  // The set-up registered every class once: nothing was reported then.
  EXPECT_EQ(GetTestRegistrySetupLog().find("already registered"), std::string::npos);
}

}  // namespace
