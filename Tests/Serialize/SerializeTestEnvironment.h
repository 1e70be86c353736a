#pragma once
// The serialization tests' class registry: every engine class and the test
// classes (ids 182-199, which no engine class uses), through the one test
// start-up.
#include <string>

#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tests/Support/TestStartUp.h"

void EnsureSerializeTestClassesRegistered();
