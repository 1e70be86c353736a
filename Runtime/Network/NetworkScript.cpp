/*
 * Reads a text script of timed network commands and plays it back against the network manager.
 * NetworkScript::Parse splits each line into words and turns them into one NetworkScriptCommand,
 * packing rpc arguments in the form ReadRPCArgument reads; it then orders the commands by frame.
 * Each frame, NetworkScriptPlayer::PlayFrame runs the commands whose frame has come through
 * RunNetworkScriptCommand. It keeps the ping records that come back until they finish.
 * DumpNetworkState logs the manager's players, known hosts and views.
 */
#include "Runtime/Network/NetworkScript.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Platform/Net/StringCompressor.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkLogging.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkRPC.h"
#include "Runtime/Network/NetworkStatePacker.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/NetworkView.h"

namespace {

// Accepts only a whole decimal text within [lowest, highest]. Trailing text as in "12x", overflow
// reported through errno, and texts over 10 characters all fail.
bool ParseNumber(const std::string& text, long lowest, long highest, long& out) {
  if (text.empty() || text.size() > 10) return false;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value < lowest || value > highest) return false;
  out = value;
  return true;
}

// As in ParseNumber, the whole text must be the number. Infinities and NaN, which strtof parses,
// are refused, as are values out of float range reported through errno.
bool ParseFloat(const std::string& text, float& out) {
  if (text.empty() || text.size() > 32) return false;
  char* end = nullptr;
  errno = 0;
  const float value = std::strtof(text.c_str(), &end);
  if (errno != 0 || *end != '\0' || !std::isfinite(value)) return false;
  out = value;
  return true;
}

bool ParseViewID(const std::string& text, NetworkViewID& id) {
  long number = 0;
  // The first letter picks the kind of id: "s12" is scene id 12 and "a5" is allocated id 5. A bare
  // letter is too short.
  if (text.size() < 2 || (text[0] != 's' && text[0] != 'a')) return false;
  if (text[0] == 's') {
    if (!ParseNumber(text.substr(1), 0, NetworkViewID::kMaxSceneID, number)) return false;
    id = NetworkViewID::SceneID(static_cast<uint32_t>(number));
  } else {
    if (!ParseNumber(text.substr(1), 0, NetworkViewID::kMaxAllocatedID, number)) return false;
    id = NetworkViewID::AllocatedID(static_cast<uint32_t>(number));
  }
  return true;
}

// Floats separated by commas, exactly `count` of them.
bool ParseFloats(const std::string& text, float* out, int count) {
  std::istringstream in(text);
  std::string part;
  int n = 0;
  while (std::getline(in, part, ',')) {
    // A part beyond `count` fails at once, so "1,2,3,4" is refused for a vector. "1,2" fails at
    // the final check, and "1,,2" fails on its empty part.
    if (n == count || !ParseFloat(part, out[n])) return false;
    ++n;
  }
  return n == count;
}

// Packs one typed argument as a call carries it; what is wrong, or empty.
std::string PackArgument(const std::string& word, net::BitStream& bits) {
  const size_t colon = word.find(':');
  if (colon == std::string::npos) return "an argument is TYPE:VALUE";
  const std::string type = word.substr(0, colon);
  const std::string value = word.substr(colon + 1);
  // Each value is written in the form ReadRPCArgument reads for the matching type: b as bool, i
  // and p as int and player, f as float, s as string, v as vector, q as rotation, id as view id
  // and y as bytes.
  NetworkStatePacker packer(bits, false);
  long number = 0;
  if (type == "b") {
    if (value != "0" && value != "1") return "a bool is 0 or 1";
    bool flag = value == "1";
    packer.Serialize(flag);
  } else if (type == "i" || type == "p") {
    // These are the bounds of the int32 range; the lowest is written as a sum so the literal also
    // fits a 32-bit long.
    if (!ParseNumber(value, -2147483647L - 1, 2147483647L, number)) return "not a 32-bit integer";
    int32_t integer = static_cast<int32_t>(number);
    packer.Serialize(integer);
  } else if (type == "f") {
    float f = 0;
    if (!ParseFloat(value, f)) return "not a number";
    packer.Serialize(f, 0.0f);
  } else if (type == "s") {
    // Longer texts are refused because the reading side keeps at most kMaxRPCStringLength
    // characters.
    if (value.size() > kMaxRPCStringLength) return "a text has at most 4096 characters";
    net::StringCompressor::EncodeString(value, value.size(), bits);
  } else if (type == "v") {
    float v[3];
    if (!ParseFloats(value, v, 3)) return "a vector is X,Y,Z";
    Vector3f vector(v[0], v[1], v[2]);
    packer.Serialize(vector, 0.0f);
  } else if (type == "q") {
    float q[4];
    if (!ParseFloats(value, q, 4)) return "a rotation is X,Y,Z,W";
    Quaternionf rotation(q[0], q[1], q[2], q[3]);
    packer.Serialize(rotation, 0.0f);
  } else if (type == "id") {
    NetworkViewID id;
    if (!ParseViewID(value, id)) return "a view id is sN or aN";
    packer.Serialize(id);
  } else if (type == "y") {
    std::vector<uint8_t> bytes;
    // "-" is the empty array, and only its length 0 is written.
    if (value != "-") {
      // 8192 digits make 4096 bytes.
      if (value.size() % 2 != 0 || value.size() > 8192) return "a byte array is pairs of hexadecimal digits";
      for (size_t i = 0; i < value.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = value.substr(i, 2);
        const unsigned long byte = std::strtoul(pair.c_str(), &end, 16);
        // On its own, strtoul would read "+f" or " f" as 15. The isxdigit checks keep each pair to
        // two real digits, so "0a" gives 10 and "+f" is refused.
        if (*end != '\0' || !std::isxdigit(static_cast<unsigned char>(pair[0])) ||
            !std::isxdigit(static_cast<unsigned char>(pair[1])))
          return "a byte array is pairs of hexadecimal digits";
        bytes.push_back(static_cast<uint8_t>(byte));
      }
    }
    // The length goes first as an int32, which is the layout the reader checks against the bits
    // left.
    int32_t length = static_cast<int32_t>(bytes.size());
    packer.Serialize(length);
    if (!bytes.empty()) packer.Serialize(bytes.data(), length);
  } else {
    return "unknown argument type '" + type + "'";
  }
  return std::string();
}

// What is wrong with the line's words, or empty.
std::string ParseCommand(const std::vector<std::string>& words, NetworkScriptCommand& command) {
  long number = 0;
  // words[0] exists because Parse skips empty lines. Frames run from 0 to 100000000.
  if (!ParseNumber(words[0], 0, 100000000, number)) return "the frame must be a number from 0";
  command.frame = static_cast<int>(number);
  if (words.size() < 2) return "a command must follow the frame";
  const std::string& name = words[1];
  // `args` counts the words after the command name, so words[2] is the first argument.
  const size_t args = words.size() - 2;
  if (name == "server") {
    if (args < 1 || args > 3) return "server takes PORT [LIMIT] [PASSWORD]";
    command.kind = NetworkScriptCommand::kServer;
    // A server may be given port 0, while every other command needs a port from 1.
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
  } else if (name == "rpc") {
    if (args < 3) return "rpc takes VIEWID NAME MODE ARG...";
    command.kind = NetworkScriptCommand::kRPC;
    if (!ParseViewID(words[2], command.viewID)) return "the view id must be sN or aN";
    command.name = words[3];
    const std::string& mode = words[4];
    const size_t colon = mode.find(':');
    // The mode may carry its player after a colon: "3:5" is mode 3 for player 5, and "7:5" is the
    // same call buffered, because only the low two bits decide. "2:5" is refused. Without a colon,
    // substr takes the whole word.
    if (!ParseNumber(mode.substr(0, colon), 0, 7, number)) return "the mode must be a number from 0 to 7";
    command.mode = static_cast<int>(number);
    if ((command.mode & 3) == kRPCTarget) {
      if (colon == std::string::npos || !ParseNumber(mode.substr(colon + 1), 0, 0x7FFFFFFF, number))
        return "mode 3 names its player as 3:PLAYER";
      command.target = static_cast<int>(number);
    } else if (colon != std::string::npos) {
      return "only mode 3 names a player";
    }
    // Arguments begin at words[5] and are numbered from 1 in errors, so the first bad one is
    // reported as "argument 1".
    for (size_t i = 5; i < words.size(); ++i) {
      const std::string wrong = PackArgument(words[i], command.arguments);
      if (!wrong.empty()) return "argument " + std::to_string(i - 4) + ": " + wrong;
    }
  } else if (name == "instantiate") {
    if (args != 5) return "instantiate takes GUID X Y Z GROUP";
    command.kind = NetworkScriptCommand::kInstantiate;
    command.guid = StringToGUID(words[2]);
    if (!command.guid.IsValid()) return "the GUID must be 32 hexadecimal digits";
    float xyz[3];
    for (int i = 0; i < 3; ++i)
      if (!ParseFloat(words[3 + i], xyz[i])) return "the position must be three numbers";
    command.position = Vector3f(xyz[0], xyz[1], xyz[2]);
    if (!ParseNumber(words[6], 0, 31, number)) return "the group must be a number from 0 to 31";
    command.group = static_cast<int>(number);
  } else if (name == "destroy") {
    if (args != 1) return "destroy takes VIEWID";
    command.kind = NetworkScriptCommand::kDestroy;
    if (!ParseViewID(words[2], command.viewID)) return "the view id must be sN or aN";
  } else if (name == "removerpcs") {
    if (args != 3) return "removerpcs takes PLAYER VIEWID MASK";
    command.kind = NetworkScriptCommand::kRemoveRPCs;
    // -1 stands for every sender, as RemoveMatchingRPCs reads it.
    if (!ParseNumber(words[2], -1, 0x7FFFFFFF, number)) return "the player must be -1 or a player id";
    command.target = static_cast<int>(number);
    if (!ParseViewID(words[3], command.viewID)) return "the view id must be sN or aN";
    char* end = nullptr;
    errno = 0;
    // Base 0 lets the mask be written as "0x5", "5" or "05", and each of these selects groups 0
    // and 2.
    const unsigned long mask = std::strtoul(words[4].c_str(), &end, 0);
    if (words[4].empty() || errno != 0 || *end != '\0' || mask > 0xFFFFFFFFul) return "the mask must be a 32-bit number";
    command.mask = static_cast<uint32_t>(mask);
  } else if (name == "ping") {
    if (args != 1) return "ping takes ADDRESS";
    command.kind = NetworkScriptCommand::kPing;
    command.name = words[2];
  } else if (name == "master" || name == "facilitator" || name == "proxy" || name == "tester") {
    const bool proxy = name == "proxy", tester = name == "tester";
    // The number of arguments depends on the command: tester takes exactly three, proxy two or
    // three, and master and facilitator exactly two.
    if (tester ? args != 3 : proxy ? (args < 2 || args > 3) : args != 2)
      return name + (tester ? " takes HOST PORT nat|public" : proxy ? " takes HOST PORT [PASSWORD]" : " takes HOST PORT");
    command.kind = name == "master"        ? NetworkScriptCommand::kMaster
                   : name == "facilitator" ? NetworkScriptCommand::kFacilitator
                   : proxy                 ? NetworkScriptCommand::kProxy
                                           : NetworkScriptCommand::kTester;
    command.host = words[2];
    if (!ParseNumber(words[3], 1, 65535, number)) return "the port must be a number from 1 to 65535";
    command.port = static_cast<uint16_t>(number);
    if (proxy && args == 3) command.password = words[4];
    if (tester) {
      if (words[4] != "nat" && words[4] != "public") return "the test is nat or public";
      // "nat" sets `on`, which RunNetworkScriptCommand turns into the NAT type test; "public"
      // gives the public address test.
      command.on = words[4] == "nat";
    }
  } else if (name == "register") {
    if (args != 3) return "register takes TYPE NAME COMMENT";
    command.kind = NetworkScriptCommand::kRegister;
    command.name = words[2];
    command.gameName = words[3];
    command.comment = words[4];
  } else if (name == "unregister") {
    if (args != 0) return "unregister takes no arguments";
    command.kind = NetworkScriptCommand::kUnregister;
  } else if (name == "query") {
    if (args != 1) return "query takes TYPE";
    command.kind = NetworkScriptCommand::kQuery;
    command.name = words[2];
  } else if (name == "usenat" || name == "useproxy") {
    if (args != 1 || (words[2] != "on" && words[2] != "off")) return name + " takes on or off";
    command.kind = name == "usenat" ? NetworkScriptCommand::kUseNat : NetworkScriptCommand::kUseProxy;
    command.on = words[2] == "on";
  } else if (name == "natconnect") {
    if (args < 1 || args > 2) return "natconnect takes GUID [PASSWORD]";
    command.kind = NetworkScriptCommand::kNatConnect;
    net::PeerGUID guid;
    // The GUID is checked here but kept as text in `name`, because natconnect compares it with the
    // host list's GUID text.
    if (!guid.FromString(words[2])) return "the GUID must be a decimal number";
    command.name = words[2];
    if (args == 2) command.password = words[3];
  } else {
    // Only the command's own name is quoted: the rest may be a password.
    return "unknown command '" + name + "'";
  }
  return std::string();
}

}  // namespace

bool NetworkScript::Parse(const std::string& text, const std::string& fileName, std::string& error) {
  // Cleared first, and filled only after every line has parsed, so a script that fails leaves no
  // commands behind.
  m_Commands.clear();
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  std::vector<NetworkScriptCommand> commands;
  while (std::getline(lines, line)) {
    // Blank and comment lines are still counted, so errors name the file's own line number.
    ++number;
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    // A line whose first word starts with '#' is a comment. Words read with >> are never empty, so
    // words[0][0] exists.
    if (words.empty() || words[0][0] == '#') continue;
    NetworkScriptCommand command;
    command.line = number;
    const std::string wrong = ParseCommand(words, command);
    // The first bad line stops the parse.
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
  // The file is read in binary mode and as a whole, so the text reaches Parse byte for byte.
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "Network script " + path + ": cannot be read";
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  return Parse(text.str(), path, error);
}

NetworkScriptPlayer::~NetworkScriptPlayer() {
  // Releases the record of each ping still pending, as PlayFrame does for finished ones.
  for (auto& ping : m_Pings) ping.second->Release();
}

void NetworkScriptPlayer::PlayFrame(int frame) {
  const std::vector<NetworkScriptCommand>& commands = m_Script.GetCommands();
  // Runs every not-yet-run command whose frame is up to `frame`. Because m_Next only moves
  // forward, each command runs once. If frames 2 and 4 were never played, a call for frame 5 runs
  // the commands of 2, 4 and 5 in order.
  while (m_Next < commands.size() && commands[m_Next].frame <= frame) {
    const NetworkScriptCommand& command = commands[m_Next++];
    // Only a ping returns a record. It is kept with its address so the result can be logged by
    // name.
    if (PingTime* record = RunNetworkScriptCommand(command, GetNetworkManager()))
      m_Pings.emplace_back(command.name, record);
  }
  if (const NetworkManager* manager = GetNetworkManager()) {
    const int status = manager->GetConnectionTesterStatus();
    // The status is logged only when it changes, not every frame.
    if (status != m_TesterStatus) {
      m_TesterStatus = status;
      NetworkPlainLog(NetworkFormat("Connection test status %d", status));
    }
  }
  for (auto it = m_Pings.begin(); it != m_Pings.end();) {
    // Unfinished pings stay for a later frame.
    if (!it->second->IsDone()) {
      ++it;
      continue;
    }
    NetworkPlainLog(NetworkFormat("Ping %s: %d ms", it->first.c_str(), it->second->GetTime()));
    it->second->Release();
    it = m_Pings.erase(it);
  }
}

PingTime* RunNetworkScriptCommand(const NetworkScriptCommand& command, NetworkManager* manager) {
  // Without a manager the command is only logged, and PlayFrame has still moved past it.
  if (!manager) {
    NetworkError(NetworkFormat("Network script line %d: the player has no network manager.", command.line));
    return nullptr;
  }
  switch (command.kind) {
    case NetworkScriptCommand::kServer:
      // The bound port is printed to stdout only when the server started. It is flushed at once so
      // the line is out even when stdout is buffered.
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
    case NetworkScriptCommand::kRPC:
      // The view is found the same way as for incoming calls, and the packed arguments go to
      // PerformRPC unchanged.
      if (NetworkView* view = manager->FindView(command.viewID))
        manager->PerformRPC(command.name, *view, command.mode, command.arguments, command.target);
      else
        NetworkError(NetworkFormat("Network script line %d: no network view %s.", command.line,
                                   NetworkViewID::ToString(command.viewID).c_str()));
      break;
    case NetworkScriptCommand::kInstantiate: {
      // Only prefabs listed in the manager's asset map can be made. The object gets the identity
      // rotation and the script's group.
      const auto prefab = manager->GetAssetToPrefab().find(PrefabGUID(command.guid));
      Korvo::GameObject* object = prefab == manager->GetAssetToPrefab().end() ? nullptr : prefab->second.Deref();
      if (object)
        manager->Instantiate(*object, command.position, Quaternionf(0, 0, 0, 1), command.group);
      else
        NetworkError(NetworkFormat("Network script line %d: no listed prefab %s.", command.line,
                                   GUIDToString(command.guid).c_str()));
      break;
    }
    case NetworkScriptCommand::kDestroy:
      manager->NetworkDestroy(command.viewID);
      break;
    case NetworkScriptCommand::kRemoveRPCs:
      manager->RemoveRPCs(command.target, command.viewID, command.mask);
      break;
    case NetworkScriptCommand::kPing:
      // The record goes back to PlayFrame, which logs and releases it once it is done.
      return manager->QueuePing(command.name);
    case NetworkScriptCommand::kMaster:
    case NetworkScriptCommand::kRegister:
    case NetworkScriptCommand::kUnregister:
    case NetworkScriptCommand::kQuery: {
      MasterServerInterface* master = GetMasterServerInterface();
      if (!master) {
        NetworkError(NetworkFormat("Network script line %d: the player has no master server interface.", command.line));
        break;
      }
      if (command.kind == NetworkScriptCommand::kMaster) {
        master->SetMasterServerHostName(command.host);
        master->SetMasterServerAddress(net::SystemAddress(0xFFFFFFFFu, command.port));
      } else if (command.kind == NetworkScriptCommand::kRegister) {
        master->RegisterHost(command.name, command.gameName, command.comment);
      } else if (command.kind == NetworkScriptCommand::kUnregister) {
        master->UnregisterHost();
      } else {
        master->QueryHostList(command.name);
      }
      break;
    }
    case NetworkScriptCommand::kFacilitator:
      manager->SetFacilitatorHostName(command.host);
      manager->SetFacilitatorAddress(net::SystemAddress(0xFFFFFFFFu, command.port));
      break;
    case NetworkScriptCommand::kUseNat:
      manager->SetUseNat(command.on);
      break;
    case NetworkScriptCommand::kNatConnect: {
      // The host list's entry of the GUID gives the internal addresses.
      std::vector<net::SystemAddress> internal;
      if (const MasterServerInterface* master = GetMasterServerInterface()) {
        for (const HostData& host : master->GetHostList()) {
          // Only entries with the same GUID text and a port from 1 to 65535 count. Each of their
          // addresses that parses becomes a candidate.
          if (host.guid != command.name || host.port <= 0 || host.port > 0xFFFF) continue;
          for (const std::string& ip : host.IP) {
            net::SystemAddress address;
            if (address.FromString(ip, static_cast<uint16_t>(host.port))) internal.push_back(address);
          }
        }
      }
      net::PeerGUID guid;
      // The result is not checked here because ParseCommand has already refused a GUID that does
      // not parse.
      guid.FromString(command.name);
      // Known internal addresses are tried directly; when there are none, the connection goes
      // through the facilitator.
      if (!internal.empty())
        manager->ConnectInternally(internal, command.password);
      else
        manager->ConnectThroughFacilitator(guid, command.password);
      break;
    }
    case NetworkScriptCommand::kProxy:
      manager->SetProxyHostName(command.host);
      manager->SetProxyAddress(net::SystemAddress(0xFFFFFFFFu, command.port));
      manager->SetProxyPassword(command.password);
      break;
    case NetworkScriptCommand::kUseProxy:
      manager->SetUseProxy(command.on);
      break;
    case NetworkScriptCommand::kTester:
      manager->SetConnectionTesterHostName(command.host);
      manager->SetConnectionTesterAddress(net::SystemAddress(0xFFFFFFFFu, command.port));
      manager->TestConnection(command.on ? ConnectionTester::kNATTypeTest : ConnectionTester::kPublicAddressTest);
      break;
  }
  return nullptr;
}

void DumpNetworkState(const NetworkManager& manager) {
  // Indexed by the peer type; any other value prints "?" instead of indexing past the array.
  static const char* const kTypes[] = {"not connected", "server", "client"};
  const int type = manager.GetPeerType();
  NetworkPlainLog(NetworkFormat("Network: %s, player %d, %zu players, %zu views",
                                type >= 0 && type <= 2 ? kTypes[type] : "?", manager.GetPlayerID(),
                                manager.GetPlayers().size(), manager.GetAllViews().size()));
  for (const NetworkPlayerEntry& player : manager.GetPlayers())
    NetworkPlainLog(NetworkFormat("Player %d: %s, scope index %d%s", player.playerID,
                                  player.address.ToString().c_str(), player.scopeIndex,
                                  player.relayed ? ", relayed" : ""));
  // Hosts are listed only when a master server interface exists.
  if (const MasterServerInterface* master = GetMasterServerInterface()) {
    for (const HostData& host : master->GetHostList()) {
      std::string addresses;
      for (const std::string& ip : host.IP) addresses += (addresses.empty() ? "" : " ") + ip;
      NetworkPlainLog(NetworkFormat("Host %s: %s, port %d, addresses %s, players %d/%d, GUID %s",
                                    host.gameType.c_str(), host.gameName.c_str(), host.port, addresses.c_str(),
                                    host.connectedPlayers, host.playerLimit, host.guid.c_str()));
    }
  }
  for (const NetworkView* view : manager.GetAllViews())
    NetworkPlainLog(NetworkFormat("View %s: owner %s, group %d, synchronisation %d",
                                  NetworkViewID::ToString(view->GetViewID()).c_str(),
                                  view->GetOwnerAddress().ToString().c_str(), view->GetGroup(),
                                  view->GetStateSynchronization()));
}
