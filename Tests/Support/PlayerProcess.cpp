/*
 * Spawns the player with posix_spawn, sends its standard output and error to two files in the
 * test's temporary folder, waits for it to end, then reads both files back into the result.
 */
#include "Tests/Support/PlayerProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "Tests/Support/TemporaryFolder.h"

extern char** environ;

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

PlayerProcessRun RunPlayerProcess(const std::string& player, const std::vector<std::string>& args,
                                  const std::string& name) {
  // The counter keeps each call's file names unique within this process: name "boot" gives boot-1,
  // then boot-2.
  static int runs = 0;
  const std::string stem = TestTemporaryPath(name + "-" + std::to_string(++runs));
  const std::string outPath = stem + ".out", errPath = stem + ".err";
  std::vector<std::string> all{player};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings held in all, which must outlive the spawn; the list ends with the
  // null pointer that exec expects.
  for (std::string& a : all) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  // The user's own preferences never take part in a test run.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "XDG_", 4) != 0) env.push_back(*e);
  env.push_back("XDG_DATA_HOME=" + TestTemporaryPath("xdg-data"));
  env.push_back("XDG_CACHE_HOME=" + TestTemporaryPath("xdg-cache"));
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(&e[0]);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t child = 0;
  PlayerProcessRun run;
  if (posix_spawn(&child, player.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(child, &status, 0);
    // A killed child reports 128 plus the signal number: SIGKILL (9) gives 137. If the spawn
    // fails, status stays -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = ReadWholeFile(outPath);
  run.err = ReadWholeFile(errPath);
  return run;
}
