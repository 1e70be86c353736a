/*
 * Checks that NetworkScript::Parse turns a text of lines, each a frame number followed by a
 * command and its arguments, into NetworkScriptCommand records, and that it rejects bad lines.
 * Each test passes the text, a file name used only in messages, and an error string. On success
 * GetCommands returns the records. On failure the list is empty and the error reads "Network
 * script FILE:LINE: reason". The typed rpc arguments are checked by packing the expected values
 * with NetworkStatePacker and StringCompressor into a second bit stream and comparing the two bit
 * by bit.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Net/StringCompressor.h"
#include "Runtime/Network/NetworkScript.h"
#include "Runtime/Network/NetworkStatePacker.h"

namespace {

TEST(NetworkScript, ParsesEachCommandInFrameOrder) {
  NetworkScript script;
  std::string error;
  ASSERT_TRUE(script.Parse("# a server\n"
                           "30 dump\n"
                           "0 server 0 4 hunter2\n"
                           "\n"
                           "10 connect 127.0.0.1 2500 pw\n"
                           "12 connect localhost 2500\n"
                           "40 disconnect\n",
                           "net.txt", error))
      << error;
  const auto& c = script.GetCommands();
  ASSERT_EQ(c.size(), 5u);
  EXPECT_EQ(c[0].kind, NetworkScriptCommand::kServer);
  EXPECT_EQ(c[0].port, 0);
  EXPECT_EQ(c[0].limit, 4);
  EXPECT_EQ(c[0].password, "hunter2");
  // Line numbers start at 1 and count the comment line, so the server reports 3.
  EXPECT_EQ(c[0].line, 3);
  EXPECT_EQ(c[1].kind, NetworkScriptCommand::kConnect);
  EXPECT_EQ(c[1].host, "127.0.0.1");
  EXPECT_EQ(c[1].port, 2500);
  EXPECT_EQ(c[2].password, "");
  EXPECT_EQ(c[3].kind, NetworkScriptCommand::kDump);
  EXPECT_EQ(c[4].kind, NetworkScriptCommand::kDisconnect);
}

// Every case runs after a valid "0 dump" line, so a failure must also drop commands already
// parsed. The token secretpw stands wherever a password could be taken, so the test can check that
// the error never quotes it.
TEST(NetworkScript, ErrorsNameTheLineAndNeverThePassword) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"x server 0", "net.txt:1: the frame must be a number from 0"},
      {"5", "net.txt:1: a command must follow the frame"},
      {"\n5 server 70000", "net.txt:2: the port must be a number from 0 to 65535"},
      {"5 server 0 0 secretpw", "net.txt:1: the connection limit must be a number from 1 to 4096"},
      {"5 connect host", "net.txt:1: connect takes HOST PORT [PASSWORD]"},
      {"5 connect host 0 secretpw", "net.txt:1: the port must be a number from 1 to 65535"},
      {"5 connect host 10 secretpw extra", "net.txt:1: connect takes HOST PORT [PASSWORD]"},
      {"5 dump secretpw", "net.txt:1: dump takes no arguments"},
      {"5 login secretpw", "net.txt:1: unknown command 'login'"},
      {"5 proxy host 0 secretpw", "net.txt:1: the port must be a number from 1 to 65535"},
      {"5 proxy host 10 secretpw extra", "net.txt:1: proxy takes HOST PORT [PASSWORD]"},
      {"5 master host", "net.txt:1: master takes HOST PORT"},
      {"5 tester host 10 both", "net.txt:1: the test is nat or public"},
      {"5 usenat yes", "net.txt:1: usenat takes on or off"},
      {"5 natconnect abc secretpw", "net.txt:1: the GUID must be a decimal number"},
      {"5 register type name", "net.txt:1: register takes TYPE NAME COMMENT"},
  };
  for (const Case& c : cases) {
    NetworkScript script;
    std::string error;
    EXPECT_FALSE(script.Parse(std::string("0 dump\n") + c.text, "net.txt", error)) << c.text;
    EXPECT_TRUE(script.GetCommands().empty());
    EXPECT_EQ(error.find("secretpw"), std::string::npos) << error;
    // The first line is the valid dump: the case's lines follow it.
    std::string expected = std::string("Network script ") + c.error;
    const size_t colon = expected.find(':');
    const int line = std::stoi(expected.substr(colon + 1)) + 1;
    expected = expected.substr(0, colon + 1) + std::to_string(line) + expected.substr(expected.find(':', colon + 1));
    EXPECT_EQ(error, expected);
  }
}

TEST(NetworkScript, ServiceCommands) {
  NetworkScript script;
  std::string error;
  // natconnect keeps its GUID as text in name, and the largest 64-bit unsigned value is accepted.
  // usenat on, useproxy off and the tester's nat test all land in the on flag.
  ASSERT_TRUE(script.Parse("0 master 127.0.0.5 23466\n"
                           "0 register arena Arena snacks\n"
                           "0 query arena\n"
                           "0 unregister\n"
                           "0 facilitator localhost 50005\n"
                           "0 usenat on\n"
                           "0 natconnect 18446744073709551615 pw\n"
                           "0 proxy 127.0.0.6 10746 relaypw\n"
                           "0 useproxy off\n"
                           "0 tester 127.0.0.7 10737 nat\n",
                           "net.txt", error))
      << error;
  const auto& c = script.GetCommands();
  ASSERT_EQ(c.size(), 10u);
  EXPECT_EQ(c[0].kind, NetworkScriptCommand::kMaster);
  EXPECT_EQ(c[0].host, "127.0.0.5");
  EXPECT_EQ(c[0].port, 23466);
  EXPECT_EQ(c[1].kind, NetworkScriptCommand::kRegister);
  // register's three words fill name, gameName and comment, in that order.
  EXPECT_EQ(c[1].name + "/" + c[1].gameName + "/" + c[1].comment, "arena/Arena/snacks");
  EXPECT_EQ(c[2].kind, NetworkScriptCommand::kQuery);
  EXPECT_EQ(c[3].kind, NetworkScriptCommand::kUnregister);
  EXPECT_EQ(c[4].kind, NetworkScriptCommand::kFacilitator);
  EXPECT_EQ(c[5].kind, NetworkScriptCommand::kUseNat);
  EXPECT_TRUE(c[5].on);
  EXPECT_EQ(c[6].kind, NetworkScriptCommand::kNatConnect);
  EXPECT_EQ(c[6].name, "18446744073709551615");
  EXPECT_EQ(c[6].password, "pw");
  EXPECT_EQ(c[7].kind, NetworkScriptCommand::kProxy);
  EXPECT_EQ(c[7].password, "relaypw");
  EXPECT_EQ(c[8].kind, NetworkScriptCommand::kUseProxy);
  EXPECT_FALSE(c[8].on);
  EXPECT_EQ(c[9].kind, NetworkScriptCommand::kTester);
  EXPECT_TRUE(c[9].on);
}

// Reads every bit out of a copy written from stream until ReadBit reports no more. Two streams
// then compare as plain bit sequences, and a failed comparison prints the bits.
std::vector<bool> Bits(const net::BitStream& stream) {
  net::BitStream copy;
  copy.WriteStream(stream);
  std::vector<bool> bits;
  bool bit;
  while (copy.ReadBit(bit)) bits.push_back(bit);
  return bits;
}

TEST(NetworkScript, RemoteCallCommandsAndTheirTypedArguments) {
  NetworkScript script;
  std::string error;
  // The first rpc line uses every argument type: view id s5 is scene id 5, 5 is the mode, and each
  // later token is TYPE:VALUE. The second line uses mode 3 with player 2 and no arguments. In
  // removerpcs, a0 yields the unassigned view id and 0xffffffff is read as hexadecimal.
  ASSERT_TRUE(script.Parse("1 rpc s5 Hit 5 b:1 i:-7 f:1.5 s:hello v:1,2,3 q:0,0,0,1 id:a60 p:2 y:00ff y:-\n"
                           "2 rpc a60 Aim 3:2\n"
                           "3 instantiate 10000000200000003000000040000000 1 2.5 -3 4\n"
                           "4 destroy a61\n"
                           "5 removerpcs -1 a0 0xffffffff\n"
                           "6 ping 127.0.0.1\n",
                           "net.txt", error))
      << error;
  const auto& c = script.GetCommands();
  ASSERT_EQ(c.size(), 6u);
  EXPECT_EQ(c[0].kind, NetworkScriptCommand::kRPC);
  EXPECT_EQ(c[0].viewID, NetworkViewID::SceneID(5));
  EXPECT_EQ(c[0].name, "Hit");
  EXPECT_EQ(c[0].mode, 5);
  // The expected stream mirrors the tokens in order, using a writing, non-delta packer. s:hello
  // goes through StringCompressor with its length 5 instead of through the packer, and p:2 is an
  // int32. y:00ff becomes an int32 count of 2 followed by the bytes 0x00 and 0xFF, and y:- is an
  // empty array written as the count 0 alone.
  net::BitStream expected;
  {
    NetworkStatePacker packer(expected, false);
    bool b = true;
    int32_t i = -7;
    float f = 1.5f;
    packer.Serialize(b);
    packer.Serialize(i);
    packer.Serialize(f, 0.0f);
    net::StringCompressor::EncodeString("hello", 5, expected);
    Vector3f v(1, 2, 3);
    Quaternionf q(0, 0, 0, 1);
    NetworkViewID id = NetworkViewID::AllocatedID(60);
    int32_t player = 2, two = 2, zero = 0;
    uint8_t bytes[2] = {0x00, 0xFF};
    packer.Serialize(v, 0.0f);
    packer.Serialize(q, 0.0f);
    packer.Serialize(id);
    packer.Serialize(player);
    packer.Serialize(two);
    packer.Serialize(bytes, 2);
    packer.Serialize(zero);
  }
  EXPECT_EQ(Bits(c[0].arguments), Bits(expected));
  EXPECT_EQ(c[1].mode, 3);
  EXPECT_EQ(c[1].target, 2);
  // With no argument tokens, the argument stream stays empty.
  EXPECT_EQ(c[1].arguments.GetNumberOfBitsUsed(), 0u);
  EXPECT_EQ(c[2].kind, NetworkScriptCommand::kInstantiate);
  EXPECT_EQ(c[2].guid, GUID(1, 2, 3, 4));
  EXPECT_EQ(c[2].position, Vector3f(1, 2.5f, -3));
  EXPECT_EQ(c[2].group, 4);
  EXPECT_EQ(c[3].kind, NetworkScriptCommand::kDestroy);
  EXPECT_EQ(c[3].viewID, NetworkViewID::AllocatedID(61));
  EXPECT_EQ(c[4].kind, NetworkScriptCommand::kRemoveRPCs);
  EXPECT_EQ(c[4].target, -1);
  EXPECT_EQ(c[4].viewID, NetworkViewID::GetUnassigned());
  EXPECT_EQ(c[4].mask, 0xFFFFFFFFu);
  EXPECT_EQ(c[5].kind, NetworkScriptCommand::kPing);
  EXPECT_EQ(c[5].name, "127.0.0.1");

  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"1 rpc s5 Hit", "rpc takes VIEWID NAME MODE ARG..."},
      {"1 rpc x5 Hit 0", "the view id must be sN or aN"},
      {"1 rpc s5 Hit 8", "the mode must be a number from 0 to 7"},
      {"1 rpc s5 Hit 3", "mode 3 names its player as 3:PLAYER"},
      {"1 rpc s5 Hit 1:2", "only mode 3 names a player"},
      {"1 rpc s5 Hit 0 i:x", "argument 1: not a 32-bit integer"},
      {"1 rpc s5 Hit 0 b:1 d:1", "argument 2: unknown argument type 'd'"},
      {"1 rpc s5 Hit 0 v:1,2", "argument 1: a vector is X,Y,Z"},
      {"1 rpc s5 Hit 0 y:0g", "argument 1: a byte array is pairs of hexadecimal digits"},
      {"1 instantiate 12 0 0 0 0", "the GUID must be 32 hexadecimal digits"},
      {"1 instantiate 10000000200000003000000040000000 0 nan 0 0", "the position must be three numbers"},
      {"1 removerpcs -2 a0 1", "the player must be -1 or a player id"},
      {"1 removerpcs -1 a0 0x1ffffffff", "the mask must be a 32-bit number"},
      {"1 ping", "ping takes ADDRESS"},
  };
  for (const Case& bad : cases) {
    // error still holds the text from the previous parse, so the exact match also shows that Parse
    // replaces the message rather than adding to it.
    NetworkScript wrong;
    EXPECT_FALSE(wrong.Parse(bad.text, "net.txt", error)) << bad.text;
    EXPECT_EQ(error, std::string("Network script net.txt:1: ") + bad.error);
  }
}

}  // namespace
