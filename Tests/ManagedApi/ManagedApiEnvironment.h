#pragma once
// The scripting-API test process: the engine's class registry and the
// managed runtime, started once (the runtime cannot restart) and shut down at
// exit, with the C# test assembly loaded into the root domain.
#include <string>

struct MonoObject;

// False (with a test failure) when the runtime or the test assembly is missing.
bool EnsureApiTestAssembly();
// A static method of KorvoApiTests.<className>; null when it is missing or
// threw (the exception is logged).
MonoObject* CallApiTestStatic(const char* className, const char* methodName, void** arguments);
// UTF-8 text of a managed string.
std::string ManagedText(MonoObject* string);
