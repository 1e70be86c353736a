#pragma once
// Which GPU sub-programs a parse keeps for the device's program platform.

namespace Pixwright {

// This device's program platform code (no sub-program is skipped for it).
const int kProgramPlatformGLES = 7;

// True when a sub-program compiled for the platforms listed in platforms is
// of no use on the platform with the given code; a null list keeps it.
bool ShouldSkipSubProgram(int platformCode, const char* platforms);

}  // namespace Pixwright
