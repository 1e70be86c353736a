#pragma once
// The networking library's entry point: a factory of peers. The network
// manager creates its peer here; the real UDP peer is the default, and tests
// install a factory over the loopback twin.
#include <functional>
#include <memory>
#include <string>

#include "Platform/Net/Peer.h"

namespace net {

class NetFactory {
 public:
  virtual ~NetFactory() = default;
  virtual std::unique_ptr<Peer> CreatePeer() = 0;
};

// Makes EnetPeers; their problems go to the reporter (the engine's log once
// the player sets it).
class EnetNetFactory : public NetFactory {
 public:
  std::unique_ptr<Peer> CreatePeer() override;
  void SetReporter(std::function<void(const std::string&)> reporter) { m_Reporter = std::move(reporter); }

 private:
  std::function<void(const std::string&)> m_Reporter;
};

class LoopbackNetwork;
// Makes peers on a loopback network (not owned).
class LoopbackNetFactory : public NetFactory {
 public:
  explicit LoopbackNetFactory(LoopbackNetwork& network) : m_Network(network) {}
  std::unique_ptr<Peer> CreatePeer() override;

 private:
  LoopbackNetwork& m_Network;
};

}  // namespace net

// The installed factory (never null: an EnetNetFactory when none is installed).
net::NetFactory& GetNet();
// Installs a factory (not owned; it must outlive its installation); null
// restores the default. Main thread, before peers are created.
void InstallNet(net::NetFactory* factory);
