#pragma once
// The class registry of the settings tests, filled once per process in the
// engine's start-up order: every manager class of the libraries under test
// (through their registration functions), the core managers, the registry's
// matrix, the message ids and the manager slot classes.
#include <cstdint>
#include <vector>

class Object;

void EnsureSettingsClassesRegistered();

// A new object of the class through its factory (Object::CreateInstance), as
// the global manager loading makes one: Reset, then PostLoad with mode 0.
// Destroy it with DestroySingleObject.
Object* CreateManagerForTest(int classID);
