/*
 * Default bodies for Shell: Sleep is a real sleep, and Report goes to the set reporter or else
 * standard error.
 */
#include "Platform/Shell/Shell.h"

#include <cstdio>

#include "Platform/Shell/FrameClock.h"

namespace shell {

void Shell::Sleep(double seconds) { SleepRealSeconds(seconds); }

void Shell::SetReporter(Reporter reporter) { m_Reporter = std::move(reporter); }

void Shell::Report(const std::string& message) const {
  if (m_Reporter)
    m_Reporter(message);
  else
    std::fprintf(stderr, "%s\n", message.c_str());
}

}  // namespace shell
