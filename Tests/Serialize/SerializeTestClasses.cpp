/*
 * Instantiates class registration and object serialization for the five test object classes and
 * hands their registration to the test start-up through KORVO_TEST_CLASS_REGISTRATION, so the
 * registry knows them before any serialization test creates one.
 */
#include "Tests/Serialize/SerializeTestClasses.h"

#include "Runtime/Serialize/ObjectSerialize.h"
#include "Tests/Support/TestStartUp.h"

IMPLEMENT_CLASS(LayoutTestObject)
IMPLEMENT_CLASS(ReferenceTestObject)
IMPLEMENT_CLASS(ShapeTestObject)
IMPLEMENT_CLASS(FixedTestObject)
IMPLEMENT_CLASS(TypelessTestObject)

IMPLEMENT_OBJECT_SERIALIZE(LayoutTestObject)
IMPLEMENT_OBJECT_SERIALIZE(ReferenceTestObject)
IMPLEMENT_OBJECT_SERIALIZE(ShapeTestObject)
IMPLEMENT_OBJECT_SERIALIZE(FixedTestObject)
IMPLEMENT_OBJECT_SERIALIZE(TypelessTestObject)

namespace {
void RegisterSerializeTestClasses() {
  RegisterClass_LayoutTestObject();
  RegisterClass_ReferenceTestObject();
  RegisterClass_ShapeTestObject();
  RegisterClass_FixedTestObject();
  RegisterClass_TypelessTestObject();
}
KORVO_TEST_CLASS_REGISTRATION(RegisterSerializeTestClasses);
}  // namespace
