/*
 * While a capture lives, the console sink is a function that appends to one function-local static
 * string; the previous sink comes back on destruction.
 */
#include "Tests/Support/ConsoleCapture.h"

namespace {

std::string& CapturedText() {
  static std::string text;
  return text;
}

void CaptureSink(const char* text) { CapturedText() += text; }

}  // namespace

ConsoleCapture::ConsoleCapture() : m_Previous(SetConsoleSink(&CaptureSink)) { CapturedText().clear(); }

ConsoleCapture::~ConsoleCapture() { SetConsoleSink(m_Previous); }

const std::string& ConsoleCapture::Text() const { return CapturedText(); }

int ConsoleCapture::Count(const std::string& text) const {
  if (text.empty()) return 0;
  int count = 0;
  // Restarting the search one past each match counts overlapping matches: "aa" in "aaa" counts 2.
  for (size_t at = CapturedText().find(text); at != std::string::npos; at = CapturedText().find(text, at + 1)) ++count;
  return count;
}
