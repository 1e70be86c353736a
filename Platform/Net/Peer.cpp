/*
 * Holds the transport-independent half of a peer. Receiving runs plug-ins over each message and
 * dispatches call messages to registered handlers. Sending a call wraps the call encoding around
 * the transport's Send. Subclasses supply PopIncoming and the transport methods; the plug-in list
 * and the call table live here.
 */
#include "Platform/Net/Peer.h"

#include <algorithm>

#include "Platform/Net/BitStream.h"
#include "Platform/Net/RPCMessage.h"

namespace net {

// Copies the bytes into the packet's own storage and points data at it, so the message lives as
// long as the packet. Three bytes give length 3 and bitSize 24.
void Packet::Assign(const uint8_t* bytes, size_t count) {
  storage.assign(bytes, bytes + count);
  data = storage.data();
  length = static_cast<uint32_t>(count);
  bitSize = static_cast<uint32_t>(count * 8);
}

bool Peer::Send(const BitStream& stream, PacketPriority priority, PacketReliability reliability,
                uint8_t orderingChannel, const SystemAddress& address, bool broadcast) {
  return Send(stream.GetData(), stream.GetNumberOfBytesUsed(), priority, reliability, orderingChannel, address,
              broadcast);
}

Packet* Peer::Receive() { return ReceiveImpl(true); }
Packet* Peer::ReceiveIgnoreRPC() { return ReceiveImpl(false); }

Packet* Peer::ReceiveImpl(bool handleCalls) {
  // A plug-in may detach itself (or another) while it runs: walk a copy.
  const std::vector<PeerPlugin*> plugins = m_Plugins;
  for (PeerPlugin* plugin : plugins)
    if (std::find(m_Plugins.begin(), m_Plugins.end(), plugin) != m_Plugins.end()) plugin->Update();
  // Loops until a message gets past the plug-ins and call dispatch, so null means the queue is
  // empty, not that a message was filtered.
  for (;;) {
    std::unique_ptr<Packet> packet = PopIncoming();
    if (!packet) return nullptr;
    bool consumed = false;
    const std::vector<PeerPlugin*> current = m_Plugins;
    for (PeerPlugin* plugin : current) {
      // An earlier plug-in's OnReceive may have detached this one.
      if (std::find(m_Plugins.begin(), m_Plugins.end(), plugin) == m_Plugins.end()) continue;
      const PluginReceiveResult result = plugin->OnReceive(*packet);
      if (result == RR_STOP_PROCESSING_AND_DEALLOCATE) {
        consumed = true;
        break;
      }
      if (result == RR_STOP_PROCESSING) {
        packet.release();  // the plug-in keeps it and hands it back with DeallocatePacket
        consumed = true;
        break;
      }
    }
    if (consumed) continue;
    if (handleCalls && packet->length > 0) {
      // A timestamped message is 27, eight time bytes, then its id, so byte 9 decides: e.g. [27,
      // t0..t7, 11, ...] is dispatched as a call.
      const uint8_t id = packet->data[0] == ID_TIMESTAMP && packet->length > 9 ? packet->data[9] : packet->data[0];
      if (id == ID_RPC) {
        HandleRPCPacket(packet->data, packet->length, packet->systemAddress);
        continue;
      }
    }
    return packet.release();
  }
}

void Peer::DeallocatePacket(Packet* packet) { delete packet; }

void Peer::AttachPlugin(PeerPlugin* plugin) {
  // Null and already attached plug-ins are ignored, so OnAttach runs once per attachment.
  if (!plugin || std::find(m_Plugins.begin(), m_Plugins.end(), plugin) != m_Plugins.end()) return;
  m_Plugins.push_back(plugin);
  plugin->OnAttach(*this);
}

void Peer::DetachPlugin(PeerPlugin* plugin) {
  auto it = std::find(m_Plugins.begin(), m_Plugins.end(), plugin);
  if (it == m_Plugins.end()) return;
  // Removed before OnDetach, so the plug-in is no longer in the list while it cleans up.
  m_Plugins.erase(it);
  plugin->OnDetach(*this);
}

void Peer::RegisterAsRemoteProcedureCall(const std::string& name, RPCFunction function, void* userData) {
  // Registering a name again replaces its handler and user data.
  m_Calls[name] = {function, userData};
}

void Peer::UnregisterAsRemoteProcedureCall(const std::string& name) {
  m_Calls.erase(name);
}

bool Peer::RPC(const std::string& name, const BitStream* parameters, PacketPriority priority,
               PacketReliability reliability, uint8_t orderingChannel, const SystemAddress& address, bool broadcast,
               const uint64_t* timestamp) {
  BitStream message;
  // A call that cannot be encoded sends nothing and returns false.
  if (!WriteRPCMessage(message, name, parameters, timestamp)) return false;
  return Send(message, priority, reliability, orderingChannel, address, broadcast);
}

bool Peer::RPCWithRelayHeader(const std::string& name, const BitStream* parameters, PacketPriority priority,
                              PacketReliability reliability, uint8_t orderingChannel, const SystemAddress& relay,
                              const SystemAddress& destination, const uint64_t* timestamp) {
  BitStream message;
  // Layout: the relay id, the destination address, then the ordinary call message. It always goes
  // to the relay alone, never as a broadcast.
  message.Write(static_cast<uint8_t>(ID_PROXY_RELAY_RPC));
  message.Write(destination);
  if (!WriteRPCMessage(message, name, parameters, timestamp)) return false;
  return Send(message, priority, reliability, orderingChannel, relay, false);
}

const char* Peer::HandleRPCPacket(const uint8_t* data, size_t length, const SystemAddress& sender) {
  RPCMessage message;
  if (!ReadRPCMessage(data, length, message)) {
    // The returned text lives in m_LastError and stays valid until the next failed call.
    m_LastError = "Malformed remote procedure call message";
    return m_LastError.c_str();
  }
  const auto found = m_Calls.find(message.name);
  if (found == m_Calls.end()) {
    m_LastError = "Remote procedure call '" + message.name + "' is not registered";
    return m_LastError.c_str();
  }
  const Registration registration = found->second;
  RPCParameters parameters;
  parameters.input = message.parameters.GetData();
  parameters.numberOfBitsOfData = message.parameters.GetNumberOfBitsUsed();
  parameters.sender = sender;
  parameters.remoteTimestamp = message.hasTimestamp ? message.timestamp : 0;
  parameters.recipient = this;
  parameters.userData = registration.userData;
  // The handler may unregister itself: it runs on copies.
  parameters.functionName = message.name.c_str();
  registration.function(&parameters);
  return nullptr;
}

}  // namespace net
