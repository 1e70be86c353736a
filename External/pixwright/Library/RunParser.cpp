/*
 * Runs one parse: it wires a fresh parse context to a scanner, the error sink and a new
 * ParserShader, then scans and parses the text. The shader is returned only when the grammar
 * accepted the whole text. The current shader name is a single process-wide string that each parse
 * resets.
 */
#include "External/pixwright/Library/RunParser.h"

#include "External/pixwright/Library/ShaderErrors.h"
#include "External/pixwright/Library/ShaderParseContext.h"
#include "External/pixwright/Library/ShaderScanner.h"

namespace Pixwright {

namespace {
// A function-local static, so every parse in the process shares it, and a nested parse overwrites
// the outer parse's name.
std::string& ParsingShaderName() {
  static std::string name;
  return name;
}
}  // namespace

const std::string& GetParsingShaderName() { return ParsingShaderName(); }
void SetParsingShaderName(const std::string& name) { ParsingShaderName() = name; }

std::unique_ptr<ParserShader> RunParser(const char* text, size_t length, int platformCode, ShaderErrors& errors) {
  std::unique_ptr<ParserShader> shader(new ParserShader());
  ShaderScanner scanner(errors);
  ShaderParseContext ctx;
  ctx.platformCode = platformCode;
  // The state stack needs its root level before ParseShaderSource runs.
  ctx.states.PushRoot(MakeRootShaderState());
  ctx.errors = &errors;
  ctx.scanner = &scanner;
  ctx.shader = shader.get();
  // Cleared first, so a text that never names its shader does not report the previous shader's
  // name.
  SetParsingShaderName(std::string());

  scanner.BeginShaderScan(text, length);
  const int result = ParseShaderSource(ctx);
  scanner.EndShaderScan();
  ctx.states.Clear();
  // Any nonzero parser result (1 for a syntax error, 2 for stack exhaustion) discards the partial
  // records; the messages stay in errors.
  if (result != 0) shader.reset();
  return shader;
}

}  // namespace Pixwright
