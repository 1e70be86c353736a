// Two real peers talking through a UDP relay on 127.0.0.1 that drops a fifth
// of the datagrams and swaps neighbours, as a poor network would.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Net/BitStream.h"
#include "Platform/Net/EnetPeer.h"
#include "Platform/Net/MessageIdentifiers.h"

namespace {

using namespace net;

// Sits between client and server. Datagrams arriving on the front socket go out of the back socket
// to the server, and datagrams on the back socket go to the last client seen. A worker thread
// started by the constructor does all the forwarding, so m_Held needs no lock; only m_Captured is
// shared with the test thread, under m_Mutex.
class LossyRelay {
 public:
  explicit LossyRelay(uint16_t serverPort) : m_ServerPort(serverPort) {
    m_Front = Bind();
    m_Back = Bind();
    // Started last, after both sockets exist, because Run polls them at once.
    m_Thread = std::thread([this] { Run(); });
  }
  ~LossyRelay() {
    // Cleared before join so the loop exits within about one 5 ms poll. The sockets are closed
    // only after the thread has stopped using them.
    m_Running = false;
    m_Thread.join();
    close(m_Front);
    close(m_Back);
  }
  uint16_t FrontPort() const { return PortOf(m_Front); }
  std::string Captured() {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Captured;
  }

 private:
  static int Bind() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return fd;
  }
  static uint16_t PortOf(int fd) {
    sockaddr_in a{};
    socklen_t length = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    return ntohs(a.sin_port);
  }
  struct Held {
    int fd;
    sockaddr_in to;
    std::vector<uint8_t> bytes;
  };
  void Forward(int fd, const sockaddr_in& to, std::vector<uint8_t> bytes) {
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      // Recorded before the loss decision, so datagrams that are dropped are still searched for
      // secrets.
      m_Captured.append(bytes.begin(), bytes.end());
    }
    if (m_Random() % 5 == 0) return;  // a fifth are lost
    // At most two datagrams are ever held. A datagram is held when one already waits, or on a
    // one-in-four draw, and the second held one flushes both, newest first. Example: A is held,
    // then B arrives, so B is sent before A.
    if (!m_Held.empty() || m_Random() % 4 == 0) {
      // Hold this one back and send it after the next: neighbours swap.
      m_Held.push_back({fd, to, std::move(bytes)});
      if (m_Held.size() < 2) return;
      for (auto it = m_Held.rbegin(); it != m_Held.rend(); ++it)
        sendto(it->fd, it->bytes.data(), it->bytes.size(), 0, reinterpret_cast<const sockaddr*>(&it->to),
               sizeof it->to);
      m_Held.clear();
      return;
    }
    sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  void Run() {
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    server.sin_port = htons(m_ServerPort);
    sockaddr_in client{};
    bool haveClient = false;
    std::vector<uint8_t> buffer(65536);
    while (m_Running) {
      pollfd fds[2] = {{m_Front, POLLIN, 0}, {m_Back, POLLIN, 0}};
      // On a timeout or an error, anything held is sent in arrival order, so a lone held datagram
      // is not stuck until more traffic comes.
      if (poll(fds, 2, 5) <= 0) {
        // Nothing for a while: let anything held go.
        for (const Held& h : m_Held)
          sendto(h.fd, h.bytes.data(), h.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&h.to), sizeof h.to);
        m_Held.clear();
        continue;
      }
      if (fds[0].revents & POLLIN) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = recvfrom(m_Front, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (n > 0) {
          // The client address is taken again from each front datagram, so replies follow whatever
          // port the client uses.
          client = from;
          haveClient = true;
          Forward(m_Back, server, std::vector<uint8_t>(buffer.begin(), buffer.begin() + n));
        }
      }
      if (fds[1].revents & POLLIN) {
        // recv keeps no source address. Anything on the back socket is treated as a server reply,
        // and it is dropped until a client is known.
        const ssize_t n = recv(m_Back, buffer.data(), buffer.size(), 0);
        if (n > 0 && haveClient) Forward(m_Front, client, std::vector<uint8_t>(buffer.begin(), buffer.begin() + n));
      }
    }
  }

  uint16_t m_ServerPort;
  int m_Front = -1, m_Back = -1;
  std::atomic<bool> m_Running{true};
  // The fixed seed fixes the sequence of drop and hold decisions, but which datagram meets which
  // decision depends on arrival timing.
  std::mt19937 m_Random{20};
  std::vector<Held> m_Held;
  std::mutex m_Mutex;
  std::string m_Captured;
  std::thread m_Thread;
};

TEST(EnetPeerOverALossyLink, ThousandReliableMessagesArriveOnceAndInOrder) {
  EnetPeer server, client;
  ASSERT_TRUE(server.Startup(4, 0));
  server.SetIncomingPassword("correct horse battery");
  ASSERT_TRUE(client.Startup(1, 0));
  LossyRelay relay(server.GetBoundPort());
  // The client dials the relay's front port rather than the server, so every handshake step and
  // message crosses the lossy link, with 12 attempts of 500 ms each.
  ASSERT_TRUE(client.Connect("127.0.0.1", relay.FrontPort(), "correct horse battery", 12, 500));

  // One 20 s deadline covers both the handshake and the delivery loop.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool connected = false;
  while (!connected && std::chrono::steady_clock::now() < deadline) {
    while (Packet* p = client.Receive()) {
      connected |= p->data[0] == ID_CONNECTION_REQUEST_ACCEPTED;
      client.DeallocatePacket(p);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(connected);
  const SystemAddress to = client.GetConnectionList().at(0);
  for (uint32_t i = 0; i < 1000; ++i) {
    BitStream m;
    m.Write(static_cast<uint8_t>(ID_USER_PACKET_ENUM));
    m.Write(i);
    // One id byte, a four-byte counter and 59 filler bytes make 64.
    m.WriteBytes(std::string(59, 'x').data(), 59);  // 64 bytes in all
    ASSERT_TRUE(client.Send(m, HIGH_PRIORITY, RELIABLE_ORDERED, 0, to, false));
  }
  uint32_t next = 0;
  while (next < 1000 && std::chrono::steady_clock::now() < deadline) {
    while (Packet* p = server.Receive()) {
      if (p->data[0] == ID_USER_PACKET_ENUM) {
        BitStream s(p->data, p->length);
        uint8_t id;
        uint32_t value = 0;
        ASSERT_TRUE(s.Read(id) && s.Read(value));
        // Matching the running counter exactly fails on any duplicate, gap or reorder, so the
        // relay's drops and swaps must all be hidden by the reliable ordered channel.
        ASSERT_EQ(value, next);  // once each, in order
        ++next;
      }
      server.DeallocatePacket(p);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(next, 1000u);
  // The relay saw every datagram, even the dropped ones, so neither half of the password may
  // appear in clear in any of them.
  EXPECT_EQ(relay.Captured().find("correct horse"), std::string::npos);
  EXPECT_EQ(relay.Captured().find("battery"), std::string::npos);
  client.Shutdown(100);
  server.Shutdown(0);
}

}  // namespace
