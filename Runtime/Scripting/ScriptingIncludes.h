#pragma once
#include <cstdint>

// The one place that includes the managed runtime's headers. The engine's
// own headers forward-declare the runtime's handle types as plain structs
// (struct MonoObject; ...); the runtime names them through typedefs of
// differently tagged structs, so the tags are renamed here to agree. Only
// sources of the scripting host include this file (those of Runtime/Mono
// and Runtime/Export through Runtime/Mono/MonoIncludes.h).
#define _MonoObject MonoObject
#define _MonoClass MonoClass
#define _MonoMethod MonoMethod
#define _MonoImage MonoImage
#define _MonoString MonoString
#define _MonoArray MonoArray
#define _MonoDomain MonoDomain
#define _MonoAssembly MonoAssembly
#define _MonoException MonoException
#define _MonoClassField MonoClassField
#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/class.h>
#include <mono/metadata/debug-helpers.h>
#include <mono/metadata/exception.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/mono-debug.h>
#include <mono/metadata/mono-gc.h>
#include <mono/metadata/object.h>
#include <mono/metadata/reflection.h>
#include <mono/metadata/threads.h>
#include <mono/metadata/tokentype.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/blob.h>
#undef _MonoObject
#undef _MonoClass
#undef _MonoMethod
#undef _MonoImage
#undef _MonoString
#undef _MonoArray
#undef _MonoDomain
#undef _MonoAssembly
#undef _MonoException
#undef _MonoClassField

// Exported by the runtime but missing from its public headers.
extern "C" {
void mono_set_defaults(int verboseLevel, uint32_t optimizations);
int mono_parse_default_optimizations(const char* options);
MonoString* mono_string_new_checked(MonoDomain* domain, const char* text, MonoError* error);
}
