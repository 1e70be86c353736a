/*
 * Makes peers through whichever factory is installed: the UDP factory hands its reporter to each
 * EnetPeer, the loopback one defers to its network, and an EnetNetFactory serves when nothing is
 * installed.
 */
#include "Platform/Net/Net.h"

#include "Platform/Net/EnetPeer.h"
#include "Platform/Net/LoopbackNetwork.h"
#include "Runtime/Utilities/InstalledHost.h"

namespace net {

std::unique_ptr<Peer> EnetNetFactory::CreatePeer() { return std::make_unique<EnetPeer>(m_Reporter); }

std::unique_ptr<Peer> LoopbackNetFactory::CreatePeer() { return m_Network.CreatePeer(); }

}  // namespace net

namespace {
InstalledHost<net::NetFactory, net::EnetNetFactory> gNetFactory;
}  // namespace

net::NetFactory& GetNet() { return gNetFactory.Get(); }

void InstallNet(net::NetFactory* factory) { gNetFactory.Set(factory); }
