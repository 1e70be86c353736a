#pragma once
// Installed by: Runtime/Mono/MonoRuntime.cpp (this installs ScriptComponentHost and ManagedObjectHost).
// The scripting host's side of the seams the scene model and the object
// model call through: script components and their scripts
// (ScriptComponentHost), and the handles engine objects keep to their managed
// wrappers (ManagedObjectHost: strong handles are pinned, so wrapper
// pointers survive the runtime's moving collector). Installed while the
// managed runtime runs.
void InstallScriptingHost();
void UninstallScriptingHost();
