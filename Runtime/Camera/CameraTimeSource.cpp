/*
 * Stores the installed time function; without one, every query returns a zero-filled frame time.
 */
#include "Runtime/Camera/CameraTimeSource.h"

namespace {

CameraTimeSourceFunction gSource = nullptr;

}  // namespace

void SetCameraTimeSource(CameraTimeSourceFunction source) { gSource = source; }

CameraFrameTime GetCameraFrameTime() { return gSource ? gSource() : CameraFrameTime(); }
