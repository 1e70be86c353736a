#pragma once
// The player's network test driver (--net FILE): a text file of
// operations that scripts cannot call, each at a frame:
//   FRAME server PORT [LIMIT] [PASSWORD]   start a server (port 0: the
//                                          system's choice, printed)
//   FRAME connect HOST PORT [PASSWORD]     connect to a server
//   FRAME disconnect
//   FRAME dump                             the players and views to the log
// Blank lines and lines starting with '#' are skipped. The whole file is
// checked before anything runs; passwords never appear in a message.
#include <cstdint>
#include <string>
#include <vector>

class NetworkManager;

struct NetworkScriptCommand {
  enum Kind { kServer, kConnect, kDisconnect, kDump };
  int frame = 0;
  int line = 0;
  Kind kind = kDump;
  std::string host;
  uint16_t port = 0;
  int limit = 32;
  std::string password;
};

class NetworkScript {
 public:
  // On failure answers false with "Network script FILE:LINE: <what>";
  // the commands are then empty.
  bool Parse(const std::string& text, const std::string& fileName, std::string& error);
  bool Load(const std::string& path, std::string& error);
  const std::vector<NetworkScriptCommand>& GetCommands() const { return m_Commands; }

 private:
  std::vector<NetworkScriptCommand> m_Commands;
};

// Runs the commands of a script frame by frame.
class NetworkScriptPlayer {
 public:
  explicit NetworkScriptPlayer(const NetworkScript& script) : m_Script(script) {}
  // Runs every command due by `frame` on the manager of slot 15.
  void PlayFrame(int frame);

 private:
  const NetworkScript& m_Script;
  size_t m_Next = 0;
};

// One command on `manager` (null: logged, nothing done).
void RunNetworkScriptCommand(const NetworkScriptCommand& command, NetworkManager* manager);
// The players and views, one line each, to the log.
void DumpNetworkState(const NetworkManager& manager);
