#pragma once
// The player's network test driver (--net FILE): a text file of
// operations that scripts cannot call, each at a frame:
//   FRAME server PORT [LIMIT] [PASSWORD]   start a server (port 0: the
//                                          system's choice, printed)
//   FRAME connect HOST PORT [PASSWORD]     connect to a server
//   FRAME disconnect
//   FRAME dump                             the players and views to the log
//   FRAME rpc VIEWID NAME MODE ARG...      a script call on the view; MODE
//                                          0-7, mode 3 as 3:PLAYER
//   FRAME instantiate GUID X Y Z GROUP     a listed prefab on every peer
//   FRAME destroy VIEWID                   a view's object on every peer
//   FRAME removerpcs PLAYER VIEWID MASK    buffered calls (PLAYER -1: any;
//                                          VIEWID a0: any view)
//   FRAME ping ADDRESS                     an ICMP echo; the time is logged
// The outside services (host names are dotted addresses or "localhost";
// nothing is looked up):
//   FRAME master HOST PORT                 the master server
//   FRAME register TYPE NAME COMMENT       register this server (one word each)
//   FRAME unregister
//   FRAME query TYPE                       ask for the host list (dump shows it)
//   FRAME facilitator HOST PORT            the NAT facilitator
//   FRAME usenat on|off
//   FRAME natconnect GUID [PASSWORD]       connect to the host of GUID: by an
//                                          internal ping when the host list
//                                          has it, else by punch-through
//   FRAME proxy HOST PORT [PASSWORD]       the relay proxy and its password
//   FRAME useproxy on|off
//   FRAME tester HOST PORT nat|public      start a connection test; each new
//                                          status is logged
// VIEWID is sN (scene id N) or aN (allocated id N). An ARG is typed:
// b:0|1, i:INT, f:FLOAT, s:TEXT (one word), v:X,Y,Z, q:X,Y,Z,W, id:VIEWID,
// p:PLAYER or y:HEX (a byte array, "-" for none).
// Blank lines and lines starting with '#' are skipped. The whole file is
// checked before anything runs; passwords never appear in a message.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Net/BitStream.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Utilities/GUID.h"

class NetworkManager;
class PingTime;

struct NetworkScriptCommand {
  enum Kind { kServer, kConnect, kDisconnect, kDump, kRPC, kInstantiate, kDestroy, kRemoveRPCs, kPing,
              kMaster, kRegister, kUnregister, kQuery, kFacilitator, kUseNat, kNatConnect, kProxy, kUseProxy,
              kTester };
  int frame = 0;
  int line = 0;
  Kind kind = kDump;
  std::string host;
  uint16_t port = 0;
  int limit = 32;
  std::string password;
  // The remote-call commands.
  NetworkViewID viewID;
  std::string name;         // the method, the ping's address, the game type or the GUID text
  std::string gameName, comment;
  bool on = false;          // usenat, useproxy; tester: the NAT-type test
  int mode = 0;
  int target = -1;          // mode 3's player; removerpcs' player
  net::BitStream arguments;  // packed as the call carries them
  GUID guid;
  Vector3f position = Vector3f(0, 0, 0);
  int group = 0;
  uint32_t mask = 0;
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
  ~NetworkScriptPlayer();
  NetworkScriptPlayer(const NetworkScriptPlayer&) = delete;
  NetworkScriptPlayer& operator=(const NetworkScriptPlayer&) = delete;
  // Runs every command due by `frame` on the manager of slot 15, and logs
  // the pings that finished ("Ping ADDRESS: N ms", -1 when unanswered).
  void PlayFrame(int frame);

 private:
  const NetworkScript& m_Script;
  size_t m_Next = 0;
  std::vector<std::pair<std::string, PingTime*>> m_Pings;
  int m_TesterStatus = -1;
};

// One command on `manager` (null: logged, nothing done). A ping's record is
// returned (the caller releases it); null for every other command.
PingTime* RunNetworkScriptCommand(const NetworkScriptCommand& command, NetworkManager* manager);
// The players and views, one line each, to the log.
void DumpNetworkState(const NetworkManager& manager);
