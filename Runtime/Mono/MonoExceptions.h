#pragma once
// Managed exceptions and script stack traces in the engine log. Every
// exception of a call from the engine into script code becomes one log entry
// (mode 0x20104) with the exception's text, the cleaned trace and the file
// and line of the first frame of the project's own sources.
#include <string>

struct MonoObject;

// Logs the exception; prefix (may be empty) goes before its message.
void LogMonoException(MonoObject* exception, int contextInstanceID, const std::string& prefix = std::string());
// The managed post-processing of a trace; empty when it fails.
std::string CallPostprocessStacktrace(const std::string& trace);
// The file and line of the trace's first "(at path:line)" location, or of
// the first relative one after a first absolute path outside the base
// folder. False (file empty, line -1) when there is no location or the first
// one is in the base folder or relative.
bool LocateScriptFrame(const std::string& trace, std::string& file, int& line);
