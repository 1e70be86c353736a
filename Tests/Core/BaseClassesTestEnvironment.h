#pragma once
// The core tests' class registry: the object-model classes they use
// (EditorExtension, GameObject, Component and the manager bases with the
// NotificationManager) and every test class collected with
// KORVO_TEST_CLASS_REGISTRATION, through the one test start-up.
#include <string>

#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/TestStartUp.h"

void EnsureTestClassesRegistered();
