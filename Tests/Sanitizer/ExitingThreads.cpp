// Linked into every executable of the sanitized tree (tests, tools, the
// player, fuzzers). The leak checker runs at exit after every other exit
// handler, stops each thread the process lists and scans its stack and
// thread-local blocks. A thread that a destructor or a library's exit
// handler has just joined can still be listed while the kernel finishes
// its exit, and this toolchain's checker then reads that thread's released
// records as ranges and crashes ("Tracer caught signal 11"), failing a run
// that passed. The last exit handler before the check therefore waits,
// within a bound, until no other thread of the process is exiting.
#include <dirent.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The kernel's flag on a task that has entered its exit.
constexpr unsigned long kTaskExiting = 0x4;

// The flags word of one task: the ninth field of its stat line, counted
// past the command name, which may itself hold spaces and parentheses.
bool TaskIsExiting(const char* tid) {
  char path[64] = "/proc/self/task/";
  std::strncat(path, tid, sizeof(path) - std::strlen(path) - 6);
  std::strcat(path, "/stat");
  const int file = open(path, O_RDONLY | O_CLOEXEC);
  if (file < 0) return false;
  char line[1024];
  const ssize_t length = read(file, line, sizeof(line) - 1);
  close(file);
  if (length <= 0) return false;
  line[length] = '\0';
  const char* field = std::strrchr(line, ')');
  if (!field) return false;
  // After the name: state, parent, group, session, terminal, terminal
  // group, then the flags.
  for (int skipped = 0; skipped < 7 && field; ++skipped) field = std::strchr(field + 1, ' ');
  return field && (std::strtoul(field + 1, nullptr, 10) & kTaskExiting) != 0;
}

bool AnotherThreadIsExiting() {
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return false;
  char self[16];
  const int written = std::snprintf(self, sizeof(self), "%d", int(gettid()));
  bool exiting = false;
  while (const dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.' || (written > 0 && std::strcmp(entry->d_name, self) == 0)) continue;
    if (TaskIsExiting(entry->d_name)) {
      exiting = true;
      break;
    }
  }
  closedir(tasks);
  return exiting;
}

void WaitForExitingThreads() {
  const timespec step{0, 1000000};
  for (int waited = 0; waited < 2000 && AnotherThreadIsExiting(); ++waited) nanosleep(&step, nullptr);
}

// Registered before the program's own static objects are made (and so run
// after their destructors and after the exit handlers libraries add once
// running), and after the sanitizer's own start-up (so before its check).
__attribute__((constructor(101))) void RegisterExitingThreadsWait() { std::atexit(&WaitForExitingThreads); }

}  // namespace
