/*
 * Checks two class-table queries. GetRequiredComponentClasses gives the classes that a component
 * class needs alongside it, and a class can get that requirement from a base class, as HingeJoint
 * does through Joint. IsMultipleAllowed tells whether one game object may hold several components
 * of a class. The fixture registers the test classes before each test.
 */
#include "Runtime/BaseClasses/ComponentRequirement.h"

#include <gtest/gtest.h>

#include "Tests/Core/SceneTestClasses.h"

namespace {

typedef std::vector<int> ClassIDs;

class ComponentRequirementTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureTestClassesRegistered(); }
};

TEST_F(ComponentRequirementTest, RequirementsFollowTheClassTable) {
  struct Case {
    int classID;
    ClassIDs required;
  };
  const Case cases[] = {
      {ClassID(BoxCollider), {ClassID(Transform)}},
      {ClassID(Collider), {ClassID(Transform)}},
      {ClassID(HingeJoint), {ClassID(Rigidbody)}},  // through Joint
      {ClassID(SkinnedMeshRenderer), {ClassID(Transform)}},  // through Renderer
      {ClassID(GUILayer), {ClassID(Camera)}},
      {ClassID(AudioReverbFilter), {ClassID(AudioBehaviour)}},
      {ClassID(AudioSource), {ClassID(Transform)}},
      {ClassID(MonoBehaviour), {}},
      {ClassID(Transform), {}},
      {ClassID(Behaviour), {}},
      {ClassID(MeshParticleEmitter), {}},  // an id this player does not register
  };
  // An unregistered id and a class with no requirement both give an empty list. The class id is
  // streamed on a failure to name the case.
  for (const Case& c : cases) EXPECT_EQ(GetRequiredComponentClasses(c.classID), c.required) << c.classID;
}

TEST_F(ComponentRequirementTest, OnlyTheListedClassesMayAppearSeveralTimes) {
  EXPECT_TRUE(IsMultipleAllowed(ClassID(AudioSource)));
  EXPECT_FALSE(IsMultipleAllowed(ClassID(AudioListener)));
  EXPECT_TRUE(IsMultipleAllowed(ClassID(HingeJoint)));
  EXPECT_FALSE(IsMultipleAllowed(ClassID(Joint)));  // exactly the class, not its bases
  EXPECT_TRUE(IsMultipleAllowed(ClassID(MonoBehaviour)));
  EXPECT_FALSE(IsMultipleAllowed(ClassID(BoxCollider)));
  EXPECT_FALSE(IsMultipleAllowed(ClassID(Transform)));
}

}  // namespace
