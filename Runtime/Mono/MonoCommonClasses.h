#pragma once
// The managed classes and methods native code needs by identity
// (CommonMonoTypes, defined with the helpers that read them), looked up by
// name once after the assemblies are loaded and read-only afterwards.
#include "Runtime/Scripting/ScriptingEngineImage.h"

class MonoManager;
// Fills the manager's block (then tells the managed stack-trace formatter the
// project folder); missing required entries are reported.
void PopulateCommonClasses(MonoManager& manager);
