// Component.h on its own: this unit never sees the declaration of GameObject,
// yet asks components for their game object.
#include "Runtime/BaseClasses/Component.h"

#include <gtest/gtest.h>

#include "Tests/Core/BaseClassesTestEnvironment.h"

namespace {

TEST(ComponentHeader, GameObjectAccessorsNeedOnlyTheComponentHeader) {
  EnsureTestClassesRegistered();
  Korvo::Component* component = static_cast<Korvo::Component*>(Object::CreateInstance(ClassID(Component)));
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(component->GetGameObjectPtr(), nullptr);
  EXPECT_EQ(component->GetGameObjectInstanceID(), 0);
  EXPECT_FALSE(component->IsActive());
  EXPECT_STREQ(component->GetName(), "Component");
  DestroySingleObject(component);
}

}  // namespace
