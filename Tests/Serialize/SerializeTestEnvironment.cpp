/*
 * Registers the engine classes through the shared test start-up, so each serialization test sees
 * the same class registry.
 */
#include "Tests/Serialize/SerializeTestEnvironment.h"

#include "Runtime/Misc/EngineClassRegistration.h"
#include "Tests/Serialize/SerializeTestClasses.h"

void EnsureSerializeTestClassesRegistered() { RunTestStartUp(&RegisterEngineClasses); }

void SerializeObjectTest::SetUp() { EnsureSerializeTestClassesRegistered(); }
