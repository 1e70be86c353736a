/*
 * Holds the recording fakes' out-of-line bodies; each one appends its call, sometimes with
 * arguments, to the shared log and keeps what it was handed in public fields that the tests read
 * back.
 */
#include "Tests/AppShell/ShellFakes.h"

#include <algorithm>
#include <cstdio>

int CountCalls(const CallLog& log, const std::string& call) {
  return static_cast<int>(std::count(log.begin(), log.end(), call));
}

void RecordingEngine::ProcessTouches(const shell::TouchSet& touches, const shell::TouchSet& allTouches) {
  Add("ProcessTouches");
  // Each touch is copied by value, so touchesSeen stays valid after the set's pointers are gone.
  for (const shell::Touch* touch : touches) touchesSeen.push_back(*touch);
  lastAllTouchesCount = allTouches.size();
}

void RecordingEngine::SetAcceleration(float x, float y, float z, double timestamp) {
  char text[96];
  // Fixed decimals keep the entries exact strings to compare, for example "SetAcceleration 0.00
  // -1.00 0.00 0.500".
  std::snprintf(text, sizeof text, "SetAcceleration %.2f %.2f %.2f %.3f", x, y, z, timestamp);
  Add(text);
}

void RecordingEngine::RequestScreenOrientation(int orientation) {
  Add("RequestScreenOrientation " + std::to_string(orientation));
  orientationsShown.push_back(orientation);
}

bool RecordingSurface::CreateContext(int tried) {
  Add("CreateContext " + std::to_string(tried));
  // The attempt is logged before the check, so a refused API still shows in the log.
  if (!canCreate) return false;
  hasContext = true;
  api = tried;
  return true;
}

bool RecordingSurface::MakeContextCurrent() {
  Add("MakeContextCurrent");
  // Fails when the test disables it and also when no context was created.
  if (!canMakeCurrent || !hasContext) return false;
  current = true;
  return true;
}

void RecordingSurface::InitSurfaceRecord(bool color32, bool, int s) {
  Add("InitSurfaceRecord");
  rgba8 = color32;
  samples = s;
}

// Not logged; the size is only stored for the getters.
void RecordingSurface::SetSurfaceSize(float w, float h) {
  width = w;
  height = h;
}
