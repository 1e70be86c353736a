#pragma once
// Which components need another component on the same game object, and which
// component classes may sit on one game object more than once. Both tables
// are built from class names the first time either is asked, so the class
// registry must be complete by then. Main thread only.
#include <vector>

// The required class ids of classID, sorted and without duplicates; empty
// when the class needs nothing (an unknown id gets an empty entry).
const std::vector<int>& GetRequiredComponentClasses(int classID);

// Whether several components of exactly classID may sit on one game object.
bool IsMultipleAllowed(int classID);

// Builds both tables once per process; later calls do nothing.
void InitializeComponentRequirements();
