#pragma once
// The test process's temporary folder, "/tmp/<executable>_<process id>":
// created empty on first use (whatever an earlier process with the same id
// left there is removed), removed with everything in it when that process
// exits (not when a child forked from it does).
#include <string>

// A path under the temporary folder (the file itself is not created).
std::string TestTemporaryPath(const std::string& name);
