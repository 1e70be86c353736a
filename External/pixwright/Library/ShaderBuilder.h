#pragma once
// Shader text into a runtime shader: the parse, then the build of the
// property defaults, subshaders and passes (normal, UsePass and grab), the
// fallback and the dependencies. Also the shader library's start-up and
// shut-down. Main thread only; one build at a time, though a build may
// parse another shader on the way (through the lookup host).
#include <cstddef>
#include <memory>
#include <vector>

#include "External/pixwright/Library/ParserRecords.h"

namespace Pixwright {

class IntShader;
class Pass;
class ShaderErrors;
class SubShader;

// Once per process (later calls do nothing until Cleanup): the global
// maximum level, the global property sheet and the default environments.
void Initialize();
// Frees the library's globals and empties the property-name, tag and keyword
// registries.
void Cleanup();

// The runtime shader of length bytes of text, or null (messages in errors).
// parsed receives the parsed records in every case (null when the parse
// failed); the caller owns both results.
IntShader* CreateShaderFromSource(const char* text, size_t length, std::unique_ptr<ParserShader>& parsed,
                                  ShaderErrors& errors);

// The builder's steps; the caller owns the results (null: nothing to keep).
IntShader* CreateIntShader(const ParserShader& parsed, ShaderErrors& errors);
SubShader* CreateSubShader(const ParserSubShader& parsed, std::vector<int>& referencedShaders,
                           ShaderErrors& errors);
Pass* CreatePass(const ParserPass& parsed, ShaderErrors& errors);
Pass* CreateGrabPass(const ParserGrabPass& parsed);

}  // namespace Pixwright
