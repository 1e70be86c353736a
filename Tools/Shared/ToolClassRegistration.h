#pragma once
// The class registry of the tools: the player's engine classes and the
// engine classes the player's list leaves out but stored files may hold
// (flares, lens flares, halos), so that the tools can write and read them.
// Call once, before anything asks for a class layout. Main thread only.
void InitializeToolClasses();
