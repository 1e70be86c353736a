// This device's addresses and the ICMP ping: the checksum, the address list
// from a filled interface list and from a real one, the ping record's life,
// the manager's ping queue, and real pings inside a user and network
// namespace of their own (only loopback) where the machine allows one.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Net/LoopbackNetwork.h"
#include "Platform/Net/Net.h"
#include "Runtime/BaseClasses/BaseClassesRegistration.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputClassRegistration.h"
#include "Runtime/Network/NetworkClassRegistration.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Tests/Support/ConsoleCapture.h"
#include "Tests/Support/TestStartUp.h"

namespace {

// Each checksum is the complement of the sum of big-endian 16-bit words, with carries folded back
// in. First case: 0x0001 + 0xF203 + 0xF4F5 + 0xF6F7 = 0x2DDF0, folding adds the 2 to 0xDDF0, and
// the complement of 0xDDF2 is 0x220D. Without the eighth byte the last word is 0xF600, which gives
// 0x2304. No bytes sum to 0, whose complement is 0xFFFF.
TEST(InternetChecksum, KnownVectorsAndTheEchoRequest) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint16_t checksum;
  };
  const Case cases[] = {
      {{0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7}, 0x220D},  // the RFC's example sum 0xDDF2
      {{0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6}, 0x2304},        // an odd last byte counts as its high half
      {{}, 0xFFFF},
      {{0xFF, 0xFF, 0xFF, 0xFF}, 0x0000},  // carries folded
  };
  for (const Case& c : cases) EXPECT_EQ(InternetChecksum(c.bytes.data(), c.bytes.size()), c.checksum);

  // The request is an ICMP echo request: type 8, code 0, zero identifier and sequence in bytes 4
  // to 7, an 'X' payload up to byte 62 and a zero last byte. Bytes 2 and 3 hold the checksum.
  uint8_t packet[kEchoRequestSize];
  BuildEchoRequest(packet);
  EXPECT_EQ(packet[0], 8);
  EXPECT_EQ(packet[1], 0);
  for (int i = 4; i < 8; ++i) EXPECT_EQ(packet[i], 0) << i;
  for (int i = 8; i < 63; ++i) EXPECT_EQ(packet[i], 'X') << i;
  EXPECT_EQ(packet[63], 0);
  // With the right checksum stored, the words sum to 0xFFFF and the complement is 0, so this
  // checks bytes 2 and 3 without reading them.
  EXPECT_EQ(InternetChecksum(packet, sizeof packet), 0) << "verifies over the sent bytes";
}

// Takes the place of the system's interface list while installed. List hands out entries, or fails
// with EACCES when failList is set. ToText refuses only the entry named failName and passes every
// other entry to the base conversion.
class FilledInterfaces : public NetworkInterfaceSource {
 public:
  bool List(std::vector<NetworkInterfaceEntry>& out, int& error) override {
    if (failList) {
      error = EACCES;
      return false;
    }
    out = entries;
    return true;
  }
  bool ToText(const NetworkInterfaceEntry& entry, char* text, size_t size) override {
    if (entry.name == failName) return false;
    return NetworkInterfaceSource::ToText(entry, text, size);
  }
  // Addresses are given in host order and stored in network order, as a real interface list holds
  // them.
  void Add(const std::string& name, uint32_t hostOrder, bool up = true, bool ipv4 = true) {
    NetworkInterfaceEntry e;
    e.name = name;
    e.hasAddress = true;
    e.up = up;
    e.ipv4 = ipv4;
    e.address = htonl(hostOrder);
    entries.push_back(e);
  }
  std::vector<NetworkInterfaceEntry> entries;
  std::string failName;
  bool failList = false;
};

// The buffer is kMaxIPAddresses fixed slots of kIPAddressSlotSize bytes, and each slot is read up
// to its first zero byte.
std::vector<std::string> Slots(const char* buffer) {
  std::vector<std::string> all;
  for (int i = 0; i < kMaxIPAddresses; ++i) all.emplace_back(buffer + i * kIPAddressSlotSize);
  return all;
}

// The fake lives in the fixture, so it is installed for each test and removed before the fixture
// is destroyed.
class IPAddressesTest : public ::testing::Test {
 protected:
  void SetUp() override { SetNetworkInterfaceSource(&source); }
  void TearDown() override { SetNetworkInterfaceSource(nullptr); }
  FilledInterfaces source;
  char buffer[kIPAddressBufferSize];
};

TEST_F(IPAddressesTest, UpIPv4AddressesButLoopbackFillTheFirstTenSlots) {
  source.Add("lo", 0x7F000001);
  source.Add("down0", 0x0A000063, false);
  source.Add("six0", 0, true, false);
  for (uint32_t i = 1; i <= 12; ++i) source.Add("eth" + std::to_string(i), 0x0A000000 + i);
  EXPECT_EQ(GetIPAddresses(buffer), 10);
  std::vector<std::string> expected;
  for (int i = 1; i <= 10; ++i) expected.push_back("10.0.0." + std::to_string(i));
  EXPECT_EQ(Slots(buffer), expected);

  source.entries.clear();
  source.Add("lo", 0x7F000001);
  // The 0x55 fill shows that GetIPAddresses zeroes the whole buffer even when it finds nothing.
  std::memset(buffer, 0x55, sizeof buffer);
  EXPECT_EQ(GetIPAddresses(buffer), 0);
  EXPECT_EQ(std::vector<char>(buffer, buffer + sizeof buffer), std::vector<char>(sizeof buffer, 0));
}

TEST_F(IPAddressesTest, AFailedConversionIsSkippedAndAFailedListReported) {
  ConsoleCapture console;
  source.Add("eth0", 0xC0A80001);
  source.Add("bad0", 0xC0A80002);
  source.Add("eth1", 0xC0A80003);
  source.failName = "bad0";
  // The refused entry is skipped without leaving a gap, so eth1 lands in slot 1.
  EXPECT_EQ(GetIPAddresses(buffer), 2);
  EXPECT_EQ(Slots(buffer)[0], "192.168.0.1");
  EXPECT_EQ(Slots(buffer)[1], "192.168.0.3");
  EXPECT_EQ(console.Count("bad0: inet_ntop failed!"), 1) << console.Text();
  source.failList = true;
  EXPECT_EQ(GetIPAddresses(buffer), 0);
  EXPECT_EQ(console.Count("Error getting interface addresses: " + std::string(std::strerror(EACCES))), 1)
      << console.Text();
}

TEST(PingRecord, AnEmptyAddressIsReportedAndTheRecordReleased) {
  ConsoleCapture console;
  // Create's reference plus this Retain make two. PingThreadMain gives up the thread's reference,
  // leaving the test's own for the final Release.
  PingTime* record = PingTime::Create("");
  record->Retain();  // the thread's
  PingThreadMain(record);
  EXPECT_EQ(console.Count("No IP present in PingTime structure."), 1) << console.Text();
  EXPECT_FALSE(record->IsDone());
  EXPECT_EQ(record->GetTime(), -1);
  record->Release();  // the last: freed (the sanitized build checks it is once)
}

void RegisterUtilityTestClasses() {
  RegisterBaseClasses();
  RegisterInputClasses();
  RegisterNetworkClasses();
}

// Each QueuePing record also holds a reference for the caller. NetworkUpdate takes the next queued
// record only when no ping thread is running, so the queue shrinks by at most one per update. The
// loop gives up after 2000 updates, about two seconds with the sleeps.
TEST(PingQueue, RecordsRunOneAtATimeInOrderAndEachIsFreedOnce) {
  RunTestStartUp(&RegisterUtilityTestClasses);
  net::LoopbackNetwork network;
  net::LoopbackNetFactory factory(network);
  // The manager runs over an in-memory loopback network. The factory lives on this frame, so
  // InstallNet(nullptr) removes it once the manager is gone.
  InstallNet(&factory);
  {
    ConsoleCapture console;
    NetworkManager* manager = static_cast<NetworkManager*>(Object::CreateInstance(ClassID(NetworkManager)));
    std::vector<PingTime*> records;
    for (int i = 0; i < 3; ++i) records.push_back(manager->QueuePing(""));
    EXPECT_EQ(manager->GetQueuedPingCount(), 3u);
    size_t last = 3;
    for (int step = 0; step < 2000 && manager->GetQueuedPingCount() > 0; ++step) {
      const bool wasRunning = manager->IsPingThreadRunning();
      manager->NetworkUpdate();
      const size_t now = manager->GetQueuedPingCount();
      // A record leaves the queue only when no ping ran before the update.
      if (now < last) {
        EXPECT_FALSE(wasRunning);
      }
      // Across one update the count either stays the same or falls by exactly one.
      EXPECT_GE(now + 1, last);
      last = now;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(manager->GetQueuedPingCount(), 0u);
    // Joining the last ping thread before counting makes sure the third report has been printed.
    manager->WaitForPingThread();
    EXPECT_EQ(console.Count("No IP present in PingTime structure."), 3) << console.Text();
    for (PingTime* record : records) record->Release();
    // A record still queued when the manager goes is released with it.
    manager->QueuePing("")->Release();
    DestroySingleObject(manager);
  }
  InstallNet(nullptr);
}

// kNamespaceRefused covers a failed pipe or fork and a child that exits with 2. It makes the test
// fall back to a plain ping.
enum NamespaceRun { kNamespaceRefused, kNamespacePassed, kNamespaceFailed };

// Runs `cases` in a child process inside a new user and network namespace
// with only loopback. `failures` receives the child's report.
NamespaceRun RunInOwnNetwork(bool (*cases)(std::string& failures), std::string& failures) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return kNamespaceRefused;
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  // The child reports through the pipe and its exit code: 2 when no namespace could be set up,
  // otherwise 0 or 1 from cases.
  const pid_t child = fork();
  if (child < 0) return kNamespaceRefused;
  if (child == 0) {
    close(pipeEnds[0]);
    auto say = [&](const std::string& text) { (void)!write(pipeEnds[1], text.data(), text.size()); };
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) _exit(2);
    auto writeFile = [](const char* path, const std::string& text) {
      const int fd = open(path, O_WRONLY);
      if (fd < 0) return false;
      const bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
      close(fd);
      return ok;
    };
    // In a new user namespace, an unprivileged process must deny setgroups before it may write
    // gid_map. Mapping the caller to root inside the namespace gives the right to bring lo up and
    // to set ping_group_range to "0 0", which lets group 0 open ICMP datagram sockets.
    writeFile("/proc/self/setgroups", "deny");
    if (!writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1") ||
        std::system("ip link set lo up") != 0 || !writeFile("/proc/sys/net/ipv4/ping_group_range", "0 0")) {
      say("namespace set-up failed");
      _exit(2);
    }
    std::string report;
    const bool passed = cases(report);
    say(report);
    _exit(passed ? 0 : 1);
  }
  // Closing the parent's write end lets read return 0 once the child exits, which ends the loop.
  close(pipeEnds[1]);
  char chunk[512];
  ssize_t n;
  while ((n = read(pipeEnds[0], chunk, sizeof chunk)) > 0) failures.append(chunk, size_t(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal counts as failed, not refused.
  if (!WIFEXITED(status)) return kNamespaceFailed;
  if (WEXITSTATUS(status) == 2) return kNamespaceRefused;
  return WEXITSTATUS(status) == 0 ? kNamespacePassed : kNamespaceFailed;
}

bool PingAndAddressCases(std::string& failures) {
  char buffer[kIPAddressBufferSize];
  if (GetIPAddresses(buffer) != 0) failures += "only lo gave addresses; ";
  for (int i = 2; i <= 13; ++i)
    if (std::system(("ip addr add 127.0.0." + std::to_string(i) + "/32 dev lo").c_str()) != 0)
      failures += "ip addr add failed; ";
  if (GetIPAddresses(buffer) != 10) failures += "twelve addresses did not give 10; ";
  for (int i = 0; i < 10; ++i)
    if (std::string(buffer + i * kIPAddressSlotSize) != "127.0.0." + std::to_string(i + 2))
      failures += "slot " + std::to_string(i) + " is " + std::string(buffer + i * kIPAddressSlotSize) + "; ";

  PingTime* answered = PingTime::Create("127.0.0.1");
  answered->Retain();
  PingThreadMain(answered);
  if (!answered->IsDone() || answered->GetTime() < 0)
    failures += "127.0.0.1 gave time " + std::to_string(answered->GetTime()) + "; ";
  answered->Release();

  // With echo replies switched off the kernel stays silent. The ping must then finish with time -1
  // after between 0.9 and 3 seconds.
  const int fd = open("/proc/sys/net/ipv4/icmp_echo_ignore_all", O_WRONLY);
  if (fd < 0 || write(fd, "1", 1) != 1) failures += "echo replies could not be switched off; ";
  if (fd >= 0) close(fd);
  PingTime* silent = PingTime::Create("127.0.0.1");
  silent->Retain();
  const auto start = std::chrono::steady_clock::now();
  PingThreadMain(silent);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!silent->IsDone() || silent->GetTime() != -1 || seconds < 0.9 || seconds > 3.0)
    failures += "an unanswered ping gave time " + std::to_string(silent->GetTime()) + " after " +
                std::to_string(seconds) + " s; ";
  silent->Release();
  return failures.empty();
}

TEST(PingInOwnNetwork, LoopbackAnswersSilenceTimesOutAndAddressesAreListed) {
  std::string report;
  const NamespaceRun run = RunInOwnNetwork(&PingAndAddressCases, report);
  if (run != kNamespaceRefused) {
    EXPECT_EQ(run, kNamespacePassed) << report;
    EXPECT_EQ(report, "");
    return;
  }
  // No namespace here: a ping then needs the machine's own permission, which
  // an unprivileged datagram socket does not have by default.
  ConsoleCapture console;
  PingTime* record = PingTime::Create("127.0.0.1");
  record->Retain();
  PingThreadMain(record);
  // Without the namespace, either the socket is refused and the record stays not done, or the
  // socket is allowed and the ping finishes.
  if (console.Count("Ping: Error creating socket") == 1) {
    EXPECT_FALSE(record->IsDone());
    std::printf("namespaces refused: checked the socket refusal instead\n");
  } else {
    EXPECT_TRUE(record->IsDone()) << console.Text();
  }
  record->Release();
}

}  // namespace
