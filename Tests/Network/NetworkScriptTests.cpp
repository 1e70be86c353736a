#include <gtest/gtest.h>

#include <string>

#include "Runtime/Network/NetworkScript.h"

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
  EXPECT_EQ(c[0].line, 3);
  EXPECT_EQ(c[1].kind, NetworkScriptCommand::kConnect);
  EXPECT_EQ(c[1].host, "127.0.0.1");
  EXPECT_EQ(c[1].port, 2500);
  EXPECT_EQ(c[2].password, "");
  EXPECT_EQ(c[3].kind, NetworkScriptCommand::kDump);
  EXPECT_EQ(c[4].kind, NetworkScriptCommand::kDisconnect);
}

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

}  // namespace
