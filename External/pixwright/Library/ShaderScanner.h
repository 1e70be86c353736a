#pragma once
// The shader-language scanner: splits one shader text into tokens, in the
// lexical mode the preceding keywords selected, keeping the current line
// and handling comments and the #LINE, #warning and #error directives.
// Each scanner holds its own state, so a shader's parse may start the parse
// of another shader while it runs.
#include <cstddef>
#include <cstdint>

#include "External/pixwright/Library/ShaderGrammar.h"

namespace Pixwright {

class ShaderErrors;
typedef PIXWRIGHT_YYSTYPE ShaderTokenValue;

class ShaderScanner {
 public:
  // Messages (directives, lexer and parser errors) go to errors, which must
  // outlive the scanner.
  explicit ShaderScanner(ShaderErrors& errors);
  ~ShaderScanner();
  ShaderScanner(const ShaderScanner&) = delete;
  ShaderScanner& operator=(const ShaderScanner&) = delete;

  // Scans a private copy of length bytes of text; line 1, initial mode.
  void BeginShaderScan(const char* text, size_t length);
  // The next token (0 at the end of the token stream, and ever after; a
  // character code; or a named token) with its value. Text values are
  // malloc'ed copies that the caller frees.
  int NextShaderToken(ShaderTokenValue* value);
  // Frees the scan buffer (also done by the destructor).
  void EndShaderScan();

  int GetCurrentLine() const { return m_Line; }
  // Adds "Parse error: <message>" as an error at the current line.
  void ReportParseError(const char* message);

  // Used by the scanner's rules.
  // Lines saturate at the largest int (a #LINE may have set it there).
  void AdvanceLine() {
    if (m_Line < INT32_MAX) ++m_Line;
  }
  void SetLine(int line) { m_Line = line; }
  ShaderErrors& GetErrors() { return m_Errors; }

 private:
  ShaderErrors& m_Errors;
  void* m_Scanner = nullptr;
  void* m_Buffer = nullptr;
  int m_Line = 1;
  bool m_Ended = true;
};

}  // namespace Pixwright
