#pragma once
// korvo-player run as a child process for tests that check what the real
// executable does: its standard output and error kept apart, its exit
// status, and its preferences and caches kept inside the test's folder.
#include <string>
#include <vector>

struct PlayerProcessRun {
  int status = -1;  // the exit code, 128 + signal when killed, -1 when it could not start
  std::string out;
  std::string err;
  std::string All() const { return out + err; }
};

// Runs the executable at player with args and waits for it; name keeps the
// run's captured files apart from other runs of the same test process.
PlayerProcessRun RunPlayerProcess(const std::string& player, const std::vector<std::string>& args,
                                  const std::string& name);

// A whole file's bytes; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);
