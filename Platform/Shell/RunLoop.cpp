/*
 * A queue of calls guarded by m_Mutex. Post appends from any thread and wakes the loop through
 * m_Posted, while Run or RunPending on the constructing thread takes calls off the front one at a
 * time. Calls and the idle handler run with the mutex released, so they may Post, Stop or set a
 * handler without deadlock.
 */
#include "Platform/Shell/RunLoop.h"

#include <chrono>
#include <memory>

namespace shell {

RunLoop::RunLoop() : m_Thread(std::this_thread::get_id()) {}

RunLoop& RunLoop::Main() {
  static RunLoop* const main = new RunLoop;
  return *main;
}

void RunLoop::Post(Call call) {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Queue.push_back(std::move(call));
  }
  m_Posted.notify_all();
}

void RunLoop::PerformAndWait(Call call) {
  if (IsRunLoopThread()) {
    call();
    return;
  }
  // The waiter's state is shared with the posted call, so neither outlives
  // what the other still touches.
  struct Done {
    std::mutex mutex;
    std::condition_variable ran;
    bool done = false;
  };
  auto done = std::make_shared<Done>();
  Post([call = std::move(call), done] {
    call();
    std::lock_guard<std::mutex> lock(done->mutex);
    done->done = true;
    done->ran.notify_all();
  });
  std::unique_lock<std::mutex> lock(done->mutex);
  // The predicate covers spurious wakeups and a call that finished before the wait began.
  done->ran.wait(lock, [&] { return done->done; });
}

bool RunLoop::RunOne(std::unique_lock<std::mutex>& lock) {
  if (m_Queue.empty()) return false;
  Call call = std::move(m_Queue.front());
  m_Queue.pop_front();
  // Unlocked around the call, so the call and other threads can Post meanwhile.
  lock.unlock();
  call();
  lock.lock();
  return true;
}

void RunLoop::Run() {
  std::unique_lock<std::mutex> lock(m_Mutex);
  while (!m_Stopped) {
    const bool ran = RunOne(lock);
    // The idle handler also runs between back-to-back calls, so display
    // events are pumped even when frames follow each other without a pause.
    if (m_Idle) {
      // Copied, so replacing the handler from inside it is harmless.
      Call idle = m_Idle;
      lock.unlock();
      idle();
      lock.lock();
    }
    // Sleeps only when nothing ran and nothing is queued; with an idle handler the wait is capped
    // at m_IdlePeriod so the handler runs again.
    if (ran || m_Stopped || !m_Queue.empty()) continue;
    if (m_Idle)
      m_Posted.wait_for(lock, std::chrono::duration<double>(m_IdlePeriod));
    else
      m_Posted.wait(lock, [this] { return m_Stopped || !m_Queue.empty(); });
  }
}

void RunLoop::Stop() {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Stopped = true;
  }
  m_Posted.notify_all();
}

int RunLoop::RunPending() {
  std::unique_lock<std::mutex> lock(m_Mutex);
  size_t count = m_Queue.size();
  int ran = 0;
  while (count-- > 0 && RunOne(lock)) ++ran;
  return ran;
}

void RunLoop::SetIdleHandler(Call handler, double idlePeriod) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Idle = std::move(handler);
  m_IdlePeriod = idlePeriod;
}

}  // namespace shell
