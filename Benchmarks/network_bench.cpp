// The network layer against the work it replaces, in the same run:
// delta-packing states of floats against a bare loop that shifts the same
// bits into a byte buffer, and reliable messages between two loopback peers
// through our peer against ENet driven directly with the same settings.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <enet/enet.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "Benchmarks/SameRunRatio.h"
#include "Platform/Net/BitStream.h"
#include "Platform/Net/EnetPeer.h"
#include "Runtime/Network/NetworkStatePacker.h"

namespace {

// Each iteration handles 1000 states of 10 floats, which is the 10000 items reported per
// iteration.
constexpr int kStates = 1000;
constexpr int kFloats = 10;

// previous holds each state's last sent values as raw bytes, four per float. current holds the new
// values that are compared against them.
struct PackingData {
  std::vector<std::vector<uint8_t>> previous;
  std::vector<std::vector<float>> current;
  PackingData() {
    // The fixed seed gives every run, and both packing benchmarks, identical data.
    std::mt19937 random(3);
    previous.resize(kStates);
    current.resize(kStates);
    for (int s = 0; s < kStates; ++s) {
      previous[s].resize(kFloats * 4);
      current[s].resize(kFloats);
      for (int f = 0; f < kFloats; ++f) {
        // Every value is a multiple of 0.5 in [0, 499.5], so it is exact in float, and unchanged
        // values compare exactly equal.
        const float old = static_cast<float>(random() % 1000) * 0.5f;
        std::memcpy(&previous[s][f * 4], &old, 4);
        // About one value in ten is raised by 1.0, which is far above the 0.00001 threshold used
        // by both packers.
        current[s][f] = random() % 10 == 0 ? old + 1.0f : old;  // a tenth change
      }
    }
  }
};

const PackingData& Data() {
  static const PackingData data;
  return data;
}

void BM_DeltaPackFloats(benchmark::State& state) {
  const PackingData& data = Data();
  net::BitStream stream;
  std::vector<uint8_t> next;
  for (auto _ : state) {
    stream.Reset();
    for (int s = 0; s < kStates; ++s) {
      NetworkStatePacker packer(stream, &next, data.previous[s].data(), kFloats * 4, false);
      // Serialize is handed a non-const float reference, which is why the shared const data is
      // cast.
      std::vector<float>& values = const_cast<std::vector<float>&>(data.current[s]);
      for (int f = 0; f < kFloats; ++f) packer.Serialize(values[f], 0.00001f);
    }
    benchmark::DoNotOptimize(stream.GetData());
  }
  state.SetItemsProcessed(state.iterations() * kStates * kFloats);
}
BENCHMARK(BM_DeltaPackFloats);

// The same decisions and the same bits, written by hand into a byte buffer.
void BM_BareBitLoop(benchmark::State& state) {
  const PackingData& data = Data();
  // The worst case is that every value changed, needing 33 bits each: 10000 × 33 bits = 41250
  // bytes. Five bytes per value (50000) plus 8 covers that.
  std::vector<uint8_t> buffer(kStates * kFloats * 5 + 8);
  std::vector<uint8_t> next(kFloats * 4);
  for (auto _ : state) {
    // The buffer is zeroed on every pass because put only ORs in one bits.
    std::fill(buffer.begin(), buffer.end(), 0);
    uint64_t bit = 0;
    auto put = [&](uint32_t value, int bits) {
      // put writes the low `bits` bits of value, most significant first. Stream bit 0 is 0x80 of
      // byte 0, so put(1, 1) at bit 3 sets byte 0 to 0x10.
      for (int b = bits - 1; b >= 0; --b, ++bit)
        if ((value >> b) & 1) buffer[bit >> 3] |= static_cast<uint8_t>(0x80u >> (bit & 7));
    };
    for (int s = 0; s < kStates; ++s) {
      for (int f = 0; f < kFloats; ++f) {
        float previous;
        std::memcpy(&previous, &data.previous[s][f * 4], 4);
        const float value = data.current[s][f];
        // The test is written as !(difference < threshold) so that a NaN difference counts as
        // changed.
        const bool changed = !(std::fabs(value - previous) < 0.00001f);
        // Each value costs one flag bit, plus its 32 raw float bits when it changed: 1 or 33 bits
        // in total.
        put(changed, 1);
        // next receives the value the receiver will then hold, which is the new value if it
        // changed and the old one otherwise.
        const float kept = changed ? value : previous;
        std::memcpy(&next[f * 4], &kept, 4);
        if (changed) {
          uint32_t word;
          std::memcpy(&word, &value, 4);
          put(word, 32);
        }
      }
    }
    benchmark::DoNotOptimize(buffer.data());
    benchmark::DoNotOptimize(next.data());
  }
  state.SetItemsProcessed(state.iterations() * kStates * kFloats);
}
BENCHMARK(BM_BareBitLoop);

constexpr int kMessages = 100000;
constexpr size_t kMessageSize = 64;

void BM_ReliableMessagesThroughOurPeer(benchmark::State& state) {
  // Both peers are created, connected and shut down inside each timed iteration, so connection
  // setup and teardown are part of the figure.
  for (auto _ : state) {
    net::EnetPeer server, client;
    server.Startup(4, 0);
    client.Startup(1, 0);
    client.Connect("127.0.0.1", server.GetBoundPort(), "", 12, 500);
    bool connected = false;
    // This busy-polls the client until a packet whose first byte is ID_CONNECTION_REQUEST_ACCEPTED
    // arrives, and releases every packet it reads.
    while (!connected) {
      while (net::Packet* p = client.Receive()) {
        connected |= p->data[0] == net::ID_CONNECTION_REQUEST_ACCEPTED;
        client.DeallocatePacket(p);
      }
    }
    const net::SystemAddress to = client.GetConnectionList().at(0);
    std::vector<uint8_t> message(kMessageSize, 7);
    // The first byte marks each message as a user packet, which is what the server counts. The
    // other 63 bytes are 7.
    message[0] = net::ID_USER_PACKET_ENUM;
    int received = 0;
    for (int i = 0; i < kMessages; ++i) {
      client.Send(message.data(), message.size(), net::HIGH_PRIORITY, net::RELIABLE_ORDERED, 0, to, false);
      // The server is drained after every send, so receiving is interleaved with sending rather
      // than all done at the end.
      while (net::Packet* p = server.Receive()) {
        received += p->data[0] == net::ID_USER_PACKET_ENUM;
        server.DeallocatePacket(p);
      }
    }
    // After the sends, this keeps polling until all 100000 messages have been counted.
    while (received < kMessages) {
      while (net::Packet* p = server.Receive()) {
        received += p->data[0] == net::ID_USER_PACKET_ENUM;
        server.DeallocatePacket(p);
      }
    }
    client.Shutdown(0);
    server.Shutdown(0);
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
// The run uses three fixed iterations and wall-clock time. These options also add
// "/iterations:3/real_time" to the name main looks up.
BENCHMARK(BM_ReliableMessagesThroughOurPeer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// ENet itself: the same channels, the same flags, serviced on one thread.
void BM_ReliableMessagesThroughEnet(benchmark::State& state) {
  enet_initialize();
  for (auto _ : state) {
    ENetAddress any{ENET_HOST_ANY, 0};
    // Port 0 lets the system pick a port, which is then read back from server->address.port. Both
    // hosts allow 64 channels and set no bandwidth limits, and the server allows 12 peers and the
    // client 9.
    ENetHost* server = enet_host_create(&any, 12, 64, 0, 0);
    ENetHost* client = enet_host_create(&any, 9, 64, 0, 0);
    // ENet stores the host in network byte order, hence htonl, and the port in host order.
    ENetAddress to{htonl(INADDR_LOOPBACK), server->address.port};
    ENetPeer* peer = enet_host_connect(client, &to, 64, 0);
    ENetEvent event;
    bool connected = false;
    while (!connected) {
      // The server must be serviced as well, or it never answers the handshake. The client waits
      // up to 1 ms per call.
      while (enet_host_service(server, &event, 0) > 0) {}
      while (enet_host_service(client, &event, 1) > 0) connected |= event.type == ENET_EVENT_TYPE_CONNECT;
    }
    std::vector<uint8_t> message(kMessageSize + 1, 7);  // our frame byte too
    int received = 0;
    for (int i = 0; i < kMessages; ++i) {
      enet_peer_send(peer, 0, enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE));
      // flush sends the queued packet at once instead of waiting for the next service call.
      enet_host_flush(client);
      while (enet_host_service(server, &event, 0) > 0)
        if (event.type == ENET_EVENT_TYPE_RECEIVE) {
          ++received;
          enet_packet_destroy(event.packet);
        }
      // Servicing the client lets it take in what the server sent back during the loop.
      while (enet_host_service(client, &event, 0) > 0) {}
    }
    while (received < kMessages) {
      // Here the server is polled with a 1 ms wait until the remaining messages arrive.
      while (enet_host_service(server, &event, 1) > 0)
        if (event.type == ENET_EVENT_TYPE_RECEIVE) {
          ++received;
          enet_packet_destroy(event.packet);
        }
      while (enet_host_service(client, &event, 0) > 0) {}
    }
    enet_host_destroy(client);
    enet_host_destroy(server);
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_ReliableMessagesThroughEnet)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarksWithRatio(argc, argv, [](const TimeKeepingReporter& reporter) {
    // These values are read only after Time has filled them.
    double pack, bare, ours, enet;
    if (reporter.Time("BM_DeltaPackFloats", pack) && reporter.Time("BM_BareBitLoop", bare))
      std::printf("delta packing: %.2f ns per value, bare bit loop %.2f ns: ratio %.2f\n",
                  pack / (kStates * kFloats), bare / (kStates * kFloats), pack / bare);
    if (reporter.Time("BM_ReliableMessagesThroughOurPeer/iterations:3/real_time", ours) &&
        reporter.Time("BM_ReliableMessagesThroughEnet/iterations:3/real_time", enet))
      std::printf("100000 reliable 64-byte messages: our peer %.1f ms, ENet directly %.1f ms: ratio %.2f\n", ours,
                  enet, ours / enet);
  });
}
