#pragma once
// The process-wide registry of tag names and tag values: names compare
// without regard to ASCII case and get ids 0, 1, 2 ... in order of first
// use. Main thread only.
#include <string>

namespace Pixwright {

// The id of name, registering it (as written) when new.
int GetTagID(const std::string& name);
// The name as first written, or "<unknown tag>".
const std::string& GetTagName(int id);
// Empties the registry; ids start again at 0.
void ClearTagRegistry();

}  // namespace Pixwright
