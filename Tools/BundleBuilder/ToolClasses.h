#pragma once
// Start-up of the tools (and of the tests that load player data): the class
// registry filled with the engine classes that exist, completed as the
// player's engine initialisation completes it. Main thread only.

// Registers every engine class, one registration function per subsystem.
void RegisterEngineClasses();
// Completes the registry after registration: the derived-from table, the
// message ids, the manager slots' classes, the classes' initialize hooks and
// the message tables.
void CompleteClassRegistration();
// Records the main thread, sets the largest class id, registers the engine
// classes and completes the registry. Call once, before anything asks for a
// class layout.
void InitializeToolClasses();
