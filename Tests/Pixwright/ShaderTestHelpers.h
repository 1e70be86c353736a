#pragma once
// Scanning and parsing shader texts in tests.
#include <memory>
#include <string>
#include <vector>

#include "External/pixwright/Library/ParserRecords.h"
#include "External/pixwright/Library/ShaderErrors.h"

struct ScannedToken {
  // "NAME" for a named token, "NAME(value)" for one with a value, "'c'"
  // for a character token.
  std::string text;
  int line;  // the current line when the token was returned
};

// Every token of text up to the end of the token stream.
std::vector<ScannedToken> ScanShaderText(const std::string& text, Pixwright::ShaderErrors& errors);
// The tokens of text as one line: descriptions separated by blanks.
std::string ScanToString(const std::string& text, Pixwright::ShaderErrors& errors);

// "line:kind:message" per entry (kind "error" or "warning"), joined by "|".
std::string DescribeErrors(const Pixwright::ShaderErrors& errors);

// RunParser for this device.
std::unique_ptr<Pixwright::ParserShader> ParseText(const std::string& text, Pixwright::ShaderErrors& errors);

// The only pass of the only subshader, as a normal pass (null otherwise).
const Pixwright::ParserPass* OnlyPass(const Pixwright::ParserShader* shader);

// The shader texts under the fixtures folder, by file name.
std::vector<std::pair<std::string, std::string>> LoadShaderFixtures();
