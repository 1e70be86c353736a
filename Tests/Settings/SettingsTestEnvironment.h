#pragma once
// The class registry of the settings tests: every engine class, through the
// one test start-up.
#include <cstdint>
#include <vector>

class Object;

void EnsureSettingsClassesRegistered();

// A new object of the class through its factory (Object::CreateInstance), as
// the global manager loading makes one: Reset, then PostLoad with mode 0.
// Destroy it with DestroySingleObject.
Object* CreateManagerForTest(int classID);
