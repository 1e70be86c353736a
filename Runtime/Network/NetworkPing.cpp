// The network manager's ping queue: one ping thread, one record at a time.
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"

PingTime* NetworkManager::QueuePing(const std::string& address) {
  PingTime* record = PingTime::Create(address);
  record->Retain();  // the queue's
  m_PingQueue.push_back(record);
  return record;
}

void NetworkManager::ServicePingQueue() {
  if (m_PingQueue.empty() || m_PingThread.IsRunning()) return;
  // The finished thread is joined before it runs the next record.
  WaitForPingThread();
  PingTime* record = m_PingQueue.front();
  m_PingQueue.pop_front();
  // The queue's reference goes with the record to the thread, which releases it.
  m_PingThread.Run(&PingThreadMain, record);
  m_PingThreadStarted = true;
}

void NetworkManager::WaitForPingThread() {
  if (!m_PingThreadStarted) return;
  m_PingThread.WaitForExit(false);
  m_PingThreadStarted = false;
}
