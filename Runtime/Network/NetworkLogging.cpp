#include "Runtime/Network/NetworkLogging.h"

#include "Runtime/Utilities/LogAssert.h"

void NetworkError(const std::string& message) { ErrorString(message); }

void NetworkLog(int debugLevel, NetworkLogLevel level, const std::string& message) {
  if (debugLevel >= level) LogString(message);
}
