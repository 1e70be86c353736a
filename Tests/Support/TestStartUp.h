#pragma once
// The start-up of a test process's class registry. The registry is filled
// once and never changes afterwards, so each test executable wraps
// RunTestStartUp in its own Ensure...Registered() with the engine classes it
// needs, and every test that needs registered classes calls that wrapper.
// Test-only classes take ids 182-199, which no engine class uses.
#include <string>

typedef void (*ClassRegistrationFunction)();

// Collects a registration of test classes; call from a static initialiser
// (KORVO_TEST_CLASS_REGISTRATION). Returns true.
bool AddTestClassRegistration(ClassRegistrationFunction registration);
#define KORVO_TEST_CLASS_REGISTRATION(function) \
  static const bool function##_isCollected = AddTestClassRegistration(&function)

// Runs the engine's start-up order once per process: the main thread, the
// player's largest class id, registerEngineClasses, every collected
// registration, then CompleteClassRegistration. Later calls do nothing,
// whatever they pass. Main thread only.
void RunTestStartUp(ClassRegistrationFunction registerEngineClasses);

// The console output of the start-up (its reports land here, not in the
// console or in a capture that is active at the time).
const std::string& GetTestRegistrySetupLog();
