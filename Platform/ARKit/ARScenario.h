#pragma once
// The simulated tracker's script: what the printed target does over time.
// One entry a line, '#' starts a comment:
//   target NAME                          the trackable's name (once, before the first step)
//   init-error CODE                      the tracker fails to start with this negative code
//   SECONDS STATUS [PX PY PZ EX EY EZ]   from SECONDS on, the target has STATUS (0 ... 4)
//                                        and, when given, the pose in the AR camera's
//                                        frame: position and Euler angles in degrees
// Steps come in time order. Without a pose the target is out of the picture.
#include <string>
#include <vector>

namespace arkit {

constexpr size_t kMaxScenarioSteps = 100000;
constexpr size_t kMaxScenarioLineLength = 512;
constexpr size_t kMaxScenarioBytes = 8u << 20;
constexpr size_t kMaxTrackableNameLength = 64;

struct Pose {
  float position[3] = {0, 0, 0};
  float eulerDegrees[3] = {0, 0, 0};
};

struct ScenarioStep {
  double seconds = 0;
  int status = 0;
  bool hasPose = false;
  Pose pose;
};

struct Scenario {
  std::string trackableName = "Target";
  int initError = 0;  // 0: the tracker starts
  std::vector<ScenarioStep> steps;

  // The step in force at this time (null before the first).
  const ScenarioStep* StepAt(double seconds) const;
};

// False with "LINE: reason" in error; the scenario is left empty then.
bool ParseScenario(const std::string& text, Scenario& scenario, std::string& error);
// The file's text through ParseScenario; errors name the file.
bool LoadScenario(const std::string& path, Scenario& scenario, std::string& error);

}  // namespace arkit
