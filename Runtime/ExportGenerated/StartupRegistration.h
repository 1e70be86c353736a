#pragma once
// The start-up registrations the build generates from the project's
// contents: the managed modules and platform-invoke symbols, the scripting
// API's internal calls (registerBindingCalls, Runtime/Export) and the engine
// classes the player keeps. Flat lists in a fixed order; main thread.

// Whether start-up starts the gyroscope; false in this program.
extern bool gEnableGyroscope;
// The scripting host's direct-invoke switch.
extern bool gDirectAOTInvoke;

// Before the application object starts: the build switches, the managed
// modules, the platform-invoke symbols.
void registerScriptModules();
// The largest class id (200) and every engine class of the player.
void registerPlayerClasses();
