#pragma once
// The scripting host's sources reach the managed runtime's headers through
// the helpers' single include, which renames the runtime's handle tags to
// agree with the engine's forward declarations.
#include "Runtime/Scripting/ScriptingIncludes.h"
