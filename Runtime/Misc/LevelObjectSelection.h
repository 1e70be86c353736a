#pragma once
// Which objects of a level file a level load reads: the level managers
// (only LightmapSettings when loading additively), never the global
// managers (the running game has its own), then, from the first object that
// is neither, that object and everything after it.
#include <vector>

class SerializedFile;

// Appends the selected path ids in table order; the number of level
// managers taken before the first scene object.
int SelectLevelObjects(const SerializedFile& file, bool additive, std::vector<int>& selected);
