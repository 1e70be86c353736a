#include "Runtime/Network/NetworkScript.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Runtime/Network/NetworkLogging.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"

namespace {

bool ParseNumber(const std::string& text, long lowest, long highest, long& out) {
  if (text.empty() || text.size() > 10) return false;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value < lowest || value > highest) return false;
  out = value;
  return true;
}

// What is wrong with the line's words, or empty.
std::string ParseCommand(const std::vector<std::string>& words, NetworkScriptCommand& command) {
  long number = 0;
  if (!ParseNumber(words[0], 0, 100000000, number)) return "the frame must be a number from 0";
  command.frame = static_cast<int>(number);
  if (words.size() < 2) return "a command must follow the frame";
  const std::string& name = words[1];
  const size_t args = words.size() - 2;
  if (name == "server") {
    if (args < 1 || args > 3) return "server takes PORT [LIMIT] [PASSWORD]";
    command.kind = NetworkScriptCommand::kServer;
    if (!ParseNumber(words[2], 0, 65535, number)) return "the port must be a number from 0 to 65535";
    command.port = static_cast<uint16_t>(number);
    if (args >= 2) {
      if (!ParseNumber(words[3], 1, 4096, number)) return "the connection limit must be a number from 1 to 4096";
      command.limit = static_cast<int>(number);
    }
    if (args == 3) command.password = words[4];
  } else if (name == "connect") {
    if (args < 2 || args > 3) return "connect takes HOST PORT [PASSWORD]";
    command.kind = NetworkScriptCommand::kConnect;
    command.host = words[2];
    if (!ParseNumber(words[3], 1, 65535, number)) return "the port must be a number from 1 to 65535";
    command.port = static_cast<uint16_t>(number);
    if (args == 3) command.password = words[4];
  } else if (name == "disconnect" || name == "dump") {
    if (args != 0) return name + " takes no arguments";
    command.kind = name == "dump" ? NetworkScriptCommand::kDump : NetworkScriptCommand::kDisconnect;
  } else {
    // Only the command's own name is quoted: the rest may be a password.
    return "unknown command '" + name + "'";
  }
  return std::string();
}

}  // namespace

bool NetworkScript::Parse(const std::string& text, const std::string& fileName, std::string& error) {
  m_Commands.clear();
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  std::vector<NetworkScriptCommand> commands;
  while (std::getline(lines, line)) {
    ++number;
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    if (words.empty() || words[0][0] == '#') continue;
    NetworkScriptCommand command;
    command.line = number;
    const std::string wrong = ParseCommand(words, command);
    if (!wrong.empty()) {
      error = "Network script " + fileName + ":" + std::to_string(number) + ": " + wrong;
      return false;
    }
    commands.push_back(command);
  }
  // Frames in order; the file's order within a frame.
  std::stable_sort(commands.begin(), commands.end(),
                   [](const NetworkScriptCommand& a, const NetworkScriptCommand& b) { return a.frame < b.frame; });
  m_Commands = std::move(commands);
  return true;
}

bool NetworkScript::Load(const std::string& path, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "Network script " + path + ": cannot be read";
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  return Parse(text.str(), path, error);
}

void NetworkScriptPlayer::PlayFrame(int frame) {
  const std::vector<NetworkScriptCommand>& commands = m_Script.GetCommands();
  while (m_Next < commands.size() && commands[m_Next].frame <= frame)
    RunNetworkScriptCommand(commands[m_Next++], GetNetworkManager());
}

void RunNetworkScriptCommand(const NetworkScriptCommand& command, NetworkManager* manager) {
  if (!manager) {
    NetworkError(NetworkFormat("Network script line %d: the player has no network manager.", command.line));
    return;
  }
  switch (command.kind) {
    case NetworkScriptCommand::kServer:
      if (manager->StartServer(command.port, command.limit, command.password)) {
        std::printf("Network server listening on port %u\n", manager->GetBoundPort());
        std::fflush(stdout);
      }
      break;
    case NetworkScriptCommand::kConnect:
      manager->Connect(command.host, command.port, command.password);
      break;
    case NetworkScriptCommand::kDisconnect:
      manager->Disconnect(100, true);
      break;
    case NetworkScriptCommand::kDump:
      DumpNetworkState(*manager);
      break;
  }
}

void DumpNetworkState(const NetworkManager& manager) {
  static const char* const kTypes[] = {"not connected", "server", "client"};
  const int type = manager.GetPeerType();
  NetworkPlainLog(NetworkFormat("Network: %s, player %d, %zu players, %zu views",
                                type >= 0 && type <= 2 ? kTypes[type] : "?", manager.GetPlayerID(),
                                manager.GetPlayers().size(), manager.GetAllViews().size()));
  for (const NetworkPlayerEntry& player : manager.GetPlayers())
    NetworkPlainLog(NetworkFormat("Player %d: %s, scope index %d%s", player.playerID,
                                  player.address.ToString().c_str(), player.scopeIndex,
                                  player.relayed ? ", relayed" : ""));
  for (const NetworkView* view : manager.GetAllViews())
    NetworkPlainLog(NetworkFormat("View %s: owner %s, group %d, synchronisation %d",
                                  NetworkViewID::ToString(view->GetViewID()).c_str(),
                                  view->GetOwnerAddress().ToString().c_str(), view->GetGroup(),
                                  view->GetStateSynchronization()));
}
