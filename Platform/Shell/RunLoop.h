#pragma once
// The main thread's run loop: calls posted from any thread run on the main
// thread, one at a time, in the order they were posted. Posting and waiting
// (performSelectorOnMainThread:waitUntilDone:YES) never lets two posted
// calls overlap, which is what keeps engine work on the main thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace shell {

class RunLoop {
 public:
  using Call = std::function<void()>;

  // The run loop of the thread that constructs it.
  RunLoop();
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  // The process's main run loop, made by the first call (on the main
  // thread). It is never destroyed: a thread still waiting on it when the
  // process exits must find it alive.
  static RunLoop& Main();

  // Any thread: queues call for the run loop's thread.
  void Post(Call call);
  // Any thread: runs call on the run loop's thread and returns once it has
  // run. On the run loop's own thread it runs at once. A call posted after
  // Stop waits until the loop runs again (for the process's end, forever).
  void PerformAndWait(Call call);

  // The run loop's thread: runs posted calls until Stop. After every call
  // and every wait (at most idlePeriod seconds) the idle handler runs.
  void Run();
  // Any thread: Run returns after the call that is running now.
  void Stop();
  // The run loop's thread: runs the calls queued now; answers how many ran.
  int RunPending();

  // Runs on the run loop's thread between posted calls (display events).
  void SetIdleHandler(Call handler, double idlePeriod = 0.004);
  bool IsRunLoopThread() const { return std::this_thread::get_id() == m_Thread; }

 private:
  bool RunOne(std::unique_lock<std::mutex>& lock);

  const std::thread::id m_Thread;
  std::mutex m_Mutex;
  std::condition_variable m_Posted;
  std::deque<Call> m_Queue;
  bool m_Stopped = false;
  Call m_Idle;
  double m_IdlePeriod = 0.004;
};

}  // namespace shell
