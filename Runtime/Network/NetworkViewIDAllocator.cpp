/*
 * Hands out view ids in batches. The server numbers batches one after another in AllocateBatch and
 * records each owner, while a client records the batches it receives through AddBatch. Both turn
 * batches into id ranges that AllocateViewID consumes front to back. FindOwner finds the batch by
 * dividing an id by the batch size. Initialize clears every list and the range cursor.
 */
#include "Runtime/Network/NetworkViewIDAllocator.h"

#include <algorithm>

#include "Runtime/Network/NetworkLogging.h"

void NetworkViewIDBatchAllocator::Initialize(int batchSize, int minimumAvailable, int serverPlayerID,
                                             int clientPlayerID) {
  m_BatchSize = std::max(1, batchSize);
  m_MinimumAvailable = minimumAvailable;
  m_ServerPlayerID = serverPlayerID;
  m_ClientPlayerID = clientPlayerID;
  m_OutstandingBatchRequests = 0;
  m_BatchOwners.clear();
  m_OwnBatches.clear();
  m_AvailableRanges.clear();
  m_BatchesPerPlayer.clear();
  m_FirstAvailable = 0;
}

int NetworkViewIDBatchAllocator::AllocateBatch(int playerID) {
  const uint64_t batch = m_BatchOwners.size();
  // For example, with a batch size of 50, batch 3 covers ids 150 to 199. The product is computed
  // in 64 bits so it cannot wrap.
  const uint64_t lastID = (batch + 1) * static_cast<uint64_t>(m_BatchSize) - 1;
  if (lastID > NetworkViewID::kMaxAllocatedID) {
    NetworkError("View ID batch " + std::to_string(batch) + " for player " + std::to_string(playerID) +
                 " refused: its ids would pass the largest allocated view ID");
    return -1;
  }
  // operator[] creates a zero count for a player it has not seen before.
  int& held = m_BatchesPerPlayer[playerID];
  if (held >= m_MaxBatchesPerPlayer) {
    NetworkError("View ID batch refused: player " + std::to_string(playerID) + " already holds " +
                 std::to_string(held) + " batches");
    return -1;
  }
  ++held;
  m_BatchOwners.push_back(playerID);
  return static_cast<int>(batch);
}

bool NetworkViewIDBatchAllocator::AddBatch(uint32_t batch) {
  // The same 64-bit range check as AllocateBatch; a batch that passes it is recorded as this
  // client's own.
  const uint64_t first = static_cast<uint64_t>(batch) * static_cast<uint64_t>(m_BatchSize);
  if (first + m_BatchSize - 1 > NetworkViewID::kMaxAllocatedID) return false;
  m_OwnBatches.push_back(batch);
  AddAvailableRange(static_cast<uint32_t>(first), static_cast<uint32_t>(m_BatchSize));
  return true;
}

// Unlike AddBatch, this leaves m_OwnBatches unchanged, so FindOwner's answers do not change.
bool NetworkViewIDBatchAllocator::AddServerBatch(uint32_t batch) {
  const uint64_t first = static_cast<uint64_t>(batch) * static_cast<uint64_t>(m_BatchSize);
  if (first + m_BatchSize - 1 > NetworkViewID::kMaxAllocatedID) return false;
  AddAvailableRange(static_cast<uint32_t>(first), static_cast<uint32_t>(m_BatchSize));
  return true;
}

int NetworkViewIDBatchAllocator::FindOwner(uint32_t id, uint32_t type) const {
  if (type == NetworkViewID::kSceneID) return m_ServerPlayerID;
  const uint32_t batch = id / static_cast<uint32_t>(m_BatchSize);
  // With no own batches recorded, the owner table answers, giving -1 for a batch beyond it.
  // Otherwise only the listed batches belong to the client and every other id belongs to the
  // server.
  if (m_OwnBatches.empty()) return batch < m_BatchOwners.size() ? m_BatchOwners[batch] : -1;
  return std::find(m_OwnBatches.begin(), m_OwnBatches.end(), batch) != m_OwnBatches.end() ? m_ClientPlayerID
                                                                                          : m_ServerPlayerID;
}

void NetworkViewIDBatchAllocator::AddAvailableRange(uint32_t first, uint32_t count) {
  // Allocated id 0 is the unassigned id: the first batch starts at 1.
  if (first == 0) {
    // For example, batch 0 with size 50 yields ids 1 to 49.
    first = 1;
    --count;
  }
  if (count > 0) m_AvailableRanges.push_back({first, count});
}

NetworkViewID NetworkViewIDBatchAllocator::AllocateViewID() {
  // Used-up ranges are passed over for good by advancing the cursor, so later calls do not scan
  // them again.
  while (m_FirstAvailable < m_AvailableRanges.size()) {
    AvailableRange& range = m_AvailableRanges[m_FirstAvailable];
    if (range.count > 0) {
      --range.count;
      return NetworkViewID::AllocatedID(range.first++);
    }
    ++m_FirstAvailable;
  }
  return NetworkViewID::GetUnassigned();
}

uint32_t NetworkViewIDBatchAllocator::GetAvailableCount() const {
  uint64_t count = 0;
  for (size_t i = m_FirstAvailable; i < m_AvailableRanges.size(); ++i) count += m_AvailableRanges[i].count;
  // The sum is taken in 64 bits and clamped to the uint32 maximum.
  return static_cast<uint32_t>(std::min<uint64_t>(count, UINT32_MAX));
}
