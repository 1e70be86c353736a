/*
 * Sends the network layer's errors and log entries to ReportLogMessageString under one fixed
 * source name, with NetworkLog filtered by the debug level, and formats texts printf-style.
 */
#include "Runtime/Network/NetworkLogging.h"

#include <cstdarg>
#include <cstdio>

#include "Runtime/Utilities/LogAssert.h"

namespace {
const char* const kNetworkLogSource = "Runtime/Network/NetworkManager";
}

void NetworkError(const std::string& message, int instanceID) {
  ReportLogMessageString(message, 0, kNetworkLogSource, 0, kError, instanceID);
}

void NetworkLog(int debugLevel, NetworkLogLevel level, const std::string& message) {
  if (debugLevel >= level) ReportLogMessageString(message, 0, kNetworkLogSource, 0, kLog);
}

void NetworkPlainLog(const std::string& message) { ReportLogMessageString(message, 0, kNetworkLogSource, 0, kLog); }

std::string NetworkFormat(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  // Texts longer than 1023 characters are cut off, and vsnprintf always terminates the buffer.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}
