#pragma once
// The network layer's three log levels, chosen by the network manager's
// "m_DebugLevel": errors always, information from level 1, full detail from
// level 2.
#include <string>

enum NetworkLogLevel { kNetworkLogErrors = 0, kNetworkLogInfo = 1, kNetworkLogFull = 2 };

void NetworkError(const std::string& message);
// Logs `message` when `debugLevel` reaches `level`.
void NetworkLog(int debugLevel, NetworkLogLevel level, const std::string& message);
