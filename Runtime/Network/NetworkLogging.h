#pragma once
// The network layer's three log levels, chosen by the network manager's
// "m_DebugLevel": errors always, information from level 1, full detail from
// level 2. Every entry names the network manager as its source.
#include <string>

enum NetworkLogLevel { kNetworkLogErrors = 0, kNetworkLogInfo = 1, kNetworkLogFull = 2 };

// An error, with the instance id of the object concerned (0: none).
void NetworkError(const std::string& message, int instanceID = 0);
// Logs `message` when `debugLevel` reaches `level`.
void NetworkLog(int debugLevel, NetworkLogLevel level, const std::string& message);
// A log entry whatever the level.
void NetworkPlainLog(const std::string& message);
// printf-style formatting for the texts above.
std::string NetworkFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
