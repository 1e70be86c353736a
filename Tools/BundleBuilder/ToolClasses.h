#pragma once
// Start-up of the tools: the class registry filled with the engine classes
// that the tools describe, completed as the player completes it. Call once,
// on the main thread, before anything asks for a class layout.
void InitializeToolClasses();
