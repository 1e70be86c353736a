#pragma once
// Captures console output (where every report lands) for its lifetime, for
// tests that check messages. Captures do not nest: the text is the one
// process-wide buffer, emptied when a capture starts.
#include <string>

#include "Runtime/Utilities/LogAssert.h"

class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;
  const std::string& Text() const;
  // How often text occurs in what was captured.
  int Count(const std::string& text) const;

 private:
  ConsoleSink m_Previous;
};
