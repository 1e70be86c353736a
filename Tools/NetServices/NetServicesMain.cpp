// korvo-netservices: runs the loopback doubles of the four outside network
// services (master server, NAT facilitator, relay proxy, connection tester)
// on 127.0.0.1 over real UDP peers, for runs of the player on one machine.
// No address translation exists here: see Tests/Support/README.md.
//
//   korvo-netservices [--master PORT] [--facilitator PORT] [--proxy PORT]
//                     [--tester PORT] [--proxy-password-env NAME]
//                     [--relay-port PORT] [--tester-reply connect|answer|silent]
//                     [--nat-type N] [--seconds S]
//
// A port of 0 (the default) lets the system choose. Once every double is
// listening, one line per service is printed and flushed:
//   master 127.0.0.1:PORT
// and so on for "facilitator", "proxy" and "tester", then "ready". Each
// change of the master server's host table prints its rows. The run
// ends after --seconds (default 60, at most 3600) or on SIGINT/SIGTERM.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "Platform/Net/Net.h"
#include "Tests/Support/MasterServerDouble.h"
#include "Tests/Support/NetServiceDoubles.h"

namespace {

volatile sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

int Usage(const char* why) {
  std::fprintf(stderr,
               "korvo-netservices: %s\n"
               "usage: korvo-netservices [--master PORT] [--facilitator PORT] [--proxy PORT] [--tester PORT]\n"
               "       [--proxy-password-env NAME] [--relay-port PORT] [--tester-reply connect|answer|silent]\n"
               "       [--nat-type N] [--seconds S]\n",
               why);
  return 2;
}

bool ReadNumber(const char* text, long low, long high, long& out) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (!*text || *end || value < low || value > high) return false;
  out = value;
  return true;
}

std::unique_ptr<net::Peer> Listen(uint16_t port, const char* name) {
  std::unique_ptr<net::Peer> peer = GetNet().CreatePeer();
  if (!peer->Startup(64, port)) {
    std::fprintf(stderr, "korvo-netservices: the %s cannot listen on port %u\n", name, port);
    return nullptr;
  }
  return peer;
}

}  // namespace

int main(int argc, char** argv) {
  long ports[4] = {0, 0, 0, 0};  // master, facilitator, proxy, tester
  long relayPort = 10800, natType = 1, seconds = 60;
  std::string proxyPassword;
  korvo_test::ConnectionTesterDouble::Reply reply = korvo_test::ConnectionTesterDouble::kConnectBack;
  const char* const portFlags[4] = {"--master", "--facilitator", "--proxy", "--tester"};
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (i + 1 >= argc) return Usage(("missing value after " + flag).c_str());
    const char* value = argv[++i];
    bool known = false;
    for (int p = 0; p < 4; ++p) {
      if (flag != portFlags[p]) continue;
      known = true;
      if (!ReadNumber(value, 0, 65535, ports[p])) return Usage(("bad port for " + flag).c_str());
    }
    if (known) continue;
    if (flag == "--relay-port") {
      if (!ReadNumber(value, 0, 65535, relayPort)) return Usage("bad relay port");
    } else if (flag == "--nat-type") {
      if (!ReadNumber(value, 0, 255, natType)) return Usage("bad NAT type");
    } else if (flag == "--seconds") {
      if (!ReadNumber(value, 1, 3600, seconds)) return Usage("bad run time");
    } else if (flag == "--proxy-password-env") {
      // The password comes from the environment, never the command line.
      const char* password = std::getenv(value);
      if (!password) return Usage("the proxy password variable is not set");
      proxyPassword = password;
    } else if (flag == "--tester-reply") {
      const std::string mode = value;
      if (mode == "connect")
        reply = korvo_test::ConnectionTesterDouble::kConnectBack;
      else if (mode == "answer")
        reply = korvo_test::ConnectionTesterDouble::kAnswer;
      else if (mode == "silent")
        reply = korvo_test::ConnectionTesterDouble::kSilent;
      else
        return Usage("the tester reply is connect, answer or silent");
    } else {
      return Usage(("unknown option " + flag).c_str());
    }
  }

  std::unique_ptr<net::Peer> peers[4];
  const char* const names[4] = {"master", "facilitator", "proxy", "tester"};
  for (int p = 0; p < 4; ++p)
    if (!(peers[p] = Listen(static_cast<uint16_t>(ports[p]), names[p]))) return 1;
  korvo_test::MasterServerDouble master(std::move(peers[0]));
  korvo_test::FacilitatorDouble facilitator(std::move(peers[1]));
  korvo_test::RelayProxyDouble proxy(std::move(peers[2]));
  proxy.SetPassword(proxyPassword);
  proxy.SetRelayPort(static_cast<uint16_t>(relayPort));
  korvo_test::ConnectionTesterDouble tester(std::move(peers[3]));
  tester.SetReply(reply);
  tester.SetNATType(static_cast<uint8_t>(natType));

  std::printf("master 127.0.0.1:%u\n", master.GetPeer().GetBoundPort());
  std::printf("facilitator 127.0.0.1:%u\n", facilitator.GetPeer().GetBoundPort());
  std::printf("proxy 127.0.0.1:%u\n", proxy.GetPeer().GetBoundPort());
  std::printf("tester 127.0.0.1:%u\n", tester.GetPeer().GetBoundPort());
  std::printf("ready\n");
  std::fflush(stdout);

  signal(SIGINT, OnSignal);
  signal(SIGTERM, OnSignal);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int updates = 0;
  while (!gStop && std::chrono::steady_clock::now() < end) {
    master.Pump();
    // Each change of the host table prints the rows as they now stand.
    if (master.GetUpdateCount() != updates) {
      updates = master.GetUpdateCount();
      for (const std::string& line : master.DescribeRows()) std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    }
    facilitator.Pump();
    proxy.Pump();
    tester.Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::printf("served: %d host updates, %d queries, %d punch-through requests, %d relayed servers, "
              "%d messages to servers, %d to clients, %d connection tests\n",
              master.GetUpdateCount(), master.GetQueryCount(), facilitator.GetRequestCount(), proxy.GetServerCount(),
              proxy.GetToServerCount(), proxy.GetToClientCount(), tester.GetTestRequestCount());
  return 0;
}
