#pragma once
// The engine's class list: every engine class, one registration function per
// subsystem. The player's start-up, the tools and the tests that load player
// data all register through it. Main thread only.

// Registers every engine class (the registry is completed separately).
void RegisterEngineClasses();

// Records the main thread, sets the largest class id, registers every engine
// class and completes the registry. Call once, before anything asks for a
// class layout.
void InitializeEngineClasses();
