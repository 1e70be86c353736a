#include "Runtime/Threads/Semaphore.h"

#include <cerrno>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace {
// The engine's fixed source name and line for each operation's report.
void ReportSemaphoreFailure(const char* verb, int error, int line) {
  ReportLogMessageString(Format("Failed to %s a semaphore (errno:%d)\n", verb, error), 0, "Runtime/Threads/Semaphore",
                         line, kError);
}
}  // namespace

Semaphore::Semaphore() {
  if (sem_init(&m_Semaphore, 0, 0) != 0) ReportSemaphoreFailure("open", errno, 98);
}

Semaphore::~Semaphore() {
  if (sem_destroy(&m_Semaphore) != 0) ReportSemaphoreFailure("close", errno, 108);
}

void Semaphore::WaitForSignal() {
  // A signal handler interrupting the wait is not a failure: wait again.
  int rc;
  do {
    rc = sem_wait(&m_Semaphore);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) ReportSemaphoreFailure("wait on", errno, 118);
}

void Semaphore::Signal() {
  // Posts are wake-up hints: a semaphore that already holds the maximum count
  // has more than enough of them, so saturating there is not a failure. (The
  // ring queue posts "space available" on every pop, waiters or not.)
  if (sem_post(&m_Semaphore) != 0 && errno != EOVERFLOW) ReportSemaphoreFailure("post to", errno, 128);
}
