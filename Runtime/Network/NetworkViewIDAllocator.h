#pragma once
// The view-id batch bookkeeping of the network manager: the server numbers
// the batches it hands out and remembers who got each; a client keeps the
// batches it received and the id ranges it has not used up. Batch b covers
// ids b * batch size .. (b + 1) * batch size - 1.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Runtime/Network/NetworkViewID.h"

class NetworkViewIDBatchAllocator {
 public:
  struct AvailableRange {
    uint32_t first;
    uint32_t count;
  };
  // The most batches one player is given unless set otherwise: far beyond
  // what a game uses, yet a bound on what a flooding client can take.
  static constexpr int kDefaultMaxBatchesPerPlayer = 4096;

  // Stores the four values (a batch size below 1 counts as 1), sets the
  // outstanding requests to 0 and empties the batch lists.
  void Initialize(int batchSize, int minimumAvailable, int serverPlayerID, int clientPlayerID);
  // Server: the next batch number, recorded as `playerID`'s; -1 (logged)
  // when its ids would pass the largest allocated id or the player already
  // holds the most batches allowed.
  int AllocateBatch(int playerID);
  // Client: records the batch and its id range; false when the batch lies
  // beyond the largest allocated id.
  bool AddBatch(uint32_t batch);
  // Server: makes the ids of a batch allocated to the server itself
  // available here, leaving the owner records as they are.
  bool AddServerBatch(uint32_t batch);
  // The player that owns the id: the server's for scene ids; on the server
  // the batch's recipient (-1 for a batch never handed out); on a client its
  // own id for its own batches, else the server's.
  int FindOwner(uint32_t id, uint32_t type) const;

  // Takes the next id from the first available range (the unassigned id
  // when none is left).
  NetworkViewID AllocateViewID();
  uint32_t GetAvailableCount() const;

  void SetMaxBatchesPerPlayer(int count) { m_MaxBatchesPerPlayer = count < 1 ? 1 : count; }
  int GetBatchSize() const { return m_BatchSize; }
  int GetMinimumAvailable() const { return m_MinimumAvailable; }
  int GetServerPlayerID() const { return m_ServerPlayerID; }
  int GetClientPlayerID() const { return m_ClientPlayerID; }
  int GetOutstandingBatchRequests() const { return m_OutstandingBatchRequests; }
  void AddOutstandingBatchRequest() { ++m_OutstandingBatchRequests; }
  void ReceivedBatchRequest() { --m_OutstandingBatchRequests; }
  const std::vector<int32_t>& GetBatchOwners() const { return m_BatchOwners; }
  const std::vector<uint32_t>& GetOwnBatches() const { return m_OwnBatches; }
  const std::vector<AvailableRange>& GetAvailableRanges() const { return m_AvailableRanges; }

 private:
  void AddAvailableRange(uint32_t first, uint32_t count);
  std::vector<int32_t> m_BatchOwners;
  std::vector<uint32_t> m_OwnBatches;
  std::vector<AvailableRange> m_AvailableRanges;
  int32_t m_BatchSize = 50;
  int32_t m_MinimumAvailable = 100;
  int32_t m_OutstandingBatchRequests = 0;
  int32_t m_ClientPlayerID = -1;
  int32_t m_ServerPlayerID = 0;
  int m_MaxBatchesPerPlayer = kDefaultMaxBatchesPerPlayer;
  std::unordered_map<int, int> m_BatchesPerPlayer;
  size_t m_FirstAvailable = 0;  // ranges before it are used up
};
