#pragma once
// One class registry per test process. The registry is filled once and never
// changes afterwards, so every test that needs registered classes calls
// EnsureTestClassesRegistered(), which runs the engine's start-up order once:
// every registration collected with KORVO_TEST_CLASS_REGISTRATION (from any
// test file, through static initialisers), the object-model classes,
// InitializeAllClasses with the player's matrix side, the message ids, the
// manager slot classes, the class initialize hooks and the message tables.
// Test-only classes take ids 182-199, which no engine class uses.
#include <string>

#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/ConsoleCapture.h"

typedef void (*TestClassRegistration)();
// Call from a static initialiser; returns true.
bool AddTestClassRegistration(TestClassRegistration registration);
#define KORVO_TEST_CLASS_REGISTRATION(function) \
  static const bool function##_isCollected = AddTestClassRegistration(&function)

void EnsureTestClassesRegistered();
// The console output of the one-time set-up (start-up reports land here).
const std::string& GetTestRegistrySetupLog();

