// A long run of the player, watched from outside: korvo-player plays a
// bundle on the simulated clock while this reads its log, takes the
// resident size when the sample's logger reports an early frame and the
// last one, and fails when the last is more than 10 % above the early one
// (a run that keeps its memory flat stays well within that).
//
//   korvo_soak_run PLAYER BUNDLE FRAMES EARLY [PLAYER ARGUMENTS...]
//
// The player's preferences and caches go to a folder of this run's own.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Resident bytes of the process; 0 when it cannot be read.
long long ResidentBytes(pid_t process) {
  std::ifstream statm("/proc/" + std::to_string(process) + "/statm");
  long long pages = 0, resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  return resident * sysconf(_SC_PAGESIZE);
}

double Megabytes(long long bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s PLAYER BUNDLE FRAMES EARLY [PLAYER ARGUMENTS...]\n", argv[0]);
    return 2;
  }
  const int frames = std::atoi(argv[3]);
  const int early = std::atoi(argv[4]);
  if (frames < 1 || early < 1 || early >= frames) {
    std::fprintf(stderr, "FRAMES and EARLY must be counts with EARLY below FRAMES\n");
    return 2;
  }
  char folderTemplate[] = "/tmp/korvo-soak-XXXXXX";
  if (!::mkdtemp(folderTemplate)) {
    std::perror("mkdtemp");
    return 2;
  }
  const std::string folder = folderTemplate;

  // A few frames past the last one measured, so the player is still up
  // when its size is read.
  std::vector<std::string> args{argv[1], argv[2], "--frames", std::to_string(frames + 30), "--fixed-fps", "60"};
  for (int i = 5; i < argc; ++i) args.push_back(argv[i]);
  std::vector<char*> argvOut;
  for (std::string& a : args) argvOut.push_back(&a[0]);
  argvOut.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "XDG_DATA_HOME=", 14) != 0 && std::strncmp(*e, "XDG_CACHE_HOME=", 15) != 0)
      env.push_back(*e);
  env.push_back("XDG_DATA_HOME=" + folder + "/data");
  env.push_back("XDG_CACHE_HOME=" + folder + "/cache");
  std::vector<char*> envOut;
  for (std::string& e : env) envOut.push_back(&e[0]);
  envOut.push_back(nullptr);

  int log[2];
  if (::pipe(log) != 0) {
    std::perror("pipe");
    return 2;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, log[1], 2);
  posix_spawn_file_actions_addclose(&actions, log[0]);
  const auto start = std::chrono::steady_clock::now();
  pid_t player = 0;
  const int spawned = posix_spawn(&player, argv[1], &actions, nullptr, argvOut.data(), envOut.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(log[1]);
  if (spawned != 0) {
    std::fprintf(stderr, "cannot start %s: %s\n", argv[1], std::strerror(spawned));
    return 2;
  }

  const std::string earlyLine = "Logger frame " + std::to_string(early) + " ";
  const std::string lastLine = "Logger frame " + std::to_string(frames) + " ";
  long long earlyBytes = 0, lastBytes = 0;
  double earlySeconds = 0;
  FILE* in = ::fdopen(log[0], "r");
  char line[4096];
  while (in && std::fgets(line, sizeof line, in)) {
    if (!earlyBytes && std::strstr(line, earlyLine.c_str())) {
      earlyBytes = ResidentBytes(player);
      earlySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } else if (!lastBytes && std::strstr(line, lastLine.c_str())) {
      lastBytes = ResidentBytes(player);
    }
  }
  if (in) std::fclose(in);
  int status = 0;
  ::waitpid(player, &status, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::system(("rm -rf '" + folder + "'").c_str());

  std::printf("%d frames in %.1f s (%.2f ms a frame; frame %d after %.1f s)\n", frames, seconds,
              1000.0 * seconds / frames, early, earlySeconds);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::printf("the player did not end with status 0 (%d)\n", status);
    return 1;
  }
  if (!earlyBytes || !lastBytes) {
    std::printf("the log did not show frames %d and %d\n", early, frames);
    return 1;
  }
  const double ratio = static_cast<double>(lastBytes) / static_cast<double>(earlyBytes);
  std::printf("resident size at frame %d: %.1f MB; at frame %d: %.1f MB (%+.1f %%)\n", early, Megabytes(earlyBytes),
              frames, Megabytes(lastBytes), 100.0 * (ratio - 1.0));
  return ratio <= 1.10 ? 0 : 1;
}
