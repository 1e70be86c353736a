#pragma once
// What cameras need of the time manager (current time, delta time and its
// inverse, frame counter), through a function the player installs: the time
// manager's library sits beside this one. Until one is installed all of them
// are 0.
struct CameraFrameTime {
  double currentTime = 0;
  float inverseDeltaTime = 0;
  float deltaTime = 0;
  int frameCount = 0;
};

typedef CameraFrameTime (*CameraTimeSourceFunction)();
// Null restores the neutral source.
void SetCameraTimeSource(CameraTimeSourceFunction source);
CameraFrameTime GetCameraFrameTime();
