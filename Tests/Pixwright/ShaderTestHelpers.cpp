/*
 * Turns shader text into readable strings that tests can compare. ScanShaderText runs a
 * ShaderScanner to the end of its stream and names each token through the kTokenNames table, and
 * ScanToString joins those names. DescribeErrors flattens a ShaderErrors list into one string.
 * ParseText and OnlyPass wrap RunParser for one platform and narrow the result to a single normal
 * pass. LoadShaderFixtures reads the .shader files of the compiled-in fixtures folder in a fixed
 * order.
 */
#include "Tests/Pixwright/ShaderTestHelpers.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "External/pixwright/Library/RunParser.h"
#include "External/pixwright/Library/ShaderPlatform.h"
#include "External/pixwright/Library/ShaderScanner.h"

using namespace Pixwright;

namespace {

// The value kind tells Describe which field of ShaderTokenValue, if any, to print after the name.
struct TokenName {
  int token;
  const char* name;
  enum { kNone, kText, kNumber, kCode } value;
};

// Each entry pairs TOK_x with the string "x", so the printed name is the token's suffix.
#define NAMED(t) {TOK_##t, #t, TokenName::kNone}
#define WITH(t, kind) {TOK_##t, #t, TokenName::kind}
const TokenName kTokenNames[] = {
    NAMED(SHADER), NAMED(PROPERTIES), NAMED(CATEGORY), NAMED(SUBSHADER), NAMED(PASS), NAMED(USEPASS),
    NAMED(GRABPASS), NAMED(FALLBACK), NAMED(DEPENDENCY), NAMED(LOD), NAMED(NAME), NAMED(TAGS), NAMED(PROGRAM),
    NAMED(SUBPROGRAM), NAMED(KEYWORDS), NAMED(CONSTBUFFER), NAMED(BINDCB), NAMED(BINDCHANNELS), NAMED(BIND),
    NAMED(RANGE), NAMED(FLOAT), NAMED(VECTOR), NAMED(MATRIX), NAMED(COLOR), NAMED(MATERIAL), NAMED(AMBIENT),
    NAMED(DIFFUSE), NAMED(SPECULAR), NAMED(EMISSION), NAMED(SHININESS), NAMED(LIGHTING), NAMED(SEPARATESPECULAR),
    NAMED(COLORMATERIAL), NAMED(CULL), NAMED(ZTEST), NAMED(ZWRITE), NAMED(ALPHATEST), NAMED(ALPHATOMASK),
    NAMED(COLORMASK), NAMED(BLEND), NAMED(OFFSET), NAMED(FOG), NAMED(MODE), NAMED(DENSITY), NAMED(ON), NAMED(OFF),
    NAMED(SETTEXTURE), NAMED(COMBINE), NAMED(CONSTANTCOLOR), NAMED(ONE), NAMED(LERP), NAMED(DOT3),
    NAMED(DOT3RGBA), NAMED(DOUBLE), NAMED(QUAD), NAMED(TEXGEN), NAMED(LIGHTMAPMODE),
    WITH(IDENTIFIER, kText), WITH(STRING, kText), WITH(BRACKETNAME, kText), WITH(NUMBER, kNumber),
    WITH(CULLMODE, kCode), WITH(BLENDFACTOR, kCode), WITH(COMPAREFUNC, kCode), WITH(COLORMASKVALUE, kCode),
    WITH(FOGMODE, kCode), WITH(COLORMATERIALMODE, kCode), WITH(TEXTUREDIM, kCode), WITH(TEXGENMODE, kCode),
    WITH(COMBINESOURCE, kCode), WITH(CHANNEL, kCode)};
#undef NAMED
#undef WITH

// Codes below 256 are single-character tokens and print as that character in quotes. Larger codes
// are looked up one by one in the table, and codes not found print as "UNKNOWN".
std::string Describe(int token, ShaderTokenValue& value) {
  if (token < 256) return std::string("'") + char(token) + "'";
  for (const TokenName& entry : kTokenNames) {
    if (entry.token != token) continue;
    std::ostringstream out;
    out << entry.name;
    switch (entry.value) {
      case TokenName::kText:
        out << '(' << value.str << ')';
        // Describe frees the text after printing it, so each token's value must be described
        // exactly once.
        std::free(value.str);
        break;
      case TokenName::kNumber: out << '(' << value.number << ')'; break;
      case TokenName::kCode: out << '(' << value.code << ')'; break;
      case TokenName::kNone: break;
    }
    return out.str();
  }
  return "UNKNOWN";
}

}  // namespace

std::vector<ScannedToken> ScanShaderText(const std::string& text, ShaderErrors& errors) {
  ShaderScanner scanner(errors);
  scanner.BeginShaderScan(text.data(), text.size());
  std::vector<ScannedToken> tokens;
  ShaderTokenValue value;
  // The loop stops when the scanner returns 0. Each token records the line the scanner reports
  // right after returning it.
  while (const int token = scanner.NextShaderToken(&value))
    tokens.push_back(ScannedToken{Describe(token, value), scanner.GetCurrentLine()});
  // A further call after the end must return 0 again.
  EXPECT_EQ(scanner.NextShaderToken(&value), 0) << "the stream stays ended";
  scanner.EndShaderScan();
  return tokens;
}

std::string ScanToString(const std::string& text, ShaderErrors& errors) {
  std::string joined;
  for (const ScannedToken& token : ScanShaderText(text, errors)) {
    if (!joined.empty()) joined += ' ';
    joined += token.text;
  }
  return joined;
}

std::string DescribeErrors(const ShaderErrors& errors) {
  std::string joined;
  for (const ShaderErrors::Entry& entry : errors.GetEntries()) {
    if (!joined.empty()) joined += '|';
    // An entry's kind comes from its warning flag: "warning" when set, otherwise "error".
    joined += std::to_string(entry.line) + (entry.warning ? ":warning:" : ":error:") + entry.message;
  }
  return joined;
}

std::unique_ptr<ParserShader> ParseText(const std::string& text, ShaderErrors& errors) {
  // Every test that goes through here parses as the GLES platform.
  return RunParser(text.data(), text.size(), kProgramPlatformGLES, errors);
}

const ParserPass* OnlyPass(const ParserShader* shader) {
  // Returns null for a null shader or for anything other than one subshader holding one pass.
  if (!shader || shader->subShaders.size() != 1 || shader->subShaders[0]->passes.size() != 1) return nullptr;
  const ParserBasePass* pass = shader->subShaders[0]->passes[0].get();
  // A UsePass or GrabPass in that spot also yields null.
  return pass->type == kParserPassNormal ? static_cast<const ParserPass*>(pass) : nullptr;
}

std::vector<std::pair<std::string, std::string>> LoadShaderFixtures() {
  std::vector<std::pair<std::string, std::string>> fixtures;
  // If the folder cannot be opened, the result is empty.
  if (DIR* dir = opendir(KORVO_SHADER_FIXTURES)) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      // Names shorter than seven characters or not ending in ".shader" are skipped, and that
      // includes "." and "..".
      if (name.size() < 7 || name.compare(name.size() - 7, 7, ".shader") != 0) continue;
      // Reading in binary keeps the bytes unchanged, which the Default.shader comparison depends
      // on.
      std::ifstream in(std::string(KORVO_SHADER_FIXTURES) + "/" + name, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      fixtures.emplace_back(name, text.str());
    }
    closedir(dir);
  }
  // readdir returns names in no fixed order; sorting by name makes the order repeatable.
  std::sort(fixtures.begin(), fixtures.end());
  return fixtures;
}
