#pragma once
// One class registry per test process, filled once in the engine's start-up
// order: the object-model classes, NamedObject and TextAsset, the test
// classes (ids 182-199, which no engine class uses), then the derived-from
// matrix, the message ids and tables.
#include <string>

#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/ConsoleCapture.h"

void EnsureSerializeTestClassesRegistered();


// A fresh path under the test's temporary folder (created on first use).
std::string TestTemporaryPath(const std::string& name);
