#pragma once
// The parse entry: one shader text into its parser records.
#include <cstddef>
#include <memory>
#include <string>

#include "External/pixwright/Library/ParserRecords.h"

namespace Pixwright {

class ShaderErrors;

// Parses length bytes of text for the device with the given program
// platform code. Null when the parse failed; every message is in errors
// (a result does not mean that no error was recorded).
std::unique_ptr<ParserShader> RunParser(const char* text, size_t length, int platformCode, ShaderErrors& errors);

// The name of the shader the last parse read, kept until the next parse
// (messages about fallbacks and dependencies use it).
const std::string& GetParsingShaderName();
void SetParsingShaderName(const std::string& name);

}  // namespace Pixwright
